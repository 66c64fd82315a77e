// qdlview FILE...: shows banners and other display files of the board as
// the board would, in colour on a UTF-8 terminal (--plain strips the
// colour codes instead); --html writes one page that shows them all,
// --png one banner as a picture.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/console_lines_sink.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/view_files.h"
#include "run/long_options.h"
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

constexpr std::string_view kUsage = "usage: qdlview [--plain] FILE...\n";

// The help of the build: --png where it has pictures, wildcards where
// the program expands them itself (Windows).
constexpr std::string_view kHelpText =
    "Usage: qdlview [--plain] FILE...\n"
    "       qdlview --html FILE... > PAGE.html\n"
#ifdef QDL_HAVE_PNG
    "       qdlview --png OUT.png FILE\n"
#endif
    "       qdlview --help | -h | --version\n"
    "Shows banners (FLnnnnn.ASC) and other display files of a Quendle board as\n"
    "the board shows them: code page 437, the colour codes (0x0B, 'b' and two\n"
    "hexadecimal digits) as colours.\n"
#ifdef _WIN32
    "A FILE may hold the wildcards * and ?: the files they match, in order.\n"
#endif
    "\n"
    "Options:\n"
    "  --plain         on the terminal, strip the colour codes instead\n"
    "  --html          write one self-contained HTML page to standard output that\n"
    "                  shows every FILE on an 80-column screen, titled by its path\n"
#ifdef QDL_HAVE_PNG
    "  --png OUT.png   render FILE to a PNG image in the 8x16 VGA font\n"
    "                  (also --png=OUT.png)\n"
#endif
    "  --              the arguments that follow are files\n"
    "  --help, -h      show this help and exit\n"
    "  --version       show the version and exit\n"
    "Any other argument that begins with \"--\" is refused (exit code 2).\n"
    "\n"
    "Environment: none is read. Files: each FILE is read (a regular file or a\n"
#ifdef _WIN32
    "character device; a directory or a pipe is refused without waiting);\n"
#else
    "character device; a directory or a FIFO is refused without waiting);\n"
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

enum class Mode { kTerminal, kHtml, kPng };

struct Request {
  Mode mode = Mode::kTerminal;
  bool colour = true;
  std::string png_out;
  std::vector<std::string> files;
};

void Error(std::string_view text) {
  std::string line = "qdlview: ";
  line += text;
  line += '\n';
  qdl::Os().WriteError(line);
}

void FileError(const std::string& path, const std::string& why) {
  Error(qdl::ShownArgument(path) + ": " + why);
}

int UsageError(std::string_view text) {
  Error(std::string(text) + "; see 'qdlview --help'");
  return kUsageOrFile;
}

int Write(std::string_view text) { return qdl::WriteText(text) == 0 ? 0 : kOutputFailed; }
// The help and the version, with the system's line ends.
int WriteLines(std::string_view text) { return qdl::WriteLines(text) == 0 ? 0 : kOutputFailed; }

// Reads the arguments into *request; returns -1 to go on, or the exit code.
int ParseArguments(int argc, char** argv, Request* request) {
  int modes = 0;
  bool files_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (files_only || (!arg.starts_with("--") && arg != "-h")) {
      for (std::string& file : qdl::ExpandViewArgument(std::string(arg))) {
        request->files.push_back(std::move(file));
      }
    } else if (arg == "--") {
      files_only = true;
    } else if (arg == "--help" || arg == "-h") {
      return WriteLines(kHelpText);
    } else if (arg == "--version") {
      return WriteLines(qdl::VersionText("qdlview"));
    } else if (arg == "--plain") {
      request->colour = false;
    } else if (arg == "--html") {
      request->mode = Mode::kHtml;
      ++modes;
    } else if (arg == "--png" || arg.starts_with("--png=")) {
      if (arg == "--png") {
        if (i + 1 >= argc) return UsageError("--png needs the name of the picture to write");
        request->png_out = argv[++i];
      } else {
        request->png_out = arg.substr(6);
      }
      if (request->png_out.empty()) return UsageError("--png needs the name of the picture to write");
      request->mode = Mode::kPng;
      ++modes;
    } else {
      qdl::Os().WriteError(qdl::RefusalLine("qdlview", arg));
      return kUsageOrFile;
    }
  }
  if (modes > 1) return UsageError("--html and --png cannot be combined");
  if (!request->colour && request->mode != Mode::kTerminal) {
    return UsageError("--plain is for the terminal, not --html or --png");
  }
  if (request->files.empty()) {
    qdl::Os().WriteError(kUsage);
    return kUsageOrFile;
  }
  if (request->mode == Mode::kPng && request->files.size() != 1) {
    return UsageError("--png renders one file");
  }
  return -1;
}

// The console being drawn on, restored before a failure is reported.
qdl::Console* g_drawn = nullptr;
void RestoreDrawn() {
  if (g_drawn != nullptr) g_drawn->Restore();
}

// A console that takes cells itself (Windows): the files' rows written
// through the console model from the cursor on, line after line, the
// console scrolling as a terminal does (plain lines on a console smaller
// than 80 by 25), and what could not be read reported below them once
// they are shown, so that no report lands among them.
int ShowOnSurface(const Request& request, qdl::ConsoleSurface& surface) {
  const std::unique_ptr<qdl::ConsoleSink> sink = qdl::ViewerSink(surface);
  qdl::Console console(*sink);
  g_drawn = &console;
  qdl::SetBeforeReport(RestoreDrawn);
  std::vector<std::pair<std::string, std::string>> refused;
  int status = 0;
  try {
    for (const std::string& path : request.files) {
      std::string bytes, why;
      if (!qdl::ReadViewFile(path, &bytes, &why)) {
        refused.emplace_back(path, why);
        status = kUsageOrFile;
        continue;
      }
      qdl::ShowOnConsole(console, bytes, request.colour);
    }
  } catch (const qdl::RunEnd&) {
    status = kOutputFailed;
  }
  console.Restore();
  g_drawn = nullptr;
  for (const auto& [path, why] : refused) FileError(path, why);
  return status;
}

int ShowOnTerminal(const Request& request) {
  if (qdl::ConsoleSurface* surface = qdl::Os().CellSurface()) return ShowOnSurface(request, *surface);
  int status = 0;
  for (const std::string& path : request.files) {
    std::string bytes, why;
    if (!qdl::ReadViewFile(path, &bytes, &why)) {
      FileError(path, why);
      status = kUsageOrFile;
      continue;
    }
    if (Write(qdl::RenderDisplayFile(bytes, request.colour)) != 0) return kOutputFailed;
  }
  return status;
}

// Every file, or none: one that cannot be read leaves the page unwritten.
bool ReadAll(const std::vector<std::string>& paths, std::vector<qdl::ShownFile>* files) {
  bool ok = true;
  for (const std::string& path : paths) {
    qdl::ShownFile file{path, {}};
    std::string why;
    if (!qdl::ReadViewFile(path, &file.Bytes, &why)) {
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
  return Write(qdl::HtmlPreview(files));
}

int WritePng(const Request& request) {
#ifdef QDL_HAVE_PNG
  std::vector<qdl::ShownFile> files;
  if (!ReadAll(request.files, &files)) return kUsageOrFile;
  const std::string png = qdl::EncodePng(qdl::RenderScreen(qdl::LayOutDisplayFile(files[0].Bytes)));
  if (png.empty()) {
    Error("the PNG library could not encode the picture");
    return kUsageOrFile;
  }
  std::string why;
  if (!qdl::WriteViewFile(request.png_out, png, &why)) {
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
  if (const int code = ParseArguments(argc, argv, &request); code >= 0) return code;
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
