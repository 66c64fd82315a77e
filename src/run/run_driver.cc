/*
 * Carries a run through its fixed order: console, configuration, log, header, area run, log's end,
 * exit code. DriveRun does the work and hands its result to EndRun, while RunDriver wraps it to
 * report a failed file operation. Neither returns, so whatever must happen after a run belongs to
 * the caller.
 */
#include "run/run_driver.h"

#include "banner/area_events.h"
#include "banner/process_areas.h"
#include "cli/identity.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "host/configuration.h"
#include "log/activity_log.h"
#include "run/command_line.h"
#include "run/header.h"
#include "run/preview_page.h"
#include "run/run_reporter.h"
#include "run/run_stats.h"

namespace qdl {

namespace {

[[noreturn]] void DriveRun(const CommandLine& line, RunNews& news, RunStats* stats) {
  const std::string& preview_page = line.Options.PreviewPage;
  const bool preview = !preview_page.empty();
  RunReporter reports(news);
  PrepareConsole();
  ClearScreen();
  LoadConfiguration(line.Node, reports);
  if (stats != nullptr) stats->BoardLoaded();
  ClearScreen();
  MakeBuildString();
  // A preview goes through the same steps, but opens the log with kNone so that it adds no entry.
  OpenLog(kProgramTag, kProgramName, kEdition, reports, preview ? LogUse::kNone : LogUse::kAppend);
  ShowHeader();
  if (line.Help) ShowHelp();

  // Below the header the area run scrolls in rows 6 to 24. A screen too
  // small for that keeps the whole screen as the window.
  SetWindow(1, 6, 80, 24);
  NoAreaEvents nobody;
  // The cast gives both branches one pointer type; without figures, the area run still gets a
  // listener.
  AreaEvents* const events = stats != nullptr ? static_cast<AreaEvents*>(stats) : &nobody;
  const bool walked = preview ? PreviewAreas(line.Areas, preview_page, RunLogPath(kProgramTag), news, *events)
                              : ProcessAreas(line.Areas, BoardBanners(), reports, *events);
  SetWindow(1, 1, 80, 25);

  LogLine(Text(kProgramName) + " " + kEdition + " Deactivated");
  CloseLog();
  EndRun(walked ? 0 : 1);
}

}  // namespace

void RunDriver(const CommandLine& line, RunNews& news, RunStats* stats) {
  try {
    DriveRun(line, news, stats);
  } catch (const FileOperationFailure& failure) {
    // Must not return either, since RunDriver is declared noreturn.
    ReportFailedOperation(news, failure);
  }
}

}  // namespace qdl
