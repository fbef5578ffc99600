// The clean-up run on backups made by our own backup run: which files each
// rule deletes, the free-space target, synchronisation with a present and an
// absent source, links that lead out of the backup, the trash, empty
// folders and the exit states.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "tests/backup/run/run_test_support.h"
#include "tools/cleanup_engine.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;
using Set = std::set<std::string>;

// Runs whole clean-ups against a backup that the backup run itself wrote into dest_, then checks
// which files disappear, what the log says and the exit state. Each test first calls Backup, may
// age files with SetTime, and then calls Clean. Clean writes a .cuj task file from a default task
// plus the test's changes, and has a fresh TCleanupEngine load and run it headless, with the trash
// redirected under the temporary folder. FilesBelow and Minus turn the trees before and after a
// run into the set of deleted paths. SetTime stamps a file with noon of a local day, away from the
// midnight limits the rules compare with.
void SetTime(const fs::path& p, int y, int m, int d) {
  const int64_t t = DateTimeToUnixTime(LocalToUtc(EncodeDate(y, m, d))) + 12 * 3600;
  XlSetFileTime(p.string(), FileTimeToLocalFileTime(UnixTimeToFileTime(t)), false);
}

// Every file and link below `root`, relative to it.
Set FilesBelow(const fs::path& root) {
  Set out;
  // A missing root, such as a folder already cleaned away, yields an empty set instead of an
  // iterator error.
  if (!fs::exists(root)) return out;
  // The iterator does not follow links to folders, so such a link is listed itself and nothing
  // behind it is. Plain folders are left out, so empty folders never show.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    if (!it->is_directory() || it->is_symlink()) out.insert(fs::relative(it->path(), root).string());
  return out;
}

// Returns the paths in a but not in b. With a as the tree before a run and b as the tree after it,
// that is what the run removed.
Set Minus(const Set& a, const Set& b) {
  Set out;
  for (const std::string& s : a)
    if (!b.count(s)) out.insert(s);
  return out;
}

class CleanupRunTest : public test::BackupRunFixture {
 protected:
  CleanupRunTest() {
    WriteSourceTree();
    WriteFile(fs::path(src_) / "old.tmp", "tmp");
    // Every regular source file is made readable and writable by its owner only, before any backup
    // copies it.
    for (const auto& e : fs::recursive_directory_iterator(src_))
      if (e.is_regular_file()) chmod(e.path().c_str(), 0600);
    cuj_ = tmp_ / "tasks/clean.cuj";
    clog_ = tmp_ / "logs/clean.log";
  }

  // Mode 3 is the default because its backup keeps the source folder as Docs below dest_, the
  // layout that AgeBackup and the cases address.
  void Backup(int dest_mode = 3) {
    WritePlainTask({src_}, [&](TBackupTaskData& t) { t.DestMode = dest_mode; });
    THeadlessRunInterface ui;
    ASSERT_EQ(RunTask(ui), 0) << Log();
  }

  // The backup of mode 3 with the times users' data has, and a few
  // security copies beside it.
  void AgeBackup() {
    const fs::path d = fs::path(dest_) / "Docs";
    // The dates straddle 1 January 2021: a.txt and old.tmp fall before it, b.txt and c.dat after
    // it.
    SetTime(d / "a.txt", 2019, 1, 1);
    SetTime(d / "old.tmp", 2019, 2, 1);
    SetTime(d / "sub/b.txt", 2021, 6, 1);
    SetTime(d / "sub/deep/c.dat", 2023, 1, 1);
  }

  // Runs the task (made by change) unattended; the exit state.
  int Clean(const std::function<void(TCleanupTask&)>& change, TInteraction ia = iaQuiet,
            const std::string& space_size = std::string()) {
    TCleanupTask t = DefaultCleanupTask();
    t.Directory = dest_;
    // AgeMode 0 applies no age limit, so without changes every file the subject admits is deleted,
    // as the nullptr case below shows.
    t.AgeMode = 0;
    t.TaskLogName = clog_;
    t.ProtMode = 2 | 0x80;
    // As made from the backup task: its security copies are known.
    for (TSecSettings* sec : {&t.BakSec, &t.SyncSec}) {
      sec->Selection.Include(ssFiles);
      sec->Selection.Include(ssDirs);
    }
    if (change) change(t);
    WriteCleanupTask(cuj_, t);
    // The raw SpaceSize text is written over the stored value after the task is written, so a test
    // can store text such as "100 MB" that the task writer would never produce.
    if (!space_size.empty()) {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(cuj_, false);
      ini.WriteString("Cleanup", "SpaceSize", space_size);
      ini.Close();
    }
    // The previous log is removed first, so CLog cannot show lines from an earlier run.
    fs::remove(clog_);
    THeadlessToolContext ctx;
    // The engine starts from a default task, and StartClean loads everything from cuj_, so the run
    // sees only what the file holds.
    TCleanupTask task = DefaultCleanupTask();
    TCleanupEngine engine(task, ctx);
    // The trash goes under tmp_, which keeps moved files out of the user's own trash and lets the
    // recycler test find them.
    engine.HomeTrash = tmp_ / "xdg/Trash";
    engine.StartClean(cuj_, 2 | 0x80, 0, 0, ia);
    status_ = engine.StatusText;
    return ctx.ExitState();
  }

