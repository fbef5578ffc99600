// Security copies of replaced files: numbered histories through real runs,
// folders of copies, ageing by weeks with set file times.
#include "backup/run/security_copies.h"

#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Collects the names of the folder's direct entries in a set, so the listing order of the file
// system does not matter; std::filesystem::directory_iterator throws if the folder is missing.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Moves the modification time back by whole days, so that 56 days are eight weeks and lie past the
// four-week limit of the age tests.
void SetAgeInDays(const std::string& path, int days) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}

// Whole runs of a plain-copy task (one folder, layout by last folder name).
class SecurityCopyRunTest : public test::BackupRunFixture {
 protected:
  // An empty task folder puts the task file in the root with no task folder configured, and the
  // log goes to run.log in the root, which is why the tests read tmp_ / "run.log"; the source
  // starts with a.txt holding "v0", the oldest version the histories end with.
  SecurityCopyRunTest() : BackupRunFixture("", "run.log") {
    WriteFile(fs::path(src_) / "a.txt", "v0");
    WriteFile(fs::path(src_) / "sub/b.txt", "b");
  }

  // Hides the fixture's WriteTask: every task here keeps copies of replaced files (KeepBak) before
  // change applies its own settings; change is called unconditionally, so it must not be empty.
  void WriteTask(const TaskChange& change) {
    WritePlainTask({src_}, [&change](TBackupTaskData& t) {
      t.KeepBak = true;
      change(t);
    });
  }

  int Run() {
    THeadlessRunInterface ui;
    return RunTask(ui);
  }

  // A new version of a.txt, written later than the backup's copy.
  void Change(int n) {
    // Dates the new version n minutes ahead, so each change is newer than the copy of the run
    // before, even when both runs fall within the same second.
    const std::string a = fs::path(src_) / "a.txt";
    WriteFile(a, "v" + std::to_string(n));
    fs::last_write_time(a, fs::file_time_type::clock::now() + std::chrono::minutes(n));
  }
};

// The "#" of the suffix becomes the copy's number, newest first: after changes 1 to 3, a.txt holds
// v3, bak1 v2, bak2 v1 and bak3 v0; a fourth change shifts v1 into bak3 and drops v0, since
// MaxHist 3 allows no bak4.
TEST_F(SecurityCopyRunTest, HistoryOfThreeAfterThreeChanges) {
  WriteTask([](TBackupTaskData& t) {
    t.BakSec.DirMode = sdNone;
    t.BakSec.FileSuffix = "bak#";
    t.BakSec.MaxHist = 3;
  });
  ASSERT_EQ(Run(), 0);
  for (int n = 1; n <= 3; ++n) {
    Change(n);
    ASSERT_EQ(Run(), 0) << ReadFile(tmp_ / "run.log");
  }
  const std::string d = fs::path(dest_) / "Docs";
  EXPECT_EQ(Names(d), (std::set<std::string>{"a.txt", "a.bak1.txt", "a.bak2.txt", "a.bak3.txt", "sub"}));
  EXPECT_EQ(ReadFile(fs::path(d) / "a.txt"), "v3");
  EXPECT_EQ(ReadFile(fs::path(d) / "a.bak1.txt"), "v2");
  EXPECT_EQ(ReadFile(fs::path(d) / "a.bak2.txt"), "v1");
  EXPECT_EQ(ReadFile(fs::path(d) / "a.bak3.txt"), "v0");
  // A fourth change drops the oldest.
  Change(4);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(fs::path(d) / "a.bak3.txt"), "v1");
  EXPECT_FALSE(fs::exists(fs::path(d) / "a.bak4.txt"));
}

// With sdSepDir, prefix "~" and suffix "bak", the replaced file goes into the folder "~bak" below
// the task's top folder Docs, and an empty file suffix keeps its name unchanged.
TEST_F(SecurityCopyRunTest, CopiesInSeparateTreeKeepTheirNames) {
  WriteTask([](TBackupTaskData& t) {
    t.BakSec.DirMode = sdSepDir;
    t.BakSec.DirPrefix = "~";
    t.BakSec.DirSuffix = "bak";
    t.BakSec.FileSuffix.clear();
  });
  ASSERT_EQ(Run(), 0);
  Change(1);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/~bak/a.txt"), "v0");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "v1");
}

// Direct calls on prepared copies with set file times.
class SecurityCopyAgeTest : public ::testing::Test {
 protected:
  // Builds the run without a task file: BaseDir and Heute are set by hand because
  // KeepReplacedVersion and PruneSecurityCopies are called directly, not through DoBackupJob; run_
  // is declared after form_ and ui_ and so is constructed after them.
  SecurityCopyAgeTest() : scoped_(globals_), run_(form_, ui_) {
    form_.NewEmptyTask();
    dir_ = tmp_ / "dest";
    run_.BaseDir = dir_;
    run_.Heute = Today();
    TSecSettings& s = form_.Task.BakSec;
    s.DirMode = sdNone;
    s.FileSuffix = "bak#";
    s.MaxHist = 3;
    s.MinHist = 2;
    s.AgeInWeeks = 4;
  }
  std::string P(const std::string& name) const { return fs::path(dir_) / name; }

  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TBackupForm form_;
  THeadlessRunInterface ui_;
  TBackupRun run_;
  std::string dir_;
};

