// The guards of a run: the destination lock, the source walk guard, links
// in the destination, and whole runs over deep trees.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "backup/run/dest_links.h"
#include "backup/run/dest_lock.h"
#include "backup/run/source_walk_guard.h"
#include "platform/win_errors.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(DestinationLockTest, OneRunPerFolderWithNoneAboveOrBelowIt) {
  TempDir dir;
  const std::string bak = dir / "bak";
  struct Case {
    std::string first, second;
    bool both;
  };
  const Case cases[] = {
      {bak, bak, false},                    // the same folder
      {bak, bak + "/", false},              // written another way
      {bak, bak + "/sub/../", false},
      {bak, bak + "/docs", false},          // below: the first would synchronise it away
      {bak + "/docs", bak, false},          // above
      {bak + "/a", bak + "/b", true},       // siblings
      {bak, dir / "bakery", true},          // a name that only starts alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second);
    TDestinationLock a, b;
    ASSERT_EQ(a.Acquire(c.first), 0);
    const int second = b.Acquire(c.second);
    EXPECT_EQ(second == 0, c.both);
    if (!c.both) {
      EXPECT_EQ(second, ERROR_LOCK_VIOLATION);
      EXPECT_FALSE(b.Held());
      a.Release();
      EXPECT_EQ(b.Acquire(c.second), 0);  // free once the first is done
    }
  }
}

