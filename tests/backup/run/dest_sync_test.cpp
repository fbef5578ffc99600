// Synchronisation of a pre-seeded destination against its source, for the
// three modes, compared with the expected tree.
#include "backup/run/dest_sync.h"

#include <cerrno>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "foundation/bu_consts.h"
#include "foundation/text_filter.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Lists every entry under root relative to it, with a trailing slash on folders, so an empty
// folder still shows. Tests can then compare whole trees as sets, and any extra or missing entry
// makes the sets differ.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory()) rel += "/";
    out.insert(rel);
  }
  return out;
}

// Each test starts from the same destination. It holds the backup, files gone from the source,
// files every mode leaves alone, older copies under ~bak and sync copies under _sync. The entry
// excludes *.log by name and takes only files under 1000 bytes, so note.log and big.dat sit in
// both trees but are not selected by this run.
class DestSyncTest : public ::testing::Test {
 protected:
  DestSyncTest() : scoped_(globals_), run_(form_, ui_) {
    globals_.ProgramSettings.OtherSettings.MaxWaitTime = 0;
    src_ = tmp_ / "src";
    dest_ = tmp_ / "dest";
    // Source.
    WriteFile(fs::path(src_) / "a.txt", "a");
    WriteFile(fs::path(src_) / "note.log", "log");             // name filter excludes *.log
    WriteFile(fs::path(src_) / "big.dat", std::string(5000, 'b'));  // size selection leaves it out
    WriteFile(fs::path(src_) / "sub/b.txt", "b");
    WriteFile(fs::path(src_) / "locked/c.txt", "c");            // cannot be listed
    // Destination: the backup plus what has gone from the source.
    for (const char* f : {"a.txt", "note.log", "big.dat", "orphan.txt", "old.log", "sub/b.txt",
                          "sub/gone.txt", "gonedir/x.txt", "gonedir/deeper/y.txt", "locked/c.txt", "locked/stale.txt",
                          "$TimeStamp.svu", "VssBackupDoc.xml", "link.svlink", "sub/l2.svlink",
                          "~bak/a.txt", "~bak/orphan.bak.txt", "sub/~bak/gone.bak.txt",
                          "_sync/orphan.txt"})
      WriteFile(fs::path(dest_) / f, "x");
    form_.NewEmptyTask();
    TBackupTaskData& t = form_.Task;
    t.Compress = false;
    t.CompressAsZip = false;
    t.KeepBak = true;  // backup copies in "~bak" sub-folders
    t.BakSec.DirMode = sdSubDir;
    t.BakSec.DirPrefix = "~";
    t.BakSec.DirSuffix = "bak";
    t.BakSec.FileSuffix = "bak";
    t.SyncSec.DirMode = sdSubDir;
    t.SyncSec.DirPrefix = "_";
    // The selection entry whose name filter and size limit decide which orphans count as selected
    // in the modes that look at the selection.
    entry_ = std::make_unique<TExtensionList>(form_.NewPeriod, sdmNormal);
    entry_->FFilter->SetFilter("*.log");
    entry_->FFilter->SetMode(fmExclude);
    entry_->SizeLimits.Mode = szSmaller;
    entry_->SizeLimits.MaxSize = 1000;
    run_.BaseDir = dest_;
    run_.Heute = Today();
    // Listing and stat of src/locked fail with EACCES, so the folder exists but its contents are
    // unknown. Every mode must keep locked/c.txt and locked/stale.txt.
    faults_.FailOperation(FaultFileSystem::Op::kListDir, "src/locked", EACCES);
    faults_.FailOperation(FaultFileSystem::Op::kStat, "src/locked/", EACCES);
  }

  // Installs faults_ as the file system only for this call, so fault rules a test adds beforehand
  // apply. It returns the sync's success, while counts and errors pile up in run_.Totals.
  bool Sync(int mode) {
    form_.Task.SyncMode = mode;
    ScopedFileSystem use(faults_);
    return RunLocalSync(run_, *entry_, src_ + "/", dest_ + "/", false);
  }

  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TBackupForm form_;
  THeadlessRunInterface ui_;
  TBackupRun run_;
  std::unique_ptr<TExtensionList> entry_;
  FaultFileSystem faults_;
  std::string src_, dest_;
};

