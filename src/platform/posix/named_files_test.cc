// The operator's outputs (a preview's page, a picture): what stands at the
// path decides. A regular file or nothing is replaced whole by a file of
// the running user's own, written as its bytes come; a device or a FIFO is
// written into and stays what it is; a link is followed only under the
// log's rule; anything else is refused. Device nodes are the test's own,
// made in its directory.
#include "platform/named_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/system_calls.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using qdl::testing::Exists;
using testing::Listing;
using testing::MakeDir;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uid_t kOther = testing::kOtherUser;

// Starts the output at path, writes bytes and closes it: the first code
// that is not 0.
int WriteWhole(const std::string& path, std::string_view bytes) {
  std::unique_ptr<OsFile> file;
  int code = StartNamedFile(path, &file);
  std::size_t put = 0;
  if (code == kOk) code = file->Write(bytes.data(), bytes.size(), &put);
  if (code == kOk) code = file->Close();
  return code;
}

// The hidden names beside an output named leaf in dir, as the program
// makes them: ".<leaf>.<12 random letters>.tmp".
std::vector<std::string> HiddenNames(const std::string& dir, const std::string& leaf) {
  std::vector<std::string> names;
  const std::regex hidden("\\." + std::regex_replace(leaf, std::regex("\\."), "\\.") + "\\.[a-z2-7]{12}\\.tmp");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, hidden)) names.push_back(name);
  }
  return names;
}

struct stat Status(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

class ViewFiles : public ::testing::Test {
 protected:
  ViewFiles() : mask_(umask(022)) {}
  ~ViewFiles() override { umask(mask_); }

  TempDir dir_;
  mode_t mask_;
};

TEST_F(ViewFiles, ANewOrRegularFileIsReplacedWholeAsItsBytesCome) {
  const std::string page = dir_ / "page.html";
  // The bytes reach the file beside the page as they are written, not at
  // the end; the page is there only once it is whole.
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(StartNamedFile(page, &file), kOk);
  const std::string chunk(std::size_t{1} << 20, 'x');
  std::size_t put = 0;
  ASSERT_EQ(file->Write(chunk.data(), chunk.size(), &put), kOk);
  EXPECT_FALSE(Exists(page));
  const std::vector<std::string> beside = HiddenNames(dir_.path(), "page.html");
  ASSERT_EQ(beside.size(), 1u) << Listing(dir_.path());
  EXPECT_EQ(ReadFile(dir_ / beside[0]).size(), chunk.size());
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(ReadFile(page), chunk);
  EXPECT_EQ(Listing(dir_.path()), "page.html");
  struct stat st = Status(page);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0644u);  // 0666 less the umask

  // A page of one's own keeps its permission bits, in a new file; dropped
  // unclosed, the new one leaves the page as it was.
  ASSERT_EQ(chmod(page.c_str(), 0640), 0);
  ASSERT_EQ(WriteWhole(page, "new"), kOk);
  EXPECT_EQ(ReadFile(page), "new");
  EXPECT_NE(Status(page).st_ino, st.st_ino);
  EXPECT_EQ(Status(page).st_mode & 07777, 0640u);
  ASSERT_EQ(StartNamedFile(page, &file), kOk);
  ASSERT_EQ(file->Write("half", 4, &put), kOk);
  file.reset();
  EXPECT_EQ(ReadFile(page), "new");
  EXPECT_EQ(Listing(dir_.path()), "page.html");

  // The longest name a directory takes is a name like any other.
  const std::string longest = dir_ / std::string(255, 'p');
  ASSERT_EQ(WriteWhole(longest, "long"), kOk);
  EXPECT_EQ(ReadFile(longest), "long");
  EXPECT_EQ(WriteWhole(dir_ / "none/page.html", "x"), kPathNotFound);
  EXPECT_EQ(WriteWhole(dir_ / std::string(256, 'p'), "x"), kNameTooLong);
}

