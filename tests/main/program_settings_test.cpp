/*
 * Tests how TProgramSettings reads the program's INI file into its settings, window, task and list
 * fields, and how Save writes them back. Each test builds a TSettingsContext of folders and window
 * sizes inside a fresh temporary directory, writes INI text, calls Read and checks fields, or
 * calls Save and re-reads the file through TUnicodeIniFile. Save takes no path and writes to the
 * file that the last Read was given, so every Save here follows a Read. SaveLastError and
 * SaveDefaultTask are free functions that change one key in place.
 */
#include "main/program_settings.h"

#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Gives every test its own temporary tree, so tests never see each other's files.
class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.DocumentsDir = dir / "docs/";
    ctx.DefaultTaskDir = dir / "docs/SvMain/";
    ctx.DefaultTempDir = dir / "tmp/";
    ctx.SettingsDir = dir / "cfg/";
    ctx.CfgFileName = dir / "cfg/SvMain.cfg";
    // The designed window size (800x600) and the smallest one accepted (600x400); EdgeValues
    // relies on both.
    ctx.DefWidth = 800;
    ctx.DefHeight = 600;
    ctx.MinWidth = 600;
    ctx.MinHeight = 400;
    // The settings file lies in SettingsDir next to CfgFileName, which the tests never create.
    ini = dir / "cfg/SvMain.ini";
  }
  // Prepends the section header, so callers give only key lines; this replaces any earlier file
  // completely.
  void WriteIni(const std::string& text) { test::WriteFile(ini, "[Config]\r\n" + text); }

  // Declared before ctx and ini, so it exists when SetUp joins paths onto it; `dir / "x"` yields a
  // std::string.
  test::TempDir dir;
  TSettingsContext ctx;
  std::string ini;
};

TEST_F(ProgramSettingsTest, MissingFileGivesDefaults) {
  TProgramSettings p;
  // Read returns false when the file is missing but still fills in every default checked below.
  EXPECT_FALSE(p.Read(ini, ctx));
  EXPECT_EQ(p.Settings.CopySettings.BufferSize, 4194304);
  // Without "CompPref" new tasks do not compress.
  EXPECT_EQ(p.Settings.CopySettings.CompMode, 0);
  EXPECT_EQ(p.Settings.LogSettings.LogMode, 57);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Count, 6);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Mode, 3);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Auto, 1);
  EXPECT_EQ(p.Settings.ShutdownSettings.DownMode, dmShutdown);
  // With no JobDir and no command-line folder, the task folder is the context's default.
  EXPECT_EQ(p.TaskDir, ctx.DefaultTaskDir);
  // The auto-task table always has 16 slots, whatever the file says.
  EXPECT_EQ(p.AutoTasks.size(), 16u);
  // The default log name is built from SettingsDir, not from the INI file's name.
  EXPECT_EQ(p.DefaultLogName, dir / "cfg/SvMain.log");
}

TEST_F(ProgramSettingsTest, EdgeValues) {
  WriteIni(
      "NoCompress=abc,zip\r\nProtocolDelete=$13004\r\nShutdown=1\r\nWidth=100\r\n"
      "Height=500\r\nTaskCount=20\r\nDualMonPos=77\r\nLeft=5\r\n");
  TProgramSettings p;
  ASSERT_TRUE(p.Read(ini, ctx));
  const std::string& nc = p.Settings.CopySettings.NoCompress;
  // The user list "abc,zip" is merged into a built-in list: the result starts with "7z,abc,ace",
  // so abc is sorted in, and zip, already built in, appears once.
  EXPECT_EQ(nc.find("7z,abc,ace"), 0u);
  EXPECT_EQ(nc.find("zip,"), nc.rfind("zip,"));
  EXPECT_NE(nc.find("ace,arc"), std::string::npos);
  // The hexadecimal word $13004 is expected to give Count 4, Mode 3 and Auto 2.
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Count, 4);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Mode, 3);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Auto, 2);
  EXPECT_EQ(p.Settings.ShutdownSettings.DownMode, dmShutdown);
  // Width 100 is below MinWidth 600, so DefWidth is used; Height 500 is above MinHeight 400 and is
  // kept.
  EXPECT_EQ(p.FormPos.w, 800);  // below the minimum: the designed width
  EXPECT_EQ(p.FormPos.h, 500);
  EXPECT_EQ(p.FormPos.xmult, 77);  // the older key when MultLeft is missing
  // TaskCount 20 does not enlarge the table beyond 16.
  EXPECT_EQ(p.AutoTasks.size(), 16u);

  // The same object reads a second file; Count and Mode come from the new word, not from the first
  // read.
  WriteIni("ProtocolDelete=$0005\r\nTaskCount=3\r\n");
  ASSERT_TRUE(p.Read(ini, ctx));
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Count, 5);
  EXPECT_EQ(p.Settings.LogSettings.LogDelSettings.Mode, 0);
  EXPECT_EQ(p.AutoTasks.size(), 16u);
  p.Save(ctx);
  const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(ini);
  // Save writes the real table size, not the 3 that was read.
  EXPECT_EQ(back.ReadInteger("Config", "TaskCount", 0), 16);
  // The older key is only read, never written back.
  EXPECT_FALSE(back.ValueExists("Config", "DualMonPos"));
}

