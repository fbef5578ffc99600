// The restore task file (.rsj): the defaults of a file without keys, what is
// written (and what never is), the inverse security-copy keys, the
// corrections on reading, and the rules of the options.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/unicode.h"
#include "tests/support/test_support.h"
#include "tools/restore_dialog.h"
#include "tools/restore_task.h"

namespace sv {
namespace {

using test::ReadFile;
using test::WriteFile;

// Each test gets its own temp folder and its own TSuiteGlobals. Members are built in declaration
// order, so tmp_ exists before file_ is formed from it, and globals_ is constructed before scoped_
// is given it.
class RestoreTaskTest : public ::testing::Test {
 protected:
  // These are the program-wide security-copy names. A task file without BakPrefix, BakSuffix,
  // SyncPrefix or SyncSuffix takes them, so in the defaults test BakSec.DirPrefix reads as "~bak".
  RestoreTaskTest() : scoped_(globals_) {
    globals_.ProgramSettings.SecCopySettings.BakPrefix = "~bak";
    globals_.ProgramSettings.SecCopySettings.BakSuffix = "bak";
    globals_.ProgramSettings.SecCopySettings.SyncPrefix = "~sync";
    globals_.ProgramSettings.SecCopySettings.SyncSuffix = "sync";
  }
  // The written file starts with a two-byte byte-order mark ahead of UTF-16LE text. substr(2)
  // drops the mark, and the rest is turned into UTF-8 so tests can search it with plain find.
  std::string FileText() { return Utf16LeToUtf8(std::string_view(ReadFile(file_)).substr(2)); }
  // Hand-written input goes to disk as UTF-8 behind the UTF-8 byte-order mark, an encoding
  // different from the one WriteRestoreTask produces.
  void WriteIni(const std::string& text) { WriteFile(file_, "\xEF\xBB\xBF" + text); }
  // Starting from DefaultRestoreTask means a key absent from the file leaves its default in place;
  // ReadRestoreTask then fills t in place.
  TRestoreTask Read() {
    TRestoreTask t = DefaultRestoreTask();
    ReadRestoreTask(file_, t);
    return t;
  }

