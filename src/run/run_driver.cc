#include "run/run_driver.h"

#include "banner/process_areas.h"
#include "cli/identity.h"
#include "failure/failure.h"
#include "failure/run_console.h"
#include "host/configuration.h"
#include "log/activity_log.h"
#include "run/header.h"
#include "run/preview_page.h"

namespace qdl {

void RunDriver(const std::string& preview_page) {
  const bool preview = !preview_page.empty();
  PrepareConsole();
  LoadConfiguration();
  ClearScreen();
  MakeBuildString();
  OpenLog(kProgramTag, kProgramName, kEdition, preview ? LogUse::kNone : LogUse::kAppend);
  ShowHeader();
  if (HelpRequested()) ShowHelp();

  // Below the header the area run scrolls in rows 6 to 24. A screen too
  // small for that keeps the whole screen as the window.
  SetWindow(1, 6, 80, 24);
  const bool walked =
      preview ? PreviewAreas(preview_page, RunLogPath(kProgramTag)) : ProcessAreas(BoardBanners());
  SetWindow(1, 1, 80, 25);

  LogLine(Text(kProgramName) + " " + kEdition + " Deactivated");
  CloseLog();
  EndRun(walked ? 0 : 1);
}

}  // namespace qdl
