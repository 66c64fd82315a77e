#include "fake_platform.h"

#include "platform/errors.h"

namespace qdl {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 0x20);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 0x20);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

Text FakePlatform::Argument(int index) {
  if (index < 1 || index > ArgumentCount()) return Text();
  return Text(arguments[static_cast<std::size_t>(index - 1)]);
}

Text FakePlatform::Environment(std::string_view name) {
  for (const std::string& entry : environment) {
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos && SameName(std::string_view(entry).substr(0, eq), name)) {
      return Text(std::string_view(entry).substr(eq + 1));
    }
  }
  return Text();
}

Text FakePlatform::CurrentDirectory() {
  if (current_directory.empty() && target() != nullptr) return target()->CurrentDirectory();
  return Text(current_directory);
}

int FakePlatform::WriteOutput(std::string_view bytes) {
  if (output_error != 0) return output_error;
  output.append(bytes);
  events.push_back("out:" + std::string(bytes));
  return kOk;
}

void FakePlatform::Pause(int milliseconds) {
  paused_ms += milliseconds;
  if (on_pause) on_pause();
}

namespace {

class RecordingFile : public OsFile {
 public:
  RecordingFile(std::vector<std::string>* events, std::unique_ptr<OsFile> file)
      : events_(events), file_(std::move(file)) {}
  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_->Read(buffer, n, got); }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    events_->push_back("log:" + std::string(static_cast<const char*>(buffer), n));
    return file_->Write(buffer, n, put);
  }
  int Seek(std::uint64_t position) override { return file_->Seek(position); }
  int SeekEnd(std::uint64_t* position) override { return file_->SeekEnd(position); }
  int Size(std::uint64_t* size) override { return file_->Size(size); }
  int Truncate(std::uint64_t size) override { return file_->Truncate(size); }
  int Close() override { return file_->Close(); }

 private:
  std::vector<std::string>* events_;
  std::unique_ptr<OsFile> file_;
};

}  // namespace

int FakePlatform::OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  const int code = PlatformWrapper::OpenAppend(path, mode, file);
  if (*file != nullptr) *file = std::make_unique<RecordingFile>(&events, std::move(*file));
  return code;
}

}  // namespace qdl
