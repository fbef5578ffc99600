// The verify task file (.vfj): what is written, what a file without keys
// reads as, the corrections on reading, and the rules of the controls.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/unicode.h"
#include "tests/support/test_support.h"
#include "tools/verify_dialog.h"
#include "tools/verify_engine.h"
#include "tools/verify_task.h"

namespace sv {
namespace {

using test::ReadFile;
using test::WriteFile;

// No security-copy names are set here, so keys missing from a file take the values of
// TSuiteGlobals itself, such as BakPrefix "~".
class VerifyTaskTest : public ::testing::Test {
 protected:
  VerifyTaskTest() : scoped_(globals_) {}
  // The file as text (UTF-16LE with byte-order mark on disk).
  std::string FileText() { return Utf16LeToUtf8(std::string_view(ReadFile(file_)).substr(2)); }
  // Hand-written input is stored as UTF-8 behind the UTF-8 byte-order mark.
  void WriteIni(const std::string& text) { WriteFile(file_, "\xEF\xBB\xBF" + text); }

  test::TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  // The base name "check" appears later in the dialog caption and in the save question.
  std::string file_ = tmp_ / "check.vfj";
};

TEST_F(VerifyTaskTest, RoundTripKeepsEveryValue) {
  TVerifyTask t = DefaultVerifyTask();
  t.VerifyMode = 1;
  // A wildcard archive path with ZipBase as a prefix of it; both come back unchanged.
  t.Source = "/media/usb/Drvroot/home/me/SV-Zip*.zip";
  t.ZipBase = "/media/usb/";
  t.DestDir = "/home/me";
  t.Origin = false;
  t.AgeMode = 7;
  t.TimeCount = 3;
  t.Date = EncodeDate(2020, 5, 9);
  t.ProtMode = 2 | 0x80;
  t.TaskLogName = "%taskname%-%date%.log";
  t.UnCompress = false;
  t.DefPwd = "fixed pässword";
  t.BakSec.DirPrefix = "~old";
  t.BakSec.FileSuffix = "bak-#";
  t.SyncSec.DirPrefix = "_gone";
  t.SyncSec.FileSuffix = "sync";
  t.FilterRegular = true;
  t.FilterMode = fmExclude;
  t.FilterText = "^tmp.*";
  t.DriveIdent = "Disk?";
  t.MailMode = mmError;
  t.MailData.SMTP = "smtp.example.org";
  t.MailData.Recipients = "ops@example.org";
  t.UserAccount = "backup";
  t.UserPwd = "share secret";
  WriteVerifyTask(file_, t);

  // Reading into fresh defaults means every value checked below came from the file.
  TVerifyTask r = DefaultVerifyTask();
  ReadVerifyTask(file_, r);
  EXPECT_EQ(r.VerifyMode, 1);
  EXPECT_EQ(r.Source, t.Source);
  EXPECT_EQ(r.ZipBase, t.ZipBase);
  EXPECT_EQ(r.DestDir, t.DestDir);
  EXPECT_FALSE(r.Origin);
  EXPECT_EQ(r.AgeMode, 7);
  EXPECT_EQ(r.TimeCount, 3);
  EXPECT_EQ(r.Date, t.Date);
  EXPECT_EQ(r.ProtMode, t.ProtMode);
  EXPECT_EQ(r.TaskLogName, t.TaskLogName);
  EXPECT_FALSE(r.UnCompress);
  EXPECT_EQ(r.DefPwd, t.DefPwd);
  EXPECT_EQ(r.BakSec.DirPrefix, "~old");
  EXPECT_EQ(r.BakSec.FileSuffix, "bak-#");
  EXPECT_EQ(r.SyncSec.DirPrefix, "_gone");
  EXPECT_TRUE(r.FilterRegular);
  EXPECT_EQ(r.FilterMode, fmExclude);
  EXPECT_EQ(r.FilterText, "^tmp.*");
  EXPECT_EQ(r.DriveIdent, "Disk?");
  EXPECT_EQ(r.MailMode, mmError);
  EXPECT_EQ(r.MailData.SMTP, "smtp.example.org");
  EXPECT_EQ(r.UserAccount, "backup");
  EXPECT_EQ(r.UserPwd, "share secret");

  // What other programs read: the fixed date form, passwords never plain,
  // the header sections.
  const std::string text = FileText();
  EXPECT_NE(text.find("Date=2020-05-09"), std::string::npos) << text;
  EXPECT_EQ(text.find("pässword"), std::string::npos);
  EXPECT_EQ(text.find("share secret"), std::string::npos);
  EXPECT_NE(text.find("Program=Savrin"), std::string::npos);
}

TEST_F(VerifyTaskTest, MissingKeysReadAsTheirDefaults) {
  WriteIni("[Verify]\r\n");
  TVerifyTask t = DefaultVerifyTask();
  // Source, DestDir and DriveIdent are preset to values the file lacks, and they survive; the
  // other fields take the defaults listed below.
  t.Source = "/kept/location";
  t.DestDir = "/kept/compare";
  t.ProtMode = 0x8A;  // the run's default log mode: its level and flags 0-2 only
  t.DriveIdent = "Lw?";
  ReadVerifyTask(file_, t);
  struct Row {
    const char* what;
    bool ok;
  };
  // ProtMode 0x8A reads as 0x8A & 7 = 2. Date reads as today, Filter as "*", and both
  // security-copy selections are on.
  const Row rows[] = {
      {"Source kept", t.Source == "/kept/location"},
      {"DestDir kept", t.DestDir == "/kept/compare"},
      {"Origin true", t.Origin},
      {"Mode 0", t.AgeMode == 0},
      {"TimeCount 0", t.TimeCount == 0},
      {"Date today", t.Date == Today()},
      {"VerifyMode 0", t.VerifyMode == 0},
      {"LogFile = mode and 7", t.ProtMode == 2},
      {"LogName empty", t.TaskLogName.empty()},
      {"UnCompress true", t.UnCompress},
      {"NoDecrypt false", !t.NoDecrypt},
      {"no password", t.DefPwd.empty()},
      {"BakPrefix program's", t.BakSec.DirPrefix == "~"},
      {"SyncSuffix program's", t.SyncSec.FileSuffix == "sync"},
      {"both selections", t.BakSec.Selection.Contains(ssDirs) && t.BakSec.Selection.Contains(ssFiles)},
      {"Regular false", !t.FilterRegular},
      {"FilterMode off", t.FilterMode == fmOff},
      {"Filter match-all", t.FilterText == "*"},
      {"DriveId kept", t.DriveIdent == "Lw?"},
      {"FtpBackup false", !t.VfFtp},
      {"SendMail none", t.MailMode == mmNone},
      {"no user", t.UserAccount.empty() && t.UserPwd.empty()},
  };
  for (const Row& r : rows) EXPECT_TRUE(r.ok) << r.what;
}

TEST_F(VerifyTaskTest, CorrectionsOnReading) {
  // Each key is chosen to trigger one correction. [Mail] gives a server but no recipients, and
  // "(unclosed" cannot compile as a regular expression, so Regular reads as false as well.
  WriteIni(
      "[Verify]\r\nVerifyMode=1\r\nSource=/backup/folder\r\nSendMail=1\r\nDate=not a date\r\n"
      "Regular=1\r\nFilter=(unclosed\r\n[Mail]\r\nServer=smtp.example.org\r\n");
  TVerifyTask t = DefaultVerifyTask();
  // This preset filter is what remains after a rejected expression.
  t.FilterText = "*.doc";
  ReadVerifyTask(file_, t);
  EXPECT_EQ(t.VerifyMode, 0);      // a folder is no zip location
  EXPECT_EQ(t.MailMode, mmNone);   // no recipients
  EXPECT_EQ(t.Date, Today());      // unparsable
  EXPECT_EQ(t.FilterText, "*.doc");  // a rejected expression keeps the filter
  EXPECT_FALSE(t.FilterRegular);
}

TEST_F(VerifyTaskTest, DialogRules) {
  TVerifyDialog d;
  EXPECT_EQ(d.EditStatus, esNew);
  EXPECT_FALSE(d.SaveEnabled());
  // Mode 3 with unit 2 gives 7, the code that the selection table below reads as older than N
  // months.
  d.SetAgeMode(3);
  d.SetAgeUnit(2);
  EXPECT_EQ(d.Task.AgeMode, 7);  // older than N months
  d.SetAgeMode(4);
  d.SetAgeUnit(2);
  EXPECT_EQ(d.Task.AgeMode, 8);  // newer than N months
  // A drive name gets "?" appended.
  d.SetDriveIdent("Disk");
  EXPECT_EQ(d.Task.DriveIdent, "Disk?");

  // Loading a task and closing brings the former values back.
  d.Task.Source = "/before";
  TVerifyTask other = DefaultVerifyTask();
  other.Source = "/loaded";
  other.DefPwd = "pw";
  WriteVerifyTask(file_, other);
  // Loading marks the task saved and puts the file's base name, in brackets, into the caption.
  ASSERT_TRUE(d.LoadTask(file_));
  EXPECT_EQ(d.Task.Source, "/loaded");
  EXPECT_EQ(d.EditStatus, esSaved);
  EXPECT_NE(d.Caption().find("[check]"), std::string::npos) << d.Caption();
  d.RestoreOptions();
  EXPECT_EQ(d.Task.Source, "/before");
  EXPECT_TRUE(d.Task.DefPwd.empty());

  // Mode 0 cuts a zip location to its folder; zip modes compare with a folder.
  d.Task.Source = "/backup/SV-Zip.zip";
  d.SetVerifyMode(0);
  EXPECT_EQ(d.Task.Source, "/backup/");
  d.Task.NoDecrypt = true;
  // Mode 2 turns off Origin and NoDecrypt. VerifyModeOptions tells which controls each mode
  // allows, such as the compare choice in mode 1 but not in mode 2.
  d.SetVerifyMode(2);
  EXPECT_FALSE(d.Task.Origin);
  EXPECT_FALSE(d.Task.NoDecrypt);
  EXPECT_FALSE(VerifyModeOptions(2).CompareChoice);
  EXPECT_TRUE(VerifyModeOptions(1).CompareChoice);
  EXPECT_TRUE(VerifyModeOptions(0).FtpAllowed);

  // Saving into a missing folder fails and leaves "Error saving task" in LastError.
  EXPECT_FALSE(d.SaveTask(tmp_ / "no/such/folder/x.vfj"));
  EXPECT_NE(d.LastError.find("Error saving task"), std::string::npos);
}

TEST(VerifyAgeTest, SelectionTable) {
  // Today is 2021-03-31 and the chosen date is a leap day, so month and year steps land on short
  // months: one month back gives 2021-02-28, and one year back gives 2020-03-31.
  const TDateTime today = EncodeDate(2021, 3, 31);
  const TDateTime chosen = EncodeDate(2020, 2, 29);
  const int64_t day = 86400;
  auto unix_of = [](TDateTime d) { return DateTimeToUnixTime(LocalToUtc(d)); };
  struct Row {
    int mode, count;
    int kind;
    TDateTime limit;
    const char* text;
  };
  // Kind 0 takes everything (limit today + 1), 1 takes files older than the limit, 2 takes files
  // from the limit on, and 3 takes that one day. Limits are compared as UTC Unix seconds converted
  // from local dates.
  const Row rows[] = {
      {0, 0, 0, today + 1, "All files"},
      {1, 0, 1, chosen, "Only files older than 2020-02-29"},
      {2, 0, 2, chosen, "Only files since 2020-02-29"},
      {3, 2, 1, today - 2, "Only files older than 2 days"},
      {4, 1, 2, today - 1, "Only files not older than 1 day"},
      {5, 2, 1, today - 14, "Only files older than 2 weeks"},
      {7, 1, 1, EncodeDate(2021, 2, 28), "Only files older than 1 month"},
      {10, 1, 2, EncodeDate(2020, 3, 31), "Only files not older than 1 year"},
      {11, 0, 3, chosen, "Only files only this date 2020-02-29"},
  };
  for (const Row& r : rows) {
    const TAgeSelection s = GetAgeSelection(r.mode, r.count, chosen, today);
    EXPECT_EQ(s.Kind, r.kind) << r.mode;
    EXPECT_EQ(s.Limit, unix_of(r.limit)) << r.mode;
    EXPECT_EQ(s.Text, r.text) << r.mode;
  }
  const int64_t limit = unix_of(chosen);
  // For kind 3 the day is [limit, limit + 86400): limit + day - 1 matches and limit + day does
  // not. Kind 1 is strictly before the limit, and kind 2 is from the limit on.
  EXPECT_TRUE(MatchesVerifyAge(3, limit, limit));
  EXPECT_TRUE(MatchesVerifyAge(3, limit + day - 1, limit));
  EXPECT_FALSE(MatchesVerifyAge(3, limit + day, limit));
  EXPECT_FALSE(MatchesVerifyAge(3, limit - 1, limit));
  EXPECT_TRUE(MatchesVerifyAge(1, limit - 1, limit));
  EXPECT_FALSE(MatchesVerifyAge(1, limit, limit));
  EXPECT_TRUE(MatchesVerifyAge(2, limit, limit));
}

TEST_F(VerifyTaskTest, SecurityCopyExclusions) {
  TVerifyTask t = DefaultVerifyTask();
  // Suffixes are split at ';', so "bak;old-#" gives "*.bak*" and "*.old-*", joined by '|' with
  // "*.sync*". Folder masks are the prefix plus "*".
  t.BakSec.FileSuffix = "bak;old-#";
  t.BakSec.DirPrefix = "~";
  t.SyncSec.FileSuffix = "sync";
  t.SyncSec.DirPrefix = "_";
  THeadlessToolContext ctx;
  TVerifyEngine engine(t, ctx);
  engine.BuildSecCopyExclusions();
  EXPECT_EQ(engine.FileExclusionMasks(), "*.bak*|*.old-*|*.sync*");
  EXPECT_EQ(engine.BakDirMask(), "~*");
  EXPECT_EQ(engine.SyncDirMask(), "_*");
  // Clearing the selections on t empties the masks at the next build, so the engine reads t itself
  // and not a copy taken at construction.
  t.SyncSec.Selection = TSecSelections{};
  t.BakSec.Selection = TSecSelections{};
  engine.BuildSecCopyExclusions();
  EXPECT_EQ(engine.FileExclusionMasks(), "");
  EXPECT_EQ(engine.BakDirMask(), "");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(VerifyTaskTest, QuerySaveChanges) {
  TVerifyDialog d;
  std::string asked;
  // answer(a) builds a callback that records the question and returns a; no_name gives the "Save
  // as" step an empty file name.
  auto answer = [&](int a) { return [&asked, a](const std::string& q) { asked = q; return a; }; };
  auto no_name = [] { return std::string(); };
  EXPECT_EQ(d.QuerySaveChanges(answer(2), no_name), 0);  // nothing changed: no question
  EXPECT_TRUE(asked.empty());
  d.SetEditStatus(esChanged);
  EXPECT_TRUE(d.SaveEnabled());
  // With changes and no job name the generic question is asked, and answers 2 and 1 are returned
  // as they are.
  EXPECT_EQ(d.QuerySaveChanges(answer(2), no_name), 2);
  EXPECT_EQ(asked, "Save verify task?");
  EXPECT_EQ(d.QuerySaveChanges(answer(1), no_name), 1);
  EXPECT_EQ(d.QuerySaveChanges(answer(0), no_name), 2);  // "Save as" cancelled
  // Answer 0 with a name from the second callback saves there, returns 0 and makes that file the
  // job name.
  EXPECT_EQ(d.QuerySaveChanges(answer(0), [&] { return file_; }), 0);
  EXPECT_EQ(d.JobName, file_);
  EXPECT_EQ(d.EditStatus, esSaved);
  d.SetEditStatus(esChanged);
  // Once a job name exists, the question names its file and answer 1 saves to it, returning 0.
  EXPECT_EQ(d.QuerySaveChanges(answer(1), no_name), 0);
  EXPECT_EQ(asked, "Save changed task to \"check.vfj\"?");
  EXPECT_EQ(d.EditStatus, esSaved);
}

TEST_F(VerifyTaskTest, LastValuesInTheProgramSettings) {
  const std::string ini = tmp_ / "SvMain.ini";
  {
    TVerifyDialog d;
    d.Init(ini);  // no file yet: the defaults
    EXPECT_TRUE(d.Task.Origin);
    // Sixty entries exceed kToolHistoryMax, so the list reads back capped and newest first, with
    // "/b/59" right behind the front entry.
    for (int i = 0; i < 60; ++i) AddToToolHistory(d.SourceHistory, "/b/" + std::to_string(i));
    d.Task.Source = "/backup/SV-Zip.zip";
    d.Task.VerifyMode = 2;
    d.Task.DestDir = "/home/me";
    d.Task.Date = EncodeDate(2021, 1, 2);
    d.Task.TimeCount = 5;
    d.Task.AgeMode = 4;
    d.SaveToIni();
  }
  // The settings file also stores the date in ISO form.
  EXPECT_NE(Utf16LeToUtf8(std::string_view(ReadFile(ini)).substr(2)).find("Date=2021-01-02"), std::string::npos);
  TVerifyDialog d;
  d.Init(ini);
  EXPECT_EQ(d.Task.Source, "/backup/SV-Zip.zip");
  EXPECT_EQ(d.SourceHistory.size(), kToolHistoryMax);
  EXPECT_EQ(d.SourceHistory[1], "/b/59");
  EXPECT_EQ(d.Task.VerifyMode, 2);
  EXPECT_EQ(d.Task.DestDir, "/home/me");
  EXPECT_EQ(d.Task.Date, EncodeDate(2021, 1, 2));
  EXPECT_EQ(d.Task.TimeCount, 5);
  EXPECT_EQ(d.Task.AgeMode, 0);  // the age selection always starts at "All"
  EXPECT_TRUE(d.Task.Origin);
}

}  // namespace
}  // namespace sv