// A FIFO's reader gets the page; a directory or a socket takes none.
// Each stays what it was, and nothing is left beside it.
// The new file takes the old one's name only once its bytes are on the
// disk, and its name is put there before Close() returns: a power cut
// leaves the old page or the new one, never one of NULs.
TEST_F(ViewFiles, TheNewFileIsOnTheDiskBeforeItsRenameAndItsNameAfter) {
  const std::string page = dir_ / "page.html";
  WriteFile(page, "old");
  testing::DiskCalls calls;
  ASSERT_EQ(WriteWhole(page, "new"), kOk);
  EXPECT_EQ(calls.Made(/*closes=*/false),
            (std::vector<std::string>{"write", "fdatasync", "rename", "fsync of the directory"}));
  EXPECT_EQ(ReadFile(page), "new");
}

// A directory that gives up no name (append-only) takes no hidden file,
// which could neither take the page's place nor go: a new page is made
// there whole, at its name, or not at all; an old one, which could not be
// replaced, is refused.
TEST_F(ViewFiles, AnAppendOnlyDirectoryTakesNoHiddenFile) {
  const std::string kept = dir_ / "kept";
  MakeDir(kept);
  const std::string command = "chattr +a '" + kept + "' 2>/dev/null";
  if (geteuid() != 0 || std::system(command.c_str()) != 0) {
    GTEST_SKIP() << "needs root and a file system with chattr +a";
  }
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(StartNamedFile(kept + "/p.html", &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("page", 4, &put), kOk);
  EXPECT_EQ(Listing(kept), "");
  file.reset();
  EXPECT_EQ(Listing(kept), "");
  EXPECT_EQ(WriteWhole(kept + "/p.html", "page"), kOk);
  EXPECT_EQ(ReadFile(kept + "/p.html"), "page");
  EXPECT_EQ(WriteWhole(kept + "/p.html", "again"), kAccessDenied);
  EXPECT_EQ(Listing(kept), "p.html");
  EXPECT_EQ(std::system(("chattr -a '" + kept + "'").c_str()), 0);
}

TEST_F(ViewFiles, AFifoIsWrittenIntoAndWhatTakesNoPageIsRefused) {
  const std::string fifo = dir_ / "fifo", socket_path = dir_ / "socket", directory = dir_ / "directory";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MakeDir(directory);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  // The reader is there first, so that nothing waits.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteWhole(fifo, "through the FIFO"), kOk);
  char got[64];
  const ssize_t n = read(reader, got, sizeof got);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "through the FIFO");
  close(reader);
  EXPECT_EQ(WriteWhole(socket_path, "x"), kAccessDenied);
  EXPECT_EQ(WriteWhole(directory, "x"), kAccessDenied);
  close(listener);

  EXPECT_TRUE(S_ISFIFO(Status(fifo).st_mode));
  EXPECT_TRUE(S_ISSOCK(Status(socket_path).st_mode));
  EXPECT_TRUE(S_ISDIR(Status(directory).st_mode));
  EXPECT_EQ(Listing(dir_.path()), "directory fifo socket");
}

// Devices of the test's own: one that takes everything, one that is always
// full, a block device of a major number no driver serves (refused before
// it is opened), and a link to the first.
TEST_F(ViewFiles, ADeviceIsWrittenIntoAndStaysADevice) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make device nodes";
  struct statvfs fs {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &fs), 0);
  if ((fs.f_flag & ST_NODEV) != 0) GTEST_SKIP() << "the temporary directory's file system takes no devices";
  const std::string null = dir_ / "null", full = dir_ / "full", block = dir_ / "block", link = dir_ / "to-null";
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  ASSERT_EQ(mknod(block.c_str(), S_IFBLK | 0600, makedev(240, 0)), 0);
  ASSERT_EQ(symlink(null.c_str(), link.c_str()), 0);

  EXPECT_EQ(WriteWhole(null, "thrown away"), kOk);
  EXPECT_EQ(WriteWhole(link, "thrown away"), kOk);
  EXPECT_EQ(WriteWhole(full, "no room"), kDiskFull);
  EXPECT_EQ(WriteWhole(block, "x"), kAccessDenied);

  EXPECT_TRUE(S_ISCHR(Status(null).st_mode));
  EXPECT_EQ(Status(null).st_rdev, makedev(1, 3));
  EXPECT_TRUE(S_ISCHR(Status(full).st_mode));
  EXPECT_TRUE(S_ISBLK(Status(block).st_mode));
  EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
  EXPECT_EQ(Listing(dir_.path()), "block full null to-null");
}