  test::TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  std::string file_ = tmp_ / "back.rsj";
};

TEST_F(RestoreTaskTest, FileWithoutKeysReadsAsTheDefaultsTable) {
  // Only Source is present, so every other field comes from the defaults or from the program names
  // set in the fixture.
  WriteIni("[Restore]\r\nSource=/media/usb/backup\r\n");
  const TRestoreTask t = Read();
  // Each label names the key and its default as stored in the file, and the check is on the read
  // task, so a failure names the key. For example, "BakDirs/BakFiles 1" reads as an empty
  // selection because these keys are inverse: 1 means not selected.
  struct Row {
    const char* key;
    bool ok;
  };
  const Row rows[] = {
      {"Origin 0", !t.Origin},
      {"Overwrite 2", t.Overwrite == roNone},
      {"Mode 0", t.AgeMode == 0},
      {"TimeCount 0", t.TimeCount == 0},
      {"RestoreMode 0", t.RestMode == 0},
      {"CreationTime 1", t.CreationTime},
      {"CopyPermissions 0", !t.CopyPermissions},
      {"AllowJunctions 0", !t.AllowJunctions},
      {"CopySummary 0", !t.CopySummary},
      {"CopyAltStreams 0", !t.CopyAltStreams},
      {"EmptyDirs 0", !t.EmptyDirs},
      {"ArchBit 0", !t.ArchBit},
      {"SyncMode 0", !t.SyncMode},
      {"UnCompress 1", t.UnCompress == 1},
      {"NoDecrypt 0", !t.NoDecrypt},
      {"Password none", t.DefPwd.empty()},
      {"SecurityCopies 0", !t.SecurityCopies},
      {"BakDirs/BakFiles 1: nothing of the backup's copies", t.BakSec.Selection.Empty()},
      {"SyncDirs/SyncFiles 1", t.SyncSec.Selection.Empty()},
      {"BakPrefix program", t.BakSec.DirPrefix == "~bak"},
      {"BakSuffix program", t.BakSec.FileSuffix == "bak"},
      {"SyncPrefix program", t.SyncSec.DirPrefix == "~sync"},
      {"SyncSuffix program", t.SyncSec.FileSuffix == "sync"},
      {"Regular 0", !t.FilterRegular},
      {"FilterMode 0", t.FilterMode == fmOff},
      {"Timespan 2", t.DeltaTime == 2},
      {"IgnoreDst 0", !t.DstIgnore},
      {"FtpBackup 0", !t.RsFtp},
      {"SendMail 0", t.MailMode == mmNone},
      {"ClearDest 0", !t.ClearDest},
      {"User none", t.UserAccount.empty() && t.UserPwd.empty()},
  };
  for (const Row& r : rows) EXPECT_TRUE(r.ok) << r.key;
}

TEST_F(RestoreTaskTest, RoundTripKeepsEveryValueAndWritesTheIsoDate) {
  TRestoreTask t = DefaultRestoreTask();
  t.Source = "/media/usb/Docs.zip";
  // The "ä" here and in the password checks that non-ASCII text survives the UTF-16LE file.
  t.DestDir = "/home/me/Restored ä";
  t.Overwrite = roOlder;
  t.AgeMode = 11;
  t.Date = EncodeDate(2020, 5, 9);
  t.RestMode = 2;
  t.ProtMode = 2 | 0x80;
  t.TaskLogName = "%taskname%.log";
  t.CreationTime = false;
  t.CopyPermissions = t.AllowJunctions = t.CopyAltStreams = t.EmptyDirs = t.ArchBit = true;
  t.UnCompress = 3;
  t.DefPwd = "fixed pässword";
  t.SecurityCopies = true;
  // Only folders are selected for backup security copies. In the file this shows as BakDirs=0 and
  // BakFiles=1, the inverse keys, which are checked below.
  t.BakSec.Selection.Include(ssDirs);
  t.FilterRegular = true;
  t.FilterMode = fmInclude;
  t.FilterText = "^doc.*";
  t.DriveIdent = "Disk?";
  t.DeltaTime = 5;
  t.DstIgnore = true;
  t.UserAccount = "backup";
  t.UserPwd = "secret";
  // ClearDest is set but never written, so the reread task has it false.
  t.ClearDest = true;
  WriteRestoreTask(file_, t);
  const std::string text = FileText();
  EXPECT_NE(text.find("Date=2020-05-09"), std::string::npos) << text;
  EXPECT_NE(text.find("BakDirs=0"), std::string::npos) << text;
  EXPECT_NE(text.find("BakFiles=1"), std::string::npos) << text;
  EXPECT_EQ(text.find("ClearDest"), std::string::npos) << "never written";
  EXPECT_EQ(text.find("pässword"), std::string::npos) << "the password is encoded";
  // Read starts from the defaults, so each value checked below came from the file rather than
  // surviving in memory.
  const TRestoreTask r = Read();
  EXPECT_EQ(r.Source, t.Source);
  EXPECT_EQ(r.DestDir, t.DestDir);
  EXPECT_EQ(r.Overwrite, roOlder);
  EXPECT_EQ(r.AgeMode, 11);
  EXPECT_EQ(r.Date, t.Date);
  EXPECT_EQ(r.RestMode, 2);
  EXPECT_FALSE(r.CreationTime);
  EXPECT_TRUE(r.CopyPermissions && r.AllowJunctions && r.CopyAltStreams && r.EmptyDirs && r.ArchBit);
  EXPECT_EQ(r.UnCompress, 3);
  EXPECT_EQ(r.DefPwd, t.DefPwd);
  EXPECT_TRUE(r.BakSec.Selection.Contains(ssDirs));
  EXPECT_FALSE(r.BakSec.Selection.Contains(ssFiles));
  EXPECT_TRUE(r.SyncSec.Selection.Empty());
  EXPECT_EQ(r.FilterText, "^doc.*");
  EXPECT_TRUE(r.FilterRegular);
  EXPECT_EQ(r.DriveIdent, "Disk?");
  EXPECT_EQ(r.DeltaTime, 5);
  EXPECT_TRUE(r.DstIgnore);
  EXPECT_EQ(r.UserPwd, "secret");
  EXPECT_FALSE(r.ClearDest);
}

TEST_F(RestoreTaskTest, CorrectionsOnReading) {
  struct Case {
    const char* ini;
    // std::function lets every case carry its own lambda within one array type.
    std::function<bool(const TRestoreTask&)> check;
    const char* what;
  };
  // Some of the cases: Timespan 0 or -4 reads as 2. RestoreMode=2 with a folder source reads as 0,
  // while RestoreMode=1 is kept for "a.ZIP", so the zip check ignores case. UnCompress=3 makes
  // both UnpackGz and UnpackZip true.
  const Case cases[] = {
      {"[Restore]\r\nSource=\r\nSourceDir=/old/place\r\nDestDir=/x\r\n",
       [](const TRestoreTask& t) { return t.Source == "/old/place" && t.DestDir == "/x"; },
       "SourceDir stands in for an empty Source"},
      {"[Restore]\r\nDestDir=/x\r\n", [](const TRestoreTask& t) { return t.DestDir.empty(); },
       "no target without a source"},
      {"[Restore]\r\nSource=/b\r\nTimespan=0\r\n", [](const TRestoreTask& t) { return t.DeltaTime == 2; },
       "tolerance 0 reads as 2"},
      {"[Restore]\r\nSource=/b\r\nTimespan=-4\r\n", [](const TRestoreTask& t) { return t.DeltaTime == 2; },
       "negative tolerance reads as 2"},
      {"[Restore]\r\nSource=/b/folder\r\nRestoreMode=2\r\n", [](const TRestoreTask& t) { return t.RestMode == 0; },
       "not a zip file: mode 0"},
      {"[Restore]\r\nSource=/b/a.ZIP\r\nRestoreMode=1\r\n", [](const TRestoreTask& t) { return t.RestMode == 1; },
       "a zip file keeps its mode"},
      {"[Restore]\r\nSource=/b\r\nUnCompress=3\r\n", [](const TRestoreTask& t) { return t.UnpackGz() && t.UnpackZip(); },
       "both uncompress boxes"},
      {"[Restore]\r\nSource=/b\r\nSendMail=1\r\n", [](const TRestoreTask& t) { return t.MailMode == mmNone; },
       "mail without recipients is off"},
      {"[Restore]\r\nSource=/b\r\nBakDirs=0\r\nBakFiles=1\r\n",
       [](const TRestoreTask& t) { return t.BakSec.Selection.Contains(ssDirs) && !t.BakSec.Selection.Contains(ssFiles); },
       "inverse keys: folders only"},
      {"[Restore]\r\nSource=/b\r\nClearDest=1\r\n", [](const TRestoreTask& t) { return t.ClearDest; },
       "the old key is read (and ignored by the run)"},
      {"[Restore]\r\nSource=/b\r\nDate=2020-02-29\r\n",
       [](const TRestoreTask& t) { return t.Date == EncodeDate(2020, 2, 29); }, "ISO date"},
  };
  // Every case overwrites file_ and Read starts again from the defaults, so no case sees another
  // case's values.
  for (const Case& c : cases) {
    WriteIni(c.ini);
    EXPECT_TRUE(c.check(Read())) << c.what;
  }
}

// With an empty DefPwd the [Restore] section gets no Password key, while [User] still carries
// Password= even though UserPwd is empty.
TEST_F(RestoreTaskTest, NoPasswordKeyWithoutFixedPasswordAndAnEmptyUserPassword) {
  TRestoreTask t = DefaultRestoreTask();
  t.Source = "/b";
  WriteRestoreTask(file_, t);
  const std::string text = FileText();
  const size_t restore = text.find("[Restore]");
  const size_t ftp = text.find("[Ftp]");
  const size_t user = text.find("[User]");
  ASSERT_NE(user, std::string::npos);
  // The [Restore] section is taken as the text from its header up to the [Ftp] header, which
  // relies on [Ftp] following it in the written file.
  EXPECT_EQ(text.substr(restore, ftp - restore).find("Password="), std::string::npos) << text;
  // The search starts at the [User] header, so only a Password= at or after it counts.
  EXPECT_NE(text.find("Password=", user), std::string::npos) << text;
}

TEST_F(RestoreTaskTest, OptionRulesClearWhatAModeOrFileSystemCannotTake) {
  TRestoreTask t = DefaultRestoreTask();
  t.Source = "/b/a.zip";
  t.CopyPermissions = t.CopyAltStreams = t.AllowJunctions = t.SyncMode = t.NoDecrypt = true;
  // Together, mode 2 on a zip source and the rules for ext4 clear all five flags set above and
  // leave Origin false.
  ApplyRestoreMode(t, 2);
  ApplyRestoreOptionRules(t, fsExt4);
  EXPECT_FALSE(t.CopyPermissions || t.CopyAltStreams || t.AllowJunctions || t.SyncMode || t.NoDecrypt);
  EXPECT_FALSE(t.Origin);
  TRestoreTask local = DefaultRestoreTask();
  local.CopyPermissions = local.CopyAltStreams = true;
  // Here the file system alone decides: FAT clears permissions and alternate streams, while ext4
  // keeps them once they are set again.
  ApplyRestoreOptionRules(local, fsFat);
  EXPECT_FALSE(local.CopyPermissions);
  EXPECT_FALSE(local.CopyAltStreams);
  local.CopyPermissions = local.CopyAltStreams = true;
  ApplyRestoreOptionRules(local, fsExt4);
  EXPECT_TRUE(local.CopyPermissions && local.CopyAltStreams);
}

// LoadTask replaces Task with the file's values and leaves saving disabled. RestoreOptions brings
// back the values held before the load, so the loaded source, SyncMode and password all go.
TEST_F(RestoreTaskTest, DialogKeepsInteractiveValuesWhileATaskIsLoaded) {
  TRestoreDialog dialog;
  dialog.Task.Source = "/interactive";
  TRestoreTask t = DefaultRestoreTask();
  t.Source = "/from/task";
  t.SyncMode = true;
  t.DefPwd = "pw";
  WriteRestoreTask(file_, t);
  ASSERT_TRUE(dialog.LoadTask(file_));
  EXPECT_EQ(dialog.Task.Source, "/from/task");
  EXPECT_FALSE(dialog.SaveEnabled());
  dialog.RestoreOptions();
  EXPECT_EQ(dialog.Task.Source, "/interactive");
  EXPECT_FALSE(dialog.Task.SyncMode);
  EXPECT_TRUE(dialog.Task.DefPwd.empty());
}

// The first dialog lives in its own block, so its SaveToIni finishes before a second dialog reads
// the same ini.
TEST_F(RestoreTaskTest, ProgramSettingsKeepTheInteractiveValuesNotThePerTaskOptions) {
  const std::string ini = tmp_ / "SvMain.ini";
  {
    TRestoreDialog dialog;
    dialog.Init(ini);
    dialog.Task.Source = "/media/usb/Docs.zip";
    dialog.Task.DestDir = "/home/me/back";
    dialog.Task.RestMode = 2;
    dialog.Task.TimeCount = 4;
    dialog.Task.Date = EncodeDate(2020, 5, 9);
    dialog.Task.UnCompress = 2;
    dialog.Task.Overwrite = roAll;
    dialog.Task.SyncMode = dialog.Task.CopyPermissions = true;
    dialog.Task.SecurityCopies = true;
    dialog.Task.BakSec.Selection.Include(ssFiles);
    dialog.Task.DeltaTime = 7;
    dialog.SaveToIni();
  }
  TRestoreDialog dialog;
  dialog.Init(ini);
  // The source comes back and also heads SourceHistory.
  EXPECT_EQ(dialog.Task.Source, "/media/usb/Docs.zip");
  EXPECT_EQ(dialog.Task.DestDir, "/home/me/back");
  EXPECT_EQ(dialog.SourceHistory.front(), "/media/usb/Docs.zip");
  EXPECT_EQ(dialog.Task.RestMode, 2);
  EXPECT_EQ(dialog.Task.TimeCount, 4);
  EXPECT_EQ(dialog.Task.Date, EncodeDate(2020, 5, 9));
  EXPECT_EQ(dialog.Task.UnCompress, 2);
  EXPECT_TRUE(dialog.Task.SecurityCopies);
  EXPECT_TRUE(dialog.Task.BakSec.Selection.Contains(ssFiles));
  EXPECT_EQ(dialog.Task.DeltaTime, 7);
  // Overwrite was saved as roAll but reads as roOlder. SyncMode, CopyPermissions and CreationTime
  // read false, although a task file without keys gives CreationTime true.
  EXPECT_EQ(dialog.Task.Overwrite, roOlder) << "not read back";
  EXPECT_FALSE(dialog.Task.SyncMode || dialog.Task.CopyPermissions || dialog.Task.CreationTime);
}

}  // namespace
}  // namespace sv
