// The one place that takes each report of a run to everyone who shows it:
// the console, the log, the standard error stream, a preview's page and
// the run's figures, so that no report reaches one and misses another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "failure/run_reports.h"

namespace qdl {

// What the reports leave for the run's end, kept by the program's entry:
// the lines for the standard error stream held back while the console
// shows its screen on a terminal (a line there would land inside the
// screen), and the words of the failure that ends the run, for the
// figures (--stats), in UTF-8 (empty while nothing has failed).
struct RunNews {
  bool ConsoleTaken = false;  // the run's console was made
  std::vector<std::string> Held;
  std::string Failure;
};

// Who hears of a data file that did not open besides the console, the log
// and the standard error stream: a preview's page, which shows the report
// where the run gives it.
class PageReports {
 public:
  virtual ~PageReports() = default;
  // console_line: the console's report; name: the upper-cased board path.
  virtual void DataFileNotOpened(std::string_view console_line, std::string_view name) = 0;
};

class RunReporter final : public RunReports {
 public:
  explicit RunReporter(RunNews& news, PageReports* page = nullptr) : news_(news), page_(page) {}

  void DataFileNotOpened(int code, std::string_view name) override;
  void Refused(const Refusal& refusal) override;
  void AreaListsNotOpened(int code, std::string_view name) override;
  void WaitStatus(std::string_view line) override;
  void WaitEnded() override;
  void Hint(const std::string& line) override;

 private:
  void Note(std::string_view console_line);
  RunNews& news_;
  PageReports* page_;
};

// The console left usable, where the run made it: before a report goes to
// the standard error stream, which shares the terminal (so that the report
// stands below the last line), and at the end; then the lines held back.
// Once done, it writes nothing more.
void RestoreConsole(RunNews& news);

// A failed file operation (failure.h), reported: the console restored,
// the lines held back, then the failure's line on the standard error
// stream; its words are the run's failure.
void ReportFailure(RunNews& news, const FileOperationFailure& failure);
// The same, then the run ends with the failure's code.
[[noreturn]] void ReportFailedOperation(RunNews& news, const FileOperationFailure& failure);

}  // namespace qdl
