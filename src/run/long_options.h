// Options of the GNU kind, answered from the command line alone, before a
// run loads anything or touches any file: --help and --version, the
// refusal of every other argument that begins with "--", and --preview,
// which makes the run a preview. The board's own keys (-FROM, -TO, -N, -?
// and /?) are not options of this kind; every other argument stays
// ignored.
#pragma once

#include <string>
#include <string_view>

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
};

// The first argument that begins with "--" and is not --preview decides;
// --preview=PAGE (or --preview and PAGE) makes the run a preview unless
// another decides. None gives kNone.
LongOptionChoice ChooseLongOption();

// Answers a choice other than kNone and kPreview for qdlbanr: the help or
// the version on standard output (exit code 0), or the refusal on
// standard error (kRefusedOption). A failed write of the output gives its
// code.
int AnswerLongOption(const LongOptionChoice& choice);

// "PROGRAM (QDLBANR WIN32) v2.15g3, build 11.01.14" and a line end.
std::string VersionText(std::string_view program);

// One line naming a refused option and pointing to --help; bytes outside
// printable ASCII are shown as \xNN, so that no argument acts on a
// terminal.
std::string RefusalLine(std::string_view program, std::string_view option);

// An argument as it can be shown on a terminal: bytes outside printable
// ASCII as \xNN.
std::string ShownArgument(std::string_view argument);

// Writes text to standard output: 0, or the code of the failed write.
int WriteText(std::string_view text);
// The same for lines for a person to read (the help, the version), each
// ending as the system's do (CR LF on Windows).
int WriteLines(std::string_view text);

}  // namespace qdl
