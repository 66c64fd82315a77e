// qdlview FILE...: shows banners and other display files of the board as
// the board would, on a UTF-8 terminal, in colour when standard output is
// one (--color and NO_COLOR as other tools have them; --plain strips the
// colour codes); --html writes one page that shows them all, --png one
// banner as a picture. "-" is standard input, and --png - writes the
// picture to standard output.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/identity.h"
#include "cli/long_option.h"
#include "cli/usage.h"
#include "cli/version.h"
#include "console/console.h"
#include "console/console_output.h"
#include "failure/failure.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/named_files.h"
#include "view/console_view.h"
#include "view/display_file.h"
#include "view/html_preview.h"
#include "view/screen_layout.h"
#ifdef QDL_HAVE_PNG
#include "view/png_preview.h"
#endif

namespace {

constexpr int kOutputFailed = 1;
constexpr int kUsageOrFile = 2;
// The largest --scale; the same as the pictures' where they are built.
constexpr int kMaxScale = 4;

// The options, for naming the nearest to one that is refused.
constexpr std::string_view kOptionNames[] = {"--color",  "--plain", "--html", "--png",  "--scale", "--cell",
                                             "--dos-aspect", "--ice", "--help", "--version"};
constexpr qdl::OptionAlias kOptionAliases[] = {
    {"--colour", "--color"}, {"--no-color", "--plain"}, {"--monochrome", "--plain"}, {"--aspect", "--dos-aspect"},
};
constexpr qdl::KnownOptions kKnownOptions{kOptionNames, kOptionAliases};

// The help of the build: --png where it has pictures, wildcards where
// the program expands them itself (Windows).
constexpr std::string_view kHelpText =
    "Usage: qdlview [--color[=WHEN]] [--plain] FILE...\n"
    "       qdlview --html [--ice] FILE... > PAGE.html\n"
#ifdef QDL_HAVE_PNG
    "       qdlview --png OUT.png [--scale N] [--cell 8|9] [--dos-aspect] [--ice] FILE\n"
#endif
    "       qdlview --help | -h | --version\n"
    "Shows banners (FLnnnnn.ASC) and other display files of a Quendle board as\n"
    "the board shows them: code page 437, the colour codes (0x0B, 'b' and two\n"
    "hexadecimal digits) as colours. A FILE of - is standard input.\n"
#ifdef _WIN32
    "A FILE may hold the wildcards * and ?: the files they match, in order.\n"
#endif
    "\n"
    "Options:\n"
    "  --color[=WHEN]  colours on the terminal: never, auto (the default: when\n"
    "                  standard output is a terminal) or always (--color alone)\n"
    "  --plain         on the terminal, strip the colour codes (--color=never)\n"
    "  --html          write one self-contained HTML page to standard output that\n"
    "                  shows every FILE on an 80-column screen, titled by its path,\n"
    "                  in the 8x16 VGA font, after an index of the files; its\n"
    "                  screens fit the width of any window\n"
#ifdef QDL_HAVE_PNG
    "  --png OUT.png   render FILE to a PNG image in the 8x16 VGA font, cells 9\n"
    "                  pixels wide as the VGA and the pages draw them (also\n"
    "                  --png=OUT.png); --png - writes it to standard output\n"
    "  --scale N       for --png: N by N pixels for each of the font's, 1 to 4\n"
    "  --cell 8|9      for --png: cells 9 pixels wide (the default) or 8, the\n"
    "                  font's own width\n"
    "  --dos-aspect    for --png: the rows stretched to the shape a DOS screen\n"
    "                  of 4:3 gave them (720 by 400 shown as 720 by 540)\n"
    "  --ice           for --html and --png: backgrounds 8 to F bright (iCE\n"
    "                  colours), not blinking\n"
#else
    "  --ice           for --html: backgrounds 8 to F bright (iCE colours), not\n"
    "                  blinking\n"
#endif
    "  --              the arguments that follow are files\n"
    "  --help, -h      show this help and exit\n"
    "  --version       show the version and exit\n"
    "A long option may be shortened to a beginning that no other has (--pl).\n"
    "Any other argument that begins with \"--\" is refused (exit code 2).\n"
    "\n"
    "Environment: NO_COLOR (set and not empty) and TERM=dumb mean no colours\n"
    "for --color=auto. Files: each FILE is read (a regular file or a character\n"
#ifdef _WIN32
    "device; a directory or a pipe is refused without waiting);\n"
#else
    "device; a directory or a FIFO is refused without waiting);\n"
#endif
#ifdef QDL_HAVE_PNG
    "--png writes OUT.png, nothing else is written.\n"
#else
    "nothing is written.\n"
#endif
    "\n"
    "Exit codes:\n"
    "  0  every file was shown\n"
    "  1  standard output could not be written\n"
    "  2  a usage error, or a file could not be read or written (the rest are\n"
#ifdef QDL_HAVE_PNG
    "     still shown on the terminal; --html and --png then write nothing)\n";
#else
    "     still shown on the terminal; --html then writes nothing)\n";
#endif

// The help's usage lines, its first ones: what no FILE at all is answered
// with, before the line that says so.
std::string_view UsageLines() {
  std::size_t end = 0;
  while (end < kHelpText.size()) {
    const std::size_t next = kHelpText.find('\n', end) + 1;
    const std::string_view line = kHelpText.substr(end, next - end);
    if (!line.starts_with("Usage: ") && !line.starts_with("       ")) break;
    end = next;
  }
  return kHelpText.substr(0, end);
}

enum class Mode { kTerminal, kHtml, kPng };
enum class Colour { kNever, kAuto, kAlways };

// "-": standard input as a file, standard output as the picture.
constexpr std::string_view kStandardStream = "-";

struct Request {
  Mode mode = Mode::kTerminal;
  Colour colour = Colour::kAuto;
  bool plain = false;
  std::string png_out;
  int scale = 0;  // 0: not given (1)
  int cell = 0;   // 0: not given (9)
  bool dos_aspect = false;
  bool ice = false;
  std::vector<std::string> files;
};

// The usual rule for colours: --color=always and never say so; auto
// means colours when standard output is a terminal, unless NO_COLOR is
// set and not empty, or the terminal is a dumb one.
bool UseColour(Colour choice, bool terminal) {
  if (choice != Colour::kAuto) return choice == Colour::kAlways;
  return terminal && qdl::Os().Environment("NO_COLOR").empty() && qdl::Os().Environment("TERM") != "dumb";
}

void Error(std::string_view text) {
  std::string line = "qdlview: ";
  line += text;
  line += '\n';
  qdl::Os().WriteError(line);
}

void FileError(const std::string& path, const std::string& why) {
  Error((path == kStandardStream ? std::string("standard input") : qdl::ShownArgument(path)) + ": " + why);
}

int UsageError(std::string_view text) {
  qdl::Os().WriteError(qdl::UsageLine("qdlview", text));
  return kUsageOrFile;
}

int Write(std::string_view text) { return qdl::WriteText(text) == 0 ? 0 : kOutputFailed; }
// The help and the version, with the system's line ends.
int WriteLines(std::string_view text) { return qdl::WriteLines(text) == 0 ? 0 : kOutputFailed; }

// A FILE argument's bytes: "-" is standard input.
bool ReadInput(const std::string& path, std::string* bytes, std::string* why) {
  return path == kStandardStream ? qdl::Os().ReadViewInput(bytes, why) : qdl::Os().ReadViewFile(path, bytes, why);
}

// Reads the arguments (argv[1] on) into *request; returns -1 to go on, or
// the exit code.
int ParseArguments(std::vector<std::string> arguments, Request* request) {
  int modes = 0;
  bool files_only = false;
  // An option written "--name VALUE" (the next argument, whatever it is)
  // or "--name=VALUE"; "--color" takes a value only after "=".
  qdl::LongOptionMatch option;
  const auto takes = [&](std::string_view name, std::size_t& i, qdl::OptionValue from) {
    option = qdl::MatchLongOption(arguments, &i, name, from);
    return option.Matched;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // As written, for a refusal; read with its name in full ("--pl").
    const std::string written = arguments[i];
    if (!files_only) arguments[i] = qdl::FullLongOption(arguments[i], kOptionNames);
    const std::string_view arg = arguments[i];
    if (files_only || (!arg.starts_with("--") && arg != "-h")) {
      for (std::string& file : qdl::Os().ExpandViewArgument(std::string(arg))) {
        request->files.push_back(std::move(file));
      }
    } else if (arg == "--") {
      files_only = true;
    } else if (arg == "--help" || arg == "-h") {
      return WriteLines(std::string(kHelpText) + std::string(qdl::kBugReportLine));
    } else if (arg == "--version") {
      return WriteLines(qdl::VersionText("qdlview"));
    } else if (arg == "--plain") {
      request->plain = true;
      request->colour = Colour::kNever;
    } else if (takes("--color", i, qdl::OptionValue::kAfterEquals)) {
      const std::string_view when = option.HasValue ? option.Value : "always";
      if (when == "never") {
        request->colour = Colour::kNever;
      } else if (when == "auto") {
        request->colour = Colour::kAuto;
      } else if (when == "always") {
        request->colour = Colour::kAlways;
      } else {
        return UsageError("--color takes never, auto or always");
      }
    } else if (arg == "--ice") {
      request->ice = true;
    } else if (arg == "--dos-aspect") {
      request->dos_aspect = true;
    } else if (takes("--cell", i, qdl::OptionValue::kNextArgument)) {
      if (option.Value != "8" && option.Value != "9") return UsageError("--cell takes 8 or 9");
      request->cell = option.Value[0] - '0';
    } else if (takes("--scale", i, qdl::OptionValue::kNextArgument)) {
      const std::string_view value = option.Value;
      if (value.size() != 1 || value[0] < '1' || value[0] > '0' + kMaxScale) {
        return UsageError("--scale takes a number from 1 to " + std::to_string(kMaxScale));
      }
      request->scale = value[0] - '0';
    } else if (arg == "--html") {
      request->mode = Mode::kHtml;
      ++modes;
    } else if (takes("--png", i, qdl::OptionValue::kNextArgument)) {
      request->png_out = option.Value;
      if (request->png_out.empty()) return UsageError("--png needs the name of the picture to write");
      request->mode = Mode::kPng;
      ++modes;
    } else {
      qdl::Os().WriteError(qdl::RefusalLine("qdlview", written, kKnownOptions));
      return kUsageOrFile;
    }
  }
  if (modes > 1) return UsageError("--html and --png cannot be combined");
  if (request->plain && request->mode != Mode::kTerminal) {
    return UsageError("--plain is for the terminal, not --html or --png");
  }
  if (request->scale != 0 && request->mode != Mode::kPng) return UsageError("--scale is for --png");
  if (request->cell != 0 && request->mode != Mode::kPng) return UsageError("--cell is for --png");
  if (request->dos_aspect && request->mode != Mode::kPng) return UsageError("--dos-aspect is for --png");
  if (request->ice && request->mode == Mode::kTerminal) return UsageError("--ice is for --html and --png");
  if (request->files.empty()) {
    qdl::Os().WriteError(std::string(UsageLines()) + qdl::UsageLine("qdlview", "no FILE given"));
    return kUsageOrFile;
  }
  if (request->mode == Mode::kPng && request->files.size() != 1) {
    return UsageError("--png renders one file");
  }
  return -1;
}

// A console that takes cells itself (Windows): the files' rows written
// through the console model from the cursor on, line after line, the
// console scrolling as a terminal does (plain lines on a console smaller
// than 80 by 25), and what could not be read reported below them once
// they are shown, so that no report lands among them.
int ShowOnSurface(const Request& request, qdl::ConsoleSurface& surface) {
  const bool colour = UseColour(request.colour, /*terminal=*/true);
  const std::unique_ptr<qdl::ConsoleSink> sink = qdl::ViewerSink(surface);
  qdl::Console console(*sink);
  std::vector<std::pair<std::string, std::string>> refused;
  int status = 0;
  try {
    for (const std::string& path : request.files) {
      std::string bytes, why;
      if (!ReadInput(path, &bytes, &why)) {
        refused.emplace_back(path, why);
        status = kUsageOrFile;
        continue;
      }
      const int code = qdl::ShowOnConsole(console, bytes, colour);
      if (code != qdl::kOk) qdl::FailedFileOperation(code, "standard output");
    }
  } catch (const qdl::FileOperationFailure& failure) {
    // Said below what the console shows, once it is restored.
    console.Restore();
    qdl::Os().WriteError(qdl::FailureReportLine(failure.Code, failure.File));
    status = kOutputFailed;
  }
  console.Restore();
  for (const auto& [path, why] : refused) FileError(path, why);
  return status;
}

int ShowOnTerminal(const Request& request) {
  if (qdl::ConsoleSurface* surface = qdl::Os().CellSurface()) return ShowOnSurface(request, *surface);
  const bool colour = UseColour(request.colour, qdl::Os().OutputIsWatched());
  int status = 0;
  for (const std::string& path : request.files) {
    std::string bytes, why;
    if (!ReadInput(path, &bytes, &why)) {
      FileError(path, why);
      status = kUsageOrFile;
      continue;
    }
    if (Write(qdl::RenderDisplayFile(bytes, colour)) != 0) return kOutputFailed;
  }
  return status;
}

// Every file, or none: one that cannot be read leaves the page unwritten.
bool ReadAll(const std::vector<std::string>& paths, std::vector<qdl::ShownFile>* files) {
  bool ok = true;
  for (const std::string& path : paths) {
    qdl::ShownFile file{path == kStandardStream ? std::string("standard input") : path, {}};
    std::string why;
    if (!ReadInput(path, &file.Bytes, &why)) {
      FileError(path, why);
      ok = false;
    }
    files->push_back(std::move(file));
  }
  return ok;
}

int WriteHtml(const Request& request) {
  std::vector<qdl::ShownFile> files;
  if (!ReadAll(request.files, &files)) return kUsageOrFile;
  return Write(qdl::HtmlPreview(files, qdl::PageLook{request.ice}));
}

int WritePng(const Request& request) {
#ifdef QDL_HAVE_PNG
  static_assert(kMaxScale == qdl::kMaxPictureScale);
  const bool to_output = request.png_out == kStandardStream;
  if (to_output && qdl::Os().OutputIsWatched()) {
    return UsageError("a picture is not written to a terminal: redirect it, or name a file");
  }
  std::vector<qdl::ShownFile> files;
  if (!ReadAll(request.files, &files)) return kUsageOrFile;
  const qdl::PictureLook look{request.scale == 0 ? 1 : request.scale, request.ice,
                              request.cell == 0 ? 9 : request.cell, request.dos_aspect};
  const std::string png = qdl::EncodePng(qdl::RenderScreen(qdl::LayOutDisplayFile(files[0].Bytes), look));
  if (png.empty()) {
    Error("the PNG library could not encode the picture");
    return kUsageOrFile;
  }
  if (to_output) return Write(png);
  std::string why;
  if (!qdl::WriteNamedFile(request.png_out, png, &why)) {
    FileError(request.png_out, why);
    return kUsageOrFile;
  }
  return 0;
#else
  (void)request;
  Error("this build has no PNG output (it was built without libpng or the console fonts)");
  return kUsageOrFile;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<qdl::Platform> platform = qdl::MakeSystemPlatform(argc, argv);
  qdl::SetPlatform(platform.get());
  qdl::SetCommandName("qdlview");
  Request request;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const int code = ParseArguments(arguments, &request); code >= 0) return code;
  switch (request.mode) {
    case Mode::kHtml:
      return WriteHtml(request);
    case Mode::kPng:
      return WritePng(request);
    case Mode::kTerminal:
      break;
  }
  return ShowOnTerminal(request);
}
