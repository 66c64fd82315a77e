/*
 * Does the input and output of an open file on a handle that Win32File owns. A null handle means
 * closed: the operations then answer kInvalidHandle, and Close makes it null. Failures go through
 * LastFileErrorCode, so a locked range is not mistaken for an open worth trying again. Read, plain
 * writes and the seeks share the handle's one file position, which Truncate saves and puts back.
 */
#include "platform/win32/win32_file.h"

#include <windows.h>

#include <limits>

#include "platform/errors.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_error.h"

namespace qdl::win32 {

namespace {

// The calls take a 32-bit count, so a larger size_t would be cut by the cast: 4 GiB would become
// 0. WriteAll sends 2.5 GiB as 1, 1 and 0.5; Read makes one call, so a larger request comes back
// short.
constexpr std::size_t kMaxChunk = 1u << 30;  // what one ReadFile or WriteFile is asked for

int SetPosition(HANDLE handle, std::int64_t distance, DWORD from, std::uint64_t* result) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER now;
  if (SetFilePointerEx(handle, move, &now, from) == 0) return LastFileErrorCode();
  if (result != nullptr) *result = static_cast<std::uint64_t>(now.QuadPart);
  return kOk;
}

// Win32 offsets are signed: a value above the int64 maximum would turn negative in the cast.
bool FitsOffset(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

Win32File::~Win32File() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

int Win32File::Read(void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (handle_ == nullptr) return kInvalidHandle;
  DWORD read = 0;
  const auto ask = static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk);
  if (ReadFile(handle_, buffer, ask, &read, nullptr) == 0) {
    // The end of the file is a success with *got at 0, not an error.
    return GetLastError() == ERROR_HANDLE_EOF ? kOk : LastFileErrorCode();
  }
  *got = read;
  return kOk;
}

int WriteAll(void* handle, const void* buffer, std::size_t n, std::size_t* put, bool append) {
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t rest = n - done;
    const auto ask = static_cast<DWORD>(rest < kMaxChunk ? rest : kMaxChunk);
    DWORD written = 0;
    // An offset of all ones is the end of the file, whoever wrote there last.
    OVERLAPPED at_end{};
    at_end.Offset = 0xFFFFFFFF;
    at_end.OffsetHigh = 0xFFFFFFFF;
    if (WriteFile(handle, bytes + done, ask, &written, append ? &at_end : nullptr) == 0) {
      *put = done;
      return LastFileErrorCode();
    }
    // A successful write of no bytes would repeat this loop forever, so it ends as a full disk.
    if (written == 0) {
      *put = done;
      return kDiskFull;
    }
    done += written;
  }
  *put = done;
  return kOk;
}

int Win32File::Write(const void* buffer, std::size_t n, std::size_t* put) {
  *put = 0;
  if (handle_ == nullptr) return kInvalidHandle;
  return WriteAll(handle_, buffer, n, put, append_);
}

int Win32File::Seek(std::uint64_t position) {
  if (handle_ == nullptr) return kInvalidHandle;
  if (!FitsOffset(position)) return kInvalidParameter;
  return SetPosition(handle_, static_cast<std::int64_t>(position), FILE_BEGIN, nullptr);
}

int Win32File::SeekEnd(std::uint64_t* position) {
  *position = 0;
  if (handle_ == nullptr) return kInvalidHandle;
  return SetPosition(handle_, 0, FILE_END, position);
}

int Win32File::Size(std::uint64_t* size) {
  *size = 0;
  if (handle_ == nullptr) return kInvalidHandle;
  LARGE_INTEGER bytes;
  if (GetFileSizeEx(handle_, &bytes) == 0) return LastFileErrorCode();
  *size = static_cast<std::uint64_t>(bytes.QuadPart);
  return kOk;
}

// SetEndOfFile cuts or extends at the current position, so that is moved and then put back, even
// when the cut fails. From position 100, Truncate(40) leaves 40 bytes and the position at 100,
// past the end.
int Win32File::Truncate(std::uint64_t size) {
  if (handle_ == nullptr) return kInvalidHandle;
  if (!FitsOffset(size)) return kInvalidParameter;
  std::uint64_t was = 0;
  int code = SetPosition(handle_, 0, FILE_CURRENT, &was);
  if (code != kOk) return code;
  code = SetPosition(handle_, static_cast<std::int64_t>(size), FILE_BEGIN, nullptr);
  if (code != kOk) return code;
  if (SetEndOfFile(handle_) == 0) code = LastFileErrorCode();
  const int back = SetPosition(handle_, static_cast<std::int64_t>(was), FILE_BEGIN, nullptr);
  return code != kOk ? code : back;
}

int Win32File::Close() {
  if (handle_ == nullptr) return kInvalidHandle;
  HANDLE handle = handle_;
  // Cleared before the handle is closed, so neither a second Close nor the destructor closes it
  // again.
  handle_ = nullptr;
  // What was appended (the shared activity log's lines) is on the disk
  // when the file is closed: one flush at the end, none a line. A device
  // or a pipe takes none.
  const int flushed = append_ && GetFileType(handle) == FILE_TYPE_DISK ? Calls().flush(handle) : kOk;
  // The handle is closed even after a failed flush, whose error is the one reported.
  if (CloseHandle(handle) == 0) return flushed != kOk ? flushed : LastFileErrorCode();
  return flushed;
}

}  // namespace qdl::win32
