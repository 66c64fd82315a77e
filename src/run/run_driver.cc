#include "run/run_driver.h"

#include "banner/area_watch.h"
#include "banner/process_areas.h"
#include "cli/identity.h"
#include "failure/failure.h"
#include "failure/run_console.h"
#include "host/configuration.h"
#include "log/activity_log.h"
#include "run/header.h"
#include "run/preview_page.h"
#include "run/run_stats.h"

namespace qdl {

namespace {

// The area run tells the figures' document what it does, and only then.
class Watching {
 public:
  explicit Watching(AreaRunWatcher* watcher) { WatchAreaRun(watcher); }
  ~Watching() { WatchAreaRun(nullptr); }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
};

}  // namespace

void RunDriver(const std::string& preview_page, RunStats* stats) {
  const bool preview = !preview_page.empty();
  PrepareConsole();
  LoadConfiguration();
  if (stats != nullptr) stats->BoardLoaded();
  ClearScreen();
  MakeBuildString();
  OpenLog(kProgramTag, kProgramName, kEdition, preview ? LogUse::kNone : LogUse::kAppend);
  ShowHeader();
  if (HelpRequested()) ShowHelp();

  // Below the header the area run scrolls in rows 6 to 24. A screen too
  // small for that keeps the whole screen as the window.
  SetWindow(1, 6, 80, 24);
  bool walked = false;
  {
    const Watching watching(stats);
    walked = preview ? PreviewAreas(preview_page, RunLogPath(kProgramTag)) : ProcessAreas(BoardBanners());
  }
  SetWindow(1, 1, 80, 25);

  LogLine(Text(kProgramName) + " " + kEdition + " Deactivated");
  CloseLog();
  EndRun(walked ? 0 : 1);
}

}  // namespace qdl
