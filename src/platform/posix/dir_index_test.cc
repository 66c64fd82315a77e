#include "platform/posix/dir_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/index_store.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(PosixDirIndex, ExactNameFirstThenAnyCase) {
  TempDir dir;
  for (const char* name : {"FOO", "foo", "Bar", "b\xe4r", "baz.txt"}) WriteFile(dir / name, name);
  DirIndex index;
  ASSERT_EQ(index.Scan(dir.path().c_str()), 0);
  EXPECT_EQ(index.size(), 5u);  // "." and ".." left out
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {"foo", "foo"}, {"FOO", "FOO"}, {"Foo", "FOO"}, {"BAR", "Bar"},
      {"bar", "Bar"}, {"B\xe4R", "b\xe4r"}, {"B\xc4R", ""},  // only a to z fold
      {"BAZ.TXT", "baz.txt"}, {"BAZ", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(index.Find(c.name), c.found) << c.name;

  index.Add("New.Dat");
  index.Add("New.Dat");
  EXPECT_EQ(index.size(), 6u);
  EXPECT_EQ(index.Find("NEW.DAT"), "New.Dat");
  EXPECT_EQ(index.Find("foo"), "foo");
}

// A listing read in the clock tick of the directory's last change could
// miss a name added in that tick without the time moving.
TEST(PosixDirIndex, TrustsAListingOfAnOldChangeOrOfTheProgramsOwn) {
  TempDir dir;
  WriteFile(dir / "A", "");
  DirIndex index;
  ASSERT_EQ(index.Scan(dir.path().c_str()), 0);
  EXPECT_FALSE(index.Trusted());  // changed just now

  const timespec old_times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), old_times, 0), 0);
  ASSERT_EQ(index.Scan(dir.path().c_str()), 0);
  EXPECT_TRUE(index.Trusted());
  struct stat st {};
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  EXPECT_TRUE(index.Matches(st));

  WriteFile(dir / "B", "");  // the program's own new file
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  EXPECT_FALSE(index.Matches(st));
  index.Add("B");
  index.NoteOwnChange(st);
  EXPECT_TRUE(index.Matches(st));
  ASSERT_EQ(index.Scan(dir.path().c_str()), 0);
  EXPECT_TRUE(index.Trusted());  // recent, but the change was its own
}

TEST(PosixDirIndex, StaysCompactForALargeDirectory) {
  DirIndex index;
  char name[16];
  for (int i = 0; i < 65535; ++i) {
    std::snprintf(name, sizeof name, "area%05d", i);
    index.Add(name);
  }
  EXPECT_EQ(index.Find("AREA40000"), "area40000");
  // Ten bytes a name plus its offset, with room for the buffers' growth.
  EXPECT_LT(index.Bytes(), 65535u * 32);
}

TEST(PosixIndexStore, DropsOldIndexesPastItsBudgetAndStillFindsNames) {
  TempDir dir;
  constexpr int kDirs = 60;  // about 600 bytes of index each
  IndexStore store(/*budget_bytes=*/8192);
  for (int d = 0; d < kDirs; ++d) {
    const std::string sub = dir / ("d" + std::to_string(d));
    testing::MakeDir(sub);
    for (int f = 0; f < 20; ++f) WriteFile(sub + "/file" + std::to_string(f) + ".dat", "");
  }
  for (int round = 0; round < 2; ++round) {
    for (int d = 0; d < kDirs; ++d) {
      std::string found;
      const std::string sub = dir / ("d" + std::to_string(d));
      ASSERT_EQ(store.Lookup(sub, "FILE7.DAT", false, &found), 0);
      EXPECT_EQ(found, "file7.dat");
      EXPECT_EQ(store.Lookup(sub, "FILE77.DAT", false, &found), ENOENT);
    }
  }
  // The budget, and the few indexes used last beyond it.
  EXPECT_LE(store.Bytes(), 8192u + 4 * 1024);
  EXPECT_GT(store.Scans(), std::size_t{kDirs});  // dropped ones were read again
}

// An index is dropped, with what it costs, when its directory is gone or
// has been replaced by another of the same name: a later lookup reads the
// directory there now, never the old names.
TEST(PosixIndexStore, DropsTheIndexOfADirectoryGoneOrReplaced) {
  TempDir dir;
  for (const char* sub : {"A", "B", "C"}) {
    testing::MakeDir(dir / sub);
    WriteFile(dir / sub + "/old.dat", "");
  }
  IndexStore store;
  std::string found;
  ASSERT_EQ(store.Lookup(dir / "A", "OLD.DAT", false, &found), 0);
  const std::size_t bytes_of_a = store.Bytes();
  ASSERT_EQ(store.Lookup(dir / "B", "OLD.DAT", false, &found), 0);
  const std::size_t bytes_of_a_b = store.Bytes();
  ASSERT_EQ(store.Lookup(dir / "C", "OLD.DAT", false, &found), 0);

  // C is gone: checking its index finds that and drops it.
  std::filesystem::remove_all(dir / "C");
  EXPECT_EQ(store.Lookup(dir / "C", "OLD.DAT", true, &found), ENOENT);
  EXPECT_FALSE(store.Loaded(dir / "C"));
  EXPECT_EQ(store.Bytes(), bytes_of_a_b);

  // B is another directory now (the old one lives on under another name):
  // a file the program makes there drops the old listing.
  ASSERT_EQ(std::rename((dir / "B").c_str(), (dir / "B.old").c_str()), 0);
  testing::MakeDir(dir / "B");
  WriteFile(dir / "B/new.dat", "");
  store.Added(dir / "B", "new.dat");
  EXPECT_FALSE(store.Loaded(dir / "B"));
  EXPECT_EQ(store.Bytes(), bytes_of_a);
  EXPECT_EQ(store.Lookup(dir / "B", "OLD.DAT", false, &found), ENOENT);
  EXPECT_EQ(store.Lookup(dir / "B", "NEW.DAT", false, &found), 0);
  EXPECT_TRUE(store.Loaded(dir / "A"));
}

// Past the budget the least recently used indexes go, but never the one
// in use and the three used before it: a run that moves among four
// directories reads each once, however small the budget.
TEST(PosixIndexStore, KeepsTheFourIndexesUsedLastWhateverTheBudget) {
  TempDir dir;
  const char* subs[] = {"A", "B", "C", "D", "E"};
  for (const char* sub : subs) {
    testing::MakeDir(dir / sub);
    for (int f = 0; f < 20; ++f) WriteFile(dir / sub + "/file" + std::to_string(f) + ".dat", "");
  }
  IndexStore store(/*budget_bytes=*/1);
  std::string found;
  for (int round = 0; round < 3; ++round) {
    for (int d = 0; d < 4; ++d) ASSERT_EQ(store.Lookup(dir / subs[d], "FILE7.DAT", false, &found), 0);
  }
  EXPECT_EQ(store.Scans(), 4u);
  // A fifth: the one used longest ago goes, the others stay.
  ASSERT_EQ(store.Lookup(dir / "E", "FILE7.DAT", false, &found), 0);
  EXPECT_FALSE(store.Loaded(dir / "A"));
  for (const char* sub : {"B", "C", "D", "E"}) EXPECT_TRUE(store.Loaded(dir / sub)) << sub;
  EXPECT_EQ(store.Scans(), 5u);
}

}  // namespace
}  // namespace qdl::posix
