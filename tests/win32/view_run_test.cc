// The built qdlview.exe on what an operator may hand it on Windows:
// directories, pipes, files another program holds, missing files, and a
// banner; and --png, which this build does not have.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "child_process.h"
#include "run_program.h"
#include "view/display_file.h"
#include "view/html_preview.h"

namespace qdl::testing {
namespace {

class WindowsViewRun : public ::testing::Test {
 protected:
  ~WindowsViewRun() override { RemoveTree(dir_); }

  static RunResult View(std::vector<std::string> args) {
    RunOptions options;
    options.program = QDLVIEW_BINARY;
    options.args = std::move(args);
    // A pipe that was read would fail the run's bound, not hold the test.
    return FinishProgram(StartProgram(options), 20);
  }

  std::string dir_ = MakeTempDir("qdl-view");
};

TEST_F(WindowsViewRun, WhatCannotBeReadIsRefusedInOneLineWithoutWaiting) {
  const std::string banner = dir_ + "\\FL00001.ASC";
  const std::string bytes = "\x0B" "b0eHello\r\n";
  WriteFile(banner, bytes);
  const std::string held = dir_ + "\\HELD.ASC";
  WriteFile(held, "held");
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const std::string pipe = "\\\\.\\pipe\\qdl-view-" + std::to_string(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  struct Case {
    std::string path, why;
  };
  const Case cases[] = {
      {dir_, "is a directory"},
      {dir_ + "\\MISSING.ASC", "file not found"},
      {dir_ + "\\NODIR\\FL00001.ASC", "path not found"},
      // Wildcards that match nothing, as cmd's DIR says it.
      {dir_ + "\\NONE*.ASC", "file not found"},
      {dir_ + "\\NODIR*\\FL?????.ASC", "path not found"},
      {held, "is in use by another program"},
      {pipe, "is a pipe, not a file"},
  };
  for (const Case& c : cases) {
    const RunResult r = View({c.path});
    EXPECT_FALSE(r.timed_out) << c.path;
    EXPECT_EQ(r.exit_code, 2) << c.path;
    EXPECT_EQ(r.err, "qdlview: " + c.path + ": " + c.why + "\r\n");
    EXPECT_EQ(r.out, "") << c.path;
  }
  CloseHandle(server);
  CloseHandle(holder);

  // The other files are still shown, as on Linux when the output is not a
  // console: without colours unless they are asked for.
  const RunResult shown = View({dir_, banner});
  EXPECT_EQ(shown.exit_code, 2);
  EXPECT_EQ(shown.out, RenderDisplayFile(bytes, /*colour=*/false));
  const RunResult coloured = View({"--color=always", banner});
  EXPECT_EQ(coloured.exit_code, 0);
  EXPECT_EQ(coloured.out, RenderDisplayFile(bytes, /*colour=*/true));
  const RunResult plain = View({"--plain", banner});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "Hello\n");
}

// "-" reads standard input to its end, also a pipe whose writer takes its
// time: what it wrote is shown once it ends.
TEST_F(WindowsViewRun, StandardInputFromAPipeIsShownWhenTheWriterEnds) {
  const std::string bytes = "\x0B" "b0eHello\r\nfrom the pipe\r\n";
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  win32::testing::ProcessRequest request;
  request.program = QDLVIEW_BINARY;
  request.args = {"-"};
  request.env = {"SystemRoot=" + win32::testing::ParentVariable("SystemRoot")};
  request.out_path = dir_ + "\\OUT.TXT";
  request.err_path = dir_ + "\\ERR.TXT";
  request.input = reader;
  const int pid = win32::testing::StartProcess(request);
  CloseHandle(reader);
  ASSERT_GE(pid, 0);
  DWORD put = 0;
  const std::size_t half = bytes.size() / 2;
  ASSERT_TRUE(::WriteFile(writer, bytes.data(), static_cast<DWORD>(half), &put, nullptr));
  Sleep(500);
  ASSERT_TRUE(::WriteFile(writer, bytes.data() + half, static_cast<DWORD>(bytes.size() - half), &put, nullptr));
  CloseHandle(writer);
  const win32::testing::ProcessEnd end = win32::testing::WaitProcess(pid, 20);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0) << ReadFile(dir_ + "\\ERR.TXT");
  EXPECT_EQ(ReadFile(dir_ + "\\OUT.TXT"), RenderDisplayFile(bytes, /*colour=*/false));
}

TEST_F(WindowsViewRun, PagesButNoPictures) {
  const std::string banner = dir_ + "\\FL00001.ASC";
  const std::string bytes = "\x0B" "b0eHello\r\n";
  WriteFile(banner, bytes);
  const RunResult page = View({"--html", banner});
  EXPECT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.out, HtmlPreview({ShownFile{banner, bytes}}));
  const RunResult picture = View({"--png", dir_ + "\\OUT.PNG", banner});
  EXPECT_EQ(picture.exit_code, 2);
  EXPECT_NE(picture.err.find("no PNG output"), std::string::npos) << picture.err;
  EXPECT_EQ(picture.err.find('\n'), picture.err.size() - 1) << picture.err;
  EXPECT_TRUE(picture.err.ends_with("\r\n")) << picture.err;
  EXPECT_FALSE(Exists(dir_ + "\\OUT.PNG"));
}

