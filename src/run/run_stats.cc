/*
 * Builds the JSON document piece by piece in text_ and counts the run's figures beside it, so that
 * the run can be ended between or during areas with a well-formed document. The constructor starts
 * both outputs, BoardLoaded adds the board's members, AreaBegins, AreaFigures and AreaEnds follow
 * for an area, and Finish writes the end. Put flushes long text and has Commit publish a snapshot,
 * from which the signal functions take their text and figures. The closing members come from
 * AppendDocumentEnd on both ways out, not from json_.
 */
#include "run/run_stats.h"

#include <atomic>
#include <tuple>
#include <utility>

#include "cli/identity.h"
#include "console/cp437.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "host/host_state.h"
#include "platform/errors.h"
#include "platform/named_files.h"
#include "text/text.h"

namespace qdl {

namespace {

// What the document calls itself, and the version of its schema.
constexpr std::string_view kDocumentName = "qdlbanr-stats";
constexpr std::int64_t kSchemaVersion = 2;

// The one document and metrics of the run, for the signal handler.
std::atomic<RunStats*> g_signal_stats{nullptr};

// A text of the board (code page 437) without its blanks around it.
std::string BoardText(std::string_view cp437) { return Cp437ToUtf8(LTrim(RTrim(cp437)).view()); }

}  // namespace

RunStats::RunStats(std::string stats_path, std::string metrics_path, bool preview)
    : path_(std::move(stats_path)), metrics_path_(std::move(metrics_path)), preview_(preview) {
  // An output that cannot be started keeps no banner from being written:
  // said now, and in the exit code at the end.
  const auto start = [](const std::string& path, std::unique_ptr<OsFile>* file, int* failed) {
    // An empty path leaves the file null and the code as it was, which is how an output that was
    // not asked for differs from one that failed.
    if (!path.empty()) *failed = Os().StartNamedFile(path, file);
  };
  start(path_, &file_, &failed_);
  start(metrics_path_, &metrics_, &metrics_failed_);
  // The text's buffer stays where it is while the handler may read it: it
  // is flushed long before it is full.
  text_.reserve(4 * kFlushBytes);
  started_ = Os().Instant();
  json_.BeginObject();
  json_.Member("document", kDocumentName);
  json_.Member("schema_version", kSchemaVersion);
  json_.Member("program", kCommandName);
  json_.Member("version", kVersion.substr(1));
  json_.Key("preview");
  json_.Bool(preview);
  char time[40];
  BoundedText time_text(time, sizeof time);
  time_text.AppendTime(started_.Local, started_.OffsetMinutes);
  json_.Member("started", std::string_view(time, time_text.size()));
  json_.Member("started_unix", started_.UnixSeconds);
  Put();
  // Set after the first Put and before the handlers are registered, so a handler finds both the
  // object and a filled snapshot.
  g_signal_stats = this;
  if (file_ != nullptr) FinishOnSignal(file_.get(), DocumentOnSignal);
  if (metrics_ != nullptr) FinishOnSignal(metrics_.get(), MetricsOnSignal);
}

RunStats::~RunStats() {
  // A handler that runs later then finds null and gives nothing, instead of reading a destroyed
  // object.
  if (g_signal_stats == this) g_signal_stats = nullptr;
}

void RunStats::BoardLoaded() {
  board_ = true;
  json_.Member("board", BoardText(Host().Constants.SystemName.view()));
  json_.Member("system_path", Cp437ToUtf8(Host().SystemPath.view()));
  json_.Member("system_directory", SystemTextToUtf8(Os().LocalName(Host().SystemPath.view())));
  json_.Member("node", Host().NodeNumber);
  node_ = Host().NodeNumber;
  Put();
}

void RunStats::AreaBegins(std::int32_t area, const AreaRecord& record, std::string_view banner_name) {
  // The area before ended without a word: it failed.
  if (in_area_) {
    ++banners_.Failed;
    EndArea("failed", kGeneralFailure);
  }
  if (!areas_open_) {
    json_.Key("areas");
    json_.BeginArray();
    areas_open_ = true;
  }
  // Nothing is committed from here until EndArea, so a signal in the middle of an area ends the
  // document after the last complete one.
  in_area_ = true;
  areas_listed_ = true;
  ++areas_;
  json_.BeginObject();
  json_.Member("area", area);
  json_.Member("name", BoardText(record.AreaName.view()));
  json_.Member("banner", Cp437ToUtf8(banner_name));
  json_.Member("banner_file", SystemTextToUtf8(Os().LocalName(banner_name)));
}

void RunStats::AreaFigures(const BannerStatistics& stats) {
  // Figures count once an area: a second call would add to the totals again and repeat the JSON
  // members.
  if (!in_area_ || figures_) return;
  figures_ = true;
  online_files_ += stats.OnlineCount;
  online_bytes_ += stats.OnlineBytes;
  offline_files_ += stats.OfflineCount;
  offline_bytes_ += stats.OfflineBytes;
  downloads_ += stats.TotalDownloads;
  for (const auto& [name, files, bytes] :
       {std::tuple{"online", stats.OnlineCount, stats.OnlineBytes},
        std::tuple{"offline", stats.OfflineCount, stats.OfflineBytes}}) {
    json_.Key(name);
    json_.BeginObject();
    json_.Member("files", files);
    json_.Member("bytes", bytes);
    json_.EndObject();
  }
  json_.Member("downloads", stats.TotalDownloads);
  json_.Key("most_popular");
  // Without a single download there is no most popular file, and the member is null.
  if (stats.TopDownloads > 0) {
    json_.BeginObject();
    json_.Member("file", Cp437ToUtf8(stats.TopFileName.view()));
    json_.Member("downloads", stats.TopDownloads);
    json_.Member("uploader", Cp437ToUtf8(stats.TopUploader.view()));
    json_.EndObject();
  } else {
    json_.Null();
  }
}

void RunStats::AreaEnds(BannerOutcome outcome, int code) {
  if (!in_area_) return;
  switch (outcome) {
    case BannerOutcome::kWritten: ++banners_.Written; EndArea("written", code); break;
    case BannerOutcome::kEmpty: ++banners_.Empty; EndArea("empty", code); break;
    case BannerOutcome::kKept: ++banners_.Kept; EndArea("kept", code); break;
    case BannerOutcome::kPassedOver: ++banners_.PassedOver; EndArea("passed_over", code); break;
  }
}

// Completes the area's object with the same members whatever the outcome, then lets Put publish
// it. The caller has already counted the outcome, so the snapshot holds the area and its count
// together.
void RunStats::EndArea(std::string_view outcome, int code) {
  // An area whose file list was not walked has no figures.
  if (!figures_) {
    for (const char* name : {"online", "offline", "downloads", "most_popular"}) {
      json_.Key(name);
      json_.Null();
    }
  }
  figures_ = false;
  json_.Member("outcome", outcome);
  json_.Key("code");
  if (outcome == "written") {
    json_.Null();
  } else {
    json_.Number(code);
  }
  json_.Key("why");
  // Null both for a code of kOk and for a code that ErrorMeaning has no words for.
  if (const char* meaning = code != kOk ? ErrorMeaning(code) : nullptr) {
    json_.String(meaning);
  } else {
    json_.Null();
  }
  json_.EndObject();
  in_area_ = false;
  Put();
}

// Takes the stage from the flags, the furthest first. The end time, duration, exit code, signal
// and failure are left for the caller, as they differ between Finish and a signal.
RunEnding RunStats::Ending() const {
  RunEnding run;
  run.At = areas_open_ ? RunEnding::Stage::kInAreas : board_ ? RunEnding::Stage::kBoardLoaded
                                                          : RunEnding::Stage::kStarted;
  run.AreasListed = areas_listed_;
  run.Started = started_;
  run.Preview = preview_;
  run.Banners = banners_;
  run.Node = node_;
  run.Areas = areas_;
  run.OnlineFiles = online_files_;
  run.OnlineBytes = online_bytes_;
  run.OfflineFiles = offline_files_;
  run.OfflineBytes = offline_bytes_;
  run.Downloads = downloads_;
  return run;
}

// Publishes text and figures as one. With slot 0 in use, slot 1 is filled and current_ then
// becomes 1; a signal in between still reads slot 0, which is complete.
void RunStats::Commit() {
  // The slot not in use takes the figures; then it is the one in use.
  const int next = 1 - current_.load();
  Committed& slot = committed_[next];
  // Null tells DocumentOnSignal that the file has lost text, so no end can make it whole.
  slot.text = failed_ == kOk ? text_.data() : nullptr;
  slot.size = text_.size();
  slot.run = Ending();
  current_.store(next);
}

void RunStats::Put() {
  // After a failure the text can no longer be written; dropping it keeps the buffer from growing
  // for the rest of the run.
  if (failed_ != 0) {
    text_.clear();
  } else if (text_.size() >= kFlushBytes) {
    // Not while a handler may write the same text.
    const EndingSignalsHeld held;
    // Flush and Commit belong together under the hold: a signal between them would find a snapshot
    // that still offers the text just written, and it would go out twice.
    failed_ = Flush();
    Commit();
    return;
  }
  Commit();
}

// The last snapshot completed with the signal's own figures. Callers check g_signal_stats for null
// first, since it is used here without a test.
RunEnding RunStats::SignalledRun(int signal, std::int64_t elapsed_ns) {
  const RunStats* stats = g_signal_stats.load();
  RunEnding run = stats->committed_[stats->current_.load()].run;
  run.Signal = EndingSignalName(signal);
  // The shell's convention for a process ended by a signal: SIGTERM, 15, gives 143.
  run.ExitCode = 128 + signal;
  run.DurationNs = elapsed_ns;
  run.Ended = run.Started;
  // Carries whole seconds over: a start at 900000000 ns and 1200000000 ns elapsed make 2100000000,
  // so 2 seconds are added and 100000000 ns remain.
  run.Ended.UnixSeconds += (run.Started.Nanoseconds + elapsed_ns) / 1000000000;
  run.Ended.Nanoseconds = static_cast<int>((run.Started.Nanoseconds + elapsed_ns) % 1000000000);
  // Worked out from the offset at the start, which Ended has copied, so no time zone has to be
  // looked up inside a handler.
  run.Ended.Local = LocalTimeAtOffset(run.Ended.UnixSeconds, run.Started.OffsetMinutes);
  return run;
}

SignalEnding RunStats::DocumentOnSignal(int signal, std::int64_t elapsed_ns, char* end, std::size_t room) {
  SignalEnding ending;
  const RunStats* stats = g_signal_stats.load();
  // Once Finish has begun it changes and writes the text itself, and an end from here as well
  // would double it.
  if (stats == nullptr || stats->finishing_.load()) return ending;
  const Committed& now = stats->committed_[stats->current_.load()];
  if (now.text == nullptr) return ending;  // a write failed: nothing whole to give
  RunEnding run = SignalledRun(signal, elapsed_ns);
  char report[48];
  BoundedText words(report, sizeof report);
  words.Append("\"ended by ");
  words.Append(run.Signal != nullptr ? run.Signal : "a signal");
  words.Append("\"");
  // Views the local buffer, so it holds only until this function returns; AppendDocumentEnd uses
  // it up before that.
  run.FailureJson = std::string_view(report, words.size());
  BoundedText out(end, room);
  AppendDocumentEnd(run, out);
  // An end that was cut would not be valid JSON, so the empty ending is returned instead.
  if (!out.Fits()) return ending;
  ending.pending = now.text;
  ending.pending_size = now.size;
  ending.end_size = out.size();
  return ending;
}

// Unlike the document, the metrics have no text waiting from earlier: the whole of it is formed in
// the caller's buffer from the last snapshot.
SignalEnding RunStats::MetricsOnSignal(int signal, std::int64_t elapsed_ns, char* end, std::size_t room) {
  SignalEnding ending;
  const RunStats* stats = g_signal_stats.load();
  if (stats == nullptr || stats->finishing_.load() || stats->metrics_failed_ != kOk) return ending;
  BoundedText out(end, room);
  AppendMetrics(SignalledRun(signal, elapsed_ns), out);
  if (!out.Fits()) return ending;
  ending.pending = end;
  ending.end_size = out.size();
  return ending;
}

int RunStats::Finish(int exit_code, std::string_view failure) {
  // Set before text_ is touched, since the steps below change and write it without holding the
  // signals.
  finishing_ = true;
  // An output that could not be started is said now, with the run's other
  // lines held back till the end.
  if (file_ == nullptr && failed_ != kOk) Os().WriteError(OutputFailureLine(failed_, path_));
  if (metrics_ == nullptr && metrics_failed_ != kOk) Os().WriteError(OutputFailureLine(metrics_failed_, metrics_path_));
  // An area still open when the run ends counts as failed, with the run's exit code as its code;
  // its object must be closed before the document's end is added.
  if (in_area_) {
    ++banners_.Failed;
    EndArea("failed", exit_code);
  }
  RunEnding run = Ending();
  run.ExitCode = exit_code;
  run.Ended = Os().Instant();
  // The nanosecond part may be negative: from 10 s 900000000 ns to 12 s 100000000 ns is 2000000000
  // - 800000000 = 1200000000.
  run.DurationNs = (run.Ended.UnixSeconds - started_.UnixSeconds) * 1000000000 +
                   (run.Ended.Nanoseconds - started_.Nanoseconds);
  std::string report;
  if (exit_code != 0 && !failure.empty()) AppendJsonString(report, failure);
  run.FailureJson = report;
  // The failure's words can be of any length, so their size is added to the room that a signal's
  // ending gets.
  std::string end(kSignalEndingRoom + report.size(), '\0');
  int first_failure = kOk;
  if (file_ != nullptr) {
    BoundedText out(end.data(), end.size());
    AppendDocumentEnd(run, out);
    text_.append(end.data(), out.size());
    // Each step runs only if those before it succeeded. A failure from an earlier Put skips both
    // and is reported below, once for the whole run.
    if (failed_ == kOk) failed_ = Flush();
    if (failed_ == kOk) failed_ = CloseFile(file_);
    if (failed_ != kOk) {
      file_.reset();
      Os().WriteError(OutputFailureLine(failed_, path_));
    }
  }
  if (metrics_ != nullptr && metrics_failed_ == kOk) {
    BoundedText out(end.data(), end.size());
    AppendMetrics(run, out);
    std::size_t put = 0;
    metrics_failed_ = metrics_->Write(end.data(), out.size(), &put);
    // A write that reports success but takes fewer bytes counts as a failure too.
    if (metrics_failed_ == kOk && put != out.size()) metrics_failed_ = kShortWrite;
    if (metrics_failed_ == kOk) metrics_failed_ = CloseFile(metrics_);
    if (metrics_failed_ != kOk) {
      metrics_.reset();
      Os().WriteError(OutputFailureLine(metrics_failed_, metrics_path_));
    }
  }
  // The document's failure goes before that of the metrics. Both outputs were formed with
  // exit_code, so a failure found here shows only in the returned code.
  first_failure = failed_ != kOk ? failed_ : metrics_failed_;
  return first_failure;
}

// Empties text_ whether or not the write succeeds. Without a file it only discards the text and
// hands back the code already known, so a run with metrics alone keeps its memory small.
int RunStats::Flush() {
  if (file_ == nullptr) {
    text_.clear();
    return failed_;
  }
  std::size_t put = 0;
  int code = file_->Write(text_.data(), text_.size(), &put);
  if (code == kOk && put != text_.size()) code = kShortWrite;
  text_.clear();
  return code;
}

}  // namespace qdl
