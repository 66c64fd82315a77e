/*
 * Serves files from a map of byte strings. AddFile stores a copy under a normalised key, and Open,
 * Search and ReadViewFile look names up through the same key. Open hands out a reader that borrows
 * the stored bytes and keeps its own position.
 */
#include "memory_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/common/fold.h"
#include "platform/errors.h"
#include "platform/named_files.h"

namespace qdl::testing {

namespace {

std::string Key(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = c == '/' ? '\\' : FoldByte(c);
  return key;
}

// Holds a view, not a copy: Clear, or AddFile on the same path, must wait until the reader is
// done. Adding other paths is harmless, as map entries stay put.
class MemoryFile final : public OsFile {
 public:
  MemoryFile(std::string_view bytes, std::size_t read_limit)
      : bytes_(bytes), read_limit_(read_limit) {}

  int Read(void* buffer, std::size_t n, std::size_t* got) override {
    // The test keeps the unsigned subtraction from wrapping after a seek past the end. With 10
    // bytes, position 8 and n 4, count is 2, or 1 under a read_limit of 1; at the end it is 0,
    // still with kOk.
    std::size_t count =
        position_ < bytes_.size() ? static_cast<std::size_t>(bytes_.size() - position_) : 0;
    count = std::min(count, n);
    if (read_limit_ > 0) count = std::min(count, read_limit_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    *got = count;
    return kOk;
  }
  int Write(const void*, std::size_t, std::size_t* put) override {
    *put = 0;
    return kAccessDenied;
  }
  int Seek(std::uint64_t position) override {
    position_ = position;
    return kOk;
  }
  int SeekEnd(std::uint64_t* position) override {
    position_ = bytes_.size();
    *position = position_;
    return kOk;
  }
  int Size(std::uint64_t* size) override {
    *size = bytes_.size();
    return kOk;
  }
  int Truncate(std::uint64_t) override { return kAccessDenied; }
  int Close() override { return kOk; }

 private:
  std::string_view bytes_;
  std::size_t read_limit_;
  std::uint64_t position_ = 0;
};

}  // namespace

void MemoryPlatform::AddFile(std::string_view path, std::string_view bytes) {
  files_[Key(path)] = std::string(bytes);
}

int MemoryPlatform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  const auto found = files_.find(Key(path));
  if (found == files_.end()) return kFileNotFound;
  // Checked after the lookup, so a missing name gives kFileNotFound in whatever mode.
  if (AccessOf(mode) != Access::kRead) return kWriteProtect;
  *file = std::make_unique<MemoryFile>(found->second, read_limit);
  return kOk;
}

int MemoryPlatform::OpenAppend(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) {
  file->reset();
  return kWriteProtect;
}

int MemoryPlatform::Create(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) {
  file->reset();
  return kWriteProtect;
}

int MemoryPlatform::Replace(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) {
  file->reset();
  return kWriteProtect;
}

bool MemoryPlatform::ReadViewFile(const std::string& path, std::string* bytes, std::string* why) {
  const auto found = files_.find(Key(path));
  if (found == files_.end()) {
    *why = ViewFailureText(kFileNotFound);
    return false;
  }
  // Copies the whole file at once; read_limit does not apply here.
  bytes->assign(found->second);
  return true;
}

int MemoryPlatform::Search(std::string_view pattern) {
  return files_.count(Key(pattern)) != 0 ? kOk : kFileNotFound;
}

// Nothing is resolved: "A.TXT" and "C:\QDL\A.TXT" remain different keys.
bool MemoryPlatform::FullPath(std::string_view path, std::string* full) {
  *full = path;
  return true;
}

}  // namespace qdl::testing