  std::string CLog() { return ReadFile(clog_); }

  std::string cuj_, clog_, status_;
  std::error_code ec_;
};

TEST_F(CleanupRunTest, EachRuleDeletesItsFiles) {
  Backup();
  const fs::path pristine = tmp_ / "pristine";
  fs::copy(dest_, pristine, fs::copy_options::recursive);
  struct Case {
    const char* name;
    std::function<void(TCleanupTask&)> change;
    Set deleted;
  } cases[] = {
      {"before 2021", [](TCleanupTask& t) { t.AgeMode = 5; t.Date = EncodeDate(2021, 1, 1); },
       {"Docs/a.txt", "Docs/old.tmp"}},
      {"since 2021", [](TCleanupTask& t) { t.AgeMode = 6; t.Date = EncodeDate(2021, 1, 1); },
       {"Docs/sub/b.txt", "Docs/sub/deep/c.dat"}},
      {"older than 24 months",
       [](TCleanupTask& t) { t.AgeMode = 3; t.TimeCount = 24; },
       {"Docs/a.txt", "Docs/old.tmp", "Docs/sub/b.txt", "Docs/sub/deep/c.dat"}},
      {"only tmp", [](TCleanupTask& t) { t.TypesMode = 1; t.TypeList = "TMP"; }, {"Docs/old.tmp"}},
      {"all but tmp and dat",
       [](TCleanupTask& t) { t.TypesMode = 2; t.TypeList = "tmp, dat"; },
       {"Docs/a.txt", "Docs/sub/b.txt"}},
      {"name filter",
       [](TCleanupTask& t) { t.FilterMode = fmInclude; t.FilterText = "b*"; },
       {"Docs/sub/b.txt"}},
      {"free space 10 bytes",
       [](TCleanupTask& t) { t.FreeSpace = true; t.SpaceSize = 10; },
       {"Docs/a.txt", "Docs/old.tmp", "Docs/sub/b.txt"}},
      {"files without their security copies", nullptr,
       {"Docs/a.txt", "Docs/old.tmp", "Docs/sub/b.txt", "Docs/sub/deep/c.dat"}},
      {"only security copies", [](TCleanupTask& t) { t.Subject = csSecCopies; },
       {"Docs/a.bak.txt", "Docs/a.bak-2020-03-04.txt", "Docs/a.bak-2099-03-04.txt",
        "Docs/~2020-01-01/a.bak.txt", "Docs/~2099-01-01/a.bak.txt"}},
      {"dated security copies older than a year",
       [](TCleanupTask& t) {
         // With the dated suffix and a one-year option, only copies whose names or folders carry a
         // date more than a year back are deleted. The 2099 copies and the undated a.bak.txt stay.
         t.Subject = csSecCopies;
         t.BakSec.FileSuffix = "bak-%bdate%";
         t.SecOptions = PackSecOptions(1, 2, true);
       },
       {"Docs/a.bak-2020-03-04.txt", "Docs/~2020-01-01/a.bak.txt"}},
  };
  // Each case starts from the pristine backup and adds the same five security copies: one plain,
  // one dated in the past, one dated in the future, and two inside dated backup-copy folders from
  // 2020 and 2099.
  for (const Case& c : cases) {
    fs::remove_all(dest_);
    fs::copy(pristine, dest_, fs::copy_options::recursive);
    WriteFile(fs::path(dest_) / "Docs/a.bak.txt", "copy");
    WriteFile(fs::path(dest_) / "Docs/a.bak-2020-03-04.txt", "dated copy");
    WriteFile(fs::path(dest_) / "Docs/a.bak-2099-03-04.txt", "future copy");
    WriteFile(fs::path(dest_) / "Docs/~2020-01-01/a.bak.txt", "old folder");
    WriteFile(fs::path(dest_) / "Docs/~2099-01-01/a.bak.txt", "new folder");
    // The times are set after the copy, so every case starts from the same dates.
    AgeBackup();
    // The copies get a 2030 time, so no age rule in the table selects them by time; their names
    // and folders decide.
    SetTime(fs::path(dest_) / "Docs/a.bak.txt", 2030, 1, 1);
    SetTime(fs::path(dest_) / "Docs/a.bak-2020-03-04.txt", 2030, 1, 1);
    SetTime(fs::path(dest_) / "Docs/a.bak-2099-03-04.txt", 2030, 1, 1);
    const Set before = FilesBelow(dest_);
    // Every case must end with state 0 and log each deleted path, relative to the cleaned folder,
    // as "File was deleted".
    EXPECT_EQ(Clean(c.change), 0) << c.name << CLog();
    const Set deleted = Minus(before, FilesBelow(dest_));
    EXPECT_EQ(deleted, c.deleted) << c.name << "\n" << CLog();
    for (const std::string& f : c.deleted)
      EXPECT_NE(CLog().find("File was deleted: \"" + f + "\""), std::string::npos)
          << c.name << " " << f;
  }
}

