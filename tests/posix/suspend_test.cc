// Ctrl-Z in a real terminal (tmux, on a server of the test's own): the
// stopped run leaves the shell a whole, ordinary terminal, and `fg` brings
// the run's screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "board_builder.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A tmux server of this test alone; stopped with the test.
class Tmux {
 public:
  Tmux() : socket_("qdl-suspend-" + std::to_string(getpid())) {}
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool Available() { return Shell("tmux -V").rfind("tmux ", 0) == 0; }
  std::string Run(const std::string& args) const { return Shell("tmux -L " + socket_ + " " + args); }
  void Type(const std::string& keys) const { Run("send-keys -t qdl -l '" + keys + "'"); }
  void Press(const std::string& key) const { Run("send-keys -t qdl " + key); }
  std::string Screen() const { return Run("capture-pane -p -t qdl"); }
  // Polls the screen until seen() says so; false after the bound.
  bool WaitFor(const std::function<bool(const std::string&)>& seen, int seconds = 60) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (seen(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

bool Has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST(Suspend, CtrlZLeavesAnOrdinaryTerminalAndFgBringsTheScreenBack) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string root = MakeTempDir("qdl-suspend");
  BoardPlan plan;
  for (int n = 1; n <= 32; ++n) {
    AreaEntry a;
    a.name = "Area " + std::to_string(n);
    plan.areas.push_back(a);
  }
  const Board board = WriteBoard(root, plan);
  // Area 31's file headers: half a gigabyte of empty records, read for a
  // while after the area's line is on the screen. Sparse: no disk used.
  fs::resize_file(board.HeaderPath(31), std::uintmax_t{512} << 20);

  Tmux tmux;
  tmux.Run("new-session -d -s qdl -x 100 -y 30 'env -i PATH=/usr/bin:/bin TERM=xterm bash --noprofile --norc -i'");
  tmux.Type("QDL=" + root + "/QDL QDL_FIXED_TIME='2011-03-05 07:08:09' " + QDLBANR_BINARY);
  tmux.Press("Enter");
  const std::string header = "Quendle File Area Banner Creator";
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return Has(s, "Area 31"); })) << tmux.Screen();
  ASSERT_TRUE(Has(tmux.Screen(), header));

  // Stopped inside the window that scrolls rows 6 to 24: the shell gets
  // the whole terminal, so its lines push the header off the top.
  tmux.Press("C-z");
  ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Has(s, "Stopped"); })) << tmux.Screen();
  tmux.Type("for i in $(seq 1 40); do echo filler$i; done");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Has(s, "filler40"); })) << tmux.Screen();
  EXPECT_FALSE(Has(tmux.Screen(), header)) << tmux.Screen();

  // Continued: the run's screen is drawn again with its next line.
  tmux.Type("fg");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) {
    return Has(s, "Area 32") && Has(s, header) && !Has(s, "filler");
  })) << tmux.Screen();
  tmux.Type("echo finished-$?");
  tmux.Press("Enter");
  EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Has(s, "finished-0"); })) << tmux.Screen();
  RemoveTree(root);
}

}  // namespace
}  // namespace qdl::testing
