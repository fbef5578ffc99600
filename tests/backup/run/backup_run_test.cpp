// End-to-end runs of backup tasks through TBackupRun::DoBackupJob on real
// folders, checked by the destination tree, the run log and the task file.
#include "backup/run/backup_run.h"
#include "backup/run/copy_temp_names.h"

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <fstream>
#include <cerrno>

#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "foundation/destinations.h"
#include "foundation/file_attributes.h"
#include "foundation/long_path_files.h"
#include "platform/fault_file_system.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Fixture for end-to-end runs. Each test starts from the source tree WriteSourceTree builds
// (a.txt, sub/b.txt, sub/deep/c.dat, read back under Docs/ at the destination) and runs through
// one headless interface whose last question and error can be inspected.
class BackupRunTest : public test::BackupRunFixture {
 protected:
  BackupRunTest() { WriteSourceTree(); }

  // Writes the task file: mode-3 layout, plain copies, long log with summary.
  void WriteTask(const std::vector<std::string>& sources, const TaskChange& change = nullptr) {
    WritePlainTask(sources, change);
  }

  // Unattended by default; a test passes iaPrompt to see how a run that asks behaves. The returned
  // exit state is compared with values such as 0, 2, 3, 4 and 6.
  int Run(TInteraction ia = iaQuiet) { return RunTask(ui_, ia); }

  // Callers take the offset from Log().size() before a run, so the substring is exactly the text
  // that run appended.
  std::string LogAfter(size_t offset) { return Log().substr(offset); }
  // Reads the task file back through a fresh form, so the value is what the run stored on disk,
  // not what any form held in memory.
  TDateTime StoredLastBackup() {
    TBackupForm form;
    EXPECT_TRUE(form.ReadTaskFile(task_, true, iaQuiet));
    return form.Task.LastBackupTime;
  }

  THeadlessRunInterface ui_;
};

// With IgnoreJunctions turned off, a directory symlink in the source is recorded in the
// destination as a small text file rather than followed.
TEST_F(BackupRunTest, FirstRunMirrorsTreeAndRecordsLinks) {
  fs::create_directories(tmp_.path() / "elsewhere");
  fs::create_directory_symlink(tmp_.path() / "elsewhere", fs::path(src_) / "v1.2");
  WriteTask({src_}, [](TBackupTaskData& t) { t.IgnoreJunctions = false; });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(result_, brOK);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/b.txt"), "bravo bravo");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/deep/c.dat"), std::string(3000, 'c'));
  // The link keeps its whole name: "v1.2" -> "v1.2.svlink".
  const std::string link = ReadFile(fs::path(dest_) / "Docs/v1.2.svlink");
  EXPECT_EQ(link, "\xEF\xBB\xBF# Junction\r\n" + (tmp_ / "elsewhere") + "\r\n1\r\n");
  // The link name must not be cut at its last dot, which would give v1.svlink.
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/v1.svlink"));
  const std::string log = Log();
  EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(Has(log, "  Method: Separate files - Separated by root directory\r\n")) << log;
  EXPECT_TRUE(Has(log, "    => Status: 3 files copied\r\n")) << log;
  EXPECT_TRUE(Has(log, "  Status: OK - Elapsed time: ")) << log;
  EXPECT_TRUE(Has(log, "Backup: 3 of 3 files copied")) << log;
  EXPECT_TRUE(Has(log, "Copied: \"a.txt\" ")) << log;
  EXPECT_TRUE(Has(log, "  ==> Start: ")) << log;
  EXPECT_TRUE(Has(log, "] - Data backup\r\n")) << log;
  EXPECT_EQ(backup_count_ - 1, TBackupForm().Task.BackupCount) << "one run counted";
  // A successful run stores a nonzero last-backup time in the task file.
  EXPECT_GT(StoredLastBackup(), 0);
}

TEST_F(BackupRunTest, SecondRunCopiesOnlyWhatChanged) {
  WriteTask({src_});
  ASSERT_EQ(Run(), 0);
  size_t offset = Log().size();
  ASSERT_EQ(Run(), 0);
  std::string second = LogAfter(offset);
  EXPECT_TRUE(Has(second, "    => Status: No files copied")) << second;
  EXPECT_FALSE(Has(second, "Copied: ")) << second;
  // A touched file goes again, through a temporary name.
  WriteFile(fs::path(src_) / "sub/b.txt", "bravo changed");
  // The time is pushed a minute ahead so the edit is seen by time even when the rewrite falls
  // within the time resolution of the earlier copy.
  fs::last_write_time(fs::path(src_) / "sub/b.txt",
                      fs::last_write_time(fs::path(src_) / "sub/b.txt") + std::chrono::seconds(60));
  offset = Log().size();
  ASSERT_EQ(Run(), 0);
  second = LogAfter(offset);
  EXPECT_TRUE(Has(second, "Copied: \"sub/b.txt\" (U")) << second;
  EXPECT_TRUE(Has(second, "    => Status: 1 file copied")) << second;
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/b.txt"), "bravo changed");
  // No temporary file of the replacement may be left next to the finished copy.
  for (const auto& e : fs::directory_iterator(fs::path(dest_) / "Docs/sub"))
    EXPECT_FALSE(IsReservedTempName(e.path().filename().string())) << e.path();
}

