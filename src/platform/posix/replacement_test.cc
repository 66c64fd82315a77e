// Replacing a file whole: readers see the old file or the new one, never
// a part; links and special files are replaced, never written through;
// nothing is left behind, and what a kill leaves goes with the next run.
// Each case runs with open-file-description locks and as on a file system
// without them (the backend's lock calls refused as such a file system
// refuses them).
#include "platform/posix/replacement.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "device_node.h"
#include "platform/errors.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using qdl::testing::Device;
using qdl::testing::MakeDevice;
using testing::Listing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class Replacement : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) calls_->lock = [](int, int, struct flock*) { return errno = EINVAL, -1; };
    platform_ = testing::MakeTestPlatform();
  }

  // Replaces path with bytes; returns the code of the first step that fails.
  int Replace(const std::string& path, std::string_view bytes) {
    std::unique_ptr<OsFile> file;
    int code = platform_->Replace(path, 0x41, &file);
    std::size_t put = 0;
    if (code == kOk) code = file->Write(bytes.data(), bytes.size(), &put);
    if (code == kOk) code = file->Close();
    return code == kOk ? Finish() : code;
  }

  // Every replacement closed so far in place and on the disk.
  int Finish() {
    std::string failed;
    return platform_->FinishReplacements(&failed);
  }

  ScopedSystemCalls calls_;
  TempDir dir_;
  std::unique_ptr<Platform> platform_;
};

TEST_P(Replacement, TheOldFileStaysWholeUntilCloseAndNothingIsLeft) {
  const std::string banner = dir_ / "FL00001.ASC";
  WriteFile(banner, "old");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Replace(banner, 0x41, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("new banner", 10, &put), kOk);
  EXPECT_EQ(ReadFile(banner), "old");
  ASSERT_EQ(file->Close(), kOk);
  // Closed, it waits for its barrier with others: the old file stays,
  // held, until then.
  EXPECT_EQ(ReadFile(banner), "old");
  ASSERT_EQ(Finish(), kOk);
  EXPECT_EQ(ReadFile(banner), "new banner");
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");

  // Dropped unclosed, as when the run ends on the way: the file as it was.
  ASSERT_EQ(platform_->Replace(banner, 0x41, &file), kOk);
  ASSERT_EQ(file->Write("half", 4, &put), kOk);
  file.reset();
  EXPECT_EQ(ReadFile(banner), "new banner");
  ASSERT_EQ(platform_->Replace(dir_ / "FL00002.ASC", 0x41, &file), kOk);
  file.reset();
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");

  // Closed without a byte written: an empty file in its place.
  ASSERT_EQ(platform_->Replace(banner, 0x41, &file), kOk);
  ASSERT_EQ(file->Close(), kOk);
  ASSERT_EQ(Finish(), kOk);
  EXPECT_EQ(ReadFile(banner), "");
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");
}

// A link is replaced as a name of its own: whatever it points to (a file,
// a read-only file, a directory, a device, nothing) is never opened, and
// the new file is made as any new file is (0666 less the umask). So is a
// device in the target's place (the test's own, where it may make one).
TEST_P(Replacement, LinksAndSpecialFilesAreReplacedNeverWrittenThrough) {
  const mode_t mask = umask(022);
  const std::string outside = dir_ / "outside.txt", read_only = dir_ / "read-only.txt";
  WriteFile(outside, "precious");
  WriteFile(read_only, "kept");
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  testing::MakeDir(dir_ / "elsewhere");
  ASSERT_EQ(symlink(outside.c_str(), (dir_ / "LIVE.ASC").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere.txt").c_str(), (dir_ / "DANGLING.ASC").c_str()), 0);
  ASSERT_EQ(symlink(read_only.c_str(), (dir_ / "READONLY.ASC").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), (dir_ / "DIR.ASC").c_str()), 0);
  ASSERT_EQ(link(outside.c_str(), (dir_ / "HARD.ASC").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ / "FIFO.ASC").c_str(), 0600), 0);
  std::vector<const char*> names = {"LIVE.ASC", "DANGLING.ASC", "READONLY.ASC", "DIR.ASC", "HARD.ASC", "FIFO.ASC"};
  const std::string device = dir_ / "null";
  const bool devices = MakeDevice(device, Device::kNull) && MakeDevice(dir_ / "DEVICE.ASC", Device::kZero);
  if (devices) {
    ASSERT_EQ(symlink(device.c_str(), (dir_ / "TODEVICE.ASC").c_str()), 0);
    names.insert(names.end(), {"DEVICE.ASC", "TODEVICE.ASC"});
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = dir_ / name;
    ASSERT_EQ(Replace(path, name), kOk);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadFile(path), name);
  }
  EXPECT_EQ(ReadFile(outside), "precious");
  EXPECT_EQ(ReadFile(read_only), "kept");
  std::vector<std::string> all(names.begin(), names.end());
  all.insert(all.end(), {"elsewhere", "outside.txt", "read-only.txt"});
  if (devices) all.emplace_back("null");
  std::sort(all.begin(), all.end());
  std::string listing;
  for (const std::string& name : all) listing += (listing.empty() ? "" : " ") + name;
  EXPECT_EQ(Listing(dir_.path()), listing);
  if (devices) {
    struct stat st {};
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  umask(mask);
}