// Whoever may write the output's directory cannot make its hidden name
// ready beforehand (a directory at the names a run would take once kept
// every run from writing the page): each start takes a name of its own
// that nobody could know, and leaves what stands at other names alone.
TEST_F(ViewFiles, HiddenNamesCannotBeTakenBeforehand) {
  const std::string page = dir_ / "page.html";
  const std::string taken = ".page.html.tmp", own = ".page.html." + std::to_string(getpid()) + ".tmp";
  MakeDir(dir_ / taken);
  MakeDir(dir_ / own);
  std::unique_ptr<OsFile> first, second;
  ASSERT_EQ(StartNamedFile(page, &first), kOk);
  ASSERT_EQ(StartNamedFile(page, &second), kOk);
  const std::vector<std::string> hidden = HiddenNames(dir_.path(), "page.html");
  ASSERT_EQ(hidden.size(), 2u) << Listing(dir_.path());
  EXPECT_NE(hidden[0], hidden[1]);
  std::size_t put = 0;
  ASSERT_EQ(first->Write("page", 4, &put), kOk);
  ASSERT_EQ(first->Close(), kOk);
  second.reset();
  EXPECT_EQ(ReadFile(page), "page");
  EXPECT_EQ(Listing(dir_.path()), own + " " + taken + " page.html");
}

// What a killed run left (SIGKILL: no handler ran) goes with the next:
// a hidden file of the output's, the running user's, that no live run
// holds. One that a live run holds, another name, and another user's stay.
TEST_F(ViewFiles, AKilledRunsHiddenFileGoesWithTheNext) {
  const std::string page = dir_ / "page.html";
  const std::string left = ".page.html.killedkilled.tmp", held = ".page.html.heldheldheld.tmp";
  const std::string other = ".page.html.tmp", theirs = ".page.html.theirstheirs.tmp";
  for (const std::string& name : {left, held, other, theirs}) WriteFile(dir_ / name, "half");
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dir_ / theirs).c_str(), kOther, kOther), 0);
  }
  const int live = open((dir_ / held).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(live, F_OFD_SETLK, &lock), 0);
  ASSERT_EQ(WriteWhole(page, "page"), kOk);
  EXPECT_EQ(Listing(dir_.path()), held + (geteuid() == 0 ? " " + theirs : "") + " " + other + " page.html");
  close(live);
}

// A name that stands for a descriptor the program was started with
// (the shell's ">> nightly.txt", "3>&1") is written into as it stands,
// appended to where it was opened to append, and never replaced; its
// file stays the same file, the descriptor open and usable. One of the
// program's own making, or one not open, is not the operator's to name.
TEST_F(ViewFiles, ADescriptorIsWrittenIntoAsItStands) {
  const std::string log = dir_ / "nightly.txt";
  WriteFile(log, "old line\n");
  const ino_t inode = Status(log).st_ino;
  const int fd = open(log.c_str(), O_WRONLY | O_APPEND);  // handed down: not closed on exec
  ASSERT_GE(fd, 0);
  ASSERT_EQ(symlink("/proc/self/fd", (dir_ / "fds").c_str()), 0);
  const std::string n = std::to_string(fd);
  for (const std::string& name : {"/dev/fd/" + n, "/proc/self/fd/" + n,
                                  "/proc/" + std::to_string(getpid()) + "/fd/" + n, dir_ / ("fds/" + n)}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteWhole(name, "+"), kOk);
  }
  ASSERT_EQ(write(fd, "!", 1), 1);
  EXPECT_EQ(ReadFile(log), "old line\n++++!");
  EXPECT_EQ(Status(log).st_ino, inode);
  EXPECT_EQ(Listing(dir_.path()), "fds nightly.txt");

  const int own = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(own, 0);
  EXPECT_EQ(WriteWhole("/dev/fd/" + std::to_string(own), "x"), kAccessDenied);
  close(own);
  close(fd);
  EXPECT_EQ(WriteWhole("/dev/fd/" + n, "x"), kInvalidHandle);
  EXPECT_EQ(ReadFile(log), "old line\n++++!");
}

