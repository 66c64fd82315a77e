/*
 * Serves records out of large buffered reads. A jump only changes position_; the file itself is
 * not moved until Fill next needs bytes that the buffer lacks. Fill is the one place that reads
 * the file, and both NextRecordFilling and AtEndOfFile go through it.
 */
#include "host/record_file.h"

#include <algorithm>
#include <cstring>

#include "failure/failure.h"
#include "host/board_files.h"
#include "platform/errors.h"

namespace qdl {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
}  // namespace

RecordFile::RecordFile() = default;
RecordFile::~RecordFile() = default;

int RecordFile::Open(std::string_view name, int record_size, OpenMode mode) {
  std::unique_ptr<OsFile> file;
  const int code = OpenFile(name, mode, &file);
  return Attach(name, record_size, code, std::move(file));
}

int RecordFile::OpenWaiting(std::string_view name, int record_size, OpenMode mode, int interval_ms,
                            RunReports& reports) {
  std::unique_ptr<OsFile> file;
  const int code = OpenFileWaiting(name, mode, interval_ms, reports, &file);
  return Attach(name, record_size, code, std::move(file));
}

int RecordFile::Attach(std::string_view name, int record_size, int code,
                       std::unique_ptr<OsFile> file) {
  file_.reset();
  if (code != kOk) return code;
  file_ = std::move(file);
  name_ = name;
  // At least 1, because the record size is a divisor in RecordCount and RecordPosition.
  record_size_ = record_size > 0 ? record_size : 1;
  // Fill can deliver a record only if the buffer holds it whole, so records above 32 KiB enlarge
  // the buffer to two records.
  const std::size_t want = std::max(kBufferBytes, 2 * static_cast<std::size_t>(record_size_));
  if (capacity_ < want) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
    capacity_ = want;
  }
  position_ = 0;
  buffer_start_ = 0;
  buffered_ = 0;
  read_end_ = 0;
  os_position_known_ = true;  // a new open stands at the start
  return kOk;
}

void RecordFile::SeekRecord(std::int64_t k) {
  if (k < 0) Fail(kNegativeSeek);
  position_ = static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(record_size_);
  RestartBufferUnlessReached();
}

void RecordFile::RestartBufferUnlessReached() {
  // A position exactly at the buffer's end is kept, so a sequential walk reads on without a seek.
  if (position_ < buffer_start_ || position_ > buffer_start_ + buffered_) {
    buffer_start_ = position_;
    buffered_ = 0;
    os_position_known_ = false;
  }
}

bool RecordFile::Fill(std::size_t need) {
  RestartBufferUnlessReached();
  const std::size_t offset = static_cast<std::size_t>(position_ - buffer_start_);
  std::size_t available = buffered_ - offset;
  if (available >= need) return true;
  // The unread tail moves to the front to make room. With 100-byte records and a full 65536-byte
  // buffer, 655 records leave 36 bytes; these move to the start, buffer_start_ becomes 65500 and
  // the next read lands behind them.
  if (offset > 0) {
    std::memmove(buffer_.get(), buffer_.get() + offset, available);
    buffer_start_ = position_;
    buffered_ = available;
  }
  if (!os_position_known_) {
    const int code = file_->Seek(buffer_start_ + buffered_);
    if (code != kOk) Fail(code);
    os_position_known_ = true;
  }
  while (buffered_ < need) {
    std::size_t got = 0;
    const int code = file_->Read(buffer_.get() + buffered_, capacity_ - buffered_, &got);
    if (code != kOk) Fail(code);
    // The end for now: bytes gathered so far stay buffered, and a later call reads on and finds
    // what was added.
    if (got == 0) return false;
    buffered_ += got;
    read_end_ = std::max(read_end_, buffer_start_ + buffered_);
  }
  return true;
}

const std::uint8_t* RecordFile::NextRecordFilling() {
  const auto size = static_cast<std::size_t>(record_size_);
  if (!Fill(size)) Fail(kRecordNotWhole);
  // Worked out only after Fill, which may have moved the buffered bytes.
  const std::uint8_t* record = buffer_.get() + (position_ - buffer_start_);
  position_ += size;
  return record;
}

void RecordFile::ReadRecord(std::uint8_t* buffer) {
  std::memcpy(buffer, NextRecord(), static_cast<std::size_t>(record_size_));
}

std::uint64_t RecordFile::FileSize() {
  std::uint64_t size = 0;
  const int code = file_->Size(&size);
  if (code != kOk) Fail(code);
  return size;
}

std::int64_t RecordFile::RecordCount() {
  return static_cast<std::int64_t>(FileSize() / static_cast<std::uint64_t>(record_size_));
}

// A read at the position that finds nothing says what the size would,
// when the bytes before the position were read: one call where asking for
// the size and then reading would be two.
bool RecordFile::AtEndOfFile() {
  if (Fill(1)) return false;
  if (position_ <= read_end_) return true;
  // After a jump past the end the size decides: in a 48-byte file, position 160 lies beyond
  // read_end_ and is not the end.
  return position_ == FileSize();
}

void RecordFile::Close() {
  if (file_ == nullptr) return;
  const int code = CloseFile(file_);
  if (code != kOk) Fail(code);
}

void RecordFile::Fail(int code) { FailedFileOperation(code, name_); }

}  // namespace qdl
