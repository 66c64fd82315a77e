/*
 * Hands out a file's bytes one at a time, refilling a buffer whenever at_ reaches filled_. Open
 * must have succeeded before Next, which uses file_ unchecked; Close without a file does nothing.
 */
#include "host/text_file.h"

#include "failure/failure.h"
#include "host/board_files.h"
#include "platform/errors.h"

namespace qdl {

TextFile::TextFile() = default;
TextFile::~TextFile() = default;

int TextFile::Open(std::string_view name, OpenMode mode) {
  file_.reset();
  at_ = filled_ = 0;
  ended_ = false;
  const int code = OpenFile(name, mode, &file_);
  if (code != kOk) file_.reset();
  name_ = name;
  return code;
}

int TextFile::Next() {
  if (at_ == filled_) {
    // Once the end was seen, the file is not read again until it is reopened.
    if (ended_) return -1;
    std::size_t got = 0;
    const int code = file_->Read(buffer_, kBufferBytes, &got);
    if (code != kOk) FailedFileOperation(code, name_);
    if (got == 0) {
      ended_ = true;
      return -1;
    }
    at_ = 0;
    filled_ = got;
  }
  // The unsigned byte 0xFF becomes 255, distinct from -1.
  return buffer_[at_++];
}

void TextFile::Close() {
  if (file_ == nullptr) return;
  const int code = CloseFile(file_);
  if (code != kOk) FailedFileOperation(code, name_);
}

}  // namespace qdl
