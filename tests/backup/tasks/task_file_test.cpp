/*
 * Reads, writes and updates task files through TBackupForm, mostly using fixtures from the test
 * data tasks folder. A test loads a file, checks fields, writes copies to a temporary folder and
 * reads single keys back with ReadValue, which yields "<missing>" for an absent key. After a run,
 * UpdateTaskStatistics writes counters into the sections the folders were read from. Further tests
 * cover bounds on numbers read, volume label lookup, and a form subclass that cancels partway
 * through a load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/comma_text.h"
#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/foundation/fake_volumes.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadValue;
using test::SectionKeys;
using test::TempDir;

// Returns the path of a fixture in the test data tasks folder; tests that only read use the
// fixture in place.
std::string Fixture(const char* name) { return test::DataPath(std::string("tasks/") + name).string(); }

// A copy of a fixture in a temporary folder, so a test may change it.
std::string CopyFixture(const TempDir& dir, const char* name) {
  const std::string target = dir / name;
  // overwrite_existing lets a test copy the same fixture into one folder again, as the bounds test
  // does for each case.
  fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
  return target;
}

TEST(TaskFileTest, ReadsEveryGlobalKeyOfTheFullFixture) {
  TBackupForm form;
  // The true argument loads a whole task, while false only appends folders to the current task.
  // iaNone resolves source volumes without prompting, as the cancel test shows.
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  const TBackupTaskData& t = form.Task;
  EXPECT_FALSE(t.BuFtp);
  EXPECT_EQ(t.Destination, "/srv/backup/%date%");
  // In memory the note holds real quotes, which the file stores as '#', as the write-back test
  // shows.
  EXPECT_EQ(t.TaskNote, "First line,\"second line\",say \"hi\"");
  EXPECT_EQ(t.DriveId, "Drv?");
  EXPECT_EQ(t.MaxRate, 250);
  EXPECT_FALSE(t.FullSpeed);
  EXPECT_EQ(t.TaskPriority, 4);
  EXPECT_EQ(t.MailMode, mmError);
  EXPECT_TRUE(t.Verify);
  EXPECT_TRUE(t.ResetArchiveDest);
  EXPECT_TRUE(t.Compress);
  EXPECT_TRUE(t.CompressAsZip);
  EXPECT_EQ(t.AktNoComp, (std::vector<std::string>{"jpg", "mp3", "zip"}));
  EXPECT_TRUE(t.Encrypt);
  EXPECT_EQ(t.KeyLength, kl256);
  EXPECT_EQ(t.LastCrypt, 1);
  EXPECT_EQ(t.FnMode, tcLower);
  EXPECT_EQ(t.TaskBufferSize, 1048576);
  EXPECT_EQ(t.CopyTimeout, 120);
  EXPECT_EQ(t.TimeOutMax, 7);
  EXPECT_TRUE(t.ShowErrors);
  EXPECT_EQ(t.TaskProtMode, 0x86);
  EXPECT_EQ(t.TaskLogName, "%taskname%.log");
  EXPECT_EQ(t.DeltaTime, 3);
  EXPECT_EQ(t.DstIgnore, 1);
  EXPECT_EQ(t.CompareMode, 2);
  EXPECT_FALSE(t.IgnoreJunctions);
  EXPECT_TRUE(t.UseJunctions);
  EXPECT_TRUE(t.FollowJunctions);
  EXPECT_TRUE(t.ScanDirs && t.NoWriteCache && t.WriteTsFile && t.SkipDir && t.DisplayOff &&
              t.NoVolCheck);
  EXPECT_EQ(t.ReplMode, cpSimple);
  EXPECT_EQ(t.ReplChar, U'_');
  EXPECT_EQ(t.UserAccount, "netuser");
  EXPECT_EQ(t.UserZipName, "Mine-%date%");
  EXPECT_EQ(t.SyncMode, 2);
  EXPECT_TRUE(t.SyncBefore);
  EXPECT_TRUE(t.KeepBak);
  EXPECT_EQ(t.BakSec.DirMode, sdSubDir);
  EXPECT_EQ(t.BakSec.DirPrefix, "~old");
  EXPECT_EQ(t.BakSec.FileSuffix, "bak-#");
  EXPECT_EQ(t.BakSec.MaxHist, 5);
  EXPECT_EQ(t.BakSec.AgeInWeeks, 4);
  EXPECT_EQ(t.BakSec.MinHist, 2);
  EXPECT_TRUE(t.KeepSync);
  EXPECT_EQ(t.SyncSec.DirMode, sdSepDir);
  EXPECT_EQ(t.SyncSec.DirPrefix, "_gone");
  EXPECT_EQ(t.SyncSec.DirSuffix, "%bdate%");
  EXPECT_TRUE(t.CopyNoAttributes);
  EXPECT_TRUE(t.EmptyDirs);
  EXPECT_EQ(t.BuPreCmd.Command, "\"/usr/bin/pre\" --now");
  EXPECT_EQ(t.BuPreCmd.Wait, 8202);
  EXPECT_EQ(t.BuPreCmd.ErrorLevel, 3);
  EXPECT_EQ(t.BuPostCmd.Command, "/usr/bin/post");
  EXPECT_EQ(t.BuPostCmd.ErrorLevel, 6);
  EXPECT_EQ(t.BackupCount, 12);
  // LastBackup is read from the fixed text form that a write produces.
  EXPECT_DOUBLE_EQ(t.LastBackupTime, EncodeDateTime(2025, 3, 4, 5, 6, 7, 0));
  EXPECT_EQ(t.MaskExprs, (std::vector<std::string>{"cache", "old stuff"}));
  // A task that has just been read counts as saved.
  EXPECT_EQ(form.EditStatus, esSaved);
}

TEST(TaskFileTest, ReadsFtpProxyAndMailSectionsOfTheFullFixture) {
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  const TFtpParams& f = form.Task.FtpPar;
  EXPECT_EQ(f.Host, "ftp.example.org");
  EXPECT_EQ(f.Port, 2121);
  EXPECT_EQ(f.Directory, "/backup");
  EXPECT_EQ(f.SecureMode, 1);
  EXPECT_FALSE(f.Passive);
  EXPECT_TRUE(f.UseTimeOffset);
  EXPECT_EQ(f.TimeOffset, 120);
  EXPECT_EQ(f.ConnAttempts, 3);
  EXPECT_EQ(f.ConnTimeout, 15000);
  EXPECT_EQ(f.ResponseTimeOut, 30000);
  EXPECT_EQ(f.CaseMode, tcUpper);
  EXPECT_EQ(f.InvalidChars, ": ?");
  EXPECT_EQ(f.Proxy.Server, "proxy.example.org");
  EXPECT_EQ(f.Proxy.Port, 8021);
  EXPECT_EQ(f.Proxy.Mode, 4);
  const TMailData& m = form.Task.MailData;
  EXPECT_EQ(m.SMTP, "smtp.example.org");
  EXPECT_EQ(m.Port, 587);
  EXPECT_EQ(m.SecureMode, stExplicit);
  EXPECT_EQ(m.LogMode, mmError);
  EXPECT_EQ(m.ZipMode, zmYes);
  EXPECT_EQ(m.Attachments, "/tmp/one.txt,\"/tmp/two files.txt\"");
}

TEST(TaskFileTest, ReadsSourceFoldersOfTheFullFixture) {
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  ASSERT_EQ(form.DirCount(), 2);
  const TExtensionList& a = form.Dir(0);
  EXPECT_TRUE(a.Selected);
  EXPECT_FALSE(a.IsAvailable);
  EXPECT_EQ(a.VPath, "/nonexistent/savrin/docs");
  EXPECT_EQ(a.FFilter->Mode(), fmExclude);
  EXPECT_EQ(a.FFilter->Filter(), "*.tmp|~*.*");  // the filter completes masks
  EXPECT_TRUE(a.EFilter->Regular());
  EXPECT_EQ(a.EFilter->Mode(), fmInclude);
  EXPECT_EQ(a.TmPeriod.Mode, tmSpan);
  EXPECT_EQ(a.TmPeriod.TmRef, trBoth);
  EXPECT_EQ(a.TmPeriod.Days, 10);
  EXPECT_DOUBLE_EQ(a.TmPeriod.Dat1, EncodeDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(a.TmPeriod.Dat2, EncodeDate(2024, 12, 31));
  // DayTime is a fraction of a day and is not exact in binary, so it is compared with a tolerance.
  EXPECT_NEAR(a.TmPeriod.DayTime, EncodeTime(7, 30, 0, 0), 1e-9);
  EXPECT_EQ(a.SizeLimits.Mode, szBetween);
  EXPECT_EQ(a.SizeLimits.MinSize, 1024);
  EXPECT_EQ(a.SizeLimits.MaxSize, 1048576);
  EXPECT_EQ(a.Attributes.Archive, amInclude);
  EXPECT_EQ(a.Attributes.ReadOnly, amExclude);
  EXPECT_EQ(a.ICount, 42);
  // The result is 1 * 2^32 + 4294967295 = 8589934591, so the low word -1 is taken as an unsigned
  // 32-bit value.
  EXPECT_EQ(a.IBytes, 8589934591LL);  // ByteCountH 1, ByteCountL -1
  EXPECT_EQ(a.SyncCount, 5u);
  EXPECT_EQ(a.InclMode, buInclude);
  EXPECT_EQ(a.Include.Names(), (std::vector<std::string>{"DOC", "TXT", "<ohne>"}));
  EXPECT_EQ(a.DirMask, (std::vector<std::string>{"tmp", "old files"}));
  ASSERT_EQ(a.SubDirList.Count(), 1);
  // Sub folders are read back as full paths under the source, with a trailing slash.
  EXPECT_EQ(a.SubDirList.Strings(0), "/nonexistent/savrin/docs/sub one/");
  EXPECT_FALSE(a.DoUpdate);
  const TExtensionList& b = form.Dir(1);
  EXPECT_FALSE(b.Selected);
  EXPECT_EQ(b.SubDirMode, sdmFiles);
  EXPECT_EQ(b.InclMode, buExclude);
  EXPECT_EQ(b.Exclude.Names(), (std::vector<std::string>{"RAW"}));
}

// Reading the fixture and writing it twice gives the same bytes: every key
// read is written back as it was read (the fixture holds no passwords, so
// no random salt gets in the way).
TEST(TaskFileTest, FullFixtureWritesBackStably) {
  TempDir dir;
  TBackupForm first;
  ASSERT_TRUE(first.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  ASSERT_TRUE(first.WriteTaskFile(dir / "a.buj"));
  TBackupForm second;
  ASSERT_TRUE(second.ReadTaskFile(dir / "a.buj", true, iaNone));
  ASSERT_TRUE(second.WriteTaskFile(dir / "b.buj"));
  EXPECT_EQ(test::ReadFile(dir / "a.buj"), test::ReadFile(dir / "b.buj"));
  // Sections in the order a full write creates them.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(dir / "a.buj");
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"Unicode", "Global", "Ftp", "Proxy", "Mail", "User",
                                      "DirFilter", "Dir000", "Dir001"}));
  EXPECT_EQ(ini.ReadString("Global", "LastBackup", ""), "2025-03-04 05:06:07");
  EXPECT_EQ(ini.ReadString("Global", "Note", ""), "First line,#second line#,say #hi#");
}

TEST(TaskFileTest, PasswordsRoundTripDecoded) {
  TempDir dir;
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = dir / "dest";
  form.Task.TaskPwd = "task secret";
  form.Task.Encrypt = true;
  form.Task.FixPassword = true;
  // A non-ASCII password must survive encoding and decoding unchanged.
  form.Task.CryptPwd = "crypt-Pässwort";
  form.Task.UserAccount = "me";
  form.Task.UserPwd = "share pwd";
  form.Task.FtpPar.Password = "ftp pwd";
  form.Task.FtpPar.Proxy.Password = "proxy pwd";
  form.Task.MailData.Password = "mail pwd";
  form.Task.MailData.CryptKey = "zip pwd";
  form.Task.MailData.ZipMode = zmEncrypt;
  // With CmdEnc set, a pre-command that contains quotes must still read back unchanged.
  form.Task.CmdEnc = 1;
  form.Task.BuPreCmd.Command = "/bin/echo \"secret\"";
  form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
  form.Dir(0).VPath = form.Dir(0).SPath = dir / "src";
  ASSERT_TRUE(form.WriteTaskFile(dir / "t.buj"));
  // The stored task password differs from the plain text; the other password keys are checked only
  // through the round trip.
  EXPECT_NE(ReadValue(dir / "t.buj", "Global", "TaskPwd"), "task secret");

  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(dir / "t.buj", true, iaNone));
  EXPECT_EQ(back.Task.TaskPwd, "task secret");
  EXPECT_EQ(back.Task.CryptPwd, "crypt-Pässwort");
  EXPECT_TRUE(back.Task.FixPassword);
  EXPECT_EQ(back.Task.UserPwd, "share pwd");
  EXPECT_EQ(back.Task.FtpPar.Password, "ftp pwd");
  EXPECT_EQ(back.Task.FtpPar.Proxy.Password, "proxy pwd");
  EXPECT_EQ(back.Task.MailData.Password, "mail pwd");
  EXPECT_EQ(back.Task.MailData.CryptKey, "zip pwd");
  EXPECT_EQ(back.Task.MailData.ZipMode, zmEncrypt);
  EXPECT_EQ(back.Task.BuPreCmd.Command, "/bin/echo \"secret\"");
}

TEST(TaskFileTest, EmptyTaskWritesNineKeysAndKeepsAnEmptyNoCompressList) {
  TempDir dir;
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = dir / "dest";
  // An empty no-compress list differs from a missing key: it is written as a lone '#', while a
  // missing key takes the program list.
  form.Task.AktNoComp.clear();
  ASSERT_TRUE(form.WriteTaskFile(dir / "e.buj"));
  // A task with no folders writes exactly these Global keys, in this order.
  EXPECT_EQ(SectionKeys(dir / "e.buj", "Global"),
            (std::vector<std::string>{"Destination", "Compress", "CompressAsZip", "NoCompTypes",
                                      "DestMode", "ZipDefault", "ZipName", "LastBackup",
                                      "DirCount"}));
  EXPECT_EQ(ReadValue(dir / "e.buj", "Global", "NoCompTypes"), "#");

  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(dir / "e.buj", true, iaNone));
  EXPECT_TRUE(back.Task.AktNoComp.empty());
  EXPECT_EQ(back.Task.Destination, dir / "dest");
  EXPECT_EQ(back.DirCount(), 0);
  // A task that never ran reads back with a LastBackup time of 0.
  EXPECT_DOUBLE_EQ(back.Task.LastBackupTime, 0);
}

TEST(TaskFileTest, EmptyTaskFixtureReadsBack) {
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("empty_task.buj"), true, iaNone));
  EXPECT_TRUE(form.Task.AktNoComp.empty());
  EXPECT_TRUE(form.Task.Compress);
  EXPECT_EQ(form.Task.ZipName, "SV-Zip-%date%");
}

TEST(TaskFileTest, MissingNoCompressKeyTakesTheProgramList) {
  TempDir dir;
  test::WriteFile(dir / "t.buj", "[Global]\r\nDirCount=0\r\n");
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(dir / "t.buj", true, iaNone));
  // The comparison is made in comma-text form against the no-compress setting of the current
  // globals.
  EXPECT_EQ(ListToCommaText(form.Task.AktNoComp),
            TSuiteGlobals::Current().ProgramSettings.CopySettings.NoCompress);
}

// The program's compression preference (0 none, 1 zip, 2 gzip) decides for
// new tasks and for task files without a "Compress" key; a stored key wins.
TEST(TaskFileTest, CompressionPreferenceFillsWhatTheTaskLeavesOpen) {
  TempDir dir;
  test::WriteFile(dir / "nokey.buj", "[Global]\r\nDirCount=0\r\n");
  test::WriteFile(dir / "off.buj", "[Global]\r\nCompress=0\r\nDirCount=0\r\n");
  test::WriteFile(dir / "on.buj", "[Global]\r\nCompress=1\r\nDirCount=0\r\n");
  // Worked case for preference 2: a new task compresses but not as zip, and a file without the key
  // compresses without zip. A stored 0 or 1 overrides the preference in every case.
  const struct {
    int pref;
    bool new_compress, new_as_zip, nokey_compress;
  } cases[] = {{0, false, false, false}, {1, true, true, true}, {2, true, false, true}};
  for (const auto& c : cases) {
    TSuiteGlobals globals;
    globals.ProgramSettings.CopySettings.CompMode = c.pref;
    ScopedSuiteGlobals scope(globals);
    TBackupForm form;
    form.NewEmptyTask();
    EXPECT_EQ(form.Task.Compress, c.new_compress) << c.pref;
    EXPECT_EQ(form.Task.CompressAsZip, c.new_as_zip) << c.pref;
    // The same form is reused for each read, so every load must replace the previous Compress
    // value.
    ASSERT_TRUE(form.ReadTaskFile(dir / "nokey.buj", true, iaNone));
    EXPECT_EQ(form.Task.Compress, c.nokey_compress) << c.pref;
    EXPECT_FALSE(form.Task.CompressAsZip) << c.pref;
    ASSERT_TRUE(form.ReadTaskFile(dir / "off.buj", true, iaNone));
    EXPECT_FALSE(form.Task.Compress) << c.pref;
    ASSERT_TRUE(form.ReadTaskFile(dir / "on.buj", true, iaNone));
    EXPECT_TRUE(form.Task.Compress) << c.pref;
  }
}

TEST(TaskFileTest, GapsInDirSectionsLoadTwoFoldersAndRenumberOnWrite) {
  TempDir dir;
  // gaps.buj has sections Dir000 and Dir002 but no Dir001, as the update checks below show.
  const std::string file = CopyFixture(dir, "gaps.buj");
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  ASSERT_EQ(form.DirCount(), 2);
  EXPECT_EQ(form.Dir(0).VPath, "/nonexistent/savrin/a");
  EXPECT_EQ(form.Dir(1).VPath, "/nonexistent/savrin/c");
  // A folder without BackupMode backs up all of its types.
  EXPECT_EQ(form.Dir(0).InclMode, buExclude);
  EXPECT_TRUE(form.Dir(0).Exclude.Empty());

  // The counters of a run go to the sections the folders came from.
  form.Dir(0).ICount = 30;
  form.Dir(0).IBytes = 3000;
  form.Dir(1).ICount = 50;
  // (2 << 32) + 5 splits into ByteCountH 2 and ByteCountL 5.
  form.Dir(1).IBytes = (int64_t{2} << 32) + 5;
  form.Dir(1).SyncCount = 9;
  form.StartTime = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
  // Updates the file in place. Counters go to Dir000 and Dir002, and Dir001 stays absent.
  // BackupCount goes from 1 to 2, LastBackup takes StartTime, and ChangedEnc is written as 0.
  form.UpdateTaskStatistics(file);
  // An update logs nothing when it succeeds; the missing-file test shows the one line a failure
  // adds.
  EXPECT_TRUE(form.LogLines.empty());
  EXPECT_EQ(ReadValue(file, "Dir000", "FileCount"), "30");
  EXPECT_EQ(ReadValue(file, "Dir000", "ByteCountL"), "3000");
  EXPECT_EQ(ReadValue(file, "Dir002", "FileCount"), "50");
  EXPECT_EQ(ReadValue(file, "Dir002", "ByteCountH"), "2");
  EXPECT_EQ(ReadValue(file, "Dir002", "ByteCountL"), "5");
  EXPECT_EQ(ReadValue(file, "Dir002", "SyncCount"), "9");
  EXPECT_EQ(ReadValue(file, "Dir001", "FileCount"), "<missing>");
  EXPECT_EQ(ReadValue(file, "Global", "BackupCount"), "2");
  EXPECT_EQ(ReadValue(file, "Global", "LastBackup"), "2026-01-02 03:04:05");
  EXPECT_EQ(ReadValue(file, "Global", "ChangedEnc"), "0");

  // A full write numbers the folders without gaps, so no Dir002 remains.
  ASSERT_TRUE(form.WriteTaskFile(dir / "renumbered.buj"));
  EXPECT_EQ(ReadValue(dir / "renumbered.buj", "Global", "DirCount"), "2");
  EXPECT_EQ(ReadValue(dir / "renumbered.buj", "Dir000", "Source"), "/nonexistent/savrin/a");
  EXPECT_EQ(ReadValue(dir / "renumbered.buj", "Dir001", "Source"), "/nonexistent/savrin/c");
  EXPECT_EQ(ReadValue(dir / "renumbered.buj", "Dir002", "Source"), "<missing>");
}

TEST(TaskFileTest, ReplacementSourceFolderCountersGoToItsSection) {
  TempDir dir;
  const std::string file = dir / "r.buj";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteInteger("Global", "DirCount", 3);
    ini.WriteString("Dir001", "Source", "/nonexistent/savrin/b");
    ini.WriteInteger("Dir001", "FileCount", 1);
    ini.WriteString("Dir002", "Source", "/nonexistent/savrin/c");
    ini.WriteInteger("Dir002", "FileCount", 2);
  }
  TBackupForm form;
  // A replacement source folder stands in for the stored ones: only one folder is loaded, and it
  // is marked for a rescan.
  form.ReplSourceDir = dir / "other";
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  ASSERT_EQ(form.DirCount(), 1);
  EXPECT_EQ(form.Dir(0).VPath, dir / "other");
  EXPECT_TRUE(form.Dir(0).DoUpdate);
  form.Dir(0).ICount = 77;
  form.UpdateTaskStatistics(file);
  // The replacement takes the section of the first folder present, Dir001. Dir002 keeps its old
  // count, and no Dir000 is created.
  EXPECT_EQ(ReadValue(file, "Dir001", "FileCount"), "77");
  EXPECT_EQ(ReadValue(file, "Dir002", "FileCount"), "2");
  EXPECT_FALSE(TUnicodeIniFile::CreateForRead(file).SectionExists("Dir000"));
}

TEST(TaskFileTest, OldFormatTaskReadsWithItsOlderKeys) {
  TempDir dir;
  const std::string file = CopyFixture(dir, "old_format.buj");
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  const TBackupTaskData& t = form.Task;
  EXPECT_EQ(t.TaskNote, "Old \"task\"");
  EXPECT_EQ(t.CompareMode, 2);         // CompareExact=1, CompareSize=1
  EXPECT_TRUE(t.EncryptFilenames);     // EncrypFilenames wins
  EXPECT_FALSE(t.ClearDest);           // never for a zip method
  EXPECT_TRUE(t.Encrypt);
  EXPECT_FALSE(t.FixPassword);         // no password stored
  EXPECT_EQ(t.MaxRate, 80);            // Speed of the Ftp section
  EXPECT_EQ(t.BakSec.FileSuffix, "bak-#");
  EXPECT_EQ(t.BakSec.MaxHist, 5);
  EXPECT_EQ(t.MailMode, mmNone);       // SendMail missing
  EXPECT_EQ(t.MailData.LogMode, mmAlways);  // SendLog=1
  EXPECT_EQ(t.MailData.ZipMode, zmYes);     // encrypted zip without a key
  EXPECT_EQ(t.MaskExprs, (std::vector<std::string>{"temp"}));
  ASSERT_EQ(form.DirCount(), 1);
  const TExtensionList& e = form.Dir(0);
  EXPECT_EQ(e.InclMode, buExclude);
  EXPECT_EQ(e.FFilter->Mode(), fmOff);  // "*.*" is everything
  EXPECT_EQ(e.FFilter->Filter(), "*");
  EXPECT_EQ(e.TmPeriod.Mode, tmAll);    // TimeMode=9
  EXPECT_EQ(e.SizeLimits.MinSize, 100);
  EXPECT_EQ(e.SizeLimits.MaxSize, 17179869184LL);
  EXPECT_TRUE(e.DoUpdate);              // FileCount=-1

  // After the update, Global holds neither Program nor Version, and the Unicode section holds
  // Program.
  form.UpdateTaskStatistics(file);
  EXPECT_EQ(ReadValue(file, "Global", "Program"), "<missing>");
  EXPECT_EQ(ReadValue(file, "Global", "Version"), "<missing>");
  EXPECT_EQ(ReadValue(file, "Unicode", "Program"), "Savrin");
}

TEST(TaskFileTest, RescanFlagCarriesOverToLaterFolders) {
  TempDir dir;
  const std::string file = dir / "t.buj";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteInteger("Global", "DirCount", 3);
    for (int i = 0; i < 3; ++i) {
      const std::string s = "Dir00" + std::to_string(i);
      ini.WriteString(s, "Source", "/nonexistent/" + std::to_string(i));
      // Only the middle folder asks for a rescan, through FileCount -1.
      ini.WriteInteger(s, "FileCount", i == 1 ? -1 : 4);
      ini.WriteInteger(s, "ByteCountH", 0);
      ini.WriteInteger(s, "ByteCountL", 4);
    }
  }
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  ASSERT_EQ(form.DirCount(), 3);
  EXPECT_FALSE(form.Dir(0).DoUpdate);
  EXPECT_TRUE(form.Dir(1).DoUpdate);
  // Once one folder needs a rescan, every later folder is marked too, but earlier ones are not.
  EXPECT_TRUE(form.Dir(2).DoUpdate);
}

TEST(TaskFileTest, LastBackupReadsTheFixedFormAndTheLocaleForm) {
  TempDir dir;
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"2025-03-04 05:06:07", EncodeDateTime(2025, 3, 4, 5, 6, 7, 0)},
      {"Tue Mar  4 05:06:07 2025", EncodeDateTime(2025, 3, 4, 5, 6, 7, 0)},  // C locale
      {"no date", 0},
      {"", 0},
  };
  // Text that parses in neither form, and an empty value, both give 0.
  for (const Case& c : cases) {
    test::WriteFile(dir / "t.buj", std::string("[Global]\r\nLastBackup=") + c.text + "\r\n");
    TBackupForm form;
    ASSERT_TRUE(form.ReadTaskFile(dir / "t.buj", true, iaNone));
    EXPECT_DOUBLE_EQ(form.Task.LastBackupTime, c.expected) << c.text;
  }
}

TEST(TaskFileTest, ReadOnlyTaskFileIsUpdatedAndStaysReadOnly) {
  TempDir dir;
  // The copy is then made read-only with mode 0444. The update must still write it, and afterwards
  // no write bit may be set.
  const std::string file = CopyFixture(dir, "gaps.buj");
  ::chmod(file.c_str(), 0444);
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  EXPECT_EQ(form.Task.BackupCount, 1);
  form.UpdateTaskStatistics(file);
  EXPECT_EQ(form.Task.BackupCount, 2);
  EXPECT_EQ(ReadValue(file, "Global", "BackupCount"), "2");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST(TaskFileTest, MissingTaskFileIsLoggedAfterARun) {
  TempDir dir;
  TBackupForm form;
  // Updating a missing file logs one line and does not create the file, so a later read fails.
  form.UpdateTaskStatistics(dir / "gone.buj");
  ASSERT_EQ(form.LogLines.size(), 1u);
  EXPECT_NE(form.LogLines[0].find("Could not update task file"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "gone.buj"));
  EXPECT_FALSE(form.ReadTaskFile(dir / "gone.buj", true, iaNone));
}

TEST(TaskFileTest, ExportWritesTheChosenEntriesInTheirOrder) {
  TempDir dir;
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
  form.Dir(2).VPath = form.Dir(2).SPath = "/nonexistent/savrin/third";
  // Indexes choose both the folders and their order: folder 2 becomes Dir000 and folder 0 becomes
  // Dir001, while folder 1 is left out.
  const std::vector<int32_t> indexes = {2, 0};
  ASSERT_TRUE(form.WriteTaskFile(dir / "x.buj", &indexes));
  EXPECT_EQ(ReadValue(dir / "x.buj", "Global", "DirCount"), "2");
  EXPECT_EQ(ReadValue(dir / "x.buj", "Dir000", "Source"), "/nonexistent/savrin/third");
  EXPECT_EQ(ReadValue(dir / "x.buj", "Dir001", "Source"), "/nonexistent/savrin/docs");
  // The task being edited stays the loaded one.
  EXPECT_EQ(form.LoadedTaskName, Fixture("full_task.buj"));
}

TEST(TaskFileTest, ImportAppendsFoldersAndKeepsTheTask) {
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("gaps.buj"), true, iaNone));
  form.Task.Destination = "/elsewhere";
  // Appending keeps the task settings. Two folders from gaps plus two from the full fixture make
  // four, and the first imported one sits at index 2.
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), false, iaNone));
  EXPECT_EQ(form.Task.Destination, "/elsewhere");
  EXPECT_EQ(form.Task.DestMode, 1);
  ASSERT_EQ(form.DirCount(), 4);
  EXPECT_EQ(form.Dir(2).VPath, "/nonexistent/savrin/docs");
}

TEST(TaskFileTest, ErrorListOptionIsBit0x400OfLogFile) {
  TempDir dir;
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(Fixture("full_task.buj"), true, iaNone));
  // LogFile holds the log mode, plus bit 0x400 when ShowErrors is on; with it off, only 0x86 is
  // written.
  form.Task.ShowErrors = false;
  ASSERT_TRUE(form.WriteTaskFile(dir / "t.buj"));
  EXPECT_EQ(ReadValue(dir / "t.buj", "Global", "LogFile"), std::to_string(0x86));
}

TEST(TaskFileTest, PendingEncryptionChangeSurvivesASave) {
  TempDir dir;
  TBackupForm form;
  form.NewEmptyTask();
  form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
  form.Dir(0).VPath = form.Dir(0).SPath = "/nonexistent/src";
  form.Task.DestMode = 4;
  form.Task.Encrypt = true;  // switched on since the last run (LastCrypt 0)
  ASSERT_TRUE(form.WriteTaskFile(dir / "t.buj"));
  // Encrypt is on while LastCrypt is 0, so ChangedEnc is written as 1.
  EXPECT_EQ(ReadValue(dir / "t.buj", "Global", "ChangedEnc"), "1");
  TBackupForm again;
  ASSERT_TRUE(again.ReadTaskFile(dir / "t.buj", true, iaNone));
  // Reading and saving again keeps the flag; only the update after a run writes it as 0.
  ASSERT_TRUE(again.WriteTaskFile(dir / "t.buj"));
  EXPECT_EQ(ReadValue(dir / "t.buj", "Global", "ChangedEnc"), "1");
  again.UpdateTaskStatistics(dir / "t.buj");
  EXPECT_EQ(ReadValue(dir / "t.buj", "Global", "ChangedEnc"), "0");
}

TEST(TaskFileTest, UnwritableTargetReportsSaveError) {
  TempDir dir;
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  form.NewEmptyTask();
  // The parent folder does not exist, so the write fails, reports one error through the prompts
  // and leaves ActTaskName empty.
  EXPECT_FALSE(form.WriteTaskFile(dir / "missing/folder/t.buj"));
  ASSERT_EQ(prompts.Errors.size(), 1u);
  EXPECT_NE(prompts.Errors[0].find("Error saving task"), std::string::npos);
  EXPECT_TRUE(form.ActTaskName.empty());
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(TaskFileTest, TaggedSubFoldersAreKeptWhileTheSourceIsAway) {
  test::TempDir dir;
  fs::create_directories(dir / "src/kept one");
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = dir / "dest";
  for (const std::string& src : {dir / "src", std::string("/nonexistent/away")}) {
    auto e = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    e->VPath = e->SPath = src;
    // Each source gets three sub folders: one that exists under dir/src, one that exists nowhere,
    // and one added with the second argument true.
    e->SubDirList.Add(src + "/kept one/");
    e->SubDirList.Add(src + "/gone/");
    e->SubDirList.Add(src + "/by filter/", true);
    form.AddDir(std::move(e));
  }
  ASSERT_TRUE(form.WriteTaskFile(dir / "t.buj"));
  // The present source keeps only its existing sub folder, stored relative and quoted, while the
  // absent source keeps two of its three entries.
  EXPECT_EQ(ReadValue(dir / "t.buj", "Dir000", "SubCount"), "1");
  EXPECT_EQ(ReadValue(dir / "t.buj", "Dir000", "SubDir000"), "\"kept one\"");
  EXPECT_EQ(ReadValue(dir / "t.buj", "Dir001", "SubCount"), "2");
  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(dir / "t.buj", true, iaNone));
  ASSERT_EQ(back.Dir(0).SubDirList.Count(), 1);
  EXPECT_EQ(back.Dir(0).SubDirList.Strings(0), dir / "src/kept one/");
  EXPECT_EQ(back.Dir(1).SubDirList.Count(), 2);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A form whose second source folder is cancelled by the user.
class CancellingForm : public TBackupForm {
 public:
  // Records each Prompt flag and returns the path unchanged. On the second call it returns a
  // nonzero code, which the load treats as a cancel.
  int ResolveSourceDir(const std::string& SourcePath, const std::string&, std::string&,
                       std::string&, std::string& Resolved, bool Prompt) override {
    prompts.push_back(Prompt);
    Resolved = SourcePath;
    return prompts.size() == 2 ? 1223 : 0;
  }
  std::vector<bool> prompts;
};

TEST(TaskFileTest, CancelledVolumePromptAbortsTheLoad) {
  test::TempDir dir;
  const std::string file = dir / "t.buj";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteInteger("Global", "DirCount", 3);
    for (int i = 0; i < 3; ++i) {
      ini.WriteString("Dir00" + std::to_string(i), "Source", "/nonexistent/" + std::to_string(i));
    }
  }
  CancellingForm form;
  // With iaPrompt, every call passes true. The load fails at the second folder, and the third is
  // never resolved.
  EXPECT_FALSE(form.ReadTaskFile(file, true, iaPrompt));
  EXPECT_EQ(form.prompts, (std::vector<bool>{true, true}));
  ASSERT_EQ(form.DirCount(), 2);  // the folders read so far stay
  CancellingForm quiet;
  // Without prompting, the same code still aborts the load.
  EXPECT_FALSE(quiet.ReadTaskFile(file, true, iaNone));
  EXPECT_EQ(quiet.prompts, (std::vector<bool>{false, false}));
}

TEST(TaskFileTest, MissingVolumeIsNotReadyOrSkipped) {
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  std::string rel, drive, resolved;
  // An unknown label gives one code without a prompt and another with one. With NoVolCheck the
  // label is not checked, and the path comes back as given.
  EXPECT_EQ(form.ResolveSourceDir("/media/x/data", "NO-SUCH-LABEL-42", rel, drive, resolved, false),
            15);
  EXPECT_EQ(form.ResolveSourceDir("/media/x/data", "NO-SUCH-LABEL-42", rel, drive, resolved, true),
            1246);  // the headless answer to "insert medium" is Skip
  form.Task.NoVolCheck = true;
  EXPECT_EQ(form.ResolveSourceDir("/media/x/data", "NO-SUCH-LABEL-42", rel, drive, resolved, true),
            0);
  EXPECT_EQ(resolved, "/media/x/data");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Hand-edited or hostile numbers are brought into their bounds when read.
TEST(TaskFileTest, NumbersAreBoundedWhenRead) {
  struct Case {
    const char* key;
    const char* value;
    std::function<int64_t(const TBackupTaskData&)> field;
    int64_t expected;
  };
  // BufferSize is clamped to 4096 through 64 MiB, and a negative value takes 0x400000. Timeout is
  // clamped to 0 through 3600 and TimeoutMax to 0 through 1000. A negative Timespan gives 0, a
  // ZipSize of 0 or below gives 0, and a positive size below 65536 is raised to 65536.
  const Case cases[] = {
      {"BufferSize", "2147483647", [](const TBackupTaskData& t) { return t.TaskBufferSize; }, 64 * 1024 * 1024},
      {"BufferSize", "12", [](const TBackupTaskData& t) { return t.TaskBufferSize; }, 4096},
      {"BufferSize", "-1", [](const TBackupTaskData& t) { return t.TaskBufferSize; }, 0x400000},
      {"Timeout", "2147483647", [](const TBackupTaskData& t) { return t.CopyTimeout; }, 3600},
      {"Timeout", "-60", [](const TBackupTaskData& t) { return t.CopyTimeout; }, 0},
      {"TimeoutMax", "-2147483647", [](const TBackupTaskData& t) { return t.TimeOutMax; }, 0},
      {"TimeoutMax", "2147483647", [](const TBackupTaskData& t) { return t.TimeOutMax; }, 1000},
      {"Timespan", "-5", [](const TBackupTaskData& t) { return t.DeltaTime; }, 0},
      {"ZipSize", "1", [](const TBackupTaskData& t) { return t.MaxZipSize; }, 65536},
      {"ZipSize", "0", [](const TBackupTaskData& t) { return t.MaxZipSize; }, 0},
      {"ZipSize", "-7", [](const TBackupTaskData& t) { return t.MaxZipSize; }, 0},
  };
  TempDir dir;
  // Each case starts from a fresh copy, so only one key differs from the fixture.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const std::string file = CopyFixture(dir, "full_task.buj");
    {
      // Opens the copy for an edit in place, and Close ends the edit before the form reads the
      // file.
      TUnicodeIniFile ini(file, true, false);
      ini.WriteString("Global", c.key, c.value);
      ini.Close();
    }
    TBackupForm form;
    ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
    EXPECT_EQ(c.field(form.Task), c.expected);
  }
}

// Counts of sections and keys that are not there cost nothing.
TEST(TaskFileTest, HugeCountsDoNotLoopOverMissingSections) {
  TempDir dir;
  const std::string file = CopyFixture(dir, "full_task.buj");
  {
    TUnicodeIniFile ini(file, true, false);
    // These counts far exceed the sections present, yet reading must finish with at least one
    // folder.
    ini.WriteString("Global", "DirCount", "2147483647");
    ini.WriteString("DirFilter", "Count", "2147483647");
    ini.WriteString("Dir000", "SubCount", "2147483647");
    ini.Close();
  }
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(file, true, iaNone));
  EXPECT_GE(form.DirCount(), 1);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A folder stored with the label of its medium that now lies on another
// volume (the medium is not mounted where it was) is looked up by its label,
// never read from the other volume.
TEST(TaskFileTest, FolderOnAnotherVolumeThanStoredKeepsItsLabel) {
  test::FakeVolumes fake;
  test::TempDir dir;
  const std::string file = dir / "t.buj";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteInteger("Global", "DirCount", 2);
    ini.WriteString("Dir000", "Source", fake / "home/me");  // a fixed disk, no label
    ini.WriteString("Dir000", "Volume", "GONE-STICK");
    ini.WriteString("Dir001", "Source", fake / "home/me");
    ini.WriteString("Dir001", "Volume", "");
  }
  TBackupForm form;
  // The return value is not checked; only the two folders read are.
  form.ReadTaskFile(file, true, iaNone);
  ASSERT_EQ(form.DirCount(), 2);
  // The stored label wins over the volume the path actually lies on, so this folder is
  // unavailable, while the same path with an empty label is available.
  EXPECT_EQ(form.Dir(0).VName, "GONE-STICK");
  EXPECT_FALSE(form.Dir(0).IsAvailable);
  EXPECT_TRUE(form.Dir(1).IsAvailable);
}

}  // namespace
}  // namespace sv
