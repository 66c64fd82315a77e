// An open file on a Win32 handle. Every call is one system call (Write
// repeats only on partial writes): callers buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace qdl::win32 {

class Win32File : public OsFile {
 public:
  // Owns handle. Every write of an appending file lands at the end of the
  // file, wherever the position stands, and Close puts what was written
  // on the disk (FlushFileBuffers) before the handle goes.
  Win32File(void* handle, bool append) : handle_(handle), append_(append) {}
  ~Win32File() override;
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override;
  int Write(const void* buffer, std::size_t n, std::size_t* put) override;
  int Seek(std::uint64_t position) override;
  int SeekEnd(std::uint64_t* position) override;
  int Size(std::uint64_t* size) override;
  // The position stays where it was.
  int Truncate(std::uint64_t size) override;
  int Close() override;

 protected:
  // The open handle; null once closed.
  void* handle() const { return handle_; }

 private:
  void* handle_;
  bool append_;
};

// Writes all of n bytes to handle (at the end of the file when append),
// repeating on partial writes. Returns 0 or a code; *put is what was
// stored. A write that stores nothing without an error is a full disk.
int WriteAll(void* handle, const void* buffer, std::size_t n, std::size_t* put, bool append);

}  // namespace qdl::win32
