/*
 * Picks the long options out of the arguments and answers those that end the program before a run.
 * ChooseLongOption goes through the arguments once, left to right, and gives back one
 * LongOptionChoice: help, version, a refusal, or a run with its output files. AnswerLongOption
 * turns that choice into text and an exit code. The choice also carries the positions of values
 * given as separate arguments, which ParseCommandLine leaves out of the board's keys, so these
 * must fit the list as it was given.
 */
#include "run/long_options.h"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "cli/identity.h"
#include "cli/long_option.h"
#include "cli/usage.h"
#include "cli/version.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/named_files.h"
#include "text/params.h"

namespace qdl {

namespace {

// A name listed here is known for shortening and for the refusal's text; ChooseLongOption acts on
// names by its own comparisons, so one added here alone still ends as refused. A new name also
// narrows the short forms: with a second one beginning "--s", that beginning would no longer stand
// for --stats.
constexpr std::string_view kOptionNames[] = {"--help", "--version", "--preview", "--stats", "--metrics"};
// What other tools call them.
constexpr OptionAlias kOptionAliases[] = {
    {"--dry-run", "--preview"}, {"--dryrun", "--preview"},    {"--simulate", "--preview"},
    {"--no-act", "--preview"},  {"--statistics", "--stats"}, {"--json", "--stats"},
    {"--usage", "--help"},      {"--prometheus", "--metrics"},
};
// The aliases serve the refusal line only. FullLongOption is given kOptionNames alone, so
// --dry-run does not start a preview.
constexpr KnownOptions kKnownOptions{kOptionNames, kOptionAliases};

// The help in three pieces: the mapping of the board's drives and the
// manual's name are the system's.
constexpr std::string_view kHelpHead =
    "Usage: qdlbanr [--stats=FILE] [--metrics=FILE] [-FROM<area>] [-TO<area>]\n"
    "               [-N<node>] [-?]\n"
    "       qdlbanr --preview=PAGE.html [--stats=FILE] [--metrics=FILE]\n"
    "               [-FROM<area>] [-TO<area>] [-N<node>]\n"
    "       qdlbanr --help | -h | --version\n"
    "Writes a statistics banner (FLnnnnn.ASC) above the file list of every file\n"
    "area of a Quendle board. Run it from the nightly batch, after the file-base\n"
    "maintenance tool. It only reads the board's data files.\n"
    "\n"
    "Options (keys match the start of an argument, in either case: -from12):\n"
    "  -FROM<area>     start at this area number (default 1)\n"
    "  -TO<area>       stop after this area number (default: the last area)\n"
    "  -N<node>        node number, 1 to 255; overrides TASK\n"
    "  -? or /?        the board's help screen; like every run it first loads\n"
    "                  the configuration and logs its start\n"
    "  --preview=PAGE.html, --preview PAGE.html\n"
    "                  a run that reads the board as every run does but writes\n"
    "                  no banner and no log entry and changes nothing on the\n"
    "                  board: every area's banner, as the run would write it,\n"
    "                  on one HTML page, the file PAGE.html of this system\n"
    "  --stats=FILE, --stats FILE\n"
    "                  the run's figures as one JSON document, the file FILE of\n"
    "                  this system: the run, its exit code and, per area, the\n"
    "                  banner's figures and what became of it, and a verdict;\n"
    "                  written also when the run fails or is ended by a\n"
    "                  signal, as far as it got\n"
    "  --metrics=FILE, --metrics FILE\n"
    "                  the same figures for Prometheus, in node exporter's\n"
    "                  textfile format\n"
    "                  A FILE or PAGE given on its own may not begin with '-',\n"
    "                  but '-' alone, standard output\n"
    "  --help, -h      show this help and exit\n"
    "  --version       show the version and exit\n"
    "A long option may be shortened to a beginning that no other has (--prev).\n"
    "Any other argument that begins with \"--\" is refused (exit code 2) before\n"
    "anything is read or written; other arguments are ignored. \"--\" ends the\n"
    "options: no argument after it is taken for one.\n"
    "\n"
    "Environment:\n"
    "  QDL             the board's system directory (default: the current one)\n"
    "  TASK            the node number, 1 to 250 (default 1)\n";
constexpr std::string_view kHelpDrives =
    "  QDL_DRIVE_<X>   the directory that the board's drive X: stands for,\n"
    "                  e.g. QDL_DRIVE_C=/srv/bbs\n";
constexpr std::string_view kHelpTime =
    "  QDL_FIXED_TIME  YYYY-MM-DD HH:MM:SS: use this as the local time\n"
    "                  (tests, reproducible output)\n";
constexpr std::string_view kHelpColour =
    "  NO_COLOR        set and not empty: the screen without its colours\n";
constexpr std::string_view kHelpTerminal =
    "  TERM            on a terminal: dumb, empty or unset gives the plain lines\n"
    "                  instead of the screen\n";
// Stops in the middle of a sentence: HelpText has to add the manual's name and the closing bracket
// right after it. The exit codes are plain text here and must be kept in step with the code,
// kRefusedOption among them.
constexpr std::string_view kHelpTail =
    "\n"
    "Files (in the system directory unless another place is named):\n"
    "  read      CONFIG.<node> or CONFIG.QDL, CONSTANT.QDL, FILES.QDL,\n"
    "            FILEPATH.QDL, QDLBANR.CTL (colours, optional),\n"
    "            MSGnnnnn.FAM (area messages, optional),\n"
    "            FLHnnnnn.BBS in each area's directory under the file base\n"
    "  written   FLnnnnn.ASC, the banner, in each area's directory; PAGE.html\n"
    "            of --preview and FILE of --stats and --metrics, each\n"
    "            replaced whole\n"
    "  appended  the activity log named by the configuration\n"
    "\n"
    "Exit codes:\n"
    "  0        the run ended normally, or the help or version was shown\n"
    "  1        too little free disk space, no configuration or constants file,\n"
    "           an invalid system directory or log path, or FILES.QDL or\n"
    "           FILEPATH.QDL could not be opened\n"
    "  2        an unknown --option was refused (nothing was read or written)\n"
    "           (a preview ends with the codes of a run; a page that cannot\n"
    "           be written, with the code of the failed file operation)\n"
    "  73       the banners and the log were written, but the FILE of --stats\n"
    "           or --metrics could not be (named on standard error)\n"
    "  2-255    a file operation failed: its DOS and Windows code, named on\n"
    "           standard error (2 file not found, 3 path not found, 5 access\n"
    "           denied, 112 disk full, ...; see ";

// The drive, time, colour and terminal pieces carry on the environment list that kHelpHead ends
// with, so they have to stand between head and tail.
std::string HelpText() {
  std::string help(kHelpHead);
  if (!kSystemHasDriveLetters) help += kHelpDrives;
  help += kHelpTime;
  help += kHelpColour;
  if (!kSystemHasDriveLetters) help += kHelpTerminal;
  help += kHelpTail;
  help += kSystemHasDriveLetters ? "QDLBANR.TXT)\n" : "qdlbanr(1))\n";
  help += kBugReportLine;
  return help;
}

}  // namespace

// The first argument that decides ends the reading: "--help --bogus" shows the help, "--bogus
// --help" is refused.
LongOptionChoice ChooseLongOption(const std::vector<std::string>& given) {
  // Read with each long option's name in full ("--prev" for --preview).
  std::vector<std::string> arguments = given;
  LongOptionChoice run;
  // Starts from a fresh choice, so files and indices already gathered in run are dropped: "--stats
  // a.json --version" shows the version and names no file.
  const auto choose = [](LongOption kind, const Text& argument = Text(), std::string why = {}) {
    LongOptionChoice choice;
    choice.Kind = kind;
    choice.Option = argument;
    choice.Why = std::move(why);
    return choice;
  };
  // A value given as its own argument is passed over, because MatchLongOption moves i onto it and
  // the loop then steps past. In "--preview tonight.html -TO3" the reading goes from index 0 to 2.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // "--" ends the options: no argument after it is taken for one.
    if (arguments[i] == "--") break;
    // "-h" alone is the help, as "--help" is: a reflex that must not run
    // the night's work.
    if (arguments[i] == "-h") return choose(LongOption::kShowHelp);
    // The board's keys and stray arguments are no concern of this loop; ParseCommandLine reads the
    // keys from its own copy.
    if (!std::string_view(arguments[i]).starts_with("--")) continue;
    const Text argument(arguments[i]);  // as written, for a refusal
    // Written back in place, since MatchLongOption below looks for the full name in the same list.
    // No element is added or removed, so positions still agree with the caller's list.
    arguments[i] = FullLongOption(arguments[i], kOptionNames);
    const std::string_view a = arguments[i];
    if (a == "--help") return choose(LongOption::kShowHelp);
    if (a == "--version") return choose(LongOption::kShowVersion);
    // The next argument names the file, unless it is another option.
    const std::size_t at = i;
    bool matched = false;
    for (const std::string_view name : {std::string_view("--preview"), std::string_view("--stats"),
                                        std::string_view("--metrics")}) {
      const LongOptionMatch value = MatchLongOption(arguments, &i, name, OptionValue::kNextNonOption);
      if (!value.Matched) continue;
      const bool preview = name == "--preview";
      std::string& file = preview ? run.PreviewPage : name == "--stats" ? run.StatsFile : run.MetricsFile;
      // A name already stored marks a repeat, even when both name the same file.
      if (!file.empty()) return choose(LongOption::kRefused, argument, std::string(name) + " is given twice");
      // "--stats -N2": the board's key, or a file of that name; neither is
      // taken on a guess.
      if (!value.HasValue && i + 1 < arguments.size() && arguments[i + 1].starts_with('-') &&
          !arguments[i + 1].starts_with("--")) {
        // For "--stats -N2" the message offers --stats=./-N2. A lone "-" does not come here, as it
        // counts as a value; a next argument beginning "--" goes on to the test for an empty name.
        return choose(LongOption::kRefused, argument,
                      std::string(name) + " takes no value that begins with '-' (" + std::string(name) + "=./" +
                          ShownArgument(arguments[i + 1]) + " names such a file)");
      }
      // Keeps empty names out of run. The repeat test above and the comparison after the loop both
      // read an empty name as an option not given.
      if (value.Value.empty()) {
        return choose(LongOption::kRefused, argument,
                      std::string(name) + (preview            ? " needs the name of the page to write"
                                           : name == "--stats" ? " needs the name of the document to write"
                                                               : " needs the name of the file to write"));
      }
      // In "--preview tonight.html" at is 0 and i has moved to 1, so the index is 2. In
      // "--preview=tonight.html" i has not moved and the index is 0: there is no separate argument
      // to leave out.
      file = std::string(value.Value);
      // 1-based, as the board's keys count arguments.
      const int index = i != at ? static_cast<int>(i) + 1 : 0;
      (preview ? run.PreviewValueIndex : name == "--stats" ? run.StatsValueIndex : run.MetricsValueIndex) = index;
      // The figures' files alone do not change the kind: they go with an ordinary run as well as
      // with a preview.
      if (preview) run.Kind = LongOption::kPreview;
      matched = true;
      break;
    }
    // The one refusal without a reason. AnswerLongOption takes the empty Why as the sign of an
    // unknown option.
    if (!matched) return choose(LongOption::kRefused, argument);
  }
  // Two outputs at one file: one would be lost.
  const std::pair<std::string_view, const std::string*> outputs[] = {
      {"--preview", &run.PreviewPage}, {"--stats", &run.StatsFile}, {"--metrics", &run.MetricsFile}};
  // Done after the loop, when all the names are in; each pair is compared once: 0 with 1, 0 with
  // 2, 1 with 2.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      if (outputs[a].second->empty() || outputs[b].second->empty()) continue;
      if (!SameOutputFile(*outputs[a].second, *outputs[b].second)) continue;
      // The order is the table's, not the command line's: --metrics is named before --stats
      // whichever was given first.
      return choose(LongOption::kRefused, Text(outputs[b].first),
                    std::string(outputs[b].first) + " and " + std::string(outputs[a].first) + " name the same file");
    }
  }
  return run;
}

// Returns the exit code of an answer, or 0 without writing anything when the choice is a run. For
// help and version the code is what WriteLines returns.
int AnswerLongOption(const LongOptionChoice& choice) {
  switch (choice.Kind) {
    case LongOption::kShowHelp:
      return WriteLines(HelpText());
    case LongOption::kShowVersion:
      return WriteLines(VersionText(kCommandName));
    case LongOption::kRefused:
      Os().WriteError(choice.Why.empty() ? RefusalLine(kCommandName, choice.Option.view(), kKnownOptions)
                                         : UsageLine(kCommandName, choice.Why));
      return kRefusedOption;
    case LongOption::kNone:
    case LongOption::kPreview:
      break;
  }
  return 0;
}

}  // namespace qdl
