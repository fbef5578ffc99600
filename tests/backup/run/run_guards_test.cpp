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

class DeepTreeRunTest : public test::BackupRunFixture {};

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