// What every mode leaves: the copies of source files that are still selected or unreadable, the
// time stamp, VSS and .svlink files, and the _sync folder. Only part of ~bak stays:
// ~bak/orphan.bak.txt and sub/~bak go along with their orphans.
const std::set<std::string> kAlwaysKept = {
    "$TimeStamp.svu", "VssBackupDoc.xml", "link.svlink", "~bak/", "~bak/a.txt", "_sync/",
    "_sync/orphan.txt", "a.txt", "big.dat", "sub/", "sub/b.txt", "sub/l2.svlink",
    "locked/", "locked/c.txt", "locked/stale.txt"};

// Takes the set by value, so each call adds to its own copy and kAlwaysKept stays as it is.
std::set<std::string> With(std::set<std::string> s, std::initializer_list<const char*> more) {
  for (const char* m : more) s.insert(m);
  return s;
}

TEST_F(DestSyncTest, ModeOneRemovesEveryOrphanEvenWhenTheFiltersWouldNotTakeIt) {
  // Mode one also keeps note.log, only because the source still has it, even though the filter
  // excludes it.
  EXPECT_TRUE(Sync(1));
  // old.log is gone from the source although the filter excludes *.log.
  EXPECT_EQ(Tree(dest_), With(kAlwaysKept, {"note.log"}));
  EXPECT_EQ(run_.Totals.SyncDeleted, 5);  // orphan.txt, old.log, sub/gone.txt, 2 in gonedir
  EXPECT_EQ(run_.Totals.Errors, 0);
}

TEST_F(DestSyncTest, ModeTwoRemovesOnlySelectedOrphans) {
  // Mode two removes the same orphans as mode one except old.log.
  EXPECT_TRUE(Sync(2));
  // old.log stays: the selection does not take it.
  EXPECT_EQ(Tree(dest_), With(kAlwaysKept, {"note.log", "old.log"}));
  EXPECT_EQ(run_.Totals.Errors, 0);
}

TEST_F(DestSyncTest, ModeThreeKeepsFilesLeftOutOnlyBySizeAndRemovesNameExclusions) {
  EXPECT_TRUE(Sync(3));
  // note.log goes (name filter), big.dat stays (only the size selection
  // left it out of this run), the unreadable "locked" keeps its backup.
  EXPECT_EQ(Tree(dest_), kAlwaysKept);
  // There is no error even though src/locked cannot be listed: the unreadable folder keeps its
  // backup instead of failing the sync.
  EXPECT_EQ(run_.Totals.Errors, 0);
  EXPECT_FALSE(run_.SyncErrors);
}

// With compression on, a.txt's current form is a.txt.gz, so its plain copy counts as outdated and
// goes. big.dat, whose type is in AktNoComp, keeps its plain copy.
TEST_F(DestSyncTest, PlainCopyOfACompressedTypeIsOutdated) {
  form_.Task.Compress = true;
  form_.Task.AktNoComp = {"DAT"};
  WriteFile(fs::path(dest_) / "a.txt.gz", "gz");  // the current form of a.txt
  EXPECT_TRUE(Sync(1));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "a.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "a.txt.gz"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "big.dat"));  // never compressed: its plain copy is current
}

// With KeepSync, removed orphans are moved rather than deleted. A single file goes into the _sync
// folder beside it with "sync" inserted before its extension. A file of a removed folder keeps its
// name under the top _sync folder, with its relative path.
TEST_F(DestSyncTest, KeptSynchronisationCopiesGoIntoTheirFolder) {
  form_.Task.KeepSync = true;
  EXPECT_TRUE(Sync(1));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "_sync/orphan.sync.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "sub/_sync/gone.sync.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "_sync/gonedir/deeper/y.txt"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "orphan.txt"));
  EXPECT_EQ(ReadFile(fs::path(dest_) / "_sync/orphan.txt"), "x");  // the older copy is left
}