TEST(DestinationLockTest, LockDiesWithItsProcess) {
  TempDir dir;
  const std::string bak = dir / "bak";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TDestinationLock lock;
    const char c = lock.Acquire(bak) == 0 ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    pause();  // killed, never released
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  TDestinationLock mine;
  EXPECT_EQ(mine.Acquire(bak), ERROR_LOCK_VIOLATION);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.Acquire(bak), 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(SourceWalkGuardTest, OwnFoldersLoopsAndSpecialFiles) {
  TempDir dir;
  const std::string src = dir / "src";
  fs::create_directories(src + "/dest/inner");
  fs::create_directories(src + "/real");
  fs::create_directory_symlink(src, src + "/real/back");  // leads back to the root
  WriteFile(fs::path(src) / "log.txt", "log");
  TSourceWalkGuard guard;
  guard.AddOwnFolder(src + "/dest");
  guard.AddOwnFolder(src + "/later");  // made only during the run
  guard.AddOwnFile(src + "/log.txt");
  ASSERT_EQ(guard.Enter(src + "/"), TSourceWalkGuard::wrEnter);
  EXPECT_EQ(guard.Enter(src + "/dest/"), TSourceWalkGuard::wrOwnFolder);
  fs::create_directories(src + "/later");
  EXPECT_EQ(guard.Enter(src + "/later/"), TSourceWalkGuard::wrOwnFolder);
  ASSERT_EQ(guard.Enter(src + "/real/"), TSourceWalkGuard::wrEnter);
  EXPECT_EQ(guard.Enter(src + "/real/back/"), TSourceWalkGuard::wrLoop);
  guard.Leave();
  EXPECT_TRUE(guard.IsOwnFile(src + "/log.txt"));
  EXPECT_FALSE(guard.IsOwnFile(src + "/real"));
  EXPECT_EQ(TSourceWalkGuard::SpecialFileKind(src + "/log.txt"), "");
  EXPECT_EQ(TSourceWalkGuard::SpecialFileKind("/dev/null"), "device");
}

TEST(SourceWalkGuardTest, DepthIsBounded) {
  TempDir dir;
  TSourceWalkGuard guard;
  std::string path = dir.path().string();
  int entered = 0;
  for (int i = 0; i < TSourceWalkGuard::kMaxDepth + 10; ++i) {
    path += "/d";
    if (guard.Enter(path) != TSourceWalkGuard::wrEnter) break;
    ++entered;
  }
  EXPECT_EQ(entered, TSourceWalkGuard::kMaxDepth + 1);  // the root and kMaxDepth levels below
}

TEST(DestinationLinksTest, FindsTheFirstLinkBelowTheDestination) {
  TempDir dir;
  const std::string base = dir / "bak";
  fs::create_directories(base + "/a/b");
  fs::create_directories(dir / "elsewhere/c");
  fs::create_directory_symlink(dir / "elsewhere", base + "/a/b/link");
  EXPECT_EQ(FindDestinationLink(base, base + "/a/b/link/c/d"), base + "/a/b/link");
  EXPECT_EQ(FindDestinationLink(base, base + "/a/b"), "");
  EXPECT_EQ(FindDestinationLink(base, base + "/a/new/x"), "");  // not made yet
  // The destination itself may be a link: the user chose it.
  fs::create_directory_symlink(base, dir / "chosen");
  EXPECT_EQ(FindDestinationLink(dir / "chosen", dir / "chosen/a/b"), "");
}

// Links followed by a backup: only a link that leads back to where it
// stands (or into the folder holding it) is skipped.
TEST(SourceWalkGuardTest, OnlyARealCycleIsRecursive) {
  TempDir dir;
  const std::string src = dir / "src";
  for (const char* d : {"a/deep", "b/inner", "c"}) fs::create_directories(src + "/" + d);
  const struct {
    const char* link;    // below src
    const char* target;  // below src ("" = the source root)
    const char* holder;  // below src: the folder's link root
    bool recursive;
  } cases[] = {
      {"a/to_b", "b", "a", false},              // a sibling folder
      {"a/deep/to_inner", "b/inner", "a/deep", false},
      {"c/to_a_deep", "a/deep", "c", false},    // a cousin below a sibling
      {"a/up", "", "a", true},                  // the root: an ancestor
      {"a/deep/up", "a", "a/deep", true},       // the parent
      {"a/self", "a", "a", true},               // the folder holding it
      {"a/down", "a/deep", "a", true},          // inside the folder holding it
      {"b/inner/to_b", "b", "b/inner", true},   // an ancestor two levels up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string link = src + "/" + c.link;
    const std::string target = c.target[0] ? src + "/" + c.target : src;
    fs::create_directory_symlink(target, link);
    std::string resolved = fs::canonical(link).string();
    EXPECT_EQ(TSourceWalkGuard::IsRecursiveLink(link + "/", resolved, src + "/" + c.holder), c.recursive);
  }
  EXPECT_TRUE(TSourceWalkGuard::IsRecursiveLink(src + "/a/gone/", "", src + "/a"));
}

class DeepTreeRunTest : public test::BackupRunFixture {};

// A backup that follows links takes the content of a link to a sibling
// folder and ends at links that lead back.
TEST_F(DeepTreeRunTest, LinksToSiblingFoldersAreFollowed) {
  for (const char* f : {"a/f.txt", "b/g.txt", "b/inner/h.txt"}) WriteFile(fs::path(src_) / f, f);
  fs::create_directory_symlink(src_ + "/b", src_ + "/a/to_b");
  fs::create_directory_symlink(src_, src_ + "/a/up");
  fs::create_directory_symlink(src_ + "/a", src_ + "/b/inner/to_a");  // a -> b -> a
  WritePlainTask({src_}, [](TBackupTaskData& t) {
    t.IgnoreJunctions = false;
    t.UseJunctions = true;
    t.TaskProtMode = 3;
  });
  THeadlessRunInterface ui;
  EXPECT_EQ(RunTask(ui), 0) << Log();
  const std::string d = dest_ + "/Docs";
  EXPECT_EQ(ReadFile(fs::path(d) / "a/to_b/g.txt"), "b/g.txt");
  EXPECT_EQ(ReadFile(fs::path(d) / "a/to_b/inner/h.txt"), "b/inner/h.txt");
  EXPECT_EQ(ReadFile(fs::path(d) / "b/inner/to_a/f.txt"), "a/f.txt");
  EXPECT_FALSE(fs::exists(fs::path(d) / "a/up"));
  EXPECT_TRUE(Has(Log(), "recursive (skipped)")) << Log();
  // Through a -> b -> a the walk comes back to a folder it is in: left out.
  EXPECT_FALSE(fs::exists(fs::path(d) / "a/to_b/inner/to_a"));
}

TEST_F(DeepTreeRunTest, TreeDeeperThanTheBoundEndsWithAnErrorNotACrash) {
  std::string deep = src_;
  for (int i = 0; i < TSourceWalkGuard::kMaxDepth + 5; ++i) deep += "/d";
  fs::create_directories(deep);
  WriteFile(fs::path(deep) / "bottom.txt", "b");
  WriteFile(fs::path(src_) / "d/top.txt", "t");
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.SyncMode = 1; });  // its walk too
  THeadlessRunInterface ui;
  EXPECT_EQ(RunTask(ui), 4) << Log();
  EXPECT_TRUE(Has(Log(), "folder levels deep")) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/d/top.txt"), "t");
}

}  // namespace
}  // namespace sv