// Compression with encryption writes .gze files; switching the task back to plain copies must
// write plain files and delete the packed forms.
TEST_F(BackupRunTest, CompressedAndEncryptedThenPlainRemovesOldForms) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.Compress = true;
    t.Encrypt = true;
    t.FixPassword = true;
    t.CryptPwd = "secret-password";
  });
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs/a.txt.gze"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs/sub/deep/c.dat.gze"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/a.txt"));
  EXPECT_TRUE(Has(Log(), "(Encrypted)")) << Log();
  WriteTask({src_});
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/a.txt.gze"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/sub/deep/c.dat.gze"));
}

// Encryption with no fixed password needs an answer that a quiet run cannot give, so the run is
// logged as cancelled, counts as an error and copies nothing.
TEST_F(BackupRunTest, EncryptionWithoutPasswordFailsInUnattendedRun) {
  WriteTask({src_}, [](TBackupTaskData& t) { t.Encrypt = true; });
  EXPECT_NE(Run(iaQuiet), 0);
  EXPECT_EQ(result_, brError);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/a.txt"));
  EXPECT_TRUE(Has(Log(), "  *** Canceled by user")) << Log();
  // The prompt of an interactive run that is cancelled: a failure too.
  EXPECT_NE(Run(iaPrompt), 0);
  EXPECT_EQ(result_, brError);
}

struct FailureCase {
  const char* name;
  int exit_state;
  const char* log_text;
};

// Each block sets up one failure and checks the exit state it maps to: 1 for a missing task, 2 for
// an unusable destination, 3 for a missing source and 6 for an empty source list.
TEST_F(BackupRunTest, FailureExitStates) {
  // Missing task: 1.
  {
    TBackupForm form;
    TBackupRun run(form, ui_);
    EXPECT_EQ(run.DoBackupJob(0, iaQuiet, tmp_ / "tasks/missing.buj"), brError);
    EXPECT_EQ(run.ExitState(), 1);
  }
  // Destination not available: 2.
  WriteFile(tmp_.path() / "blocker", "a file where a folder should be");
  // The destination lies inside a regular file, so its folder can never be created.
  dest_ = tmp_ / "blocker/inside";
  WriteTask({src_});
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(Has(Log(), "Directory \"" + dest_ + "\" not available for backup!")) << Log();
  // Missing source: 3.
  dest_ = tmp_ / "backup";
  // Back to a usable destination, now with a source folder that does not exist.
  WriteTask({tmp_ / "data/Nowhere"});
  EXPECT_EQ(Run(), 3);
  // Empty source list: 6.
  WriteTask({});
  EXPECT_EQ(Run(), 6);
  // (The task model keeps no log name for a task without folders: the
  // program's default log receives the run.)
  const std::string log = fs::exists(tmp_.path() / "logs/SvMain.log") ? ReadFile(tmp_.path() / "logs/SvMain.log") : Log();
  EXPECT_TRUE(Has(log, "  *** Invalid task configuration: " + task_)) << log;
}

// One source file that fails to open with EACCES turns the run into exit state 4. The error is
// numbered in the log, repeated in the summary and written to the separate error log.
TEST_F(BackupRunTest, UnreadableFileGivesNumberedErrorAndSummary) {
  WriteTask({src_});
  const TDateTime before = StoredLastBackup();
  {
    FaultFileSystem faults;
    faults.FailOpen("data/Docs/a.txt", EACCES);
    ScopedFileSystem use(faults);
    // The fault lasts only for this inner scope, so the later reads of the log and the task file
    // use the real file system.
    EXPECT_EQ(Run(), 4);
  }
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "  *** (1) B: ")) << log;
  EXPECT_TRUE(Has(log, "  *** Summary of errors:\r\n      => (1) B: ")) << log;
  EXPECT_TRUE(Has(log, "1 error during backup")) << log;
  // A run with errors does not move the reference time of later runs, and
  // a task never backed up before gets no date.
  EXPECT_EQ(StoredLastBackup(), before);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(TUnicodeIniFile(task_, false, false).ReadString("Global", "LastBackup", ""), "");
  EXPECT_TRUE(Has(ReadFile(tmp_.path() / "logs/SvErrors.log"), "  *** Errors during backup!"));
}

