// The reports of a run, handed down to whatever can fail in the board's
// own words or wait for another program: the configuration's loading, the
// log's opening, the board's files, the area run. Each report is plain codes and texts; one place of the program
// (run/run_reporter.h) takes each one to everyone who shows it: the
// console, the log, the standard error stream, a preview's page and the
// run's figures.
//
// A failed file operation the program does not handle itself is no report
// of these: it ends the run (failure.h) and is reported where it is
// caught.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace qdl {

// An expected failure that ends the run, in the console's lines: each is
// written to the console and is the words of the failure for the figures.
struct Refusal {
  std::vector<Text> Lines;
  // The board path the first line names: its local name is told on the
  // standard error stream (none when empty).
  Text BoardPath;
  // What to change, for the standard error stream (host/setup_hints.h).
  std::vector<std::string> Hints;
};

class RunReports {
 public:
  virtual ~RunReports() = default;

  // A data file did not open (code; name as the board names it,
  // upper-cased): the console line, the log entry, the local name, the
  // page's report. What follows is the caller's to decide.
  virtual void DataFileNotOpened(int code, std::string_view name) = 0;

  // The run is refused (the caller then ends it with its code).
  virtual void Refused(const Refusal& refusal) = 0;

  // An area list (code, name) did not open, reported just before with
  // DataFileNotOpened: the run ends after the area run, its failure that
  // report and the console's "Exiting" line.
  virtual void AreaListsNotOpened(int code, std::string_view name) = 0;

  // A wait for a file another program holds (host/board_files.h): its
  // status line, shown again once a second while the wait goes on, and
  // the wait's end, which takes the line away.
  virtual void WaitStatus(std::string_view line) = 0;
  virtual void WaitEnded() = 0;

  // What to change, for the standard error stream only, where the console
  // keeps the board's silence (an area's drive that stands for no
  // directory here: host/setup_hints.h).
  virtual void Hint(const std::string& line) = 0;
};

}  // namespace qdl
