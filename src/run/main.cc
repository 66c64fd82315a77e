// qdlbanr: writes a statistics banner for every file area of the board.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "cli/identity.h"
#include "failure/failure.h"
#include "failure/run_console.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "run/long_options.h"
#include "run/run_driver.h"
#include "run/run_stats.h"
#include "text/params.h"

namespace {

bool g_console_taken = false;  // the run's console was made

// The console left usable: before a report goes to the standard error
// stream, which shares the terminal (so that the report stands below the
// last line), and at the end; then the reports held back while it showed
// its screen. Once done, it writes nothing more.
void RestoreConsole() {
  if (!g_console_taken) return;
  try {
    qdl::TheConsole().Restore();
    qdl::WriteHeldReports();
  } catch (...) {
    // Nothing is left to report it with; the code stands.
  }
}

// The last line of defence: whatever escaped the run is reported in one
// line on the standard error stream and ends it with a code of its own.
// Written in pieces, without allocating, since memory may be what ran out;
// before the platform exists, through the C library.
int Escaped(qdl::Platform* os, std::string_view what, int code) {
  // One line: the text up to its first control byte.
  std::size_t end = 0;
  while (end < what.size() && static_cast<unsigned char>(what[end]) >= 0x20) ++end;
  const std::string_view text = end > 0 ? what.substr(0, end) : "unexpected failure";
  for (const std::string_view piece : {qdl::kCommandName, std::string_view(": "), text,
                                       std::string_view("\n")}) {
    if (os != nullptr) {
      os->WriteError(piece);
    } else {
      std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<qdl::Platform> platform;
  std::unique_ptr<qdl::RunStats> stats;  // the run's figures, finished however it ends
  int code = qdl::kGeneralFailure;
  try {
    platform = qdl::MakeSystemPlatform(argc, argv);
    qdl::SetPlatform(platform.get());
    qdl::SetCommandName(qdl::kCommandName);
    // --help, --version and unknown --options are answered from the command
    // line alone, before the console or any file is touched.
    const qdl::LongOptionChoice choice = qdl::ChooseLongOption();
    if (choice.Kind != qdl::LongOption::kNone && choice.Kind != qdl::LongOption::kPreview) {
      return qdl::AnswerLongOption(choice);
    }
    // The page of "--preview PAGE" and the files of "--stats FILE" and
    // "--metrics FILE" are no keys of the board's.
    qdl::SetOptionValueArguments(choice.PreviewValueIndex, choice.StatsValueIndex, choice.MetricsValueIndex);
    qdl::InitConsole();
    g_console_taken = true;
    qdl::SetBeforeReport(RestoreConsole);
    if (!choice.StatsFile.empty() || !choice.MetricsFile.empty()) {
      stats = std::make_unique<qdl::RunStats>(choice.StatsFile, choice.MetricsFile,
                                              choice.Kind == qdl::LongOption::kPreview);
    }
    qdl::RunDriver(choice.PreviewPage, stats.get());
  } catch (const qdl::RunEnd& end) {
    code = end.Code;
  } catch (const std::bad_alloc&) {
    RestoreConsole();
    code = Escaped(platform.get(), "out of memory", qdl::kNotEnoughMemory);
  } catch (const std::exception& failure) {
    RestoreConsole();
    code = Escaped(platform.get(), failure.what(), qdl::kGeneralFailure);
  } catch (...) {
    RestoreConsole();
    code = Escaped(platform.get(), "unexpected failure", qdl::kGeneralFailure);
  }
  RestoreConsole();
  if (stats != nullptr) {
    try {
      // The banners and the log are done: a code of its own says that only
      // the document is missing.
      if (stats->Finish(code) != qdl::kOk && code == 0) code = qdl::kOutputFailed;
    } catch (...) {
      code = Escaped(platform.get(), "the figures could not be written", qdl::kGeneralFailure);
    }
  }
  return code;
}