// XDG_DATA_HOME puts the trash under the temporary folder. It is unset right after the run, before
// the checks, so no later test sees it. Removed files keep their relative paths under Trash/files.
TEST_F(DestSyncTest, RecycleBinTakesWhatIsRemoved) {
  const std::string trash = tmp_ / "xdg/Trash";
  setenv("XDG_DATA_HOME", (tmp_ / "xdg").c_str(), 1);
  form_.Task.UseRecycler = true;
  EXPECT_TRUE(Sync(1));
  unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(fs::exists(fs::path(trash) / "files/orphan.txt"));
  EXPECT_TRUE(fs::exists(fs::path(trash) / "files/gonedir/deeper/y.txt"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "gonedir"));
}

// Only the removal of orphan.txt fails. That file and its older copy in ~bak stay, while other
// orphans still go (sub/~bak is removed). The failure shows in the error count and in SyncErrors.
TEST_F(DestSyncTest, FailedDeletionsAreErrorsOfTheRun) {
  faults_.FailOperation(FaultFileSystem::Op::kRemoveFile, "orphan.txt", EACCES);
  EXPECT_FALSE(Sync(1));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "orphan.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "~bak/orphan.bak.txt"));  // its old version too
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "sub/~bak"));
  EXPECT_GE(run_.Totals.Errors, 1);
  EXPECT_TRUE(run_.SyncErrors);
}

TEST_F(DestSyncTest, LostShareBelowTheSourceIsNotADeletedFolder) {
  // The sub-folder's mount answers "not connected": its backup stays whole.
  faults_.FailOperation(FaultFileSystem::Op::kStat, "src/sub", ENOTCONN);
  faults_.FailOperation(FaultFileSystem::Op::kListDir, "src/sub", ENOTCONN);
  // The sync still succeeds and acts elsewhere. The not-connected sub-folder keeps both the copy
  // of its file and its orphan, while orphan.txt at the top is removed.
  EXPECT_TRUE(Sync(1));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "sub/gone.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "sub/b.txt"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "orphan.txt"));
}

TEST_F(DestSyncTest, UnlistableDestinationFolderIsAnErrorNotAnEmptyOne) {
  // "sub" is not among the selected sub-folders: mode 3 removes such a
  // folder when it holds no folders of its own. One that cannot be listed
  // is not known to hold none.
  entry_->IncludeDirs = true;
  WriteFile(fs::path(dest_) / "sub/deeper/kept.txt", "x");
  form_.Task.KeepSync = true;  // removal by moving: nothing else would stop it
  faults_.FailOperation(FaultFileSystem::Op::kListDir, "dest/sub", EACCES);
  EXPECT_FALSE(Sync(3));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "sub/b.txt"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "sub/deeper/kept.txt"));
  EXPECT_GE(run_.Totals.Errors, 1);
  EXPECT_TRUE(run_.SyncErrors);
}

// With SyncSec.DirMode at sdNone, the moved copy of the read-only orphan stays in the destination
// folder itself. It is found by its orphan prefix, and with CopyNoAttributes it must be writable
// by its owner.
TEST_F(DestSyncTest, KeptCopiesLoseTheirAttributesOnlyWhenTheTaskCopiesNone) {
  form_.Task.KeepSync = true;
  form_.Task.SyncSec.DirMode = sdNone;
  fs::permissions(fs::path(dest_) / "orphan.txt", fs::perms::owner_read);  // read-only
  form_.Task.CopyNoAttributes = true;
  EXPECT_TRUE(Sync(1));
  bool found = false;
  for (const auto& e : fs::directory_iterator(dest_)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("orphan", 0) == 0 && name != "orphan.txt") {
      found = true;
      EXPECT_NE(fs::status(e.path()).permissions() & fs::perms::owner_write, fs::perms::none) << name;
    }
  }
  EXPECT_TRUE(found);
}