TEST_F(CleanupRunTest, SynchronisationDeletesOnlyWhatIsGoneFromAPresentSource) {
  Backup();
  fs::remove(fs::path(src_) / "sub/b.txt");
  const std::string docs = (fs::path(dest_) / "Docs").string();
  // Absent, and the backup itself: nothing is deleted.
  for (const std::string& sync : {std::string(tmp_ / "data/Unplugged"), docs}) {
    const Set before = FilesBelow(dest_);
    const int state = Clean([&](TCleanupTask& t) {
      t.Directory = docs;
      t.SyncMode = sySelect;
      t.SyncDir = sync;
    });
    EXPECT_EQ(FilesBelow(dest_), before) << sync << CLog();
    EXPECT_NE(state, 0) << sync;
  }
  // The absent source given for a folder path with a trailing slash ends with state 3 and logs
  // that the source is missing.
  EXPECT_EQ(Clean([&](TCleanupTask& t) {
              t.Directory = tmp_ / "backup/Docs/";
              t.SyncMode = sySelect;
              t.SyncDir = tmp_ / "data/Unplugged";
            }),
            3);
  EXPECT_NE(CLog().find("Source directory not available"), std::string::npos) << CLog();
  // Present: only the file removed from the source goes.
  const Set before = FilesBelow(dest_);
  // With the real source present, b.txt (removed from it above) is the only file missing there,
  // and so it is the only file deleted.
  EXPECT_EQ(Clean([&](TCleanupTask& t) {
              t.Directory = docs;
              t.SyncMode = sySelect;
              t.SyncDir = src_;
            }),
            0)
      << CLog();
  EXPECT_EQ(Minus(before, FilesBelow(dest_)), Set{"Docs/sub/b.txt"});
}

TEST_F(CleanupRunTest, SynchronisationWithTheSourceThroughDriveFolders) {
  Backup(0);
  fs::remove(fs::path(src_) / "a.txt");
  const Set before = FilesBelow(dest_);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Clean([](TCleanupTask& t) { t.SyncMode = syOrigin; }), 0) << CLog();
  const Set deleted = Minus(before, FilesBelow(dest_));
  ASSERT_EQ(deleted.size(), 1u) << CLog();
  // Only the file name is compared, since the deleted path below dest_ depends on how mode 0 lays
  // out its folders.
  EXPECT_EQ(fs::path(*deleted.begin()).filename(), "a.txt");
  // A drive folder whose drive is not mounted: nothing of it is deleted.
  WriteFile(fs::path(dest_) / "Drive-nosuchdisk/x/y.txt", "y");
  const Set kept = FilesBelow(dest_);
  EXPECT_EQ(Clean([](TCleanupTask& t) {
              t.SyncMode = syOrigin;
              t.DriveIdent = "Drive-?";
            }),
            3)
      << CLog();
  EXPECT_EQ(FilesBelow(dest_), kept);
}

