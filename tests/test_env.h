// In-process tests of the program's parts: the system's file operations on
// a temporary directory, everything else from a FakePlatform.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board_builder.h"
#include "failure/failure.h"
#include "fake_platform.h"
#include "run/run_reporter.h"

namespace qdl::testing {

// The system platform of the test process, made once.
Platform* SystemPlatform();

// Gives the console of the run (console/run_console.h) plain lines of its
// own, as into a pipe: a test whose console drew on a terminal or a
// surface of its own leaves no later test a console that draws there.
void ParkConsole();

class HostTest : public ::testing::Test {
 protected:
  HostTest();
  ~HostTest() override;

  // Runs fn and returns the exit code it ended the run with, -1 when it
  // returned normally; a failed file operation reported as the run
  // reports it (run/run_reporter.h).
  template <class F>
  int ExitCodeOf(F&& fn) {
    try {
      fn();
    } catch (const RunEnd& end) {
      return end.Code;
    } catch (const FileOperationFailure& failure) {
      ReportFailure(news_, failure);
      return failure.Code;
    }
    return -1;
  }

  // The console's lines so far (plain output).
  const std::string& Output() const { return fake_.output; }

  FakePlatform fake_{SystemPlatform()};
  ScopedPlatform scoped_{&fake_};
  // The run's reports, as the run makes them.
  RunNews news_;
  RunReporter reports_{news_};
  std::string dir_;
};

}  // namespace qdl::testing
