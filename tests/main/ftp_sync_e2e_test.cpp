// End to end: synchronisation of a backup on an FTP server. The server's
// copy follows the same rules as a local destination: the selection mode
// decides about files the filters no longer take, and the copy of a source
// folder that is gone goes as a whole (or is renamed aside), while folders
// of security copies stay.
#include <filesystem>
#include <map>
#include <string>

#include "tests/main/ftp_backup_fixture.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

using FtpSyncTest = FtpPairTest;

TEST_F(FtpSyncTest, ModeThreeRemovesWhatTheTypeSelectionNoLongerTakesModeTwoKeepsIt) {
  StartServer();
  WriteFile(fs::path(src_) / "notes.log", "a log the user keeps");
  WriteFile(fs::path(src_) / "sub/trace.LOG", "another one");
  for (const char* f : {"notes.log", "sub/trace.LOG"}) SetOldTime(fs::path(src_) / f);
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    const std::string name = "m" + std::to_string(mode);
    // First everything is backed up ...
    WriteTasks(name, [](TBackupForm& form) { form.Task.SyncMode = 0; });
    RunBoth(name);
    ASSERT_TRUE(fs::exists(RemoteOf(name) / "sub/trace.LOG")) << Log(name);
    // ... then "log" files are no longer selected, their sources stay.
    WriteTasks(name, [mode](TBackupForm& form) {
      form.Task.SyncMode = mode;
      form.Dir(0).Exclude.Add("log");
    });
    RunBoth(name);
    EXPECT_EQ(fs::exists(RemoteOf(name) / "notes.log"), mode == 2) << Log(name);
    EXPECT_EQ(fs::exists(RemoteOf(name) / "sub/trace.LOG"), mode == 2) << Log(name);
    EXPECT_EQ(ReadFile(RemoteOf(name) / "a.txt"), "alpha");
    // The server holds what the same task keeps in a local folder.
    EXPECT_EQ(Tree(RemoteOf(name)), Tree(LocalOf(name))) << Log(name);
  }
}

TEST_F(FtpSyncTest, TheCopyOfADeletedSourceFolderGoesAsAWholeSecurityFoldersStay) {
  StartServer();
  WriteFile(fs::path(src_) / "old/inner/deep file.txt", "deep");
  WriteFile(fs::path(src_) / "old/top.txt", "top");
  for (const char* f : {"old/inner/deep file.txt", "old/top.txt"}) SetOldTime(fs::path(src_) / f);
  fs::create_directories(fs::path(src_) / "empty folder");
  const auto change = [](TBackupForm& form) {
    form.Task.SyncMode = 1;
    form.Task.KeepBak = true;
    form.Task.BakSec.DirMode = sdSubDir;
    form.Task.BakSec.DirPrefix = "$bak";
    form.Task.BakSec.DirSuffix = "";
    form.Task.BakSec.FileSuffix = "";
    form.Task.BakSec.MaxHist = 0;
  };
  WriteTasks("gone", change);
  RunBoth("gone");
  ASSERT_TRUE(fs::exists(RemoteOf("gone") / "old/inner/deep file.txt")) << Log("gone");
  // A replaced version lands in the security folder of "sub".
  WriteFile(fs::path(src_) / "sub/b.txt", "bravo 2");
  SetOldTime(fs::path(src_) / "sub/b.txt", kOldTime + 86400);
  RunBoth("gone");
  // (The folder's name: the prefix and the program's suffix "bak".)
  ASSERT_TRUE(fs::exists(RemoteOf("gone") / "sub/$bakbak/b.txt")) << Log("gone");
  // The source folder "old" goes; so do its copies, files and folders.
  fs::remove_all(fs::path(src_) / "old");
  RunBoth("gone");
  EXPECT_FALSE(fs::exists(RemoteOf("gone") / "old")) << Log("gone");
  // The copy of an empty source folder is no emptied one: it stays.
  EXPECT_TRUE(fs::is_directory(RemoteOf("gone") / "empty folder")) << Log("gone");
  EXPECT_TRUE(fs::exists(RemoteOf("gone") / "sub/$bakbak/b.txt")) << Log("gone");
  EXPECT_EQ(Tree(RemoteOf("gone")), Tree(LocalOf("gone"))) << Log("gone");
  EXPECT_NE(Log("gone").find("2 files deleted"), std::string::npos) << Log("gone");
}

TEST_F(FtpSyncTest, WithSynchronisationCopiesTheFolderOfADeletedSourceIsRenamedAsideOnce) {
  StartServer();
  WriteFile(fs::path(src_) / "old/top.txt", "top");
  SetOldTime(fs::path(src_) / "old/top.txt");
  WriteFtpTask("aside", [](TBackupTaskData& t) {
    t.SyncMode = 1;
    t.KeepSync = true;
    t.SyncSec.DirMode = sdNone;
    t.SyncSec.DirPrefix = "~del-";
    t.SyncSec.DirSuffix = "";
    t.SyncSec.FileSuffix = "";
  });
  ASSERT_EQ(SvMain({"/force", "aside"}), 0) << Log("aside");
  fs::remove_all(fs::path(src_) / "old");
  ASSERT_EQ(SvMain({"/force", "aside"}), 0) << Log("aside");
  EXPECT_FALSE(fs::exists(Remote() / "old")) << Log("aside");
  EXPECT_EQ(ReadFile(Remote() / "~del-old/top.txt"), "top") << Log("aside");
  // The next run leaves the renamed folder as it is.
  ASSERT_EQ(SvMain({"/force", "aside"}), 0) << Log("aside");
  EXPECT_EQ(ReadFile(Remote() / "~del-old/top.txt"), "top") << Log("aside");
  EXPECT_FALSE(fs::exists(Remote() / "~del-~del-old")) << Log("aside");
  EXPECT_EQ(ReadFile(Remote() / "sub/b.txt"), "bravo");
}

}  // namespace
}  // namespace sv::test
