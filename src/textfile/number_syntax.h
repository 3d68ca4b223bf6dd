#ifndef NAMESCORE_TEXTFILE_NUMBER_SYNTAX_H_
#define NAMESCORE_TEXTFILE_NUMBER_SYNTAX_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace namescore {

// Reads a whole field as a signed 32-bit number: an optional sign, then
// decimal digits or a hexadecimal prefix ($, x, X, 0x, 0X) and hex digits.
// Hexadecimal values up to FFFFFFFF wrap to two's complement. Yields nothing
// when the field does not match as a whole.
std::optional<int32_t> ParseNumberField(std::string_view field);

// The shortest decimal form: "-" for negatives, no "+", no leading zeros.
std::string_view FormatDecimal(int32_t value, char (&buffer)[12]);

}  // namespace namescore

#endif  // NAMESCORE_TEXTFILE_NUMBER_SYNTAX_H_