// The pre-command exits with 7 against an error level of 1, so the run stops with state 4 before
// any file is copied.
TEST_F(BackupRunTest, FailingPreCommandCancelsBeforeCopying) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.BuPreCmd.Command = "/bin/sh -c 'exit 7'";
    t.BuPreCmd.ErrorLevel = 1;
    t.BuPreCmd.Wait = epEnabled;
  });
  EXPECT_EQ(Run(), 4);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/a.txt"));
  EXPECT_TRUE(Has(Log(), "Returned errorlevel = 7")) << Log();
}

// In mode 3 each source lands under its last folder name, so two sources both named Docs would
// collide; the task is refused with state 6 and no Docs folder is created.
TEST_F(BackupRunTest, DuplicateLastNamesRefusedInMode3) {
  WriteFile(tmp_.path() / "other/Docs/x.txt", "x");
  WriteTask({src_, tmp_ / "other/Docs"});
  EXPECT_EQ(Run(), 6);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs"));
  EXPECT_TRUE(Has(Log(), "unique names of the last subdirectory")) << Log();
}

// With ClearDest and UseArch the destination is emptied on the first run of a day and a timestamp
// file is written. A second run on the same day must leave files added since untouched.
TEST_F(BackupRunTest, ArchiveRuleClearsOncePerDayAndWritesTimeStamp) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.ClearDest = true;
    t.UseArch = true;
    t.ArchBit = false;
  });
  // A stale file in the destination from an earlier day.
  WriteFile(fs::path(dest_) / "Docs/stale.txt", "old");
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/stale.txt"));
  // The timestamp file is expected to be exactly 8 bytes long.
  EXPECT_EQ(fs::file_size(fs::path(dest_) / "$TimeStamp.svu"), 8u);
  WriteFile(fs::path(dest_) / "Docs/second.txt", "kept");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs/second.txt")) << "cleared twice on one day";
}

// One TBackupRun runs two tasks in turn; the state 3 of the first, failing task must not carry
// over to the second, which succeeds.
TEST_F(BackupRunTest, ExitStateDoesNotLeakIntoNextTask) {
  TBackupForm form;
  TBackupRun run(form, ui_);
  WriteTask({tmp_ / "data/Nowhere"});
  run.DoBackupJob(0, iaQuiet, task_);
  EXPECT_EQ(run.ExitState(), 3);
  WriteTask({src_});
  run.DoBackupJob(0, iaQuiet, task_);
  EXPECT_EQ(run.ExitState(), 0);
}

// The cancel signal is raised just before the run and cleared right after it, so it touches only
// this run; the stored last-backup time must stay as it was.
TEST_F(BackupRunTest, CancelledRunKeepsLastBackup) {
  WriteTask({src_});
  const TDateTime before = StoredLastBackup();
  THeadlessRunInterface::RaiseCancelSignal();
  const int state = Run();
  THeadlessRunInterface::ClearCancelSignal();
  EXPECT_NE(state, 0);
  EXPECT_EQ(StoredLastBackup(), before);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// For each destination layout the files are read back from the folder BuildDestDir gives, so a run
// and the restore side must agree on every mode. That folder is joined directly with file names,
// so it ends with a separator.
TEST_F(BackupRunTest, EveryLayoutPlacesFilesByItsRule) {
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    // Each mode starts from an empty destination, so files left by another layout cannot satisfy
    // the check.
    fs::remove_all(dest_);
    WriteTask({src_}, [mode](TBackupTaskData& t) {
      t.DestMode = mode;
      t.DriveId = "Drv?";
    });
    ASSERT_EQ(Run(), 0);
    // The same rule the restore side reads a backup back with.
    const std::string folder = BuildDestDir(mode, "Drv?", dest_, src_);
    EXPECT_EQ(ReadFile(folder + "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(folder + "sub/b.txt"), "bravo bravo");
  }
}

// SpecMode 3 set on the run, rather than in the task, gives an incremental run. It clears the
// destination once that day, deletes the stale file, marks its lines with (I) and writes the
// 8-byte timestamp.
TEST_F(BackupRunTest, IncrementalModeFromCommandLineClearsOncePerDay) {
  WriteTask({src_});
  WriteFile(fs::path(dest_) / "Docs/stale.txt", "old");
  TBackupForm form;
  TBackupRun run(form, ui_);
  run.SpecMode = 3;
  run.DoBackupJob(0, iaQuiet, task_);
  EXPECT_EQ(run.ExitState(), 0);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/stale.txt"));
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_TRUE(Has(Log(), "Contents of directory was deleted: \"" + dest_ + "/Docs\" (1 file)")) << Log();
  EXPECT_TRUE(Has(Log(), " (I)")) << Log();
  EXPECT_EQ(fs::file_size(fs::path(dest_) / "$TimeStamp.svu"), 8u);
  // The source archive bits were reset: a second run the same day copies
  // nothing and clears nothing.
  const size_t offset = Log().size();
  run.DoBackupJob(0, iaQuiet, task_);
  EXPECT_EQ(run.ExitState(), 0);
  EXPECT_TRUE(Has(LogAfter(offset), "    => Status: No files copied")) << LogAfter(offset);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
}

// With compression and size-only comparison, the copy's size comes from its header. A copy
// truncated to zero bytes has no header, and the next run must copy the file again.
TEST_F(BackupRunTest, UnreadableHeaderMeansCopyAgain) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.Compress = true;
    t.CompareMode = 3;  // sizes only
  });
  ASSERT_EQ(Run(), 0);
  const fs::path packed = fs::path(dest_) / "Docs/a.txt.gz";
  ASSERT_TRUE(fs::exists(packed));
  const auto time = fs::last_write_time(packed);
  fs::resize_file(packed, 0);  // a damaged copy: no header to read
  // The old time is put back, so only the missing header, not a changed time, can cause the new
  // copy.
  fs::last_write_time(packed, time);
  const size_t offset = Log().size();
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(LogAfter(offset), "Copied: \"a.txt\" ")) << LogAfter(offset);
  EXPECT_GT(fs::file_size(packed), 0u);
}

