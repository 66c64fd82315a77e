// Files through the POSIX platform: opening, creating, reading, writing.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "device_node.h"
#include "platform/errors.h"
#include "platform/system.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using testing::Listing;
using testing::MakeDir;
using testing::ReadAll;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override { platform_ = testing::MakeTestPlatform(); }

  TempDir dir_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixFiles, ReadWriteSeekSizeClose) {
  const std::string path = dir_ / "DATA.DAT";
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Create(path, 0x42, &file), kOk);
  std::size_t put = 0, got = 0;
  ASSERT_EQ(file->Write("0123456789", 10, &put), kOk);
  EXPECT_EQ(put, 10u);
  std::uint64_t size = 0, end = 0;
  ASSERT_EQ(file->Size(&size), kOk);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(file->Seek(4), kOk);
  char buffer[16];
  ASSERT_EQ(file->Read(buffer, 3, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "456");
  ASSERT_EQ(file->SeekEnd(&end), kOk);
  EXPECT_EQ(end, 10u);
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(got, 0u);  // the end
  EXPECT_EQ(file->Close(), kOk);
  EXPECT_EQ(file->Close(), kInvalidHandle);
  EXPECT_EQ(ReadFile(path), "0123456789");
}

TEST_F(PosixFiles, AccessIsWhatTheModeGrants) {
  const std::string path = dir_ / "DATA.DAT";
  WriteFile(path, "abc");
  std::unique_ptr<OsFile> file;
  char buffer[4];
  std::size_t got = 0, put = 0;
  ASSERT_EQ(platform_->Open(path, 0x41, &file), kOk);  // write only, read-write underneath
  EXPECT_EQ(file->Read(buffer, sizeof buffer, &got), kAccessDenied);
  EXPECT_EQ(file->Write("X", 1, &put), kOk);
  ASSERT_EQ(platform_->Open(path, 0x40, &file), kOk);
  EXPECT_EQ(file->Write("Y", 1, &put), kAccessDenied);
  EXPECT_EQ(ReadAll(*file), "Xbc");
  ASSERT_EQ(platform_->Replace(path, 0x41, &file), kOk);
  EXPECT_EQ(file->Read(buffer, sizeof buffer, &got), kAccessDenied);
}

TEST_F(PosixFiles, OpenNeverCreatesAndAppendLandsAtTheEnd) {
  const std::string path = dir_ / "ACTIVITY.LOG";
  std::unique_ptr<OsFile> log;
  EXPECT_EQ(platform_->OpenAppend(path, 0x42, &log), kFileNotFound);
  EXPECT_EQ(platform_->Open(path, 0x42, &log), kFileNotFound);
  EXPECT_EQ(Listing(dir_.path()), "");
  WriteFile(path, "one\n");
  ASSERT_EQ(platform_->OpenAppend(path, 0x42, &log), kOk);
  char buffer[8];
  std::size_t got = 0, put = 0;
  ASSERT_EQ(log->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(got, 0u);  // positioned at the end
  // A program outside the share convention writes meanwhile: ours still
  // lands after it, even after a seek.
  const int other = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(write(other, "two\n", 4), 4);
  close(other);
  ASSERT_EQ(log->Seek(0), kOk);
  ASSERT_EQ(log->Write("three\n", 6, &put), kOk);
  EXPECT_EQ(ReadFile(path), "one\ntwo\nthree\n");
}

// What is appended (the log) is on the disk when the file is closed, or
// dropped on the way out of a failed run: one barrier after the last
// write, none per write; a read or a file opened otherwise takes none.
TEST_F(PosixFiles, WhatIsAppendedIsOnTheDiskAtItsClose) {
  testing::DiskCalls calls;
  const std::string path = dir_ / "ACTIVITY.LOG";
  WriteFile(path, "");
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "dropped");
    std::unique_ptr<OsFile> log;
    ASSERT_EQ(platform_->OpenAppend(path, 0x21, &log), kOk);
    calls.Clear();
    std::size_t put = 0;
    ASSERT_EQ(log->Write("one\r\n", 5, &put), kOk);
    ASSERT_EQ(log->Write("two\r\n", 5, &put), kOk);
    if (closed) {
      EXPECT_EQ(log->Close(), kOk);
    }
    log.reset();
    EXPECT_EQ(calls.Made(), (std::vector<std::string>{"write", "write", "fdatasync", "close"}));
  }
  std::unique_ptr<OsFile> other;
  ASSERT_EQ(platform_->Open(path, 0x42, &other), kOk);
  calls.Clear();
  std::size_t put = 0;
  ASSERT_EQ(other->Write("x", 1, &put), kOk);
  EXPECT_EQ(other->Close(), kOk);
  EXPECT_EQ(calls.Made(), (std::vector<std::string>{"write", "close"}));
}

