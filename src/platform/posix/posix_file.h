// An open file on a descriptor. Every call is one system call (Read and
// Write repeat only on EINTR and partial writes): callers buffer.
#pragma once

#include "platform/platform.h"

namespace qdl::posix {

class PosixFile final : public OsFile {
 public:
  // Owns fd. The access granted is the open mode's, whatever the
  // descriptor allows: a file opened for writing only refuses Read. A
  // file that must keep what was written through a power cut (the log:
  // durable) puts it on the disk when it is closed or dropped, one
  // barrier for all of its writes.
  PosixFile(int fd, bool can_read, bool can_write, bool durable = false)
      : fd_(fd), can_read_(can_read), can_write_(can_write), durable_(durable) {}
  ~PosixFile() override;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override;
  int Write(const void* buffer, std::size_t n, std::size_t* put) override;
  int Seek(std::uint64_t position) override;
  int SeekEnd(std::uint64_t* position) override;
  int Size(std::uint64_t* size) override;
  int Truncate(std::uint64_t size) override;
  int Close() override;

  int fd() const { return fd_; }

 private:
  int fd_;
  bool can_read_;
  bool can_write_;
  bool durable_;
};

// Writes all of n bytes to fd, repeating on EINTR and partial writes, and
// waiting (poll) while a non-blocking descriptor has no room. Returns 0 or
// a code; *put is what was stored. A write that stores nothing without an
// error is a full disk.
int WriteAll(int fd, const void* buffer, std::size_t n, std::size_t* put);

}  // namespace qdl::posix
