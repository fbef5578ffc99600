// The backup location of a task for every destination mode, as the
// verify and restore find it again.
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "foundation/bu_consts.h"
#include "tests/support/test_support.h"
#include "tools/backup_location.h"
#include "tools/verify_dialog.h"

namespace sv {
namespace {

// Checks how ComputeBackupLocation and ReadBackupLocation turn a task's destination, source, drive
// id and zip name into the location, target, zip base and restore mode that verify and restore
// start from. A table runs destination modes 0 to 7 over one fixed task. A second test covers a
// zip name with a date placeholder: verify gets a wildcard mask and restore gets the name as
// written. A third reads a task file written by TBackupForm, and a missing one, and then checks
// that TVerifyDialog presets its task from the same location.
TEST(BackupLocation, TableOfDestinationModes) {
  struct Row {
    int mode;
    const char* location;
    const char* target;
    const char* zip_base;
    int restore_mode;
  };
  // D = /mnt/bak, S = /home/me/Docs (on the root file system), Z = Work.
  const Row rows[] = {
      {0, "/mnt/bak/", "", "", 0},
      {1, "/mnt/bak/home/me/Docs/", "/home/me/Docs/", "", 0},
      {2, "/mnt/bak/", "/home/me/Docs/", "", 0},
      {3, "/mnt/bak/", "/home/me/", "", 0},
      {4, "/mnt/bak/Work.zip", "/", "", 2},
      {5, "/mnt/bak/Docs-old.zip", "/home/me/Docs/", "", 2},
      {6, "/mnt/bak/Drvroot/home/me/Docs/Work.zip", "", "/mnt/bak/", 1},
      {7, "/mnt/bak/home/me/Docs/Work.zip", "/home/me/Docs/", "/mnt/bak/", 1},
  };
  // Each row starts from a fresh TBackupLocation, so no field computed for one mode can leak into
  // the next. The mode is streamed into every failure message to name the row.
  for (const Row& r : rows) {
    TBackupLocation loc;
    loc.Destination = "/mnt/bak";
    loc.Source = "/home/me/Docs";
    // The '?' in the drive id is filled in per source. With S on the root file system, row 6 shows
    // it as Drvroot.
    loc.DriveId = "Drv?";
    // Mode 5 puts the source folder's name before the zip name, so "-old" yields Docs-old.zip.
    // Every other row uses Work.
    loc.ZipName = r.mode == 5 ? "-old" : "Work";
    loc.BackupCount = 2;
    loc.DestMode = r.mode;
    ComputeBackupLocation(loc, luRestore);
    EXPECT_EQ(loc.Location, r.location) << r.mode;
    EXPECT_EQ(loc.Target, r.target) << r.mode;
    EXPECT_EQ(loc.ZipBase, r.zip_base) << r.mode;
    EXPECT_EQ(loc.RestoreMode, r.restore_mode) << r.mode;
    // The restore mode of each row must equal the verify mode derived from the destination mode
    // alone.
    EXPECT_EQ(VerifyModeOfDestMode(r.mode), r.restore_mode) << r.mode;
  }
}

TEST(BackupLocation, ZipNamesWithPlaceholders) {
  EXPECT_EQ(ZipNameToMask("SV-Zip-%date%"), "SV-Zip-*");
  EXPECT_EQ(ZipNameToMask("Work"), "Work");
  TBackupLocation loc;
  loc.Destination = "/mnt/bak";
  loc.Source = "/home/me/Docs";
  loc.DestMode = 4;
  loc.ZipName = "SV-Zip-%date%";
  // Verify gets a mask in which the placeholder has become "*", so it can match any of the dated
  // archives.
  ComputeBackupLocation(loc, luVerify);
  EXPECT_EQ(loc.Location, "/mnt/bak/SV-Zip-*.zip");
  // Restore cuts the location before the placeholder: the zip picker asks.
  ComputeBackupLocation(loc, luRestore);
  EXPECT_EQ(loc.Location, "/mnt/bak/SV-Zip-%date%.zip");
}

TEST(BackupLocation, TaskFileAndMissingTask) {
  test::TempDir tmp;
  TSuiteGlobals globals;
  ScopedSuiteGlobals scoped(globals);
  globals.DocumentsDir = tmp / "Documents/";
  const TBackupLocation none = ReadBackupLocation(tmp / "none.buj", luRestore);
  // A missing task file is no error: the location falls back to defaults, with the target in the
  // documents folder set in the globals.
  EXPECT_FALSE(none.TaskFound);
  EXPECT_EQ(none.Target, tmp / "Documents/");
  EXPECT_EQ(none.UncompressKind, 2);
  EXPECT_EQ(none.DestMode, 0);

  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = tmp / "dest";
  form.Task.DestMode = 7;
  form.Task.Compress = true;
  form.Task.CompressAsZip = false;
  form.Task.ZipName = "Arc";
  form.Task.UserAccount = "me";
  form.Task.UserPwd = "share pw";
  for (const char* s : {"/srv/first", "/srv/second"}) {
    auto entry = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    entry->VPath = entry->SPath = s;
    form.AddDir(std::move(entry));
  }
  ASSERT_TRUE(form.WriteTaskFile(tmp / "t.buj"));
  const TBackupLocation loc = ReadBackupLocation(tmp / "t.buj", luRestore);
  EXPECT_TRUE(loc.TaskFound);
  EXPECT_EQ(loc.Location, tmp / "dest/srv/first/Arc.zip");  // only the first source decides
  EXPECT_EQ(loc.Target, "/srv/first/");
  EXPECT_EQ(loc.UncompressKind, 1);
  EXPECT_EQ(loc.UserName, "me");
  EXPECT_EQ(loc.UserPwd, "share pw");
  EXPECT_TRUE(loc.BakSec.Selection.Contains(ssFiles));

  // The verify preset from the same task: per-folder archives, selected folder.
  TVerifyDialog dialog;
  // VerifyNew reads the same task file. Its VerifyMode 1 is the restore mode that row 7 of the
  // table gives for destination mode 7.
  dialog.VerifyNew(tmp / "t.buj");
  EXPECT_EQ(dialog.Task.VerifyMode, 1);
  EXPECT_EQ(dialog.Task.Source, tmp / "dest/srv/first/Arc.zip");
  EXPECT_EQ(dialog.Task.ZipBase, tmp / "dest/");
  EXPECT_FALSE(dialog.Task.Origin);
  EXPECT_EQ(dialog.Task.DestDir, "/srv/first/");
  EXPECT_TRUE(dialog.Task.UnCompress);
  EXPECT_EQ(dialog.EditStatus, esNew);
}

}  // namespace
}  // namespace sv
