// qdlbanr: writes a statistics banner for every file area of the board.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "cli/identity.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "run/command_line.h"
#include "run/long_options.h"
#include "run/run_driver.h"
#include "run/run_reporter.h"
#include "run/run_stats.h"

namespace {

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
  qdl::RunNews news;                     // what the reports leave for the end
  int code = qdl::kGeneralFailure;
  try {
    platform = qdl::MakeSystemPlatform(argc, argv);
    qdl::SetPlatform(platform.get());
    qdl::SetCommandName(qdl::kCommandName);
    // --help, --version and unknown --options are answered from the command
    // line alone, before the console or any file is touched.
    const qdl::CommandLine line = qdl::ParseCommandLine(qdl::ProgramArguments());
    const qdl::LongOptionChoice& choice = line.Options;
    if (choice.Kind != qdl::LongOption::kNone && choice.Kind != qdl::LongOption::kPreview) {
      return qdl::AnswerLongOption(choice);
    }
    qdl::InitConsole();
    news.ConsoleTaken = true;
    if (!choice.StatsFile.empty() || !choice.MetricsFile.empty()) {
      stats = std::make_unique<qdl::RunStats>(choice.StatsFile, choice.MetricsFile,
                                              choice.Kind == qdl::LongOption::kPreview);
    }
    qdl::RunDriver(line, news, stats.get());
  } catch (const qdl::RunEnd& end) {
    code = end.Code;
  } catch (const qdl::FileOperationFailure& failure) {
    // One outside the run's own (RunDriver reports those): the figures'
    // file, the console's start, the answer to a long option.
    qdl::ReportFailure(news, failure);
    code = failure.Code;
  } catch (const std::bad_alloc&) {
    qdl::RestoreConsole(news);
    code = Escaped(platform.get(), "out of memory", qdl::kNotEnoughMemory);
  } catch (const std::exception& failure) {
    qdl::RestoreConsole(news);
    code = Escaped(platform.get(), failure.what(), qdl::kGeneralFailure);
  } catch (...) {
    qdl::RestoreConsole(news);
    code = Escaped(platform.get(), "unexpected failure", qdl::kGeneralFailure);
  }
  qdl::RestoreConsole(news);
  if (stats != nullptr) {
    try {
      // The banners and the log are done: a code of its own says that only
      // the document is missing.
      if (stats->Finish(code, news.Failure) != qdl::kOk && code == 0) code = qdl::kOutputFailed;
    } catch (...) {
      code = Escaped(platform.get(), "the figures could not be written", qdl::kGeneralFailure);
    }
  }
  return code;
}
