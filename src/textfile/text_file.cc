/*
 * Reads and writes text lines and integers through one small buffer per file variable. Input
 * passes through Fill, which fetches a block only once the previous one is used up; output gathers
 * in Append and is handed on when the buffer is full, at line ends on character devices, and in
 * Close. Both directions share position_: the next unread byte when reading, the count of waiting
 * bytes when writing. Bind sets the path that the open calls use.
 */
#include "textfile/text_file.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "textfile/io_error.h"
#include "textfile/number_syntax.h"

namespace namescore {
namespace {

constexpr char kEndOfDataByte = 26;
constexpr std::size_t kMaxNumberField = 32;

// The lower bound keeps the negative results of Peek from counting as blanks, so skipping stops at
// the end of data.
bool IsBlankOrControl(int byte) { return byte >= 0 && byte <= 32; }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "FindLineStop reads the first stop off the low end of a word");

// The first byte from `p` on, before `end`, that ends or interrupts a line
// (LF, CR or the end-of-data byte), or `end` if there is none. Looks at
// eight bytes at a time, as a line is mostly ordinary bytes.
const char* FindLineStop(const char* p, const char* end) {
  constexpr uint64_t kEveryByte = 0x0101010101010101;
  constexpr uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7F;
  // The top bit of each byte of `x` that is zero, and no other bit.
  const auto zero_bytes = [](uint64_t x) {
    // Adding 0x7F to the low seven bits sets a byte's top bit unless they are all zero, and never
    // carries into the next byte. So 0x00 ends as 0x80, while 0x01 and 0x80 both end as 0x00.
    return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
  };
  for (; end - p >= 8; p += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof(bytes));
    const uint64_t stops = zero_bytes(bytes ^ (kEveryByte * '\n')) |
                           zero_bytes(bytes ^ (kEveryByte * '\r')) |
                           zero_bytes(bytes ^ (kEveryByte * kEndOfDataByte));
    // The lowest set bit belongs to the earliest stop: a stop in byte 2 sets bit 23, and 23 / 8 =
    // 2.
    if (stops != 0) return p + __builtin_ctzll(stops) / 8;
  }
  while (p != end && *p != '\n' && *p != '\r' && *p != kEndOfDataByte) ++p;
  return p;
}

}  // namespace

void TextFile::Bind(std::string path) {
  path_ = std::move(path);
  mode_ = Mode::kClosed;
  handle_ = 0;
  filled_ = 0;
  position_ = 0;
  at_end_ = false;
  write_at_line_end_ = false;
}

void TextFile::OpenForReading() {
  // The handle stays local until the open has succeeded, so a failure leaves the variable as it
  // was.
  FileHandle handle = 0;
  const int32_t error = env_->OpenForReading(path_, &handle);
  if (error != 0) {
    SetPendingIoError(error);
    return;
  }
  handle_ = handle;
  mode_ = Mode::kReading;
  filled_ = 0;
  position_ = 0;
  at_end_ = false;
}

void TextFile::CreateForWriting() {
  FileHandle handle = 0;
  const int32_t error = env_->CreateForWriting(path_, &handle);
  if (error != 0) {
    SetPendingIoError(error);
    return;
  }
  const FileKind kind = env_->KindOf(handle);
  if (kind == FileKind::kUnknown) {
    env_->Close(handle);
    SetPendingIoError(kIoErrorNotOpenForOutput);
    return;
  }
  handle_ = handle;
  mode_ = Mode::kWriting;
  position_ = 0;
  // Lines sent to a character device are passed on one by one instead of waiting for a full
  // buffer.
  write_at_line_end_ = kind == FileKind::kCharacterDevice;
}

TextFile::Fetch TextFile::Fill() {
  if (position_ < filled_) return Fetch::kReady;
  if (at_end_) return Fetch::kEnd;
  uint32_t delivered = 0;
  const int32_t error = env_->Read(handle_, buffer_, kBufferSize, &delivered);
  if (error != 0) {
    SetPendingIoError(error);
    return Fetch::kFailed;
  }
  if (delivered == 0) {
    // Remembered so that later calls report the end without reading again.
    at_end_ = true;
    filled_ = 0;
    position_ = 0;
    return Fetch::kEnd;
  }
  filled_ = delivered;
  position_ = 0;
  return Fetch::kReady;
}

int TextFile::Peek() {
  switch (Fill()) {
    case Fetch::kReady:
      break;
    case Fetch::kEnd:
      return kEndOfData;
    case Fetch::kFailed:
      return kFetchFailed;
  }
  const char c = buffer_[position_];
  // The end-of-data byte is not consumed, so each later Peek meets it again. The cast keeps bytes
  // from 128 up from looking like the negative codes.
  return c == kEndOfDataByte ? kEndOfData : static_cast<unsigned char>(c);
}

