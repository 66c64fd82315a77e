// A file system for the power-cut test (libfuse3): it keeps everything in
// memory, and of each file's bytes it keeps two: what was written, and
// what a barrier (fsync, fdatasync, or the shim's word of a syncfs) put on
// the "disk". A power cut drops every byte that no barrier covered, as a
// machine that loses its power does: each file is then what its last
// barrier left (empty where none came). Names, sizes of directories and
// the tree itself are on the "disk" at once, in their order, as a file
// system that journals its metadata keeps them (ext4, XFS).
//
//   qdl_powercut_fs MOUNTPOINT
//
// runs in the foreground, single-threaded, until it is unmounted. Told by
// extended attributes of its root (setxattr):
//   user.qdl.sync          every file's bytes on the disk (a syncfs)
//   user.qdl.cut           the power cut, now
//   user.qdl.cut-renames   K: the cut right after the K-th rename over a
//                          banner (FL*.ASC), counted from now
//   user.qdl.cut-writes    K: the cut right after the K-th write into a
//                          hidden file (a name beginning with "."), from now
//   user.qdl.thaw          the power is back: files take changes again
// and asked by getxattr of user.qdl.cut whether the cut came ("1", "0").
// After a cut every change fails with EIO until the thaw.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Node {
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string bytes;   // as written
  std::string synced;  // as the last barrier left them
  timespec mtime{};
};

using NodePtr = std::shared_ptr<Node>;

std::map<std::string, NodePtr> g_tree;      // every name, "/" the root
std::map<std::uint64_t, NodePtr> g_open;    // open files by handle
std::uint64_t g_next_handle = 1;
bool g_cut = false;
long g_renames_left = -1;  // -1: no cut waiting
long g_writes_left = -1;

timespec Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

void Sync(Node& node) { node.synced = node.bytes; }

// Every file's bytes as their last barrier left them, also the files
// still open under no name.
void Cut() {
  for (auto& [path, node] : g_tree) {
    if (S_ISREG(node->mode)) node->bytes = node->synced;
  }
  for (auto& [handle, node] : g_open) node->bytes = node->synced;
  g_cut = true;
  g_renames_left = g_writes_left = -1;
}

NodePtr Find(const char* path) {
  const auto it = g_tree.find(path);
  return it == g_tree.end() ? nullptr : it->second;
}

NodePtr Handle(const char* path, fuse_file_info* fi) {
  if (fi != nullptr) {
    const auto it = g_open.find(fi->fh);
    if (it != g_open.end()) return it->second;
  }
  return Find(path);
}