TEST_F(CleanupRunTest, LinksLeadingOutOfTheBackupAreNeitherFollowedNorDeleted) {
  Backup();
  const fs::path outside = tmp_ / "outside";
  WriteFile(outside / "precious.txt", "keep me");
  WriteFile(outside / "deep/more.txt", "keep me too");
  // The files behind the links are dated 2001, so they would be deleted if any run followed a link
  // to them.
  SetTime(outside / "precious.txt", 2001, 1, 1);
  SetTime(outside / "deep/more.txt", 2001, 1, 1);
  fs::create_directory_symlink(outside, fs::path(dest_) / "Docs/linked");
  fs::create_directory_symlink(outside, fs::path(dest_) / "LinkedRoot");
  fs::create_symlink(outside / "precious.txt", fs::path(dest_) / "Docs/precious-link.txt");
  const Set outside_before = FilesBelow(outside);
  // A files-only run with no age limit empties Docs but must leave both links in place. The
  // content of outside is checked after the second run.
  EXPECT_EQ(Clean(nullptr), 0) << CLog();
  EXPECT_TRUE(fs::is_symlink(fs::path(dest_) / "Docs/precious-link.txt"));
  EXPECT_TRUE(fs::is_symlink(fs::path(dest_) / "Docs/linked"));
  // Deleting the folders removes a link to a file as a link; a link to a
  // folder stays, and with it the folder that holds it.
  EXPECT_EQ(Clean([](TCleanupTask& t) { t.Subject = csRootDirs; }), 0) << CLog();
  // Neither run touched a file below outside.
  EXPECT_EQ(FilesBelow(outside), outside_before);
  EXPECT_TRUE(fs::is_symlink(fs::path(dest_) / "LinkedRoot"));
  EXPECT_TRUE(fs::is_symlink(fs::path(dest_) / "Docs/linked"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/precious-link.txt", ec_));
}

TEST_F(CleanupRunTest, RootFoldersTrashAndEmptyFolders) {
  Backup();
  WriteFile(fs::path(dest_) / "Old/x/y.txt", "old");
  // Old and its sub-folder get a 2019 time, before the 2021 date, while Docs was written by this
  // test's backup and is newer, so only Old goes.
  SetTime(fs::path(dest_) / "Old/x", 2019, 1, 1);
  SetTime(fs::path(dest_) / "Old", 2019, 1, 1);
  EXPECT_EQ(Clean([](TCleanupTask& t) {
              t.Subject = csRootDirs;
              t.AgeMode = 5;
              t.Date = EncodeDate(2021, 1, 1);
            }),
            0)
      << CLog();
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Old"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs/a.txt"));
  // The log names the folder relative to the cleaned one, together with the number of files it
  // held.
  EXPECT_NE(CLog().find("Directory was deleted: \"Old\" (1 file)"), std::string::npos) << CLog();

  // Into the trash, folders left empty removed, the cleaned folder kept.
  EXPECT_EQ(Clean([](TCleanupTask& t) {
              // With the recycler, every remaining file is moved to tmp_/xdg/Trash/files and
              // folders left empty are removed. EmptyRoot false keeps dest_ itself.
              t.UseRecycler = true;
              t.EmptyRoot = false;
            }),
            0)
      << CLog();
  EXPECT_TRUE(fs::exists(dest_));
  EXPECT_TRUE(FilesBelow(dest_).empty());
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/sub/deep"));
  // The trash holds the file under its bare name, c.dat.
  EXPECT_EQ(FilesBelow(tmp_ / "xdg/Trash/files").count("c.dat"), 1u);
  EXPECT_NE(CLog().find("File was moved to Recycle Bin: \"Docs/sub/deep/c.dat\""), std::string::npos)
      << CLog();
}

TEST_F(CleanupRunTest, ExitStatesOfRunsThatCannotDelete) {
  Backup();
  const Set before = FilesBelow(dest_);
  // A prompting run without anyone to confirm deletes nothing.
  EXPECT_EQ(Clean(nullptr, iaPrompt), 5) << CLog();
  EXPECT_EQ(Clean([&](TCleanupTask& t) { t.Directory = tmp_ / "nowhere"; }), 3);
  EXPECT_NE(CLog().find("Could not find directory"), std::string::npos) << CLog();
  // "100 MB" is not a number, so the run refuses the task with state 6 as an invalid
  // configuration.
  EXPECT_EQ(Clean([](TCleanupTask& t) { t.FreeSpace = true; }, iaQuiet, "100 MB"), 6);
  EXPECT_NE(CLog().find("Invalid task configuration"), std::string::npos) << CLog();
  // A filter that matches nothing is no error: the state is 0 and the log carries a notice.
  EXPECT_EQ(Clean([](TCleanupTask& t) { t.FilterMode = fmInclude; t.FilterText = "nomatch*"; }), 0);
  EXPECT_NE(CLog().find("No matching files for Cleanup found!"), std::string::npos) << CLog();
  // None of the runs above changed the backup.
  EXPECT_EQ(FilesBelow(dest_), before);
  // A file that cannot be deleted is an error of the run.
  chmod((fs::path(dest_) / "Docs/sub").c_str(), 0500);
  if (geteuid() != 0) {
    EXPECT_EQ(Clean(nullptr), 4) << CLog();
    EXPECT_NE(CLog().find("Error deleting file: \"Docs/sub/b.txt\""), std::string::npos) << CLog();
  }
  // Write permission is restored so the temporary tree can be removed afterwards.
  chmod((fs::path(dest_) / "Docs/sub").c_str(), 0700);
}

}  // namespace
}  // namespace sv
