// A platform that counts every file operation and can fail the Nth one:
// open, read, write, seek, size, close, create, replace, directory search
// or a write to the console's output. A failed close of a replacement
// leaves the old file in place, as a failed rename would; cutting a file
// back is not counted (it only follows another failure).
//
// It works at the level of the platform's DOS codes, not of errno: a
// failure is the code the platform would report (31 for EIO, 112 for
// ENOSPC, 5 for EACCES), so 5 here is a refusal that waiting cannot cure,
// never another program's share mode.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qdl::testing {

enum class FileOp { kOpen, kRead, kWrite, kSeek, kSize, kClose, kCreate, kReplace, kSearch, kOutput, kCount };

const char* FileOpName(FileOp op);

// One operation as a run made it.
struct FileOpRecord {
  FileOp op = FileOp::kOpen;
  // The name the operation was given, or the name the file was opened
  // with; empty for the console's output.
  std::string path;
  int code = 0;            // what the operation returned
  std::size_t bytes = 0;   // a write: the bytes asked for
};

class FaultPlatform : public PlatformWrapper {
 public:
  explicit FaultPlatform(Platform* target) : PlatformWrapper(target) {}

  // Fail operation number fail_at (1-based, counted over all kinds) with
  // fail_code; a file write chosen so stores half its bytes when
  // short_write (and reports success).
  int fail_at = 0;
  int fail_code = 0;
  bool short_write = false;

  int total = 0;
  std::array<int, static_cast<int>(FileOp::kCount)> counts{};
  int Count(FileOp op) const { return counts[static_cast<int>(op)]; }

  // When set, every operation is appended to records.
  bool record = false;
  std::vector<FileOpRecord> records;

  // True when this operation is the one to fail.
  bool Strike(FileOp op, std::string_view path = {}, std::size_t bytes = 0);
  // The result of the operation Strike last counted; returns code.
  int Result(int code);

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Search(std::string_view pattern) override;
  int WriteOutput(std::string_view bytes) override;
};

}  // namespace qdl::testing
