// The clean-up task file (.cuj): what is written and read back, what a file
// without keys and a file of the old form read as, dates independent of the
// locale, the rules of the dialog, and its settings section.
#include <clocale>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/program_identity.h"
#include "foundation/unicode.h"
#include "tests/support/test_support.h"
#include "tools/cleanup_dialog.h"
#include "tools/cleanup_task.h"

namespace sv {
namespace {

using test::ReadFile;
using test::WriteFile;

// Writes clean-up tasks with WriteCleanupTask and reads them back into a default task with
// ReadCleanupTask, comparing field by field. Hand-written files check the defaults, the old Mode
// key, bad values and dates in locale form. Read always starts from DefaultCleanupTask, so a key
// absent from the file leaves its default. FileText expects the writer's UTF-16LE text and drops
// its two-byte mark, while WriteIni writes UTF-8 with a mark, which the reader also accepts. Other
// tests cover packed SecOptions, the dialog's linked switches, a task built from a backup task,
// and what the dialog keeps in the program's ini file.
class CleanupTaskTest : public ::testing::Test {
 protected:
  CleanupTaskTest() : scoped_(globals_) {}
  std::string FileText() { return Utf16LeToUtf8(std::string_view(ReadFile(file_)).substr(2)); }
  void WriteIni(const std::string& text) { WriteFile(file_, "\xEF\xBB\xBF" + text); }
  TCleanupTask Read() {
    TCleanupTask t = DefaultCleanupTask();
    ReadCleanupTask(file_, t);
    return t;
  }