// Both copies are eight weeks old against a limit of four, and MinHist is 2; r.txt is given as
// both file and replaced file, and it ends up as copy 1, so it no longer exists under its own name
// afterwards.
TEST_F(SecurityCopyAgeTest, OldCopiesGoUnlessTheirNumberIsBelowTheMinimum) {
  WriteFile(P("r.txt"), "current");
  WriteFile(P("r.bak1.txt"), "one");
  WriteFile(P("r.bak2.txt"), "two");
  SetAgeInDays(P("r.bak1.txt"), 56);  // eight weeks
  SetAgeInDays(P("r.bak2.txt"), 56);
  int warnings = 0, errors = 0;
  EXPECT_TRUE(KeepReplacedVersion(run_, dir_, P("r.txt"), P("r.txt"), warnings, errors));
  EXPECT_EQ(errors, 0);
  // Copy 2 (not below MinHist 2) was too old and went; copy 1 moved up.
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"r.bak1.txt", "r.bak2.txt"}));
  EXPECT_EQ(ReadFile(P("r.bak1.txt")), "current");
  EXPECT_EQ(ReadFile(P("r.bak2.txt")), "one");
}

// MaxHist 12 needs two digits: the one-digit copies 1 to 5 are still recognised, each is renamed
// one number up with a leading zero (bak5 becomes bak06), and the current file becomes bak01.
TEST_F(SecurityCopyAgeTest, RaisedMaximumFindsOneDigitCopies) {
  form_.Task.BakSec.MaxHist = 12;
  form_.Task.BakSec.AgeInWeeks = 0;
  WriteFile(P("r.txt"), "current");
  for (int n = 1; n <= 5; ++n) WriteFile(P("r.bak" + std::to_string(n) + ".txt"), std::to_string(n));
  int warnings = 0, errors = 0;
  EXPECT_TRUE(KeepReplacedVersion(run_, dir_, P("r.txt"), P("r.txt"), warnings, errors));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"r.bak01.txt", "r.bak02.txt", "r.bak03.txt", "r.bak04.txt",
                                                "r.bak05.txt", "r.bak06.txt"}));
  EXPECT_EQ(ReadFile(P("r.bak06.txt")), "5");
  EXPECT_EQ(ReadFile(P("r.bak01.txt")), "current");
}

// Pruning goes by file times, not by the date in the name: "r.2099-01-01" is 20 days old and
// stays, "r.2020-01-01" is 30 days old, past 28 days, and goes; "other.*" belongs to another file
// and r.txt itself is left alone.
TEST_F(SecurityCopyAgeTest, UpToDateFilePrunesCopiesPastTheAgeLimit) {
  TSecSettings& s = form_.Task.BakSec;
  s.MaxHist = 0;
  s.FileSuffix = "%bdate%";
  WriteFile(P("r.txt"), "current");
  WriteFile(P("r.2020-01-01.txt"), "old");
  WriteFile(P("r.2099-01-01.txt"), "young");
  WriteFile(P("other.2020-01-01.txt"), "someone else's");
  SetAgeInDays(P("r.2020-01-01.txt"), 30);
  SetAgeInDays(P("r.2099-01-01.txt"), 20);
  SetAgeInDays(P("other.2020-01-01.txt"), 30);
  PruneSecurityCopies(run_, dir_, P("r.txt"), P("r.txt"));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"r.txt", "r.2099-01-01.txt", "other.2020-01-01.txt"}));
}

// With base /b, the task's top folder /b/Docs and the file's folder /b/Docs/x/y, each mode places
// "~bak" differently; the date mode appends "-" and the day's date to the folder name, and
// sdRootDrive gives the same path as sdSepDir here.
TEST(SecurityCopyDirTest, EveryFolderLayout) {
  TSecSettings s;
  s.DirPrefix = "~";
  s.DirSuffix = "bak";
  const TDateTime day = EncodeDate(2026, 3, 9);
  const std::string base = "/b", root = "/b/Docs", ddir = "/b/Docs/x/y";
  const std::pair<TSecDirMode, std::string> cases[] = {
      {sdNone, "/b/Docs/x/y"},
      {sdSubDir, "/b/Docs/x/y/~bak"},
      {sdSepDir, "/b/Docs/~bak/x/y"},
      {sdRootDir, "/b/~bak/Docs/x/y"},
      {sdRootDate, "/b/Docs/~bak-2026-03-09/x/y"},
      {sdRootDrive, "/b/Docs/~bak/x/y"},
  };
  for (const auto& [mode, expected] : cases) {
    s.DirMode = mode;
    EXPECT_EQ(SecurityCopyDir(s, ddir, root, base, day), expected) << int(mode);
  }
}

}  // namespace
}  // namespace sv
