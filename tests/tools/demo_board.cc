// qdlbanr-sample-board: writes the sample board of `make demo` (and of
// the package, for trying qdlbanr out) into the directory given, which
// must be new or empty: a handful of file areas as the board's own tools
// would leave them, named as on a DOS drive (C:\QDL, C:\FILES, or another
// drive letter given second); map the drive with QDL_DRIVE_C
// (QDL_DRIVE_<letter>). On Windows, which has drives of its own, the board
// names its files by the directory's full path, or as on the drive given
// (which SUBST maps). Then says how to run qdlbanr on it. --help and
// --version answer as qdlbanr's do; a name that begins with "-" is no
// directory to write into but an option mistyped, and is refused.
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "board_builder.h"
#include "cli/identity.h"
#include "cli/long_option.h"
#include "cli/usage.h"
#include "cli/version.h"
#include "platform/system.h"

using qdl::testing::AreaEntry;
using qdl::testing::BoardPlan;
using qdl::testing::FileEntry;

namespace {

// A word of a shell's command line: in single quotes, each quote in it
// written '\''.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

constexpr std::string_view kProgram = "qdlbanr-sample-board";

constexpr std::string_view kHelp =
    "Usage: qdlbanr-sample-board DIRECTORY [DRIVE-LETTER]\n"
    "       qdlbanr-sample-board --help | -h | --version\n"
    "Writes a small sample Quendle board into DIRECTORY, which must be new or\n"
    "empty: four file areas and one record of the area list that defines none,\n"
    "as the board's own tools would leave them, named as on the DOS drive\n"
    "DRIVE-LETTER (C: unless another is given). Then says how\n"
    "to run qdlbanr on it, with the drive mapped by QDL_DRIVE_<letter>.\n"
    "\n"
    "Options:\n"
    "  --help, -h  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit codes: 0 the board was written; 1 DIRECTORY is not empty, or it could\n"
    "not be written; 2 a usage error.\n";

constexpr std::string_view kOptionNames[] = {"--help", "--version"};

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<qdl::Platform> platform = qdl::MakeSystemPlatform(argc, argv);
  qdl::SetPlatform(platform.get());
  for (int i = 1; i < argc; ++i) {
    const std::string full = qdl::FullLongOption(argv[i], kOptionNames);  // "--he" for "--help"
    const std::string_view a = full;
    if (a == "--help" || a == "-h") {
      return qdl::WriteLines(std::string(kHelp) + std::string(qdl::kBugReportLine)) == 0 ? 0 : 1;
    }
    if (a == "--version") return qdl::WriteLines(qdl::VersionText(kProgram)) == 0 ? 0 : 1;
    // A directory whose name begins with "-" is an option mistyped: never
    // written into ("./-x" names such a directory, if it is meant).
    if (a.starts_with("-")) {
      qdl::Os().WriteError(a.starts_with("--") ? qdl::RefusalLine(kProgram, argv[i], qdl::KnownOptions{kOptionNames})
                                               : qdl::UsageLine(kProgram, "unknown option '" +
                                                                              qdl::ShownArgument(a) + "'"));
      return 2;
    }
  }
  const bool drive_given = argc == 3 && std::isalpha(static_cast<unsigned char>(argv[2][0])) != 0 &&
                           argv[2][1] == '\0';
  if (argc != 2 && !drive_given) {
    qdl::Os().WriteError(qdl::UsageLine(kProgram, "give the directory to write the board into, and at most a "
                                                  "drive letter"));
    return 2;
  }
  // A board that is there already, or anything else, is never written over.
  std::error_code error;
  if (std::filesystem::exists(argv[1], error) && !std::filesystem::is_empty(argv[1], error)) {
    std::fprintf(stderr, "qdlbanr-sample-board: %s is not empty: a sample board goes into a new or empty directory\n",
                 argv[1]);
    return 1;
  }
  const std::string dir = std::filesystem::absolute(argv[1], error).lexically_normal().string();
  // On Windows the board's own paths name the directory itself: plain
  // ASCII (the board's paths are code page 437) and short enough for the
  // configuration's fields.
  const bool named_by_path = qdl::kSystemHasDriveLetters && !drive_given;
  if (named_by_path) {
    for (const char c : dir) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        std::fprintf(stderr, "qdlbanr-sample-board: %s: give a directory whose path is plain ASCII\n", argv[1]);
        return 1;
      }
    }
    if (dir.empty() || dir.size() > 200) {
      std::fprintf(stderr, "qdlbanr-sample-board: %s: give a directory whose path is at most 200 characters\n",
                   argv[1]);
      return 1;
    }
  }
  const std::string drive = named_by_path ? dir : std::string(1, drive_given ? argv[2][0] : 'C') + ":";
  BoardPlan plan;
  plan.system_name = "The Lighthouse BBS";
  plan.use_alias_names = 1;
  plan.file_base = drive + "\\FILES\\";
  plan.log_path = drive + "\\LOGS\\QDL*N.LOG";

  AreaEntry utilities;
  utilities.name = "Utilities";
  utilities.list_security = 10;
  utilities.download_security = 20;
  utilities.age_check = 1;
  utilities.path_flags = 0x04;
  utilities.files = std::vector<FileEntry>{
      FileEntry{"PKZ204G.EXE", 202574, 412, false, "Mary Jones", "Lighthouse Keeper"},
      FileEntry{"ARJ241.EXE", 231856, 187, false, "Tom Baker", "Timelord"},
      FileEntry{"LHA255B.EXE", 69235, 412, false, "Sue Smith", "Harbour Master"},
      FileEntry{"QEDIT30.ZIP", 412310, 36, true, "Tom Baker", "Timelord"},
  };
  utilities.message = "Archivers and editors for every caller\r\nSecond line is not shown\r\n";

  AreaEntry games;
  games.name = "  Games and Amusements  ";
  games.list_security = 5;
  games.download_security = 50;
  games.files = std::vector<FileEntry>{
      FileEntry{"DOOM19S.ZIP", 2363392, 0, true, "John Carmack", "Id"},
      FileEntry{"WOLF3D.ZIP", 721015, 0, true, "John Romero", "Id"},
  };

  AreaEntry empty;
  empty.name = "Uploads Awaiting Review";
  empty.message = std::string("\x0B" "b0eNew files are checked every night") + "\r\n";

  AreaEntry lost;  // its file header file is missing: reported, banner empty
  lost.name = "Lost and Found";
  lost.files.reset();

  AreaEntry undefined;  // no area in this record

  plan.areas = {utilities, games, empty, lost, undefined};
  // Cyan borders, white values, a blue message bar.
  plan.colour_scheme = std::string("\x0B" "b03\r\n\x0B" "b0f\r\n\x0B" "b1f\r\n\x0B" "b07\r\n"
                                   "\x0B" "b0b\r\n\x0B" "b0e\r\n\x0B" "b09\r\n\x0B" "b0a\r\n"
                                   "\x0B" "b08\r\n\x0B" "b0d\r\n");
  try {
    qdl::testing::WriteBoard(argv[1], plan);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qdlbanr-sample-board: %s\n", e.what());
    return 1;
  }
  if (qdl::kSystemHasDriveLetters) {
    // As cmd.exe takes them; a drive given is mapped with SUBST.
    std::printf("A sample board of four areas (and a fifth record that defines none) is in %s.", dir.c_str());
    if (named_by_path) {
      std::printf(" Its");
    } else {
      std::printf(" Map its drive %s to it:\n  SUBST %s %s\nThen its", drive.c_str(), drive.c_str(),
                  dir.c_str());
    }
    std::printf(" banners on a page:\n"
                "  SET QDL=%s\\QDL\n"
                "  qdlbanr --preview=%s\\BANNERS.HTM\n"
                "and in the board, as the nightly run writes them:\n"
                "  qdlbanr\n",
                drive.c_str(), dir.c_str());
    return 0;
  }
  const std::string run = "QDL_DRIVE_" + drive.substr(0, 1) + "=" + Quoted(dir) + " QDL='" + drive + "\\QDL' qdlbanr";
  std::printf("A sample board of four areas (and a fifth record that defines none) is in %s\n"
              "(its drive %s). Its banners on a page:\n"
              "  %s --preview=%s\n"
              "and in the board, as the nightly run writes them:\n"
              "  %s\n",
              dir.c_str(), drive.c_str(), run.c_str(), Quoted(dir + "/banners.html").c_str(), run.c_str());
  return 0;
}