TEST_F(ProgramSettingsTest, DefaultTaskFolderIsNotStored) {
  // The folder matches DefaultTaskDir except for the trailing slash, and is still treated as the
  // default.
  WriteIni("JobDir=" + (dir / "docs/SvMain") + "\r\n");
  TProgramSettings p;
  p.Read(ini, ctx);
  EXPECT_EQ(p.Settings.Directories.TaskDir, "");
  EXPECT_EQ(p.TaskDir, ctx.DefaultTaskDir);
  p.Save(ctx);
  // ReadString returns "" rather than the fallback "x", so JobDir is written with an empty value.
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(ini).ReadString("Config", "JobDir", "x"), "");

  // A folder given by taskdir: is used but never written.
  TSettingsContext cmd = ctx;
  // A folder from the command line outranks JobDir and also turns UseTaskDir off.
  cmd.CmdTaskDir = dir / "mytasks/";
  WriteIni("JobDir=/kept\r\n");
  p.Read(ini, cmd);
  EXPECT_EQ(p.TaskDir, dir / "mytasks/");
  EXPECT_FALSE(p.Settings.Directories.UseTaskDir);
  p.Save(cmd);
  // Unlike the default-folder case above, Save removes JobDir entirely here.
  EXPECT_FALSE(TUnicodeIniFile::CreateForRead(ini).ValueExists("Config", "JobDir"));
}