void Fill(const Node& node, struct stat* st) {
  std::memset(st, 0, sizeof *st);
  st->st_mode = node.mode;
  st->st_nlink = S_ISDIR(node.mode) ? 2 : 1;
  st->st_uid = node.uid;
  st->st_gid = node.gid;
  st->st_size = static_cast<off_t>(node.bytes.size());
  st->st_blocks = (st->st_size + 511) / 512;
  st->st_blksize = 4096;
  st->st_mtim = st->st_ctim = st->st_atim = node.mtime;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  Fill(*node, st);
  return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  const std::string dir = path;
  const NodePtr node = Find(path);
  if (node == nullptr) return -ENOENT;
  if (!S_ISDIR(node->mode)) return -ENOTDIR;
  fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  for (auto it = g_tree.lower_bound(prefix); it != g_tree.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    if (it->first.size() == prefix.size() || it->first.find('/', prefix.size()) != std::string::npos) continue;
    fill(buf, it->first.c_str() + prefix.size(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  return 0;
}

NodePtr Make(const char* path, mode_t mode) {
  auto node = std::make_shared<Node>();
  node->mode = mode;
  const fuse_context* who = fuse_get_context();
  node->uid = who->uid;
  node->gid = who->gid;
  node->mtime = Now();
  g_tree[path] = node;
  return node;
}

int MkDir(const char* path, mode_t mode) {
  if (g_cut) return -EIO;
  if (Find(path) != nullptr) return -EEXIST;
  Make(path, S_IFDIR | (mode & 07777));
  return 0;
}

bool HasChildren(const std::string& dir) {
  const std::string prefix = dir + "/";
  const auto it = g_tree.lower_bound(prefix);
  return it != g_tree.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

int RmDir(const char* path) {
  if (g_cut) return -EIO;
  const NodePtr node = Find(path);
  if (node == nullptr) return -ENOENT;
  if (!S_ISDIR(node->mode)) return -ENOTDIR;
  if (HasChildren(path)) return -ENOTEMPTY;
  g_tree.erase(path);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  NodePtr node = Find(path);
  if (node == nullptr) {
    node = Make(path, S_IFREG | (mode & 07777));
  } else if ((fi->flags & O_EXCL) != 0) {
    return -EEXIST;
  } else if ((fi->flags & O_TRUNC) != 0) {
    node->bytes.clear();
  }
  fi->fh = g_next_handle++;
  g_open[fi->fh] = node;
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  const NodePtr node = Find(path);
  if (node == nullptr) return -ENOENT;
  if (g_cut && (fi->flags & O_ACCMODE) != O_RDONLY) return -EIO;
  // The kernel hands O_TRUNC on with the open (atomic_o_trunc).
  if ((fi->flags & O_TRUNC) != 0) {
    node->bytes.clear();
    node->mtime = Now();
  }
  fi->fh = g_next_handle++;
  g_open[fi->fh] = node;
  return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  const auto at = static_cast<std::size_t>(offset);
  if (at >= node->bytes.size()) return 0;
  const std::size_t n = std::min(size, node->bytes.size() - at);
  std::memcpy(buf, node->bytes.data() + at, n);
  return static_cast<int>(n);
}

int Write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  const auto at = static_cast<std::size_t>(offset);
  if (node->bytes.size() < at + size) node->bytes.resize(at + size);
  node->bytes.replace(at, size, buf, size);
  node->mtime = Now();
  if (g_writes_left > 0 && Leaf(path)[0] == '.' && --g_writes_left == 0) Cut();
  return static_cast<int>(size);
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  node->bytes.resize(static_cast<std::size_t>(size));
  node->mtime = Now();
  return 0;
}

int Unlink(const char* path) {
  if (g_cut) return -EIO;
  if (g_tree.erase(path) == 0) return -ENOENT;
  return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (g_cut) return -EIO;
  const NodePtr node = Find(from);
  if (node == nullptr) return -ENOENT;
  if (S_ISDIR(node->mode)) return -EXDEV;  // never asked of this file system
  const NodePtr there = Find(to);
  if (there != nullptr && (flags & RENAME_NOREPLACE) != 0) return -EEXIST;
  if (there != nullptr && S_ISDIR(there->mode)) return -EISDIR;
  g_tree.erase(from);
  g_tree[to] = node;
  const std::string leaf = Leaf(to);
  if (g_renames_left > 0 && leaf.rfind("FL", 0) == 0 && leaf.size() > 4 &&
      leaf.compare(leaf.size() - 4, 4, ".ASC") == 0 && --g_renames_left == 0) {
    Cut();
  }
  return 0;
}

int Release(const char*, fuse_file_info* fi) {
  g_open.erase(fi->fh);
  return 0;
}

int FSync(const char* path, int, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  Sync(*node);
  return 0;
}

int FSyncDir(const char*, int, fuse_file_info*) { return g_cut ? -EIO : 0; }

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  node->mode = (node->mode & S_IFMT) | (mode & 07777);
  return 0;
}

int Chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  if (uid != static_cast<uid_t>(-1)) node->uid = uid;
  if (gid != static_cast<gid_t>(-1)) node->gid = gid;
  return 0;
}

int Utimens(const char* path, const timespec times[2], fuse_file_info* fi) {
  if (g_cut) return -EIO;
  const NodePtr node = Handle(path, fi);
  if (node == nullptr) return -ENOENT;
  node->mtime = times[1].tv_nsec == UTIME_NOW ? Now() : times[1];
  return 0;
}

int SetXattr(const char* path, const char* name, const char* value, size_t size, int) {
  if (std::strcmp(path, "/") != 0) return -ENOTSUP;
  const std::string what = name;
  const long k = std::strtol(std::string(value, size).c_str(), nullptr, 10);
  if (what == "user.qdl.sync") {
    if (g_cut) return -EIO;
    for (auto& [p, node] : g_tree) Sync(*node);
    for (auto& [h, node] : g_open) Sync(*node);
  } else if (what == "user.qdl.cut") {
    Cut();
  } else if (what == "user.qdl.cut-renames") {
    g_renames_left = k;
  } else if (what == "user.qdl.cut-writes") {
    g_writes_left = k;
  } else if (what == "user.qdl.thaw") {
    g_cut = false;
  } else {
    return -ENOTSUP;
  }
  return 0;
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
  if (std::strcmp(path, "/") != 0 || std::strcmp(name, "user.qdl.cut") != 0) return -ENODATA;
  if (size == 0) return 1;
  value[0] = g_cut ? '1' : '0';
  return 1;
}

int ListXattr(const char*, char*, size_t) { return 0; }

int StatFs(const char*, struct statvfs* st) {
  std::memset(st, 0, sizeof *st);
  st->f_bsize = st->f_frsize = 4096;
  st->f_blocks = st->f_bfree = st->f_bavail = 1 << 20;
  st->f_files = st->f_ffree = 1 << 20;
  st->f_namemax = 255;
  return 0;
}

void* Init(fuse_conn_info*, fuse_config* cfg) {
  // Every read and look asks this file system: nothing of a file is kept
  // by the kernel across a cut.
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->hard_remove = 1;
  Make("/", S_IFDIR | 0755);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.mkdir = MkDir;
  ops.rmdir = RmDir;
  ops.create = Create;
  ops.open = Open;
  ops.read = Read;
  ops.write = Write;
  ops.truncate = Truncate;
  ops.unlink = Unlink;
  ops.rename = Rename;
  ops.release = Release;
  ops.fsync = FSync;
  ops.fsyncdir = FSyncDir;
  ops.chmod = Chmod;
  ops.chown = Chown;
  ops.utimens = Utimens;
  ops.setxattr = SetXattr;
  ops.getxattr = GetXattr;
  ops.listxattr = ListXattr;
  ops.statfs = StatFs;
  ops.init = Init;
  std::vector<char*> args = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"),
                             const_cast<char*>("-o"), const_cast<char*>("fsname=qdlpowercut"), argv[1]};
  return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
