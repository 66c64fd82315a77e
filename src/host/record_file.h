// A host file of fixed-size records without a header.
//
// Record k begins at byte k * record size. Reads go through a buffer, so a
// walk over a file of a million records costs a system call per buffer,
// not per record. The size is taken from the file whenever it matters,
// since other nodes may grow the file while the program reads it.
//
// Every operation on an open file either succeeds or ends the run as a
// failed file operation naming the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "failure/run_reports.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

class RecordFile {
 public:
  RecordFile();
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // One attempt to open an existing file; returns the code (5 for any
  // refusal). On failure the file stays closed.
  int Open(std::string_view name, int record_size, OpenMode mode);
  // As Open, waiting while another program's share mode refuses the open,
  // trying again every interval_ms (within the platform's bound), the
  // wait told to the reports.
  int OpenWaiting(std::string_view name, int record_size, OpenMode mode, int interval_ms, RunReports& reports);
  bool IsOpen() const { return file_ != nullptr; }

  // Positions at byte k * record size; before the start fails, past the
  // end is allowed.
  void SeekRecord(std::int64_t k);
  // The whole record at the position into buffer (record size bytes), then
  // one record on; fewer bytes than a record remaining fails with code 100.
  void ReadRecord(std::uint8_t* buffer);
  // As ReadRecord, but the record stays in the file's buffer: the pointer
  // is good until the next operation on the file.
  const std::uint8_t* NextRecord() {
    // The common case of a walk: the record is in the buffer already.
    const auto size = static_cast<std::size_t>(record_size_);
    if (Buffered(size)) {
      const std::uint8_t* record = buffer_.get() + (position_ - buffer_start_);
      position_ += size;
      return record;
    }
    return NextRecordFilling();
  }
  // The file's size now, divided by the record size.
  std::int64_t RecordCount();
  // Whether a whole record lies at the position: true when the buffer
  // holds one (its bytes were in the file when they were read); else the
  // file is asked by reading on, which finds the records another program
  // has added meanwhile and fills the buffer for the next ones. A walk
  // over the records thus asks the file once per buffer, not per record.
  bool HasRecord() {
    const auto size = static_cast<std::size_t>(record_size_);
    return Buffered(size) || Fill(size);
  }
  std::int64_t RecordPosition() const { return position_ / record_size_; }
  // True exactly when the position is the file's size.
  bool AtEnd() {
    // Bytes already read past the position were in the file when they were
    // read; only when the buffer has none is the file asked (by reading on,
    // which also fills the buffer for the next record).
    return !Buffered(1) && AtEndOfFile();
  }
  void Close();

 private:
  int Attach(std::string_view name, int record_size, int code, std::unique_ptr<OsFile> file);
  // Whether the buffer holds need bytes at the position.
  bool Buffered(std::size_t need) const {
    return position_ >= buffer_start_ && position_ + need <= buffer_start_ + buffered_;
  }
  // A position outside the buffer (and not at its end) starts it afresh there.
  void RestartBufferUnlessReached();
  const std::uint8_t* NextRecordFilling();
  bool AtEndOfFile();
  std::uint64_t FileSize();
  bool Fill(std::size_t need);  // makes need bytes at the position buffered, if the file has them
  void Fail(int code);

  std::unique_ptr<OsFile> file_;
  Text name_;
  int record_size_ = 1;
  std::uint64_t position_ = 0;  // the position of the next record
  // The buffer holds the file's bytes from buffer_start_ on; the OS file
  // position is buffer_start_ + buffered_.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::uint64_t buffer_start_ = 0;
  std::size_t buffered_ = 0;
  std::uint64_t read_end_ = 0;  // the file's bytes before this were read
  bool os_position_known_ = false;
};

}  // namespace qdl
