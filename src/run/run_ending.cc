/*
 * Turns a finished run's figures into the tail of a JSON document and into a page of metrics. Both
 * writers put their text through BoundedText, which fills a buffer of fixed room and remembers
 * when something did not fit, so no step here builds a string of its own. GoodNight supplies the
 * verdict to both, which keeps them in agreement. The JSON writer continues a document already
 * begun, and the run's stage tells it what is still open or absent.
 */
#include "run/run_ending.h"

#include "platform/decimal.h"

namespace qdl {

// Copies byte by byte, so a text too long is cut where the room ends and its beginning stays.
// Nothing here sets fits_ back to true, so one look after the last append covers them all.
void BoundedText::Append(std::string_view text) {
  for (const char c : text) {
    if (size_ == room_) {
      fits_ = false;
      return;
    }
    buffer_[size_++] = c;
  }
}

// The digits carry no terminator; the length FormatDecimal returns marks their end.
void BoundedText::AppendNumber(std::int64_t value) {
  char digits[kMaxDecimalLength];
  Append(std::string_view(digits, FormatDecimal(value, digits)));
}

// Cuts to whole milliseconds without rounding: 1234567890 ns gives 1234 and is written as 1.234,
// and 1999999 ns as 0.001. A negative duration is written as 0.000.
void BoundedText::AppendSeconds(std::int64_t nanoseconds) {
  if (nanoseconds < 0) nanoseconds = 0;
  const std::int64_t millis = nanoseconds / 1000000;
  AppendNumber(millis / 1000);
  const char fraction[] = {'.', static_cast<char>('0' + millis / 100 % 10), static_cast<char>('0' + millis / 10 % 10),
                           static_cast<char>('0' + millis % 10)};
  Append(std::string_view(fraction, sizeof fraction));
}

// Writes a form like 2026-03-05T07:08:09-03:30. Each field after the year gets two digits and must
// lie in 0 to 99; the year is not padded.
void BoundedText::AppendTime(const LocalTime& t, int offset_minutes) {
  const auto two = [this](char before, int value) {
    const char text[] = {before, static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    Append(std::string_view(text, sizeof text));
  };
  AppendNumber(t.Year);
  two('-', t.Month);
  two('-', t.Day);
  two('T', t.Hour);
  two(':', t.Minute);
  two(':', t.Second);
  // The sign is taken off first, because dividing a negative offset would give negative digits:
  // -210 becomes 210, then 03 and 30 behind a minus.
  const int offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  two(offset_minutes < 0 ? '-' : '+', offset / 60);
  two(':', offset % 60);
}

// Works from the given offset alone and asks the system for no time zone. One second before the
// epoch at offset 0 gives 1969-12-31 23:59:59.
LocalTime LocalTimeAtOffset(std::int64_t unix_seconds, int offset_minutes) {
  const std::int64_t local = unix_seconds + std::int64_t{offset_minutes} * 60;
  std::int64_t days = local / 86400;
  std::int64_t rest = local % 86400;
  // Division rounds toward zero, so a time before 1970 needs its day moved back: -1 gives day 0
  // and rest -1, corrected to day -1 and rest 86399.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The civil date of a day count (H. Hinnant's algorithm).
  days += 719468;
  // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
  // for negative day counts as well.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here, which puts the leap day at the year's end. Values 10 and 11 are
  // therefore January and February, and belong to the next calendar year, hence the 1 added below.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return LocalTime{year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
}

// Written and empty banners both count as success; a single kept, failed or passed over one spoils
// the night even with exit code 0.
bool GoodNight(const RunEnding& run) {
  return run.ExitCode == 0 && run.Signal == nullptr && run.Banners.Kept == 0 && run.Banners.Failed == 0 &&
         run.Banners.PassedOver == 0;
}

namespace {

// "exit code 1, 2 kept, 1 passed over": why a night is not good.
void AppendWhyNotGood(const RunEnding& run, BoundedText& out) {
  bool first = true;
  // A negative count means that the part has no number, as with a signal's name.
  const auto part = [&](std::string_view text, std::int64_t count, std::string_view after) {
    if (!first) out.Append(", ");
    first = false;
    out.Append(text);
    if (count >= 0) out.AppendNumber(count);
    out.Append(after);
  };
  // A signal hides the exit code, so the two are never given together.
  if (run.Signal != nullptr) {
    part("ended by ", -1, run.Signal);
  } else if (run.ExitCode != 0) {
    part("exit code ", run.ExitCode, "");
  }
  if (run.Banners.Kept > 0) part("", run.Banners.Kept, " kept");
  if (run.Banners.Failed > 0) part("", run.Banners.Failed, " failed");
  if (run.Banners.PassedOver > 0) part("", run.Banners.PassedOver, " passed over");
}

// Begins with the comma, so the object must already hold a member before the first call.
void Member(BoundedText& out, std::string_view name) {
  out.Append(",\n  \"");
  out.Append(name);
  out.Append("\": ");
}

}  // namespace

// Expects the document's opening and at least one member to be in place. The stage must match what
// was written, or the brackets will not pair up.
void AppendDocumentEnd(const RunEnding& run, BoundedText& out) {
  // The board's members were not reached; nulls keep the same keys in the document.
  if (run.At == RunEnding::Stage::kStarted) {
    for (const std::string_view name : {"board", "system_path", "system_directory", "node"}) {
      Member(out, name);
      out.Append("null");
    }
  }
  // Outside the areas stage no array is open, so an empty one is written whole. Otherwise only its
  // closing bracket is due, on a line of its own if areas were listed.
  if (run.At != RunEnding::Stage::kInAreas) {
    Member(out, "areas");
    out.Append("[]");
  } else {
    out.Append(run.AreasListed ? "\n  ]" : "]");
  }
  Member(out, "ended");
  out.Append("\"");
  out.AppendTime(run.Ended.Local, run.Ended.OffsetMinutes);
  out.Append("\"");
  Member(out, "ended_unix");
  out.AppendNumber(run.Ended.UnixSeconds);
  Member(out, "duration_seconds");
  out.AppendSeconds(run.DurationNs);
  Member(out, "exit_code");
  out.AppendNumber(run.ExitCode);
  Member(out, "signal");
  if (run.Signal != nullptr) {
    out.Append("\"");
    out.Append(run.Signal);
    out.Append("\"");
  } else {
    out.Append("null");
  }
  const bool good = GoodNight(run);
  Member(out, "verdict");
  out.Append(good ? "\"good\"" : "\"bad\"");
  Member(out, "verdict_why");
  if (good) {
    out.Append("null");
  } else {
    out.Append("\"");
    AppendWhyNotGood(run, out);
    out.Append("\"");
  }
  Member(out, "banners");
  out.Append("{\n    \"written\": ");
  out.AppendNumber(run.Banners.Written);
  out.Append(",\n    \"empty\": ");
  out.AppendNumber(run.Banners.Empty);
  out.Append(",\n    \"kept\": ");
  out.AppendNumber(run.Banners.Kept);
  out.Append(",\n    \"passed_over\": ");
  out.AppendNumber(run.Banners.PassedOver);
  out.Append(",\n    \"failed\": ");
  out.AppendNumber(run.Banners.Failed);
  out.Append("\n  }");
  Member(out, "failure");
  // Follows the exit code alone: a night that is bad only for kept banners has a null failure. The
  // report goes in unquoted, so it must already be a complete JSON value.
  if (run.ExitCode != 0) {
    out.Append("{\"code\": ");
    out.AppendNumber(run.ExitCode);
    out.Append(", \"report\": ");
    out.Append(run.FailureJson.empty() ? std::string_view("null") : run.FailureJson);
    out.Append("}");
  } else {
    out.Append("null");
  }
  out.Append("\n}\n");
}

namespace {

// One metric: its help, its type, and its samples, each with the node's
// label (and one more where given).
class Metrics {
 public:
  // Keeps references only, so the run and the buffer must outlive this object.
  Metrics(const RunEnding& run, BoundedText& out) : run_(run), out_(out) {}
  // Called once for each metric name, ahead of its samples.
  void Head(std::string_view name, std::string_view help) {
    out_.Append("# HELP ");
    out_.Append(name);
    out_.Append(" ");
    out_.Append(help);
    out_.Append("\n# TYPE ");
    out_.Append(name);
    out_.Append(" gauge\n");
  }
  // Leaves the line open after a space for the value, as in
  // qdlbanr_last_run_banners{node="2",outcome="kept"}. A node of 0 or less gives an empty label.
  // Values are not escaped, so they must hold no quote, backslash or line break.
  void Labels(std::string_view name, std::string_view label = {}, std::string_view value = {}) {
    out_.Append(name);
    out_.Append("{node=\"");
    if (run_.Node > 0) out_.AppendNumber(run_.Node);
    out_.Append("\"");
    if (!label.empty()) {
      out_.Append(",");
      out_.Append(label);
      out_.Append("=\"");
      out_.Append(value);
      out_.Append("\"");
    }
    out_.Append("} ");
  }
  void Sample(std::string_view name, std::int64_t value, std::string_view label = {}, std::string_view v = {}) {
    Labels(name, label, v);
    out_.AppendNumber(value);
    out_.Append("\n");
  }
  void Gauge(std::string_view name, std::string_view help, std::int64_t value) {
    Head(name, help);
    Sample(name, value);
  }

 private:
  const RunEnding& run_;
  BoundedText& out_;
};

}  // namespace

void AppendMetrics(const RunEnding& run, BoundedText& out) {
  Metrics m(run, out);
  m.Head("qdlbanr_last_run_timestamp_seconds", "When the last run of qdlbanr ended, in Unix seconds.");
  m.Labels("qdlbanr_last_run_timestamp_seconds");
  out.AppendNumber(run.Ended.UnixSeconds);
  out.Append("\n");
  m.Gauge("qdlbanr_last_run_exit_code", "The exit code of the last run (128 and the signal's number for one "
          "ended by a signal).", run.ExitCode);
  m.Head("qdlbanr_last_run_duration_seconds", "How long the last run took.");
  m.Labels("qdlbanr_last_run_duration_seconds");
  // Sample takes whole numbers only, so the fraction of a second is written by hand after the
  // labels.
  out.AppendSeconds(run.DurationNs);
  out.Append("\n");
  m.Gauge("qdlbanr_last_run_good", "1 where the last run was a good night: exit code 0, no signal, every "
          "area's banner written or empty.", GoodNight(run) ? 1 : 0);
  m.Gauge("qdlbanr_last_run_preview", "1 where the last run was a preview, which writes no banner.",
          run.Preview ? 1 : 0);
  m.Head("qdlbanr_last_run_banners", "The areas of the last run by what became of their banner.");
  // Each outcome is written even when its count is 0, so the set of samples stays the same from
  // run to run.
  const auto outcome = [&](std::string_view name, std::int64_t count) {
    m.Sample("qdlbanr_last_run_banners", count, "outcome", name);
  };
  outcome("written", run.Banners.Written);
  outcome("empty", run.Banners.Empty);
  outcome("kept", run.Banners.Kept);
  outcome("passed_over", run.Banners.PassedOver);
  outcome("failed", run.Banners.Failed);
  m.Gauge("qdlbanr_last_run_areas", "The areas whose banner the last run started.", run.Areas);
  m.Head("qdlbanr_last_run_files", "The files of the areas' file lists, online and offline.");
  m.Sample("qdlbanr_last_run_files", run.OnlineFiles, "state", "online");
  m.Sample("qdlbanr_last_run_files", run.OfflineFiles, "state", "offline");
  m.Head("qdlbanr_last_run_bytes", "The bytes of those files, online and offline.");
  m.Sample("qdlbanr_last_run_bytes", run.OnlineBytes, "state", "online");
  m.Sample("qdlbanr_last_run_bytes", run.OfflineBytes, "state", "offline");
  m.Gauge("qdlbanr_last_run_downloads", "The downloads of those files.", run.Downloads);
}

}  // namespace qdl
