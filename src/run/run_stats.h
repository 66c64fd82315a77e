// The run's figures as one JSON document (qdlbanr --stats FILE), for a
// monitoring system or the board's web page: the run (the board, the
// node, when it started and ended, its exit code, its verdict, how many
// banners were written, emptied, kept, passed over or failed) and, per
// area of the walk, its number, name, banner, the banner's figures (files
// and bytes online and offline, downloads, the most popular file and its
// uploader) and what became of the banner. Its schema:
// doc/qdlbanr-stats.schema.json and qdlbanr-stats(5). The same run's
// figures also as metrics for Prometheus (qdlbanr --metrics FILE), in
// node exporter's textfile format.
//
// The figures are those of the same single read of the board that makes
// the banners (the area run tells them: banner/area_events.h). The
// document is written as the run goes, an area a line, so that it costs
// no memory however many areas the board has, through the file that
// Platform::StartNamedFile starts (whole, once the run is over); a run
// that ends on the way, a failure or a signal that the program handles
// included, still finishes it as far as it got, and the metrics with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "banner/area_events.h"
#include "platform/platform.h"
#include "platform/named_files.h"
#include "run/run_ending.h"
#include "text/json_writer.h"

namespace qdl {

// The exit code of a run that wrote every banner and its log, but not an
// output the operator named (--stats, --metrics): which, and why, is said
// on the standard error stream. A run that failed keeps its own code.
inline constexpr int kOutputFailed = 73;

class RunStats final : public AreaEvents {
 public:
  // Starts the document at stats_path and the metrics at metrics_path
  // (files of this system; empty for none). One that cannot be started is
  // reported at the end (Finish), and the run goes on without it.
  // preview: the run is a
  // preview, whose outcomes are those the run would have.
  RunStats(std::string stats_path, std::string metrics_path, bool preview);
  ~RunStats() override;
  RunStats(const RunStats&) = delete;
  RunStats& operator=(const RunStats&) = delete;

  // The configuration is loaded (host_state.h): the board and the node.
  void BoardLoaded();

  void AreaBegins(std::int32_t area, const AreaRecord& record, std::string_view banner_name) override;
  void AreaFigures(const BannerStatistics& stats) override;
  void AreaEnds(BannerOutcome outcome, int code) override;

  // The run ends with exit_code: the rest of the document, which then
  // takes its path's place, and the metrics. 0, or the code of the first
  // failed file operation, reported on the standard error stream (also
  // one that kept an output from being started); never ends the run
  // itself. failure: the words of the failure that ended the run
  // (RunNews).
  int Finish(int exit_code, std::string_view failure);

 private:
  // What a signal handler finishes the outputs with: the document's text
  // up to the last area's end and the figures then, in two slots, the one
  // in use never written.
  struct Committed {
    const char* text = nullptr;
    std::size_t size = 0;
    RunEnding run;
  };
  static SignalEnding DocumentOnSignal(int signal, std::int64_t elapsed_ns, char* end, std::size_t room);
  static SignalEnding MetricsOnSignal(int signal, std::int64_t elapsed_ns, char* end, std::size_t room);
  static RunEnding SignalledRun(int signal, std::int64_t elapsed_ns);
  void Commit();

  // 0, or the code of a failed write.
  int Flush();
  // The text so far reaches the file once there is enough of it; after a
  // failed write it is dropped.
  void Put();
  void EndArea(std::string_view outcome, int code);
  RunEnding Ending() const;

  static constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
  std::string path_;
  std::string metrics_path_;
  std::unique_ptr<OsFile> file_;
  std::unique_ptr<OsFile> metrics_;
  std::string text_;
  JsonWriter json_{&text_, 2};
  int failed_ = 0;          // the code of a failed write; nothing more is written
  int metrics_failed_ = 0;  // the same for the metrics
  bool preview_ = false;
  ClockInstant started_;
  bool board_ = false;       // the board and node are in the document
  bool areas_open_ = false;  // its list of areas is
  bool areas_listed_ = false;  // and holds an area
  bool in_area_ = false;     // an area is open, its outcome to come
  bool figures_ = false;     // and its figures are in the document
  int node_ = 0;
  OutcomeCounts banners_;
  std::int64_t areas_ = 0, online_files_ = 0, online_bytes_ = 0, offline_files_ = 0, offline_bytes_ = 0,
               downloads_ = 0;
  Committed committed_[2];
  std::atomic<int> current_{0};
  std::atomic<bool> finishing_{false};
};

}  // namespace qdl