// What was looked at is what is written into: a FIFO swapped for another
// between the look and the open (the open made here swaps it first) is
// refused, and the other FIFO's reader gets nothing.
std::string g_swapped;   // the FIFO the open swaps
int g_swap_reader = -1;  // the reader of the one put in its place
int OpenAfterSwap(const char* path, int flags, mode_t mode) {
  if (g_swapped == path && (flags & O_ACCMODE) == O_WRONLY) {
    unlink(path);
    mkfifo(path, 0600);
    g_swap_reader = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  return RealSystemCalls().open(path, flags, mode);
}

TEST_F(ViewFiles, AFifoSwappedBeforeTheOpenIsRefused) {
  const std::string fifo = dir_ / "page.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    ScopedSystemCalls calls;
    calls->open = OpenAfterSwap;
    g_swapped = fifo;
    EXPECT_EQ(WriteWhole(fifo, "page"), kAccessDenied);
    g_swapped.clear();
  }
  ASSERT_GE(g_swap_reader, 0);
  char got[16];
  EXPECT_LE(read(g_swap_reader, got, sizeof got), 0);
  close(g_swap_reader);
  close(reader);
  EXPECT_EQ(Listing(dir_.path()), "page.html");
}

// A page that cannot take its name's place at the close (a directory
// that lets no name go, an append-only one) says so with the code; the
// old page stays as it was, and nothing is left beside it.
int RenameRefused(const char*, const char*) {
  errno = EPERM;
  return -1;
}

