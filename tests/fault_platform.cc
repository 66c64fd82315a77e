/*
 * Numbers the operations that pass through it and makes a chosen one fail. An operation first
 * calls Strike, which counts it and tells whether it is the one to fail, then either does the work
 * on the target or skips it, and ends in Result, which puts the code into the newest record.
 * Opened files are wrapped, so their operations share the same counters and records. Result must
 * therefore follow its own Strike with no other operation between them.
 */
#include "fault_platform.h"

namespace qdl::testing {

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kSeek:
      return "seek";
    case FileOp::kSize:
      return "size";
    case FileOp::kClose:
      return "close";
    case FileOp::kCreate:
      return "create";
    case FileOp::kSearch:
      return "search";
    case FileOp::kOutput:
      return "output";
    case FileOp::kCount:
      break;
  }
  return "?";
}

namespace {

// Borrows the platform, which must outlive the file, and keeps its own copy of the path because
// the records need it long after the open.
class FaultFile : public OsFile {
 public:
  FaultFile(FaultPlatform* platform, std::string_view path, std::unique_ptr<OsFile> file)
      : platform_(platform), path_(path), file_(std::move(file)) {}

  int Read(void* buffer, std::size_t n, std::size_t* got) override {
    // A struck read never reaches the wrapped file, so the file's position stays where it was.
    if (platform_->Strike(FileOp::kRead, path_)) {
      *got = 0;
      return platform_->Result(platform_->fail_code);
    }
    return platform_->Result(file_->Read(buffer, n, got));
  }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    if (platform_->Strike(FileOp::kWrite, path_, n)) {
      if (!platform_->short_write) {
        *put = 0;
        return platform_->Result(platform_->fail_code);
      }
      // The caller sees the target's own code here, not fail_code, and only *put tells of the
      // loss: of 4096 bytes asked for, 2048 are passed on; of 1 byte, none.
      return platform_->Result(file_->Write(buffer, n / 2, put));
    }
    return platform_->Result(file_->Write(buffer, n, put));
  }
  int Seek(std::uint64_t position) override {
    if (platform_->Strike(FileOp::kSeek, path_)) return platform_->Result(platform_->fail_code);
    return platform_->Result(file_->Seek(position));
  }
  int SeekEnd(std::uint64_t* position) override {
    if (platform_->Strike(FileOp::kSeek, path_)) return platform_->Result(platform_->fail_code);
    return platform_->Result(file_->SeekEnd(position));
  }
  int Size(std::uint64_t* size) override {
    if (platform_->Strike(FileOp::kSize, path_)) return platform_->Result(platform_->fail_code);
    return platform_->Result(file_->Size(size));
  }
  int Truncate(std::uint64_t size) override { return file_->Truncate(size); }
  // The file is closed either way, as a failing close still releases it.
  int Close() override {
    const bool strike = platform_->Strike(FileOp::kClose, path_);
    const int code = file_->Close();
    return platform_->Result(strike ? platform_->fail_code : code);
  }

 private:
  FaultPlatform* platform_;
  std::string path_;
  std::unique_ptr<OsFile> file_;
};

// The target's open runs as an argument of this call, so *file is already filled in when the body
// starts. After a failed open it is null and stays so.
int Wrap(FaultPlatform* platform, std::string_view path, int code, std::unique_ptr<OsFile>* file) {
  if (*file != nullptr) *file = std::make_unique<FaultFile>(platform, path, std::move(*file));
  return platform->Result(code);
}

}  // namespace

bool FaultPlatform::Strike(FileOp op, std::string_view path, std::size_t bytes) {
  ++counts[static_cast<int>(op)];
  ++total;
  if (record) records.push_back(FileOpRecord{op, std::string(path), 0, bytes});
  // With fail_at 3, an open and a read pass and the write after them fails; the fourth operation
  // passes again, as total has moved on. Zero turns failing off.
  return fail_at != 0 && total == fail_at;
}

int FaultPlatform::Result(int code) {
  if (record && !records.empty()) records.back().code = code;
  return code;
}

int FaultPlatform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  // The target is not asked at all on a strike, and *file keeps what the caller had in it.
  if (Strike(FileOp::kOpen, path)) return Result(fail_code);
  return Wrap(this, path, target()->Open(path, mode, file), file);
}

int FaultPlatform::OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  if (Strike(FileOp::kOpen, path)) return Result(fail_code);
  return Wrap(this, path, target()->OpenAppend(path, mode, file), file);
}

int FaultPlatform::Create(std::string_view path, OpenMode mode, CreateKind kind,
                          std::unique_ptr<OsFile>* file) {
  if (Strike(FileOp::kCreate, path)) return Result(fail_code);
  return Wrap(this, path, target()->Create(path, mode, kind, file), file);
}

int FaultPlatform::Search(std::string_view pattern) {
  if (Strike(FileOp::kSearch, pattern)) return Result(fail_code);
  return Result(target()->Search(pattern));
}

int FaultPlatform::WriteOutput(std::string_view bytes) {
  // The output has no path, so the record is told apart by its kind and holds the size asked for.
  if (Strike(FileOp::kOutput, {}, bytes.size())) return Result(fail_code);
  return Result(target()->WriteOutput(bytes));
}

}  // namespace qdl::testing