// Writes to the temporary replacement fail after 100 bytes with EIO. The run ends with state 4,
// the old copy keeps its text and no temporary file is left.
TEST_F(BackupRunTest, FailedReplacementKeepsOldCopy) {
  WriteTask({src_});
  ASSERT_EQ(Run(), 0);
  WriteFile(fs::path(src_) / "sub/b.txt", std::string(5000, 'n'));
  fs::last_write_time(fs::path(src_) / "sub/b.txt",
                      fs::last_write_time(fs::path(src_) / "sub/b.txt") + std::chrono::seconds(60));
  {
    FaultFileSystem faults;
    // The path prefix matches only the temporary names the run creates for sub/b.txt, so other
    // writes go through.
    faults.FailWritesAfter(100, EIO, "backup/Docs/sub/.b.txt.svtmp-");
    ScopedFileSystem use(faults);
    EXPECT_EQ(Run(), 4);
  }
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/b.txt"), "bravo bravo");
  for (const auto& e : fs::directory_iterator(fs::path(dest_) / "Docs/sub"))
    EXPECT_FALSE(IsReservedTempName(e.path().filename().string())) << e.path();
}

// %status% in the post-command is replaced with the run's status before the shell runs it: here 0,
// for a clean run.
TEST_F(BackupRunTest, PostCommandGetsStatusAndLogsSuccess) {
  const std::string marker = tmp_ / "post-status";
  WriteTask({src_}, [&](TBackupTaskData& t) {
    t.BuPostCmd.Command = "/bin/sh -c 'echo %status% > " + marker + "'";
    t.BuPostCmd.ErrorLevel = 0;
    t.BuPostCmd.Wait = epEnabled;
  });
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(marker), "0\n");
  EXPECT_TRUE(Has(Log(), "  ### External program was successful: /bin/sh -c 'echo 0 > ")) << Log();
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// The form is edited and saved directly to put an exclude filter on the first folder. With it,
// skip.tmp is listed as not selected and never copied, while the other verbose lines get their
// time stamps.
TEST_F(BackupRunTest, VerboseLogListsFoldersAndStampsCopyLines) {
  WriteFile(fs::path(src_) / "skip.tmp", "not selected");
  WriteTask({src_}, [](TBackupTaskData& t) { t.TaskProtMode = 3 | 0x80; });
  {
    TBackupForm form;
    ASSERT_TRUE(form.ReadTaskFile(task_, true, iaQuiet));
    form.Dir(0).InclMode = buExclude;
    form.Dir(0).Exclude.Add("TMP");
    ASSERT_TRUE(form.WriteTaskFile(task_));
  }
  ASSERT_EQ(Run(), 0);
  const std::string log = Log();
  // Verbose lines of the copy phase carry "  hh:nn:ss.zzz: " and lose up to
  // four of their leading blanks.
  EXPECT_TRUE(Has(log, ":   Current directory: \"" + src_ + "/sub/\" (")) << log;
  EXPECT_TRUE(Has(log, ":   Not selected: \"skip.tmp\" (")) << log;
  EXPECT_TRUE(Has(log, ":   Copying of \"a.txt\" (5 B) to \"" + dest_ + "/Docs/a.txt\" [N]")) << log;
  EXPECT_TRUE(Has(log, "  Filename: " + task_ + "\r\n")) << log;
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/skip.tmp"));
}


}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A report mail is attempted after every run. No mail can be sent here, so the run still ends with
// 0 and the log says mail is not available.
TEST_F(BackupRunTest, MailReportSaysNotAvailable) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.MailMode = mmAlways;
    t.MailData.SMTP = "127.0.0.1";
    t.MailData.Recipients = "backup@example.invalid";
  });
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Has(Log(), "  *** Sending mail (Mail is not available on this system)\r\n")) << Log();
}

