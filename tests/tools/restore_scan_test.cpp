// The per-file rules of the restore scan: the overwrite rule with its time
// tolerance, the newest of several versions when security copies are taken
// into account, versions outside the age selection as placeholders, and
// empty folders.
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "foundation/long_path_files.h"
#include "tests/support/test_support.h"
#include "tools/restore_engine.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class RestoreScanTest : public ::testing::Test {
 protected:
  RestoreScanTest() : scoped_(globals_), task_(DefaultRestoreTask()) {
    task_.DestDir = restored_;
    task_.Overwrite = roAll;
  }
  static void SetTime(const fs::path& file, int64_t unix_time) {
    XlSetFileTime(file.string(), FileTimeToLocalFileTime(UnixTimeToFileTime(unix_time)));
  }

  test::TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TRestoreTask task_;
  std::string backup_ = tmp_ / "backup";
  std::string restored_ = tmp_ / "restored";
  THeadlessToolContext ctx_;
};

TEST_F(RestoreScanTest, ExistingFilesWhenOlderWithToleranceAndSummerTime) {
  const int64_t t0 = 1589000000;
  const std::string target = tmp_ / "target.txt";
  WriteFile(target, "old");
  SetTime(target, t0);
  task_.Overwrite = roOlder;
  task_.DeltaTime = 2;
  task_.DstIgnore = true;
  TRestoreEngine engine(task_, ctx_);
  const struct {
    int64_t newer_by;
    bool taken;
  } cases[] = {{3600, false}, {3603, true}, {3602, false}, {2, false}, {3, true}, {-5, false}, {3598, false}, {3597, true}};
  for (const auto& c : cases)
    EXPECT_EQ(engine.TakeByOverwriteRule(t0 + c.newer_by, target), c.taken) << c.newer_by;
  task_.DstIgnore = false;
  EXPECT_TRUE(engine.TakeByOverwriteRule(t0 + 3600, target));
  task_.Overwrite = roNone;
  EXPECT_FALSE(engine.TakeByOverwriteRule(t0 + 99999, target));
  EXPECT_TRUE(engine.TakeByOverwriteRule(t0, tmp_ / "missing.txt"));
  task_.Overwrite = roAll;
  EXPECT_TRUE(engine.TakeByOverwriteRule(t0 - 99999, target));
}

TEST_F(RestoreScanTest, SecurityCopiesGiveTheNewestVersionThatPassesTheAgeSelection) {
  // The current copy (2021) and an older one moved into a security-copy
  // folder (2019), both of Docs/report.txt.
  task_.BakSec.DirPrefix = "~bak";
  const std::string sec_dir = "~bak2020-01-01";
  WriteFile(fs::path(backup_) / "Docs/report.txt", "2021 version");
  WriteFile(fs::path(backup_) / sec_dir / "Docs/report.txt", "2019 version");
  SetTime(fs::path(backup_) / "Docs/report.txt", 1610000000);
  SetTime(fs::path(backup_) / sec_dir / "Docs/report.txt", 1560000000);
  task_.Source = backup_;
  task_.SecurityCopies = true;
  task_.BakSec.Selection.Include(ssDirs);
  task_.BakSec.DirSuffix = "%bdate%";
  {
    TRestoreEngine engine(task_, ctx_);
    engine.PrepareSelection();
    ASSERT_TRUE(engine.ScanBackup(backup_, std::string()));
    engine.RestoreFiles();
    EXPECT_EQ(ReadFile(fs::path(restored_) / "Docs/report.txt"), "2021 version");
    EXPECT_FALSE(fs::exists(fs::path(restored_) / sec_dir));
  }
  // Only files before 2020: the newer one stays a placeholder, never restored.
  fs::remove_all(restored_);
  task_.AgeMode = 1;
  task_.Date = EncodeDate(2020, 1, 1);
  TRestoreEngine engine(task_, ctx_);
  engine.PrepareSelection();
  ASSERT_TRUE(engine.ScanBackup(backup_, std::string()));
  engine.RestoreFiles();
  EXPECT_EQ(ReadFile(fs::path(restored_) / "Docs/report.txt"), "2019 version");
  // Newer first in the walk order: only 2021 there, it stays a placeholder.
  fs::remove_all(restored_);
  fs::remove_all(fs::path(backup_) / sec_dir);
  TRestoreEngine only_new(task_, ctx_);
  only_new.PrepareSelection();
  ASSERT_TRUE(only_new.ScanBackup(backup_, std::string()));
  EXPECT_EQ(only_new.Selected, 0);
  only_new.RestoreFiles();
  EXPECT_FALSE(fs::exists(fs::path(restored_) / "Docs/report.txt"));
}

TEST_F(RestoreScanTest, EmptyBackupFolderIsAnEmptyEntry) {
  fs::create_directories(fs::path(backup_) / "nothing here");
  WriteFile(fs::path(backup_) / "file.txt", "x");
  task_.Source = backup_;
  TRestoreEngine engine(task_, ctx_);
  engine.PrepareSelection();
  ASSERT_TRUE(engine.ScanBackup(backup_, std::string()));
  const int i = engine.List.IndexOf("./nothing here");
  ASSERT_GE(i, 0);
  EXPECT_EQ(engine.List.GetFileType(i), ftEmpty);
  // Created only with "Restore empty directories".
  engine.RestoreFiles();
  EXPECT_FALSE(fs::exists(fs::path(restored_) / "nothing here"));
  task_.EmptyDirs = true;
  engine.RestoreFiles();
  EXPECT_TRUE(fs::is_directory(fs::path(restored_) / "nothing here"));
}

}  // namespace
}  // namespace sv
