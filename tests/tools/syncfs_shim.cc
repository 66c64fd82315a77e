// Preloaded into the program by the power-cut test (LD_PRELOAD): FUSE
// does not pass a syncfs on to its file system, so this one tells the
// test's file system itself (its root's extended attribute user.qdl.sync,
// the root named by QDL_POWERCUT_ROOT) whenever the program syncs it;
// a syncfs of any other file system is the kernel's.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int syncfs(int fd) {
  const char* root = std::getenv("QDL_POWERCUT_ROOT");
  struct stat file {}, mount {};
  if (root != nullptr && fstat(fd, &file) == 0 && stat(root, &mount) == 0 && file.st_dev == mount.st_dev) {
    return setxattr(root, "user.qdl.sync", "1", 1, 0);
  }
  return static_cast<int>(syscall(SYS_syncfs, fd));
}
