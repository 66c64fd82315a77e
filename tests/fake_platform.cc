/*
 * Answers platform calls from public fields that a test fills in beforehand and reads back
 * afterwards, and hands file work to the wrapped target. Console output and the writes of files
 * opened to append land in one shared list, so a test can check their order relative to each
 * other. Without a target, the drive and path queries fall back to plain answers of their own.
 */
#include "fake_platform.h"

#include "platform/common/environment.h"
#include "platform/errors.h"

namespace qdl {

std::string FakePlatform::Argument(int index) {
  // With two arguments, index 2 reads element 1, while 0 and 3 both give an empty string.
  if (index < 1 || index > ArgumentCount()) return {};
  return arguments[static_cast<std::size_t>(index - 1)];
}

std::string FakePlatform::Environment(std::string_view name) {
  std::string_view value;
  for (const std::string& entry : environment) {
    // The first match in stored order wins, so a later entry of the same name is not reached.
    if (EnvironmentEntryMatches(entry, name, &value)) return std::string(value);
  }
  return {};
}

std::string FakePlatform::CurrentDirectory() {
  if (current_directory.empty() && target() != nullptr) return target()->CurrentDirectory();
  return current_directory;
}

int FakePlatform::WriteOutput(std::string_view bytes) {
  ++writes;
  // A failing write still counts in writes but leaves nothing in output or events.
  if (output_error != 0) return output_error;
  output.append(bytes);
  events.push_back("out:" + std::string(bytes));
  return kOk;
}

bool FakePlatform::DriveMapped(char letter) {
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  // The list is upper case, so only this lookup uses the folded letter; the target gets the letter
  // as it was given.
  if (unmapped_drives.find(upper) != std::string::npos) return false;
  return target() != nullptr ? target()->DriveMapped(letter) : true;
}

std::string FakePlatform::LocalName(std::string_view path) {
  if (const auto it = local_names.find(path); it != local_names.end()) return it->second;
  return target() != nullptr ? target()->LocalName(path) : std::string(path);
}

bool FakePlatform::TerminalSize(int* columns, int* rows) {
  if (terminal_columns == 0 || terminal_rows == 0) return false;
  *columns = terminal_columns;
  *rows = terminal_rows;
  return true;
}

TerminalEvents* FakePlatform::WatchTerminal(std::string_view restore_head, std::string_view restore_tail) {
  terminal_watched = true;
  restore_bytes = std::string(restore_head) + "<row>" + std::string(restore_tail);
  return terminal_events;
}

void FakePlatform::Pause(int milliseconds) {
  paused_ms += milliseconds;
  if (on_pause) on_pause();
}

namespace {

// Borrows the event list, which must outlive it, and owns the file it passes calls to.
class RecordingFile : public OsFile {
 public:
  RecordingFile(std::vector<std::string>* events, std::unique_ptr<OsFile> file)
      : events_(events), file_(std::move(file)) {}
  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_->Read(buffer, n, got); }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    // Recorded before the write is passed on and with all n bytes, so a write that fails or stores
    // less still appears in full.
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
  // A null file stays null and is not wrapped; the target's code is returned unchanged in both
  // cases.
  if (*file != nullptr) *file = std::make_unique<RecordingFile>(&events, std::move(*file));
  return code;
}

}  // namespace qdl
