// A platform that counts every file operation and can fail the Nth one:
// open, read, write, seek, size, close, create or directory search.
#pragma once

#include <array>
#include <memory>

#include "platform/platform.h"

namespace qdl::testing {

enum class FileOp { kOpen, kRead, kWrite, kSeek, kSize, kClose, kCreate, kSearch, kCount };

class FaultPlatform : public PlatformWrapper {
 public:
  explicit FaultPlatform(Platform* target) : PlatformWrapper(target) {}

  // Fail operation number fail_at (1-based, counted over all kinds) with
  // fail_code; a write chosen so stores half its bytes when short_write.
  int fail_at = 0;
  int fail_code = 0;
  bool short_write = false;

  int total = 0;
  std::array<int, static_cast<int>(FileOp::kCount)> counts{};
  int Count(FileOp op) const { return counts[static_cast<int>(op)]; }

  // True when this operation is the one to fail.
  bool Strike(FileOp op);

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, CreateKind kind,
             std::unique_ptr<OsFile>* file) override;
  int Search(std::string_view pattern) override;
};

}  // namespace qdl::testing