TEST_F(PosixFiles, NewOnlyLeavesAnExistingFileAlone) {
  WriteFile(dir_ / "banner.txt", "kept");
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Create(dir_ / "BANNER.TXT", 0x41, &file), kOk);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(ReadFile(dir_ / "banner.txt"), "kept");

  ASSERT_EQ(platform_->Create(dir_ / "NEW.TXT", 0x41, &file), kOk);
  ASSERT_NE(file, nullptr);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("made", 4, &put), kOk);
  file.reset();
  std::unique_ptr<OsFile> again;
  EXPECT_EQ(platform_->Create(dir_ / "new.txt", 0x41, &again), kOk);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(Listing(dir_.path()), "NEW.TXT banner.txt");
  EXPECT_EQ(ReadFile(dir_ / "NEW.TXT"), "made");
}

TEST_F(PosixFiles, DirectoryIsNeverAFile) {
  MakeDir(dir_ / "AREA");
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Open(dir_ / "AREA", 0x40, &file), kAccessDenied);
  EXPECT_EQ(platform_->Open(dir_ / "area", 0x42, &file), kAccessDenied);
  EXPECT_EQ(platform_->OpenAppend(dir_ / "AREA", 0x41, &file), kAccessDenied);
  EXPECT_EQ(platform_->Replace(dir_ / "AREA", 0x41, &file), kAccessDenied);
  EXPECT_EQ(platform_->Create(dir_ / "Area", 0x41, &file), kOk);
  EXPECT_EQ(file, nullptr);
}

// A preview asks whether a banner could be replaced: the answer is the
// code Replace gives, and asking makes, writes and holds nothing.
TEST_F(PosixFiles, AProbeMeetsWhatAReplacementMeetsAndMakesNothing) {
  std::unique_ptr<OsFile> holder;
  const auto old_banner = [](const std::string& path) { WriteFile(path, "old"); };
  const struct Case {
    const char* what;
    std::function<void(const std::string&)> set_up;  // given the banner's path
    int code;
  } cases[] = {
      {"nothing there", [](const std::string&) {}, kOk},
      {"an old banner", old_banner, kOk},
      {"a directory in its place", [](const std::string& path) { MakeDir(path); }, kAccessDenied},
      {"an old banner a node holds, denying writes",
       [&](const std::string& path) {
         old_banner(path);
         ASSERT_EQ(platform_->Open(path, 0x20, &holder), kOk);
       },
       kSharingViolation},
      {"a FIFO in its place", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, kOk},
      {"a link in its place",
       [&](const std::string& path) { ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), path.c_str()), 0); }, kOk},
      {"no directory for it", [](const std::string&) {}, kPathNotFound},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string area = dir_ / ("AREA" + std::to_string(++n));
    if (c.code != kPathNotFound) MakeDir(area);
    const std::string banner = area + "/FL00001.ASC";
    c.set_up(banner);
    const auto before = qdl::testing::Tree(dir_.path());
    EXPECT_EQ(platform_->ProbeReplace(banner, 0x41), c.code);
    EXPECT_EQ(qdl::testing::Tree(dir_.path()), before);
    if (holder != nullptr) {
      // The holder's denial is all that stands in the way: nothing of the
      // probe's own is left to refuse the next open.
      std::unique_ptr<OsFile> other;
      EXPECT_EQ(platform_->Open(banner, 0x40, &other), kOk);
    }
    std::unique_ptr<OsFile> file;
    EXPECT_EQ(platform_->Replace(banner, 0x41, &file), c.code);
    file.reset();
    holder.reset();
  }

  // A directory that gives the running user no new names, with no banner
  // in it yet (for root, asked as another user).
  const std::string locked = dir_ / "LOCKED";
  MakeDir(locked);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const auto ask = [&locked]() {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0)) {
      return 10;
    }
    std::unique_ptr<Platform> platform = testing::MakeTestPlatform();
    const int probed = platform->ProbeReplace(locked + "/FL00001.ASC", 0x41);
    std::unique_ptr<OsFile> file;
    const int replaced = platform->Replace(locked + "/FL00001.ASC", 0x41, &file);
    return probed == kAccessDenied && replaced == kAccessDenied ? 0 : 1;
  };
  const qdl::testing::ChildOutcome child = qdl::testing::RunInChild(ask, 20);
  EXPECT_TRUE(child.status.exited && child.status.exit_code == 0) << qdl::testing::Describe(child.status);
  EXPECT_EQ(Listing(locked), "");
}

