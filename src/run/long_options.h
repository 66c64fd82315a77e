// qdlbanr's options of the GNU kind (cli/long_option.h), answered from the
// command line alone, before a run loads anything or touches any file:
// --help (and -h alone) and --version, the refusal of every other argument
// that begins with "--" (naming the nearest option), --preview, which
// makes the run a preview, and --stats, the run's figures as a JSON
// document, and --metrics, the same figures for Prometheus. The board's own keys (-FROM, -TO, -N, -? and /?) are not
// options of this kind; every other argument stays ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace qdl {

// The exit code of a refused option (numerically the same as code 2 of a
// failed file operation, file not found).
inline constexpr int kRefusedOption = 2;

enum class LongOption { kNone, kShowHelp, kShowVersion, kRefused, kPreview };

struct LongOptionChoice {
  LongOption Kind = LongOption::kNone;
  Text Option;      // the refused argument as typed
  std::string Why;  // what is wrong with a known option; empty: an unknown one
  // kPreview: the page to write, a file of this system, and the argument
  // that named it on its own ("--preview PAGE"; 0 for "--preview=PAGE").
  std::string PreviewPage;
  int PreviewValueIndex = 0;
  // The run's figures (kNone or kPreview): the document to write, a file
  // of this system, empty for none, and the argument that named it on its
  // own ("--stats FILE"; 0 for "--stats=FILE").
  std::string StatsFile;
  int StatsValueIndex = 0;
  // The same for the run's metrics (--metrics FILE).
  std::string MetricsFile;
  int MetricsValueIndex = 0;
};

// The first argument that begins with "--" and is neither --preview nor
// --stats decides, and so does "-h" (the help); --preview=PAGE (or
// --preview and PAGE) makes the run a preview, and --stats=FILE (or
// --stats and FILE) has it write its figures, unless another decides.
// None gives kNone. arguments: 1 to N.
LongOptionChoice ChooseLongOption(const std::vector<std::string>& arguments);

// Answers a choice other than kNone and kPreview for qdlbanr: the help or
// the version on standard output (exit code 0), or the refusal on
// standard error (kRefusedOption). A failed write of the output gives its
// code.
int AnswerLongOption(const LongOptionChoice& choice);

}  // namespace qdl