// A pre-command that cannot be found is logged but does not stop the backup; the status still
// reads OK, with a note that the external program failed.
TEST_F(BackupRunTest, MissingPreCommandLetsBackupRun) {
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.BuPreCmd.Command = "/no/such/program";
    t.BuPreCmd.Wait = epEnabled;
  });
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_TRUE(Has(Log(), "  ### External program not found: /no/such/program\r\n")) << Log();
  EXPECT_TRUE(Has(Log(), "  Status: OK (External program failed) - ")) << Log();
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

struct ModeCase {
  bool use_arch, reset_arch;
  const char* label;
  const char* second_status;  // a second run on the same day
};

// Each case sets UseArch and ArchBit and runs twice. The full run clears and copies all three
// files each time. Differential keeps copying them because their archive bits stay set.
// Incremental copies nothing the second time because the bits were reset.
TEST_F(BackupRunTest, BackupModesOfTheTask) {
  const ModeCase cases[] = {
      {false, true, "Full (new)", "    => Status: 3 files copied"},  // cleared every run
      {true, false, "Differential", "    => Status: 3 files copied"},
      {true, true, "Incremental", "    => Status: No files copied"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dest_);
    // Every case starts from the same file times, an hour in the past.
    for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.dat"})
      fs::last_write_time(fs::path(src_) / f, fs::file_time_type::clock::now() - std::chrono::hours(1));
    WriteTask({src_}, [&](TBackupTaskData& t) {
      t.ClearDest = true;
      t.UseArch = c.use_arch;
      t.ArchBit = c.reset_arch;
    });
    // The log may not exist before the first case, so the offset starts at 0 then.
    size_t offset = fs::exists(tmp_.path() / "logs/run.log") ? Log().size() : 0;
    ASSERT_EQ(Run(), 0);
    std::string log = LogAfter(offset);
    EXPECT_TRUE(Has(log, "  Backup mode: " + std::string(c.label) + " to \"" + dest_ + "\"")) << log;
    EXPECT_TRUE(Has(log, "    => Status: 3 files copied")) << log;
    offset = Log().size();
    ASSERT_EQ(Run(), 0);
    log = LogAfter(offset);
    EXPECT_TRUE(Has(log, c.second_status)) << log;
    EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A task file edited by hand whose security-copy prefix climbs out of the
// destination is refused before anything is copied or moved.
TEST_F(BackupRunTest, SecurityCopyNamesThatLeaveTheDestinationAreRefused) {
  // A first plain run puts the original a.txt into the destination.
  WriteTask({src_});
  EXPECT_EQ(Run(), 0);
  // Where "<prefix><program suffix>" leads from the destination folder.
  const std::string victim_dir = tmp_ / "victim/bak";
  WriteFile(fs::path(victim_dir) / "a.txt", "someone else's file");
  WriteFile(fs::path(src_) / "a.txt", "alpha changed");
  WriteTask({src_}, [](TBackupTaskData& t) {
    t.KeepBak = true;
    t.BakSec.DirMode = sdSubDir;
    // The prefix climbs out of the destination with two parent steps into victim/, where the
    // prepared file sits.
    t.BakSec.DirPrefix = "../../victim/";
    t.BakSec.FileSuffix = "";
  });
  const size_t before = Log().size();
  // The run is refused with state 6 before copying: the victim file and the old copy of a.txt stay
  // unchanged.
  EXPECT_EQ(Run(), 6);
  EXPECT_TRUE(Has(LogAfter(before), "Invalid names of security copies!")) << LogAfter(before);
  EXPECT_EQ(ReadFile(fs::path(victim_dir) / "a.txt"), "someone else's file");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
}

}  // namespace
}  // namespace sv
