// The number-field parser against the model of the number syntax, and the
// decimal form of every value it yields read back to the same value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "support/model_rules.h"
#include "textfile/number_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namescore::fuzzing::Check;
  using namescore::fuzzing::Shown;
  const std::string field(reinterpret_cast<const char*>(data), size);

  const std::optional<int32_t> parsed = namescore::ParseNumberField(field);
  const std::optional<int32_t> model =
      namescore::testing_support::ModelNumber(field);
  Check(parsed == model, "the parser agrees with the model", [&] {
    return Shown(field) + ": parsed " +
           (parsed ? std::to_string(*parsed) : "nothing") + ", model " +
           (model ? std::to_string(*model) : "nothing");
  });
  if (!parsed) return 0;

  char buffer[12];
  const std::string decimal(namescore::FormatDecimal(*parsed, buffer));
  Check(decimal == std::to_string(*parsed), "the decimal form is the shortest",
        [&] { return decimal; });
  Check(namescore::ParseNumberField(decimal) == parsed,
        "the decimal form reads back", [&] { return decimal; });
  return 0;
}