bool TextFile::CheckReading() {
  if (mode_ == Mode::kReading) return true;
  SetPendingIoError(mode_ == Mode::kClosed ? kIoErrorFileNotOpen
                                           : kIoErrorNotOpenForInput);
  return false;
}

void TextFile::ReadLine(std::string* text) {
  text->clear();
  if (!CheckReading()) return;
  while (Fill() == Fetch::kReady) {
    // Take the run of ordinary bytes in the buffer at once.
    const char* start = buffer_ + position_;
    const char* end = buffer_ + filled_;
    const char* p = FindLineStop(start, end);
    text->append(start, static_cast<std::size_t>(p - start));
    position_ += static_cast<uint32_t>(p - start);
    // The buffer ran out before the line did; the next block continues it.
    if (p == end) continue;
    if (*p == kEndOfDataByte) return;
    // Steps over an LF or a CR. Only the LF ends the line, so "a", CR, "b", LF yields "ab".
    ++position_;
    if (*p == '\n') return;
  }
}

int32_t TextFile::ReadInteger() {
  if (!CheckReading()) return 0;
  int byte = Peek();
  while (IsBlankOrControl(byte)) {
    ++position_;
    byte = Peek();
  }
  if (byte < 0) return 0;

  // The field ends before a byte 0-32, at the end of data or a failed fetch,
  // or after its 32nd byte, which is not looked past.
  char field[kMaxNumberField];
  std::size_t length = 0;
  for (;;) {
    field[length++] = static_cast<char>(byte);
    ++position_;
    if (length == kMaxNumberField) break;
    byte = Peek();
    // Also true for the negative codes. The byte that ended the field is still unread here.
    if (byte <= 32) break;
  }
  const std::optional<int32_t> value =
      ParseNumberField(std::string_view(field, length));
  if (!value) SetPendingIoError(kIoErrorInvalidNumber);
  // A failed fetch has ended the operation as the end of data would.
  if (byte == kFetchFailed) {
    return value.value_or(0);
  }

  // Skip the rest of the line, its LF included.
  for (byte = Peek(); byte >= 0; byte = Peek()) {
    ++position_;
    if (byte == '\n') break;
  }
  return value.value_or(0);
}

bool TextFile::AtEnd() {
  // Reporting the end here lets a loop that runs until AtEnd stop on a file that is not open for
  // reading.
  if (!CheckReading()) return true;
  return Peek() < 0;
}

bool TextFile::Flush() {
  if (position_ == 0) return true;
  const uint32_t size = position_;
  // Reset before the write, so the buffer is empty again even if the write fails.
  position_ = 0;
  const int32_t error = env_->Write(handle_, buffer_, size);
  if (error != 0) {
    SetPendingIoError(error);
    return false;
  }
  return true;
}

bool TextFile::Append(const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t room = kBufferSize - position_;
    const std::size_t take = size < room ? size : room;
    std::memcpy(buffer_ + position_, data, take);
    position_ += static_cast<uint32_t>(take);
    data += take;
    size -= take;
    // Flushing as soon as the buffer is full leaves room for at least one byte on every pass, so
    // the loop always advances.
    if (position_ == kBufferSize && !Flush()) return false;
  }
  return true;
}

void TextFile::WriteLine(std::string_view text) {
  if (mode_ != Mode::kWriting) {
    SetPendingIoError(mode_ == Mode::kClosed ? kIoErrorFileNotOpen
                                             : kIoErrorNotOpenForOutput);
    return;
  }
  if (!Append(text.data(), text.size())) return;
  if (!Append("\r\n", 2)) return;
  if (write_at_line_end_) Flush();
}

void TextFile::WriteInteger(int32_t value) {
  char digits[12];
  WriteLine(FormatDecimal(value, digits));
}

void TextFile::Close() {
  if (mode_ == Mode::kClosed) {
    SetPendingIoError(kIoErrorFileNotOpen);
    return;
  }
  if (mode_ == Mode::kWriting && position_ > 0) {
    const uint32_t size = position_;
    // Written directly rather than through Flush, which would drop the bytes on failure; here
    // position_ keeps its value and Close can be called again.
    const int32_t error = env_->Write(handle_, buffer_, size);
    if (error != 0) {
      SetPendingIoError(error);
      return;
    }
    position_ = 0;
  }
  // Set before the handle is released, so the variable counts as closed even when the release
  // reports an error.
  mode_ = Mode::kClosed;
  const int32_t error = env_->Close(handle_);
  if (error != 0) SetPendingIoError(error);
}

}  // namespace namescore