  test::TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  // Declared after tmp_, which it is built from, so tmp_ exists when this initialiser runs.
  std::string file_ = tmp_ / "old.cuj";
};

TEST_F(CleanupTaskTest, RoundTripKeepsEveryValue) {
  TCleanupTask t = DefaultCleanupTask();
  t.Directory = "/media/usb/Backup/Docs";
  t.AgeMode = 6;
  t.TimeCount = 17;
  t.Date = EncodeDate(1969, 7, 20);  // before 1970
  t.TypesMode = 2;
  t.TypeList = "TMP,bak";
  t.Subject = csSecCopies;
  t.Unpack = false;
  t.ConsiderEnc = false;
  t.FreeSpace = true;
  t.SpaceSize = int64_t{5} << 40;  // beyond 32 bits
  t.DriveIdent = "Disk?";
  t.SyncMode = sySelect;
  t.SyncDir = "/home/me/Docs";
  t.UseRecycler = true;
  t.EmptyDirs = false;
  t.EmptyRoot = false;
  t.BakSec.Selection.Include(ssFiles);
  t.BakSec.DirPrefix = "~old";
  t.BakSec.FileSuffix = "v%bdate%_%btime%";
  t.SyncSec.Selection.Include(ssDirs);
  t.SyncSec.DirPrefix = "_gone";
  t.SyncSec.FileSuffix = "sync";
  t.SecOptions = PackSecOptions(3, 2, true);
  t.FilterRegular = true;
  t.FilterMode = fmExclude;
  t.FilterText = "^tmp.*";
  t.ProtMode = 2 | 0x80;
  t.TaskLogName = "%taskname%.log";
  t.MailMode = mmError;
  t.MailData.SMTP = "smtp.example.org";
  t.MailData.Recipients = "ops@example.org";
  t.UserAccount = "backup";
  t.UserPwd = "s3cret";
  WriteCleanupTask(file_, t);

  const std::string text = FileText();
  EXPECT_NE(text.find("Program=Savrin"), std::string::npos);
  // The date is written in the fixed year-month-day form, even before 1970.
  EXPECT_NE(text.find("Date=1969-07-20"), std::string::npos) << text;
  // The count is added to the unit times 4096, plus 65536 when the switch is on: 3 + 8192 + 65536
  // = 73731.
  EXPECT_NE(text.find("SecOptions=73731"), std::string::npos) << text;  // 0x12003
  // The password is not written as plain text, yet it reads back unchanged below.
  EXPECT_EQ(text.find("s3cret"), std::string::npos);

  const TCleanupTask r = Read();
  EXPECT_EQ(r.Directory, t.Directory);
  EXPECT_EQ(r.AgeMode, 6);
  EXPECT_EQ(r.TimeCount, 17);
  EXPECT_EQ(r.Date, t.Date);
  EXPECT_EQ(r.TypesMode, 2);
  EXPECT_EQ(r.TypeList, "TMP,bak");
  EXPECT_EQ(r.Subject, csSecCopies);
  EXPECT_FALSE(r.Unpack);
  EXPECT_FALSE(r.ConsiderEnc);
  EXPECT_TRUE(r.FreeSpace);
  EXPECT_EQ(r.SpaceSize, t.SpaceSize);
  EXPECT_EQ(r.DriveIdent, "Disk?");
  EXPECT_EQ(r.SyncMode, sySelect);
  EXPECT_EQ(r.SyncDir, t.SyncDir);
  EXPECT_TRUE(r.UseRecycler);
  EXPECT_FALSE(r.EmptyDirs);
  EXPECT_FALSE(r.EmptyRoot);
  EXPECT_TRUE(r.BakSec.Selection.Contains(ssFiles));
  EXPECT_FALSE(r.BakSec.Selection.Contains(ssDirs));
  EXPECT_EQ(r.BakSec.FileSuffix, t.BakSec.FileSuffix);
  // BDateSeparator is never set above; the reader derives it from the suffix, here as the '_'
  // after %bdate%.
  EXPECT_EQ(r.BakSec.BDateSeparator, U'_');
  EXPECT_TRUE(r.SyncSec.Selection.Contains(ssDirs));
  EXPECT_EQ(r.SyncSec.DirPrefix, "_gone");
  EXPECT_EQ(r.SecOptions, t.SecOptions);
  EXPECT_TRUE(r.FilterRegular);
  EXPECT_EQ(r.FilterMode, fmExclude);
  EXPECT_EQ(r.FilterText, "^tmp.*");
  EXPECT_EQ(r.ProtMode, 2 | 0x80);
  EXPECT_EQ(r.TaskLogName, t.TaskLogName);
  EXPECT_EQ(r.MailMode, mmError);
  EXPECT_EQ(r.UserAccount, "backup");
  EXPECT_EQ(r.UserPwd, "s3cret");
}

TEST_F(CleanupTaskTest, FileWithoutKeysReadsTheDefaults) {
  WriteIni("[Cleanup]\n");
  const TCleanupTask r = Read();
  EXPECT_EQ(r.Directory, "");
  EXPECT_EQ(r.AgeMode, 2);   // old form: Mode 2 is four weeks
  EXPECT_EQ(r.TimeCount, 4);
  EXPECT_EQ(r.Date, Today());
  EXPECT_EQ(r.TypesMode, 0);
  EXPECT_EQ(r.Subject, csFiles);
  EXPECT_TRUE(r.Unpack);
  EXPECT_TRUE(r.ConsiderEnc);
  EXPECT_FALSE(r.FreeSpace);
  EXPECT_EQ(r.SpaceSize, kDefaultSpaceSize);
  EXPECT_EQ(r.SyncMode, syOff);
  EXPECT_FALSE(r.UseRecycler);
  EXPECT_TRUE(r.EmptyDirs);
  EXPECT_TRUE(r.EmptyRoot);
  EXPECT_TRUE(r.BakSec.Selection.Empty());
  // With no keys, the copy namings fall back to the security-copy settings of the suite globals.
  EXPECT_EQ(r.BakSec.FileSuffix, globals_.ProgramSettings.SecCopySettings.BakSuffix);
  EXPECT_EQ(r.SyncSec.DirPrefix, globals_.ProgramSettings.SecCopySettings.SyncPrefix);
  EXPECT_EQ(r.SecOptions, kDefaultSecOptions);
  EXPECT_EQ(r.FilterMode, fmOff);
  // An absent filter text reads as "*", so every name passes.
  EXPECT_EQ(r.FilterText, "*");
  EXPECT_EQ(r.MailMode, mmNone);
}

TEST_F(CleanupTaskTest, OldFormAgesAndCorrections) {
  struct Case {
    const char* keys;
    int mode, count;
  } cases[] = {
      {"Mode=1", 2, 1}, {"Mode=2", 2, 4}, {"Mode=3", 3, 6},
      {"Mode=4", 4, 1}, {"Mode=0", 0, 1}, {"Mode=5\nTimeCount=3", 5, 3},
      {"Mode=3\nTimeCount=2", 3, 2},
  };
  // The old Mode key maps onto AgeMode and TimeCount: 1 becomes one week, 2 four weeks, 3 six
  // months, 4 one year, and 0 no age with count 1. A TimeCount key given beside Mode wins.
  for (const Case& c : cases) {
    WriteIni(std::string("[Cleanup]\n") + c.keys + "\n");
    const TCleanupTask r = Read();
    EXPECT_EQ(r.AgeMode, c.mode) << c.keys;
    EXPECT_EQ(r.TimeCount, c.count) << c.keys;
  }
  // A size that is no number stays not valid (the run refuses it); mail
  // without a server is off.
  WriteIni("[Cleanup]\nSpaceSize=lots\nSendMail=1\n");
  // Each Read starts again from the defaults, so the three calls see the same file.
  EXPECT_EQ(Read().SpaceSize, 0);
  EXPECT_EQ(Read().MailMode, mmNone);
  TCleanupTask bad = Read();
  WriteCleanupTask(file_, bad);
  // Writing the task back turns the invalid 0 into 104857600, which is 100 * 1048576.
  EXPECT_NE(FileText().find("SpaceSize=104857600"), std::string::npos);
}

TEST_F(CleanupTaskTest, DatesReadTheFixedFormFirstThenTheLocale) {
  // Under the C locale the short form is mm/dd/yy.
  const char* old = std::setlocale(LC_TIME, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_TIME, "C");
  // The fixed form is tried first, then the locale's short form (03/04/21 is 4 March 2021 under
  // C). Text that fits neither reads as today.
  for (const auto& [text, date] : {std::pair{"2021-03-04", EncodeDate(2021, 3, 4)},
                                   std::pair{"03/04/21", EncodeDate(2021, 3, 4)},
                                   std::pair{"2040-12-31", EncodeDate(2040, 12, 31)},
                                   std::pair{"tomorrow", Today()}}) {
    WriteIni(std::string("[Cleanup]\nMode=5\nTimeCount=1\nDate=") + text + "\n");
    EXPECT_EQ(Read().Date, date) << text;
  }
  // The saved locale is restored so later tests do not run under C.
  std::setlocale(LC_TIME, saved.c_str());
}

TEST_F(CleanupTaskTest, SecOptionsPacking) {
  // 4102 is 6 + 1*4096 with the switch off; 0x12003 is 3 + 2*4096 + 0x10000 with it on.
  EXPECT_EQ(SecOptionCount(4102), 6);
  EXPECT_EQ(SecOptionUnit(4102), 1);
  EXPECT_FALSE(SecOptionOn(4102));
  EXPECT_EQ(SecOptionCount(0x12003), 3);
  EXPECT_EQ(SecOptionUnit(0x12003), 2);
  EXPECT_TRUE(SecOptionOn(0x12003));
  EXPECT_EQ(PackSecOptions(6, 1, false), 4102);
  EXPECT_EQ(PackSecOptions(3, 2, true), 0x12003);
}

TEST_F(CleanupTaskTest, DialogRules) {
  TCleanupTask t = DefaultCleanupTask();
  t.SecOptions = PackSecOptions(2, 0, true);
  ApplyCleanupSubject(t, csFiles);
  EXPECT_FALSE(SecOptionOn(t.SecOptions));  // "Files" clears the option
  // Files keeps the sync page visible.
  EXPECT_TRUE(CleanupSubjectView(t).ShowSyncPage);
  ApplyCleanupSubject(t, csSecCopies);
  // Switching the option on under security copies sets AgeMode to 0. The view then hides the age
  // group and shows the option page instead.
  ApplySecOptionSwitch(t, true);
  EXPECT_EQ(t.AgeMode, 0);
  TCleanupSubjectView v = CleanupSubjectView(t);
  EXPECT_FALSE(v.ShowAgeGroup);
  EXPECT_TRUE(v.ShowSecOptionPage);
  EXPECT_EQ(v.SecGroupCaption, "Delete security copies");
  // Root directories hide the type list and relabel the start button, with a CR LF line break in
  // the caption.
  ApplyCleanupSubject(t, csRootDirs);
  v = CleanupSubjectView(t);
  EXPECT_FALSE(v.ShowTypes);
  EXPECT_EQ(v.StartCaption, "Show and delete\r\nselected directories");
  t.FreeSpace = true;
  // Synchronising with the origin turns FreeSpace off. Retaining empty folders turns off both
  // EmptyDirs and EmptyRoot.
  ApplyCleanupSync(t, syOrigin);
  EXPECT_FALSE(t.FreeSpace);
  t.EmptyRoot = true;
  ApplyRetainEmptyDirs(t, true);
  EXPECT_FALSE(t.EmptyDirs);
  EXPECT_FALSE(t.EmptyRoot);
}

TEST_F(CleanupTaskTest, NewTaskFromABackupTaskCutsAtThePlaceholder) {
  const std::string buj = tmp_ / "Docs.buj";
  WriteIni("");
  WriteFile(buj, "\xEF\xBB\xBF[Global]\nDestination=/media/usb/Backup/%date%/x\nDriveId=Disk?\n");
  const TCleanupTask t = NewCleanupTaskFromBackup(buj);
  // The destination is cut where %date% begins, keeping the slash before it.
  EXPECT_EQ(t.Directory, "/media/usb/Backup/");
  EXPECT_EQ(t.DriveIdent, "Disk?");
  // Without a backup task file, the folder defaults to the user's documents folder.
  EXPECT_EQ(NewCleanupTaskFromBackup(tmp_ / "none.buj").Directory, GetUserDocumentsDir());
}

TEST_F(CleanupTaskTest, ProgramSettingsKeepTheInteractiveValuesNotThePerTaskOptions) {
  const std::string ini = tmp_ / "SvMain.ini";
  {
    // The first dialog lives in its own scope, so everything the second one shows comes from the
    // ini file alone.
    TCleanupDialog dialog;
    dialog.Init(ini);
    EXPECT_FALSE(dialog.Task.FreeSpace);
    EXPECT_EQ(dialog.Task.SyncMode, syOff);
    dialog.Task.Directory = "/media/usb/Backup";
    dialog.Task.SyncDir = "/home/me/Docs";
    dialog.Task.Subject = csSecCopies;
    dialog.Task.AgeMode = 3;
    dialog.Task.TimeCount = 6;
    dialog.Task.Date = EncodeDate(2020, 5, 9);
    dialog.Task.TypesMode = 1;
    dialog.Task.TypeList = "tmp,bak";
    dialog.Task.UseRecycler = true;
    dialog.Task.EmptyDirs = false;
    dialog.Task.ConsiderEnc = false;
    dialog.Task.SecOptions = PackSecOptions(3, 2, true);
    dialog.Task.BakSec.Selection.Include(ssFiles);
    dialog.Task.FilterMode = fmExclude;
    dialog.Task.FilterText = "*.iso";
    // Per-task values that the settings do not keep.
    dialog.Task.FreeSpace = true;
    dialog.Task.SyncMode = sySelect;
    dialog.Task.EmptyRoot = false;
    dialog.SaveToIni();
    dialog.Task.Directory = "/media/other";
    // Saving twice with two folders keeps both in the source history, newest first.
    dialog.SaveToIni();
  }
  const std::string text = Utf16LeToUtf8(std::string_view(ReadFile(ini)).substr(2));
  // No LogFile key may be written to the program's settings.
  EXPECT_EQ(text.find("LogFile"), std::string::npos) << text;
  TCleanupDialog dialog;
  dialog.Init(ini);
  EXPECT_EQ(dialog.Task.Directory, "/media/other");
  EXPECT_EQ(dialog.SourceHistory, (std::vector<std::string>{"/media/other", "/media/usb/Backup"}));
  EXPECT_EQ(dialog.Task.SyncDir, "/home/me/Docs");
  EXPECT_EQ(dialog.Task.Subject, csSecCopies);
  EXPECT_EQ(dialog.Task.AgeMode, 3);
  EXPECT_EQ(dialog.Task.TimeCount, 6);
  EXPECT_EQ(dialog.Task.Date, EncodeDate(2020, 5, 9));
  EXPECT_EQ(dialog.Task.TypesMode, 1);
  EXPECT_EQ(dialog.Task.TypeList, "tmp,bak");
  EXPECT_TRUE(dialog.Task.UseRecycler);
  EXPECT_FALSE(dialog.Task.EmptyDirs);
  EXPECT_FALSE(dialog.Task.ConsiderEnc);
  EXPECT_EQ(dialog.Task.SecOptions, PackSecOptions(3, 2, true));
  EXPECT_TRUE(dialog.Task.BakSec.Selection.Contains(ssFiles));
  EXPECT_EQ(dialog.Task.FilterMode, fmExclude);
  EXPECT_EQ(dialog.Task.FilterText, "*.iso");
  // FreeSpace, SyncMode and EmptyRoot come back as defaults although they were set before saving.
  // SyncDir is kept even though SyncMode is not.
  EXPECT_FALSE(dialog.Task.FreeSpace);
  EXPECT_EQ(dialog.Task.SyncMode, syOff);
  EXPECT_TRUE(dialog.Task.EmptyRoot);
}

TEST_F(CleanupTaskTest, SettingsWithoutATypeListSelectAllTypes) {
  const std::string ini = tmp_ / "SvMain.ini";
  WriteFile(ini, "\xEF\xBB\xBF[Cleanup]\r\nTypes=2\r\nTypeList=\r\n");
  TCleanupDialog dialog;
  dialog.Init(ini);
  // The exclusion mode with an empty list reads back as mode 0, all types.
  EXPECT_EQ(dialog.Task.TypesMode, 0);
}

}  // namespace
}  // namespace sv