// With the source folder removed, the sync reports exactly one error and leaves the destination
// tree unchanged, so an unreachable source is never read as an empty one.
TEST_F(DestSyncTest, UnreachableSourceRemovesNothing) {
  fs::remove_all(src_);
  const auto before = Tree(dest_);
  EXPECT_FALSE(Sync(1));
  EXPECT_EQ(Tree(dest_), before);
  EXPECT_EQ(run_.Totals.Errors, 1);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Whole runs with synchronisation after (or before) the backup.
class SyncRunTest : public ::testing::Test {
 protected:
  // The source Docs has a.txt and sub/b.txt. The destination already holds Docs/orphan.txt and
  // Docs/gone/x.txt, which match no source file. Settings go in a folder of their own under the
  // temporary one.
  SyncRunTest() : scoped_(globals_) {
    globals_.SettingsDir = tmp_ / "settings/";
    globals_.ProgramSettings.OtherSettings.MaxWaitTime = 0;
    fs::create_directories(tmp_.path() / "settings");
    src_ = tmp_ / "data/Docs";
    dest_ = tmp_ / "backup";
    task_ = tmp_ / "Docs.buj";
    WriteFile(fs::path(src_) / "a.txt", "a");
    WriteFile(fs::path(src_) / "sub/b.txt", "b");
    WriteFile(fs::path(dest_) / "Docs/orphan.txt", "x");
    WriteFile(fs::path(dest_) / "Docs/gone/x.txt", "x");
  }

  // Writes a task file with one source folder, sync mode one and a run log at run.log. before
  // chooses whether the sync runs before the backup or after it.
  void WriteTask(bool before) {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = dest_;
    form.Task.DestMode = 3;
    form.Task.Compress = false;
    form.Task.CompressAsZip = false;
    form.Task.CreationTime = false;
    form.Task.TaskProtMode = 2 | 0x80;
    form.Task.TaskLogName = tmp_ / "run.log";
    form.Task.SyncMode = 1;
    form.Task.SyncBefore = before;
    auto entry = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    entry->VPath = src_;
    entry->SPath = src_;
    form.AddDir(std::move(entry));
    ASSERT_TRUE(form.WriteTaskFile(task_));
  }

  // Runs the task file quietly with a fresh form and headless interface, and keeps the result and
  // status text for checks. The tests expect an exit state of 0 after a clean run and 4 when
  // synchronisation failed.
  int Run() {
    TBackupForm form;
    THeadlessRunInterface ui;
    TBackupRun run(form, ui);
    result_ = run.DoBackupJob(0, iaQuiet, task_);
    status_ = run.StatusText;
    return run.ExitState();
  }

  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  std::string src_, dest_, task_, status_;
  TBuResult result_ = brError;
};

// Only the source's files remain: orphan.txt and gone/x.txt are the two deletions the log counts,
// and the empty gone folder goes too.
TEST_F(SyncRunTest, RunSynchronisesAfterTheBackup) {
  WriteTask(false);
  EXPECT_EQ(Run(), 0) << ReadFile(tmp_ / "run.log");
  EXPECT_EQ(Tree(fs::path(dest_) / "Docs"), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt"}));
  const std::string log = ReadFile(tmp_ / "run.log");
  EXPECT_NE(log.find("  ->  Synchronize: "), std::string::npos) << log;
  EXPECT_NE(log.find("2 files deleted"), std::string::npos) << log;
}

// The sync runs first and cannot delete orphan.txt. The gone folder still goes and the backup
// still copies a.txt, yet the run ends in 4 with a warning and a status other than OK.
TEST_F(SyncRunTest, FailedSynchronisationIsNoSuccess) {
  WriteTask(true);
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kRemoveFile, "orphan.txt", EACCES);
  {
    ScopedFileSystem use(faults);
    EXPECT_EQ(Run(), 4);
  }
  EXPECT_NE(status_, "OK");
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs/orphan.txt"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/gone"));
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "a");
  const std::string log = ReadFile(tmp_ / "run.log");
  EXPECT_NE(log.find("Warning: There were errors during synchronization!"), std::string::npos) << log;
}

}  // namespace
}  // namespace sv
