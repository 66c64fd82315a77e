// The end of the run's figures, written the same way however the run
// ends: the last members of the JSON document (qdlbanr --stats) and the
// whole of the metrics text (qdlbanr --metrics, node exporter's textfile
// format). Both are formed into a buffer of the caller's without
// allocating, from plain figures, so that the handler of a signal that
// ends the run may form them too (view_files.h, FinishOnSignal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace qdl {

// Text appended to a fixed buffer; what does not fit is cut (Fits() then
// says false). Async-signal-safe.
class BoundedText {
 public:
  BoundedText(char* buffer, std::size_t room) : buffer_(buffer), room_(room) {}
  void Append(std::string_view text);
  void AppendNumber(std::int64_t value);
  // "12.345": nanoseconds as seconds with three decimals.
  void AppendSeconds(std::int64_t nanoseconds);
  // "2027-01-02T11:00:04+01:00": RFC 3339 with the offset.
  void AppendTime(const LocalTime& local, int offset_minutes);
  std::size_t size() const { return size_; }
  bool Fits() const { return fits_; }

 private:
  char* buffer_;
  std::size_t room_;
  std::size_t size_ = 0;
  bool fits_ = true;
};

// The local time of a Unix second at a fixed offset; the civil calendar.
LocalTime LocalTimeAtOffset(std::int64_t unix_seconds, int offset_minutes);

// How many areas had each outcome.
struct OutcomeCounts {
  std::int64_t Written = 0, Empty = 0, Kept = 0, PassedOver = 0, Failed = 0;
};

// The run as far as it got, and how it ended.
struct RunEnding {
  // Where the document stands when its end is written: before the
  // board's members, before the list of areas, or in it (empty or not).
  enum class Stage { kStarted, kBoardLoaded, kInAreas };
  Stage At = Stage::kStarted;
  bool AreasListed = false;  // kInAreas: at least one area is in the list
  ClockInstant Started;
  ClockInstant Ended;
  std::int64_t DurationNs = 0;
  int ExitCode = 0;
  const char* Signal = nullptr;  // "SIGTERM": the signal that ended the run
  // The failure's words, a JSON string with its quotes; empty: null.
  std::string_view FailureJson;
  bool Preview = false;
  OutcomeCounts Banners;
  // The figures for the metrics.
  int Node = 0;  // 0: the configuration was not loaded
  std::int64_t Areas = 0;
  std::int64_t OnlineFiles = 0, OnlineBytes = 0, OfflineFiles = 0, OfflineBytes = 0, Downloads = 0;
};

// Whether a night is good: it ended with 0, by no signal, and every area
// of the walk got its banner (today's, or the empty one of an area without
// a file list): none kept, failed or passed over.
bool GoodNight(const RunEnding& run);

// The document's last members, from where it stands, and its closing
// brace and line end.
void AppendDocumentEnd(const RunEnding& run, BoundedText& out);

// The whole metrics text.
void AppendMetrics(const RunEnding& run, BoundedText& out);

}  // namespace qdl
