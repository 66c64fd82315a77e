#include "fault_platform.h"

namespace qdl::testing {

namespace {

class FaultFile : public OsFile {
 public:
  FaultFile(FaultPlatform* platform, std::unique_ptr<OsFile> file)
      : platform_(platform), file_(std::move(file)) {}

  int Read(void* buffer, std::size_t n, std::size_t* got) override {
    if (platform_->Strike(FileOp::kRead)) {
      *got = 0;
      return platform_->fail_code;
    }
    return file_->Read(buffer, n, got);
  }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    if (platform_->Strike(FileOp::kWrite)) {
      if (!platform_->short_write) {
        *put = 0;
        return platform_->fail_code;
      }
      return file_->Write(buffer, n / 2, put);
    }
    return file_->Write(buffer, n, put);
  }
  int Seek(std::uint64_t position) override {
    return platform_->Strike(FileOp::kSeek) ? platform_->fail_code : file_->Seek(position);
  }
  int SeekEnd(std::uint64_t* position) override {
    return platform_->Strike(FileOp::kSeek) ? platform_->fail_code : file_->SeekEnd(position);
  }
  int Size(std::uint64_t* size) override {
    return platform_->Strike(FileOp::kSize) ? platform_->fail_code : file_->Size(size);
  }
  int Close() override {
    const int code = file_->Close();
    return platform_->Strike(FileOp::kClose) ? platform_->fail_code : code;
  }

 private:
  FaultPlatform* platform_;
  std::unique_ptr<OsFile> file_;
};

int Wrap(FaultPlatform* platform, int code, std::unique_ptr<OsFile>* file) {
  if (*file != nullptr) *file = std::make_unique<FaultFile>(platform, std::move(*file));
  return code;
}

}  // namespace

bool FaultPlatform::Strike(FileOp op) {
  ++counts[static_cast<int>(op)];
  ++total;
  return fail_at != 0 && total == fail_at;
}

int FaultPlatform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  if (Strike(FileOp::kOpen)) return fail_code;
  return Wrap(this, target()->Open(path, mode, file), file);
}

int FaultPlatform::OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  if (Strike(FileOp::kOpen)) return fail_code;
  return Wrap(this, target()->OpenAppend(path, mode, file), file);
}

int FaultPlatform::Create(std::string_view path, OpenMode mode, CreateKind kind,
                          std::unique_ptr<OsFile>* file) {
  if (Strike(FileOp::kCreate)) return fail_code;
  return Wrap(this, target()->Create(path, mode, kind, file), file);
}

int FaultPlatform::Search(std::string_view pattern) {
  if (Strike(FileOp::kSearch)) return fail_code;
  return target()->Search(pattern);
}

}  // namespace qdl::testing
