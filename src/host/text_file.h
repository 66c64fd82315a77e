// Reading a small text file of the board byte by byte, through a buffer.
//
// Used for the colour-scheme file and the area messages: callers decide
// where a line ends (LF, with 0x1A ending the readable text). A failed
// read or close ends the run as a failed file operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

// The bytes that shape the board's text files: a line ends at LF (a CR
// before it is dropped), and 0x1A ends the readable text.
inline constexpr int kLineFeed = 0x0A;
inline constexpr int kCarriageReturn = 0x0D;
inline constexpr int kEndOfText = 0x1A;

class TextFile {
 public:
  // cppcheck-suppress uninitMemberVar ; the buffer is filled before it is read
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // One attempt; returns the code (5 for any refusal).
  int Open(std::string_view name, OpenMode mode);
  // The next byte, or -1 at the end of the file.
  int Next();
  void Close();

 private:
  static constexpr std::size_t kBufferBytes = 4096;
  std::unique_ptr<OsFile> file_;
  Text name_;
  std::uint8_t buffer_[kBufferBytes];
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace qdl
