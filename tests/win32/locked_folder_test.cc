// An area folder that takes no new files and gives up none (the Windows
// forms: an ACL that gives the nightly account "Write" but not "Modify",
// Controlled Folder Access; under wine the folder made immutable on the
// host, chattr +i): the banners cannot be replaced through a temporary and
// a move, so the one there is written in place, and a banner that cannot
// be made either is reported, never passed over without a word.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"
#include "test_env.h"

namespace qdl::testing {
namespace {

// The names the folder probes take (the immutable flag's effect is looked
// for by making files): PROBE0.TMP, PROBE1.TMP, ...
constexpr char kProbe[] = "PROBE";

// The host's own path of a Windows one, where this runs under wine; empty
// on Windows itself.
std::string HostPath(const std::string& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return {};
  const std::wstring wide = std::filesystem::path(path).wstring();
  char* name = unix_name(wide.c_str());
  if (name == nullptr) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// chattr on the host (wine starts a host program as any other).
void Chattr(const std::string& flag, const std::string& host_path) {
  std::wstring command = L"chattr " + std::filesystem::path(flag + " " + host_path).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(L"Z:\\usr\\bin\\chattr", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &process) == 0) {
    return;
  }
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The folder immutable for the life of a scope, where the host lets it be
// (root, a file system that has the flag); set() says whether it took.
class Immutable {
 public:
  explicit Immutable(const std::string& dir) : dir_(dir), host_(HostPath(dir)) {
    if (host_.empty()) return;
    Chattr("+i", host_);
    set_ = Takes(false);
  }
  ~Immutable() {
    if (set_) {
      Chattr("-i", host_);
      Takes(true);
    }
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }

 private:
  // Whether the folder comes to take a new file (takes) or to refuse one
  // within 10 s: wine does not wait for a host program's end, so the
  // flag's effect is looked for. Each try makes a name of its own: a
  // probe made just before the flag took effect cannot be removed, and
  // stays until the folder gives up names again.
  bool Takes(bool takes) const {
    for (int waited = 0, n = 0; waited < 10000; waited += 50, ++n) {
      const std::string probe = dir_ + "\\" + kProbe + std::to_string(n) + ".TMP";
      HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        DeleteFileA(probe.c_str());
      }
      if ((h != INVALID_HANDLE_VALUE) == takes) return true;
      Sleep(50);
    }
    return false;
  }

  std::string dir_;
  std::string host_;
  bool set_ = false;
};

AreaEntry Area(const std::string& name) {
  AreaEntry a;
  a.name = name;
  a.files = std::vector<FileEntry>(2, FileEntry{});
  return a;
}

// Area 1 has yesterday's banner, area 2 none, both in AREA1, which takes
// no new name: area 1's banner is tonight's, written in place, with its
// area line; area 2's cannot be made, and is reported as a file that does
// not open, on the console and in the log. The run ends well, and leaves
// nothing in the folder.
TEST(WindowsLockedFolder, TheBannerIsWrittenInPlaceAndOneThatCannotBeMadeIsReported) {
  const TempDir dir("qdl-locked");
  BoardPlan plan;
  plan.areas = {Area("One"), Area("Two")};
  const Board board = WriteBoard(dir.path(), plan);
  WriteFile(board.BannerPath(1), "old");
  const std::string folder = std::filesystem::path(board.BannerPath(1)).parent_path().string();
  const Immutable locked(folder);
  if (!locked.set()) GTEST_SKIP() << "the folder cannot be made immutable here (wine as root, chattr)";
  RunOptions options;
  options.env = {"QDL=" + dir.path() + "/QDL"};
  options.cwd = dir.path();
  const RunResult r = RunProgram(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\xFE One\r\n"), std::string::npos) << r.out;
  const std::size_t at = r.out.find("\xFE Error 5 opening ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("FL00002.ASC\r\n", at), r.out.find("\r\n", at) - 11) << r.out;
  const std::string log = ReadFile(board.LogPath(1));
  const std::size_t logged = log.find("  Error 5 opening ");
  ASSERT_NE(logged, std::string::npos) << log;
  EXPECT_NE(log.find("FL00002.ASC", logged), std::string::npos) << log;
  EXPECT_GT(ReadFile(board.BannerPath(1)).size(), 500u);
  EXPECT_FALSE(Exists(board.BannerPath(2)));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(kProbe, 0) != 0) ++entries;
  }
  EXPECT_EQ(entries, 3);  // the banner and the two file lists
}

}  // namespace
}  // namespace qdl::testing