TEST_F(ProgramSettingsTest, RoundTripEverySection) {
  // An existing task file in the default folder, so a.buj is present when Read checks the lists.
  test::WriteFile(dir / "docs/SvMain/a.buj", "x");
  // A section of another part of the program survives the write.
  test::WriteFile(ini, "[Utilities]\r\nCount=1\r\n[Config]\r\nOld=1\r\n");
  TProgramSettings p;
  p.Read(ini, ctx);
  // Fields in order xprim, yprim, xmult, ymult, w, h, then an unchecked field, then dpi.
  p.FormPos = {11, 12, 13, 14, 900, 700, 0, 120};
  p.ErrorCount = 2;
  p.LastError = 304;
  p.LastExport = "/exp/";
  p.SysTray = true;
  p.OldIcon = 1;
  p.UseDarkMode = false;
  TSvSettings& s = p.Settings;
  s.CopySettings.NoCompress = "abc,zip";
  s.CopySettings.BufferSize = 1024;
  s.CopySettings.FTPBufferSize = 2048;
  s.CopySettings.CompMode = 2;
  s.SecCopySettings = {"b~", "s_", "bk", "sy", 2};
  s.ViewSettings.SizeProgress = s.ViewSettings.InstantShowTask = s.ViewSettings.StatusOnTop = true;
  s.ViewSettings.PlaySound = s.ViewSettings.ShowToolTips = false;
  s.ViewSettings.ShowNotifications = true;
  s.ViewSettings.AutoWaitTime = 9;
  s.ViewSettings.ComBgCol = 1;
  s.ViewSettings.ComFgCol = 2;
  s.ViewSettings.CustomCols = "ColorA=FFFFFF";
  s.StartSettings.NoSplashScreen = true;
  s.StartSettings.FailNotification = s.StartSettings.ScanOnStart = false;
  s.StartSettings.StartupDelay = 30;
  s.ShutdownSettings = {dmLogOff, true, 15};
  s.LogSettings.LogMode = 0x283;
  s.LogSettings.LogSize = 2000;
  s.LogSettings.DecimalSizes = true;
  s.LogSettings.MailLogPrefix = "XY";
  s.LogSettings.LogDelSettings = {2, 10, 2, 0};
  s.Directories.TaskDir = dir / "t/";
  s.Directories.LogDir = dir / "l/";
  s.Directories.TempDir = dir / "x/";
  s.OtherSettings.DefaultTask = "/d.buj";
  s.OtherSettings.DefDriveId = "Dev?";
  s.OtherSettings.MinPwdLength = 12;
  s.OtherSettings.MaxWaitTime = 7;
  s.OtherSettings.UseWizard = false;
  s.OtherSettings.VssLog = s.OtherSettings.SMTPLog = true;
  // Slot 3 is filled directly; the path is set twice, and the read-back check below only needs it
  // to survive Save.
  p.AutoTasks[3] = TAutoTask(dir / "docs/SvMain/a.buj");
  p.AutoTasks[3].TaskPath = dir / "docs/SvMain/a.buj";
  p.AutoTasks[3].BuProcess = asDailyAt;
  p.BackupList = {{"a.buj", false}, {"gone.buj", true}};
  p.RestoreList = {{"r.rsj", true}};
  p.VerifyList = {{"v.vfj", true}};
  p.CleanupList = {{"c.cuj", true}};
  p.CurrentTask = "a.buj";
  p.CurrentRest = "r.rsj";
  p.CurrentVerify = "v.vfj";
  p.CurrentClean = "c.cuj";
  p.Save(ctx);

  const std::string bytes = test::ReadFile(ini);
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the UTF-16 little-endian byte-order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");  // UTF-16LE with its mark
  const TUnicodeIniFile raw = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(raw.ReadString("Unicode", "Program", ""), "Savrin");
  // LogMode 0x283 is stored as a "$" hex word of four digits.
  EXPECT_EQ(raw.ReadString("Config", "Protocol", ""), "$0283");
  // LogDelSettings {2, 10, 2, 0} is saved as $1200A and reads back as Mode 2, Count 10, Auto 2.
  EXPECT_EQ(raw.ReadString("Config", "ProtocolDelete", ""), "$1200A");
  EXPECT_EQ(raw.ReadInteger("Utilities", "Count", 0), 1);
  // Save rewrites [Config] as a whole, so unknown keys such as Old are dropped while other
  // sections survive.
  EXPECT_FALSE(raw.ValueExists("Config", "Old"));
  // A marked list entry is written with a leading "&".
  EXPECT_EQ(raw.ReadString("MyBackup", "Task1", ""), "&gone.buj");

  TProgramSettings q;
  ASSERT_TRUE(q.Read(ini, ctx));
  EXPECT_EQ(q.FormPos.xprim, 11);
  EXPECT_EQ(q.FormPos.yprim, 12);
  EXPECT_EQ(q.FormPos.xmult, 13);
  EXPECT_EQ(q.FormPos.ymult, 14);
  EXPECT_EQ(q.FormPos.w, 900);
  EXPECT_EQ(q.FormPos.h, 700);
  EXPECT_EQ(q.FormPos.dpi, 120);
  EXPECT_EQ(q.ErrorCount, 2);
  EXPECT_EQ(q.LastError, 304);
  EXPECT_EQ(q.LastExport, "/exp/");
  EXPECT_TRUE(q.SysTray);
  EXPECT_EQ(q.OldIcon, 1);
  EXPECT_FALSE(q.UseDarkMode);
  const TSvSettings& t = q.Settings;
  // The merged NoCompress list is saved; reading it merges again without changing its start.
  EXPECT_EQ(t.CopySettings.NoCompress.find("7z,abc,ace"), 0u);
  EXPECT_EQ(t.CopySettings.BufferSize, 1024);
  EXPECT_EQ(t.CopySettings.FTPBufferSize, 2048);
  EXPECT_EQ(t.CopySettings.CompMode, 2);
  EXPECT_EQ(t.SecCopySettings.BakPrefix, "b~");
  EXPECT_EQ(t.SecCopySettings.SyncPrefix, "s_");
  EXPECT_EQ(t.SecCopySettings.BakSuffix, "bk");
  EXPECT_EQ(t.SecCopySettings.SyncSuffix, "sy");
  EXPECT_EQ(t.SecCopySettings.FileDateFormat, 2);
  EXPECT_TRUE(t.ViewSettings.SizeProgress && t.ViewSettings.InstantShowTask &&
              t.ViewSettings.StatusOnTop);
  EXPECT_FALSE(t.ViewSettings.PlaySound || t.ViewSettings.ShowToolTips);
  EXPECT_TRUE(t.ViewSettings.ShowNotifications);
  EXPECT_EQ(t.ViewSettings.AutoWaitTime, 9);
  EXPECT_EQ(t.ViewSettings.ComBgCol, 1);
  EXPECT_EQ(t.ViewSettings.ComFgCol, 2);
  EXPECT_EQ(t.ViewSettings.CustomCols, "ColorA=FFFFFF");
  EXPECT_TRUE(t.StartSettings.NoSplashScreen);
  EXPECT_FALSE(t.StartSettings.FailNotification || t.StartSettings.ScanOnStart);
  EXPECT_EQ(t.StartSettings.StartupDelay, 30);
  EXPECT_EQ(t.ShutdownSettings.DownMode, dmLogOff);
  EXPECT_TRUE(t.ShutdownSettings.LockComputer);
  EXPECT_EQ(t.ShutdownSettings.ShutdownDelay, 15);
  EXPECT_EQ(t.LogSettings.LogMode, 0x283);
  EXPECT_EQ(t.LogSettings.LogSize, 2000);
  EXPECT_TRUE(t.LogSettings.DecimalSizes);
  EXPECT_EQ(t.LogSettings.MailLogPrefix, "XY");
  EXPECT_EQ(t.LogSettings.LogDelSettings.Mode, 2);
  EXPECT_EQ(t.LogSettings.LogDelSettings.Count, 10);
  EXPECT_EQ(t.LogSettings.LogDelSettings.Auto, 2);
  EXPECT_EQ(t.Directories.TaskDir, dir / "t/");
  EXPECT_EQ(q.TaskDir, dir / "t/");
  EXPECT_EQ(q.LogDir, dir / "l/");
  // DefaultLogName follows the log folder once one is set.
  EXPECT_EQ(q.DefaultLogName, dir / "l/SvMain.log");
  EXPECT_EQ(q.TempDir, dir / "x/");
  EXPECT_EQ(t.OtherSettings.DefaultTask, "/d.buj");
  EXPECT_EQ(t.OtherSettings.DefDriveId, "Dev?");
  EXPECT_EQ(t.OtherSettings.MinPwdLength, 12);
  EXPECT_EQ(t.OtherSettings.MaxWaitTime, 7);
  EXPECT_FALSE(t.OtherSettings.UseWizard);
  EXPECT_TRUE(t.OtherSettings.VssLog && t.OtherSettings.SMTPLog);
  EXPECT_EQ(q.AutoTasks.size(), 16u);
  EXPECT_EQ(q.AutoTasks[3].TaskPath, dir / "docs/SvMain/a.buj");
  EXPECT_EQ(q.AutoTasks[3].BuProcess, asDailyAt);
  // Both flags are expected to be true once slot 3 holds a scheduled task.
  EXPECT_TRUE(q.AutoActive);
  EXPECT_TRUE(q.WaitActive);
  EXPECT_EQ(q.AutoTaskIndexOf(dir / "docs/SvMain/a.buj"), 3);
  // An unmarked entry whose file is missing is dropped; a marked one kept.
  // (a.buj counts from the task folder in use, which is now t/.)
  EXPECT_EQ(q.BackupList, (std::vector<TTaskListEntry>{{"gone.buj", true}}));
  EXPECT_EQ(q.RestoreList, (std::vector<TTaskListEntry>{{"r.rsj", true}}));
  EXPECT_EQ(q.VerifyList, (std::vector<TTaskListEntry>{{"v.vfj", true}}));
  EXPECT_EQ(q.CleanupList, (std::vector<TTaskListEntry>{{"c.cuj", true}}));
  EXPECT_EQ(q.CurrentTask, "a.buj");
  EXPECT_EQ(q.CurrentRest, "r.rsj");
  EXPECT_EQ(q.CurrentVerify, "v.vfj");
  EXPECT_EQ(q.CurrentClean, "c.cuj");
}

TEST_F(ProgramSettingsTest, OneValueWriters) {
  WriteIni("LastError=1\r\nBufferSize=99\r\n");
  // Each writer opens the existing file and changes one key only; BufferSize must stay 99.
  SaveLastError(ini, 205);
  SaveDefaultTask(ini, "/x.buj");
  const TUnicodeIniFile raw = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(raw.ReadInteger("Config", "LastError", 0), 205);
  EXPECT_EQ(raw.ReadString("Config", "DefaultTask", ""), "/x.buj");
  EXPECT_EQ(raw.ReadInteger("Config", "BufferSize", 0), 99);
}

}  // namespace
}  // namespace sv
