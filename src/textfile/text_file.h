#ifndef NAMESCORE_TEXTFILE_TEXT_FILE_H_
#define NAMESCORE_TEXTFILE_TEXT_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace namescore {

// A file variable: a text file read or written through its own 128-byte
// buffer. No operation raises: a failure leaves its code pending for the
// calling thread (see io_error.h) and returns. Input lines end at LF, every
// CR is dropped, and the data end before the first byte 26; every line
// written ends with CR LF. Destroying a variable neither flushes nor closes.
class TextFile {
 public:
  static constexpr uint32_t kBufferSize = 128;

  explicit TextFile(Env* env) : env_(env) {}
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Clears the variable and sets its path; touches no file.
  void Bind(std::string path);
  void OpenForReading();
  // Creates or empties the file; a file of unknown kind is released again
  // and leaves code 105.
  void CreateForWriting();

  // Replaces `*text` with the next line; at the end of data it holds what
  // was read, possibly nothing.
  void ReadLine(std::string* text);
  // Reads a number, skipping bytes 0-32 across lines, then skips the rest of
  // its line. At the end of data yields 0; a field of more than 32 bytes is
  // cut; a field that is no number leaves code 106.
  int32_t ReadInteger();
  // True when no byte of data remains; consumes nothing.
  bool AtEnd();

  void WriteLine(std::string_view text);
  void WriteInteger(int32_t value);
  // Passes waiting output on, then releases the handle. If that last write
  // fails the variable stays open for writing.
  void Close();

  const std::string& path() const { return path_; }
  bool is_open() const { return mode_ != Mode::kClosed; }

 private:
  enum class Mode { kClosed, kReading, kWriting };

  enum class Fetch { kReady, kEnd, kFailed };
  // Makes an unread byte available: kEnd at the end of the physical file,
  // kFailed when the fetch failed (its code is then pending).
  Fetch Fill();
  // Next byte of data; kEndOfData at the end of data, kFetchFailed after a
  // failed fetch; consumes nothing.
  static constexpr int kEndOfData = -1;
  static constexpr int kFetchFailed = -2;
  int Peek();
  bool CheckReading();
  // Appends bytes to the output buffer; false when passing a block failed.
  bool Append(const char* data, std::size_t size);
  // Passes the waiting bytes on; false (code pending) on failure, with the
  // waiting bytes dropped.
  bool Flush();

  Env* env_;
  std::string path_;
  Mode mode_ = Mode::kClosed;
  FileHandle handle_ = 0;
  uint32_t filled_ = 0;
  uint32_t position_ = 0;
  bool at_end_ = false;
  bool write_at_line_end_ = false;
  char buffer_[kBufferSize] = {};
};

}  // namespace namescore

#endif  // NAMESCORE_TEXTFILE_TEXT_FILE_H_