TEST_F(ViewFiles, ARenameRefusedAtTheCloseIsReported) {
  const std::string page = dir_ / "page.html";
  WriteFile(page, "yesterday");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(StartNamedFile(page, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("tonight", 7, &put), kOk);
  {
    ScopedSystemCalls calls;
    calls->rename = RenameRefused;
    EXPECT_EQ(file->Close(), kAccessDenied);
  }
  EXPECT_EQ(ReadFile(page), "yesterday");
  EXPECT_EQ(Listing(dir_.path()), "page.html");
}

// A link leads the page to its file, which is replaced whole where it is;
// the link stays a link. A dangling one leads nowhere.
TEST_F(ViewFiles, ALinkLeadsThePageToItsFile) {
  const std::string target = dir_ / "pages/tonight.html", link = dir_ / "tonight.html";
  MakeDir(dir_ / "pages");
  WriteFile(target, "yesterday");
  ASSERT_EQ(symlink("pages/tonight.html", link.c_str()), 0);
  EXPECT_EQ(WriteWhole(link, "tonight"), kOk);
  EXPECT_EQ(ReadFile(target), "tonight");
  EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
  EXPECT_EQ(Listing(dir_ / "pages"), "tonight.html");
  ASSERT_EQ(symlink("nowhere.html", (dir_ / "dangling.html").c_str()), 0);
  EXPECT_EQ(WriteWhole(dir_ / "dangling.html", "x"), kFileNotFound);
  EXPECT_EQ(Listing(dir_.path()), "dangling.html pages tonight.html");
}

// The log's rule: a link in a directory that others may write is followed
// only when it is the running user's, root's or the directory owner's, and
// so is every further link on the way.
TEST_F(ViewFiles, ALinkIsFollowedOnlyUnderTheLogsRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links and directories other owners";
  const std::string target = dir_ / "elsewhere.txt";
  int n = 0;
  for (const testing::LinkRuleCase& c : testing::kLinkRuleCases) {
    SCOPED_TRACE(testing::Describe(c));
    WriteFile(target, "kept");
    const std::string link = testing::LinkUnderRule(c, dir_ / ("shared" + std::to_string(++n)), "page.html", target);
    EXPECT_EQ(WriteWhole(link, "page"), c.followed ? kOk : kAccessDenied);
    EXPECT_EQ(ReadFile(target), c.followed ? "page" : "kept");
    EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
    // The operator's own link to the other's: refused all the same.
    const std::string own = dir_ / ("own" + std::to_string(n) + ".html");
    ASSERT_EQ(symlink(link.c_str(), own.c_str()), 0);
    WriteFile(target, "kept");
    EXPECT_EQ(WriteWhole(own, "page"), c.followed ? kOk : kAccessDenied);
    EXPECT_EQ(ReadFile(target), c.followed ? "page" : "kept");
  }
}

// The rule holds for every link on the way, those that stand for the
// output's directories too: another user's link to a directory of root's
// own, in a directory that others may write, is refused, and nothing is
// made where it leads.
TEST_F(ViewFiles, EveryLinkOnTheWayIsUnderTheLogsRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links and directories other owners";
  const std::string hidden = dir_ / "root-only";
  MakeDir(hidden);
  ASSERT_EQ(chmod(hidden.c_str(), 0700), 0);
  int n = 0;
  for (const testing::LinkRuleCase& c : testing::kLinkRuleCases) {
    SCOPED_TRACE(testing::Describe(c));
    const std::string link = testing::LinkUnderRule(c, dir_ / ("shared" + std::to_string(++n)), "qdl", hidden);
    EXPECT_EQ(WriteWhole(link + "/stats.json", "{}"), c.followed ? kOk : kAccessDenied);
    EXPECT_EQ(Exists(hidden + "/stats.json"), c.followed);
    std::filesystem::remove(hidden + "/stats.json");
    EXPECT_EQ(Listing(hidden), "");
  }
}

// Root's page in a shared directory: another user's file at the name is
// never reused (it would keep its owner and mode, and so its owner's hold
// on the page); in a sticky directory it is its owner's and refused.
TEST_F(ViewFiles, AnotherUsersFileIsNeverReused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files other owners";
  const std::string sticky = dir_ / "tmp", plain = dir_ / "shared";
  for (const std::string& dir : {sticky, plain}) {
    MakeDir(dir);
    ASSERT_EQ(chmod(dir.c_str(), dir == sticky ? 01777 : 0755), 0);
    WriteFile(dir + "/tonight.html", "theirs");
    ASSERT_EQ(chown((dir + "/tonight.html").c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod((dir + "/tonight.html").c_str(), 0666), 0);
  }
  EXPECT_EQ(WriteWhole(sticky + "/tonight.html", "page"), kAccessDenied);
  EXPECT_EQ(ReadFile(sticky + "/tonight.html"), "theirs");
  EXPECT_EQ(Status(sticky + "/tonight.html").st_uid, kOther);
  EXPECT_EQ(Listing(sticky), "tonight.html");

  ASSERT_EQ(WriteWhole(plain + "/tonight.html", "page"), kOk);
  EXPECT_EQ(ReadFile(plain + "/tonight.html"), "page");
  const struct stat st = Status(plain + "/tonight.html");
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, getegid());
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // Reached through a link of one's own to the sticky directory, the
  // other's file is refused all the same.
  ASSERT_EQ(symlink(sticky.c_str(), (dir_ / "pages").c_str()), 0);
  EXPECT_EQ(WriteWhole(dir_ / "pages/tonight.html", "page"), kAccessDenied);
  EXPECT_EQ(ReadFile(sticky + "/tonight.html"), "theirs");

  // The page of one's own in the sticky directory is replaced as ever.
  ASSERT_EQ(WriteWhole(sticky + "/mine.html", "first"), kOk);
  ASSERT_EQ(WriteWhole(sticky + "/mine.html", "second"), kOk);
  EXPECT_EQ(ReadFile(sticky + "/mine.html"), "second");
}

}  // namespace
}  // namespace qdl::posix