// cmd.exe expands no wildcards: qdlview expands those of its files, in
// every component, in the order of the names, directories left out; the C
// runtime expands none, so qdlbanr sees "--x*" as it was typed.
TEST_F(WindowsViewRun, WildcardsNameTheFilesTheyMatchInOrder) {
  WriteFile(dir_ + "\\FL00002.ASC", "two\r\n");
  WriteFile(dir_ + "\\fl00001.asc", "one\r\n");
  WriteFile(dir_ + "\\FL00003.TXT", "three\r\n");
  ASSERT_TRUE(CreateDirectoryA((dir_ + "\\FL00009.ASC").c_str(), nullptr));
  const RunResult shown = View({"--plain", dir_ + "\\FL*.ASC"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "one\ntwo\n");
  const RunResult page = View({"--html", dir_ + "\\FL0000?.ASC"});
  EXPECT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.out, HtmlPreview({ShownFile{dir_ + "\\fl00001.asc", "one\r\n"},
                                   ShownFile{dir_ + "\\FL00002.ASC", "two\r\n"}}));
  const RunResult none = View({dir_ + "\\*.ZIP"});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_TRUE(none.err.starts_with("qdlview: " + dir_ + "\\*.ZIP: ")) << none.err;

  // In the directories too, each directory's files before the next one's
  // (AREA1, AREA10, AREA2), as they were typed up to the first wildcard;
  // a name without one only where it is there; no hidden directory, and
  // no file where a directory is named.
  for (const char* area : {"AREA2", "area10", "AREA1", "AREA3"}) {
    ASSERT_TRUE(CreateDirectoryA((dir_ + "\\" + area).c_str(), nullptr));
  }
  ASSERT_TRUE(SetFileAttributesA((dir_ + "\\AREA3").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFile(dir_ + "\\AREA2\\FL00102.ASC", "102\r\n");
  WriteFile(dir_ + "\\AREA2\\FL00101.ASC", "101\r\n");
  WriteFile(dir_ + "\\area10\\FL00901.ASC", "901\r\n");
  WriteFile(dir_ + "\\AREA1\\FL00001.ASC", "1\r\n");
  WriteFile(dir_ + "\\AREA3\\FL00201.ASC", "201\r\n");
  WriteFile(dir_ + "\\AREA4", "not a directory\r\n");
  const RunResult areas = View({"--plain", dir_ + "\\AREA*\\FL*.ASC"});
  EXPECT_EQ(areas.exit_code, 0) << areas.err;
  EXPECT_EQ(areas.out, "1\n901\n101\n102\n");
  const RunResult named = View({"--html", dir_ + "/AREA?/FL00101.ASC"});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(named.out, HtmlPreview({ShownFile{dir_ + "/AREA2/FL00101.ASC", "101\r\n"}}));
  const RunResult deeper = View({dir_ + "\\AREA*\\*.ZIP"});
  EXPECT_EQ(deeper.exit_code, 2);
  EXPECT_TRUE(deeper.err.starts_with("qdlview: " + dir_ + "\\AREA*\\*.ZIP: ")) << deeper.err;

  WriteFile(dir_ + "\\--xa", "");
  RunOptions options;
  options.args = {"--x*"};
  options.cwd = dir_;
  const RunResult refused = RunProgram(options);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "qdlbanr: unknown option '--x*'; see 'qdlbanr --help'\r\n");
}

// Every line ends CR LF, as a Windows console program's do.
bool CrLfLines(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return text.ends_with("\r\n");
}

// The help of each program says what the Windows build has and needs:
// no --png, no QDL_DRIVE_<X>; its lines and the version's end CR LF.
TEST_F(WindowsViewRun, HelpFitsWindows) {
  const RunResult view = View({"--help"});
  EXPECT_EQ(view.exit_code, 0);
  EXPECT_EQ(view.out.find("--png"), std::string::npos) << view.out;
  EXPECT_NE(view.out.find("wildcards"), std::string::npos) << view.out;
  EXPECT_TRUE(CrLfLines(view.out)) << view.out;
  const RunResult version = View({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(CrLfLines(version.out)) << version.out;
  RunOptions options;
  options.args = {"--help"};
  const RunResult banner = RunProgram(options);
  EXPECT_EQ(banner.exit_code, 0);
  EXPECT_EQ(banner.out.find("QDL_DRIVE"), std::string::npos) << banner.out;
  EXPECT_NE(banner.out.find("QDLBANR.TXT"), std::string::npos) << banner.out;
}

}  // namespace
}  // namespace qdl::testing
