/*
 * Checks how TBackupForm starts a new task from the suite-wide program settings, how a template
 * written by WriteTbTemplate reads back as three source folders, how comma text is split and
 * joined, and how a task password and imported folders affect saving. Each test builds its own
 * globals, temporary folder or prompt stub. It drives the form through its public calls and then
 * checks the task fields or the keys on disk.
 */
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/comma_text.h"
#include "backup/tasks/task_defaults.h"
#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(TaskDefaultsTest, NewTaskTakesTheProgramSettings) {
  TSuiteGlobals globals;
  // Preference 2 turns on compression but not zip compression, as the Compress and CompressAsZip
  // checks below show.
  globals.ProgramSettings.CopySettings.CompMode = 2;
  // The list comes back sorted by byte value, so "zip,JPG,7z" becomes "7z", "JPG", "zip": digits
  // sort before upper case, and upper case before lower case.
  globals.ProgramSettings.CopySettings.NoCompress = "zip,JPG,7z";
  globals.ProgramSettings.CopySettings.BufferSize = 65536;
  // Only part of this mask reaches the task: 0x2C5 becomes TaskProtMode 0x45, so bits 0x200 and
  // 0x80 are not carried over.
  globals.ProgramSettings.LogSettings.LogMode = 0x2C5;
  globals.ProgramSettings.OtherSettings.DefDriveId = "Drv?";
  ScopedSuiteGlobals scope(globals);
  TBackupForm form;
  // These are leftovers from an earlier edit. NewEmptyTask must clear the destination and the
  // folder list, while the alternate command-line user carries into UserAccount.
  form.Task.Destination = "/old";
  form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
  form.CmdAltUser = {"cmduser", "cmdpwd"};
  form.NewEmptyTask();
  const TBackupTaskData& t = form.Task;
  EXPECT_EQ(form.DirCount(), 0);
  EXPECT_TRUE(t.Destination.empty());
  EXPECT_TRUE(t.Compress);
  EXPECT_FALSE(t.CompressAsZip);
  EXPECT_EQ(t.AktNoComp, (std::vector<std::string>{"7z", "JPG", "zip"}));
  EXPECT_EQ(t.TaskBufferSize, 65536);
  EXPECT_EQ(t.TaskProtMode, 0x45);
  EXPECT_EQ(t.TaskLogName, "%taskname%.log");
  EXPECT_EQ(t.DriveId, "Drv?");
  EXPECT_EQ(t.UserAccount, "cmduser");
  EXPECT_EQ(t.BackupCount, 1);
  EXPECT_EQ(t.CopyTimeout, 60);
  EXPECT_TRUE(t.FullSpeed);
  EXPECT_EQ(t.TaskPriority, 3);
  EXPECT_EQ(t.DeltaTime, 2);
  EXPECT_EQ(t.DstIgnore, 2);
  EXPECT_TRUE(t.IgnoreJunctions);
  EXPECT_EQ(t.ReplChar, U'~');
  EXPECT_TRUE(t.CreationTime);
  EXPECT_EQ(t.ZipName, "SV-Zip-%date%");
  EXPECT_EQ(t.BakSec.DirPrefix, "~");
  EXPECT_EQ(t.SyncSec.FileSuffix, "sync");
  EXPECT_EQ(t.BuPreCmd.ErrorLevel, 1);
  EXPECT_EQ(t.BuPostCmd.ErrorLevel, 1);
  EXPECT_EQ(t.FtpPar.Port, 21);
  EXPECT_EQ(t.MailData.Port, 25);
  EXPECT_EQ(form.EditStatus, esNew);
  EXPECT_EQ(form.ACaptType, ctNew);
  EXPECT_EQ(form.NewPeriod.Mode, tmAll);
  // The default period spans exactly 1461 days between its two dates.
  EXPECT_DOUBLE_EQ(form.NewPeriod.Dat2 - form.NewPeriod.Dat1, 1461);
}

TEST(TaskDefaultsTest, ThunderbirdTemplateReadsAsThreeFolders) {
  test::TempDir dir;
  const std::string file = dir / "tb.buj";
  // The profile path is passed with a trailing slash and stored without it, as the Source of
  // Dir000 shows below.
  WriteTbTemplate(file, "/home/me/.thunderbird/abc.default/", "/media/backup",
                  "/home/me/.thunderbird/", "Drv?");
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  // Quote marks in Note are stored as '#' and turned back into quotes on read, so the note reads
  // as one quoted comma-text item.
  EXPECT_EQ(ini.ReadString("Global", "Note", ""), "#Thunderbird mail backup#");
  EXPECT_EQ(ini.ReadString("Dir000", "Source", ""), "/home/me/.thunderbird/abc.default");
  EXPECT_EQ(ini.ReadString("Dir000", "Filter", ""), "parent.lock|global-messages-db.sqlite");
  EXPECT_EQ(ini.ReadString("Dir000", "DirFilter", ""),
            "*cache*,log*,crash*,calendar-data,backup,datareporting");
  EXPECT_EQ(ini.ReadString("Dir001", "Source", ""),
            "/home/me/.thunderbird/abc.default/calendar-data");

  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  EXPECT_EQ(form.Task.TaskNote, "\"Thunderbird mail backup\"");
  EXPECT_EQ(CommaTextToList(form.Task.TaskNote),
            (std::vector<std::string>{"Thunderbird mail backup"}));
  EXPECT_TRUE(form.Task.Compress);
  EXPECT_TRUE(form.Task.CompressAsZip);
  EXPECT_TRUE(form.Task.EmptyDirs);
  EXPECT_EQ(form.Task.DstIgnore, 1);
  EXPECT_EQ(form.Task.MaskExprs.size(), 6u);
  ASSERT_EQ(form.DirCount(), 3);
  // The first folder excludes both by file filter and by extension list, and the extension names
  // are kept in upper case.
  EXPECT_EQ(form.Dir(0).FFilter->Mode(), fmExclude);
  EXPECT_EQ(form.Dir(0).InclMode, buExclude);
  EXPECT_EQ(form.Dir(0).Exclude.Names(),
            (std::vector<std::string>{"SQLITE-SHM", "SQLITE-WAL", "LZ4", "BAK", "LOCK"}));
  EXPECT_EQ(form.Dir(1).FFilter->Mode(), fmOff);
  // The profile root folder copies only its own files, and only those matching profiles.ini.
  EXPECT_EQ(form.Dir(2).SubDirMode, sdmFiles);
  EXPECT_EQ(form.Dir(2).FFilter->Mode(), fmInclude);
  EXPECT_EQ(form.Dir(2).FFilter->Filter(), "profiles.ini");
}

