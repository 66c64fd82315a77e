/*
 * Collects written bytes in a string at a position that Write, Seek and SeekEnd move, and refuses
 * them once closed_ is set.
 */
#include "platform/buffered_file.h"

#include "platform/errors.h"

namespace qdl {

int BufferedFile::Read(void*, std::size_t, std::size_t* got) {
  *got = 0;
  return kAccessDenied;  // written only
}

int BufferedFile::Write(const void* buffer, std::size_t n, std::size_t* put) {
  *put = 0;
  if (closed_) return kInvalidHandle;
  // Grows only when needed: writing 3 bytes at position 10 of 4 gives 13, with zeros from 4 to 9.
  if (bytes_.size() < at_ + n) bytes_.resize(at_ + n);
  bytes_.replace(at_, n, static_cast<const char*>(buffer), n);
  at_ += n;
  *put = n;
  return kOk;
}

int BufferedFile::Seek(std::uint64_t position) {
  if (closed_) return kInvalidHandle;
  at_ = static_cast<std::size_t>(position);
  return kOk;
}

int BufferedFile::SeekEnd(std::uint64_t* position) {
  *position = bytes_.size();
  at_ = bytes_.size();
  return closed_ ? kInvalidHandle : kOk;
}

int BufferedFile::Size(std::uint64_t* size) {
  *size = bytes_.size();
  return closed_ ? kInvalidHandle : kOk;
}

int BufferedFile::Truncate(std::uint64_t size) {
  if (closed_) return kInvalidHandle;
  // Never lengthens, and at_ stays put, so a later Write may start beyond the new end.
  if (size < bytes_.size()) bytes_.resize(static_cast<std::size_t>(size));
  return kOk;
}

}  // namespace qdl
