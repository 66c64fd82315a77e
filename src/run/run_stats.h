// The run's figures as one JSON document (qdlbanr --stats FILE), for a
// monitoring system or the board's web page: the run (the board, the
// node, when it started and ended, its exit code, how many banners were
// written, emptied, kept, passed over or failed) and, per area of the
// walk, its number, name, banner, the banner's figures (files and bytes
// online and offline, downloads, the most popular file and its uploader)
// and what became of the banner. Its schema: doc/qdlbanr-stats.schema.json
// and qdlbanr-stats(5).
//
// The figures are those of the same single read of the board that makes
// the banners (the area run tells them: banner/area_events.h). The
// document is written as the run goes, an area a line, so that it costs
// no memory however many areas the board has, through the file that
// Platform::StartNamedFile starts (whole, once the run is over); a run
// that ends on the way, a failure included, still finishes it as far as
// it got.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "banner/area_events.h"
#include "platform/platform.h"
#include "text/json_writer.h"

namespace qdl {

class RunStats final : public AreaEvents {
 public:
  // Starts the document at path (a file of this system); one that cannot
  // be started ends the run with the failed operation's code. preview:
  // the run is a preview, whose outcomes are those the run would have.
  RunStats(std::string path, bool preview);
  ~RunStats() override;
  RunStats(const RunStats&) = delete;
  RunStats& operator=(const RunStats&) = delete;

  // The configuration is loaded (host_state.h): the board and the node.
  void BoardLoaded();

  void AreaBegins(std::int32_t area, const AreaRecord& record, std::string_view banner_name) override;
  void AreaFigures(const BannerStatistics& stats) override;
  void AreaEnds(BannerOutcome outcome, int code) override;

  // The run ends with exit_code: the rest of the document, which then
  // takes its path's place. 0, or the code of the failed file operation,
  // already reported on the standard error stream; never ends the run
  // itself.
  // failure: the words of the failure that ended the run (RunNews).
  int Finish(int exit_code, std::string_view failure);

 private:
  // 0, or the code of a failed write.
  int Flush();
  // The text so far reaches the file once there is enough of it; after a
  // failed write it is dropped.
  void Put() {
    if (failed_ != 0) {
      text_.clear();
    } else if (text_.size() >= kFlushBytes) {
      failed_ = Flush();
    }
  }
  void EndArea(std::string_view outcome, int code);

  static constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
  std::string path_;
  std::unique_ptr<OsFile> file_;
  std::string text_;
  JsonWriter json_{&text_, 2};
  int failed_ = 0;  // the code of a failed write; nothing more is written
  LocalTime started_;
  bool board_ = false;       // the board and node are in the document
  bool areas_open_ = false;  // its list of areas is
  bool in_area_ = false;     // an area is open, its outcome to come
  bool figures_ = false;     // and its figures are in the document
  std::int64_t written_ = 0, empty_ = 0, kept_ = 0, passed_over_ = 0, failed_areas_ = 0;
};

}  // namespace qdl