TEST_F(PosixFiles, WriteErrorsCarryTheirCode) {
  // Standard output on a pipe nobody reads: EPIPE, not a SIGPIPE death.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  dup2(pipe_fds[1], 1);
  close(pipe_fds[1]);
  close(pipe_fds[0]);
  const int code = platform_->WriteOutput("lost");
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(code, kBrokenPipe);

  // A device that refuses every byte, as a full disk does.
  const std::string device = dir_ / "full";
  if (!qdl::testing::MakeDevice(device, qdl::testing::Device::kFull)) GTEST_SKIP() << "needs root, to make a device";
  std::unique_ptr<OsFile> full;
  ASSERT_EQ(platform_->Open(device, 0x41, &full), kOk);
  std::size_t put = 7;
  EXPECT_EQ(full->Write("x", 1, &put), kDiskFull);
  EXPECT_EQ(put, 0u);
}

// A link in the place of a file opened for writing (the log) is followed
// where nobody else may write the directory, or where the link is the
// running user's, root's or the directory owner's; another's link in a
// directory others may write is refused (5), as the kernel's protected
// symlinks refuse one in a sticky directory, and the file it points to is
// untouched. Reading opens follow links as they always do.
TEST_F(PosixFiles, AWritingOpenFollowsAnothersLinkOnlyWhereNobodyElseWrites) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links and directories other owners";
  const std::string target = dir_ / "elsewhere.txt";
  int n = 0;
  for (const testing::LinkRuleCase& c : testing::kLinkRuleCases) {
    SCOPED_TRACE(testing::Describe(c));
    WriteFile(target, "kept");
    const std::string log = testing::LinkUnderRule(c, dir_ / ("LOGS" + std::to_string(++n)), "QDL1.LOG", target);
    std::unique_ptr<OsFile> file;
    EXPECT_EQ(platform_->Open(log, 0x41, &file), c.followed ? kOk : kAccessDenied);
    file.reset();
    ASSERT_EQ(platform_->OpenAppend(log, 0x21, &file), c.followed ? kOk : kAccessDenied);
    if (file != nullptr) {
      std::size_t put = 0;
      ASSERT_EQ(file->Write("+", 1, &put), kOk);
      file.reset();
    }
    EXPECT_EQ(ReadFile(target), c.followed ? "kept+" : "kept");
    EXPECT_EQ(platform_->Open(log, 0x40, &file), kOk);
    // The operator's own link, where nobody else writes, to the other's:
    // every link of the chain is under the rule.
    const std::string own = dir_ / ("OWN" + std::to_string(n) + ".LOG");
    ASSERT_EQ(symlink(log.c_str(), own.c_str()), 0);
    file.reset();
    ASSERT_EQ(platform_->OpenAppend(own, 0x21, &file), c.followed ? kOk : kAccessDenied);
    if (file != nullptr) {
      std::size_t put = 0;
      ASSERT_EQ(file->Write("+", 1, &put), kOk);
      file.reset();
    }
    EXPECT_EQ(ReadFile(target), c.followed ? "kept++" : "kept");
  }
}

// Standard output on a pipe that is non-blocking (another program sharing
// it set O_NONBLOCK) and read slowly: a full pipe is waited on, nothing is
// lost and nothing fails.
TEST_F(PosixFiles, ANonBlockingOutputPipeIsWaitedOn) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), 0);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  dup2(pipe_fds[1], 1);
  close(pipe_fds[1]);
  std::string got;
  std::thread reader([&got, in = pipe_fds[0]] {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      usleep(200);
    }
  });
  const std::string bytes(512 * 1024, 'x');  // eight times what the pipe holds
  const int code = platform_->WriteOutput(bytes);
  dup2(saved, 1);  // the pipe's last writer goes: the reader ends
  close(saved);
  reader.join();
  close(pipe_fds[0]);
  EXPECT_EQ(code, kOk);
  EXPECT_EQ(got.size(), bytes.size());
}

}  // namespace
}  // namespace qdl::posix