TEST_P(Replacement, TheNewFileKeepsTheOldOnesPermissionsAndOwner) {
  const mode_t mask = umask(022);
  const std::string banner = dir_ / "FL00001.ASC";
  for (const mode_t mode : {mode_t{0640}, mode_t{0666}, mode_t{0604}}) {
    WriteFile(banner, "old");
    ASSERT_EQ(chmod(banner.c_str(), mode), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(banner.c_str(), 4321, 8765), 0);
    }
    struct stat old {};
    ASSERT_EQ(stat(banner.c_str(), &old), 0);
    ASSERT_EQ(Replace(banner, "new"), kOk);
    struct stat st {};
    ASSERT_EQ(stat(banner.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, old.st_ino);  // a new file, for root another user's too
    EXPECT_EQ(st.st_mode & 0777, mode);
    if (geteuid() == 0) {
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 8765u);
    }
  }
  // A new file is made as any other: 0666 less the umask.
  ASSERT_EQ(Replace(dir_ / "FL00002.ASC", "new"), kOk);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "FL00002.ASC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  umask(mask);
}

// The old file's extended attributes go to the new file, one or as many
// as take more than a first listing's 1 KiB of names.
TEST_P(Replacement, TheNewFileKeepsTheOldOnesExtendedAttributes) {
  const std::string banner = dir_ / "FL00001.ASC";
  WriteFile(banner, "old");
  if (setxattr(banner.c_str(), "user.origin", "board", 5, 0) != 0) GTEST_SKIP() << "no extended attributes here";
  for (const int count : {1, 40}) {
    SCOPED_TRACE(std::to_string(count) + " attributes");
    std::vector<std::string> names;
    for (int n = 1; n < count; ++n) {
      names.push_back("user.a-name-long-enough-to-fill-the-list-" + std::to_string(n));
      ASSERT_EQ(setxattr(banner.c_str(), names.back().c_str(), names.back().data(), names.back().size(), 0), 0);
    }
    if (count > 1) {
      ASSERT_GT(listxattr(banner.c_str(), nullptr, 0), 1024);
    }
    struct stat old {};
    ASSERT_EQ(stat(banner.c_str(), &old), 0);
    ASSERT_EQ(Replace(banner, "new"), kOk);
    struct stat st {};
    ASSERT_EQ(stat(banner.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, old.st_ino);
    EXPECT_EQ(ReadFile(banner), "new");
    char value[128] = {};
    EXPECT_EQ(getxattr(banner.c_str(), "user.origin", value, sizeof value), 5);
    EXPECT_STREQ(value, "board");
    for (const std::string& name : names) {
      std::fill(std::begin(value), std::end(value), 0);
      EXPECT_EQ(getxattr(banner.c_str(), name.c_str(), value, sizeof value), static_cast<ssize_t>(name.size()));
      EXPECT_EQ(value, name);
    }
  }
}

// A hidden file that a kill left beside the target goes with the next
// replacement; one a live node is writing (it holds the file's lock, made
// long ago when the node was stopped) stays, and the new file takes a name
// of this process's own. Without locks a fresh one counts as a live
// node's, an old one as a leftover.
TEST_P(Replacement, AHiddenFileLeftBehindGoesWithTheNextReplacement) {
  const bool no_locks = GetParam();
  const std::string banner = dir_ / "FL00001.ASC";
  const std::string hidden = HiddenNameFor(banner);
  EXPECT_EQ(hidden, dir_ / ".FL00001.ASC.tmp");
  EXPECT_EQ(HiddenNameFor(banner, 1234), dir_ / ".FL00001.ASC.1234.tmp");
  WriteFile(banner, "old");
  WriteFile(hidden, "left by a kill, long ago");
  const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, hidden.c_str(), long_ago, 0), 0);
  ASSERT_EQ(Replace(banner, "new"), kOk);
  EXPECT_EQ(ReadFile(banner), "new");
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");

  // A link at the hidden name, even one to nowhere, is nobody's work.
  ASSERT_EQ(symlink("nowhere", hidden.c_str()), 0);
  ASSERT_EQ(Replace(banner, "new again"), kOk);
  EXPECT_EQ(ReadFile(banner), "new again");
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");

  WriteFile(hidden, "left by a kill just now");
  ASSERT_EQ(Replace(banner, "newer"), kOk);
  EXPECT_EQ(ReadFile(banner), "newer");
  if (no_locks) {
    EXPECT_EQ(ReadFile(hidden), "left by a kill just now");
    return;
  }
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");

  // Another node writing its new banner: its file stays as it is.
  WriteFile(hidden, "another node's, half written");
  ASSERT_EQ(utimensat(AT_FDCWD, hidden.c_str(), long_ago, 0), 0);
  const int other = open(hidden.c_str(), O_WRONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  ASSERT_EQ(Replace(banner, "newest"), kOk);
  EXPECT_EQ(ReadFile(banner), "newest");
  EXPECT_EQ(ReadFile(hidden), "another node's, half written");
  EXPECT_EQ(Listing(dir_.path()), ".FL00001.ASC.tmp FL00001.ASC");
  close(other);
}

// SIGTERM while the new file is written: the old one stays, and the
// hidden file is removed before the process dies.
TEST_P(Replacement, ATerminatedRunLeavesTheOldFileAndNoTemporary) {
  const std::string banner = dir_ / "FL00001.ASC";
  WriteFile(banner, "old");
  const qdl::testing::ChildOutcome child = qdl::testing::RunInChild(
      [&] {
        std::unique_ptr<Platform> platform = testing::MakeTestPlatform();
        std::unique_ptr<OsFile> file;
        if (platform->Replace(banner, 0x41, &file) != kOk) return 1;
        std::size_t put = 0;
        if (file->Write("half", 4, &put) != kOk) return 2;
        raise(SIGTERM);
        return 3;
      },
      20);
  EXPECT_EQ(child.status.signal, SIGTERM) << qdl::testing::Describe(child.status);
  EXPECT_EQ(ReadFile(banner), "old");
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");
}

INSTANTIATE_TEST_SUITE_P(Posix, Replacement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "NoLocks" : "Locks";
                         });

}  // namespace
}  // namespace qdl::posix