TEST(TaskDefaultsTest, CommaText) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"a,b", {"a", "b"}},
      {"a, b", {"a", "b"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a,", {"a", ""}},
      {"\"\"", {""}},
  };
  // Spaces after a comma are dropped, a doubled quote inside quotes gives one quote, a trailing
  // comma adds an empty item, and empty text gives no items.
  for (const Case& c : cases) EXPECT_EQ(CommaTextToList(c.text), c.items) << c.text;
  // On output, items containing a space, comma or quote are quoted, and so is an empty item; an
  // empty list gives empty text.
  EXPECT_EQ(ListToCommaText({"a b", "c", "x,y", "q\""}), "\"a b\",c,\"x,y\",\"q\"\"\"");
  EXPECT_EQ(ListToCommaText({""}), "\"\"");
  EXPECT_EQ(ListToCommaText({}), "");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A stub that answers every password query with entry and counts the queries in asked. It collects
// error messages in errors instead of showing them.
class PasswordPrompts : public TTaskPrompts {
 public:
  bool QueryPassword(const std::string&, const std::string&, std::string& password) override {
    ++asked;
    password = entry;
    return true;
  }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  std::string entry;
  int asked = 0;
  std::vector<std::string> errors;
};

TEST(TaskCommandsTest, TaskPasswordGuardsTheFile) {
  test::TempDir dir;
  PasswordPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  form.NewEmptyTask();
  form.Task.Destination = "/nonexistent/first";
  form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
  form.Dir(0).VPath = form.Dir(0).SPath = "/nonexistent/src";
  form.Task.TaskPwd = "guard";
  form.Task.BackupCount = 9;
  // Saving as a new task does not query the password, since the final count of 2 covers only the
  // two SaveTask calls.
  ASSERT_TRUE(form.SaveAsNewTask(dir / "t.buj"));
  EXPECT_EQ(form.ActTaskName, dir / "t.buj");
  EXPECT_EQ(form.EditStatus, esSaved);

  form.Task.Destination = "/nonexistent/second";
  prompts.entry = "wrong";
  // A wrong answer refuses the save and reports the message, and the file keeps the first
  // destination.
  EXPECT_FALSE(form.SaveTask());
  EXPECT_EQ(prompts.errors.back(), "Unauthorized attempt to overwrite the taskfile!");
  TBackupForm check;
  ASSERT_TRUE(check.LoadTask(dir / "t.buj"));
  EXPECT_EQ(check.Task.Destination, "/nonexistent/first");

  prompts.entry = "guard";
  EXPECT_TRUE(form.SaveTask());
  ASSERT_TRUE(check.LoadTask(dir / "t.buj"));
  EXPECT_EQ(check.Task.Destination, "/nonexistent/second");
  EXPECT_EQ(check.Task.TaskPwd, "guard");
  EXPECT_EQ(check.ActTaskName, dir / "t.buj");
  // There is exactly one query per SaveTask call: one for the wrong answer and one for the right
  // one.
  EXPECT_EQ(prompts.asked, 2);
}

TEST(TaskCommandsTest, ImportedFoldersGetNoCountersBeforeSaving) {
  test::TempDir dir;
  const std::string own = dir / "own.buj";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(own, true);
    ini.WriteInteger("Global", "DirCount", 1);
    ini.WriteString("Dir000", "Source", "/nonexistent/own");
    ini.WriteInteger("Dir000", "FileCount", 1);
  }
  TBackupForm form;
  ASSERT_TRUE(form.LoadTask(own));
  // Passing false appends the two folders of gaps.buj after the folder loaded from own.buj.
  ASSERT_TRUE(form.ReadTaskFile(test::DataPath("tasks/gaps.buj").string(), false, iaNone));
  ASSERT_EQ(form.DirCount(), 3);
  for (int i = 0; i < 3; ++i) form.Dir(i).ICount = 100 + i;
  // Only the first folder came from own.buj, so its counter 100 lands in Dir000. The imported
  // folders create no sections, and the file gains only the Unicode section.
  form.UpdateTaskStatistics(own);
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(own).ReadSections(),
            (std::vector<std::string>{"Unicode", "Global", "Dir000"}));
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(own).ReadInteger("Dir000", "FileCount", 0), 100);
}

}  // namespace
}  // namespace sv
