/*
 * Lines for the standard error stream go through ReportToOperator, which writes them at once or
 * parks them in RunNews::Held. RestoreConsole gives the terminal back and then empties Held, so
 * ReportFailure calls it before writing its own line. RunNews::Failure is built up by Note from
 * console lines, or replaced whole when a file operation fails.
 */
#include "run/run_reporter.h"

#include <utility>

#include "console/run_console.h"
#include "log/activity_log.h"
#include "platform/platform.h"
#include "text/messages.h"

namespace qdl {

namespace {

// A line for the operator on the standard error stream, held back while
// the console shows its screen.
void ReportToOperator(RunNews& news, std::string line) {
  if (line.empty()) return;
  line = ShownLine(line);
  if (TheConsole().ShowsScreen()) {
    news.Held.push_back(std::move(line));
  } else {
    Os().WriteError(line);
  }
}

}  // namespace

// Joins successive lines with one space: a refusal of two lines leaves one string holding the
// words of both, in order.
void RunReporter::Note(std::string_view console_line) {
  if (!news_.Failure.empty()) news_.Failure += ' ';
  news_.Failure += ConsoleWords(console_line);
}

void RunReporter::DataFileNotOpened(int code, std::string_view name) {
  const message::OpenReport report = message::DataFileNotOpened(code, name);
  WriteLine(report.Console);
  LogLine(report.Log);
  ReportToOperator(news_, LocalNameReport(report.Console, name));
  if (page_ != nullptr) page_->DataFileNotOpened(report.Console, name);
}

void RunReporter::Refused(const Refusal& refusal) {
  for (const Text& line : refusal.Lines) {
    WriteLine(line);
    Note(line);
  }
  // The check for lines also guards front(), which must not be called on an empty list.
  if (!refusal.BoardPath.empty() && !refusal.Lines.empty()) {
    ReportToOperator(news_, LocalNameReport(refusal.Lines.front(), refusal.BoardPath));
  }
  for (const std::string& hint : refusal.Hints) ReportToOperator(news_, hint);
}

// Only the exit line goes to the console; the open report is formed again just for its words.
void RunReporter::AreaListsNotOpened(int code, std::string_view name) {
  Note(message::DataFileNotOpened(code, name).Console);
  WriteLine(message::kExiting);
  Note(message::kExiting);
}

namespace {
// Clearing the list lets RestoreConsole run a second time without repeating a line.
void WriteHeld(RunNews& news) {
  for (const std::string& line : news.Held) Os().WriteError(line);
  news.Held.clear();
}
}  // namespace

void RunReporter::WaitStatus(std::string_view line) { ShowStatus(line); }

void RunReporter::WaitEnded() { ClearStatus(); }

void RunReporter::Hint(const std::string& line) { ReportToOperator(news_, line); }

void RestoreConsole(RunNews& news) {
  try {
    try {
      if (news.ConsoleTaken) TheConsole().Restore();
    } catch (const FileOperationFailure& failure) {
      // The console's last write failed: said after the lines held back;
      // the run's code stands.
      WriteHeld(news);
      Os().WriteError(FailureReportLine(failure));
      news.Failure = FailureWords(failure);
    }
    WriteHeld(news);
  } catch (...) {
    // Nothing is left to report it with; the code stands.
  }
}

void ReportFailure(RunNews& news, const FileOperationFailure& failure) {
  // Must come first: it may set Failure itself when the restore fails, and this failure's words
  // then replace those.
  RestoreConsole(news);
  Os().WriteError(FailureReportLine(failure));
  news.Failure = FailureWords(failure);
}

void ReportFailedOperation(RunNews& news, const FileOperationFailure& failure) {
  ReportFailure(news, failure);
  EndRun(failure.Code);
}

}  // namespace qdl
