/*
 * Tests that task files come back as readable descriptions, and covers two background helpers: the
 * destination-state worker and the mount watcher. Backup and tool task files are written as INI
 * files with a local helper, read back by DescribeBackupTask or DescribeToolTask, and flattened by
 * DescriptionText into "label: value" lines that are compared whole. ScheduleLines is fed a
 * hand-built table of scheduled tasks. The destination-state tests use Gate latches and a Reports
 * collector to hold a state function on another thread and watch which results reach the callback.
 * The mount tests point TMountWatch at a rewritten fake mountinfo file through ScopedMountPaths.
 */
#include "main/task_description.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "main/destination_state.h"
#include "main/mount_watch.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

using Keys = std::vector<std::tuple<std::string, std::string, std::string>>;

// A task file as the editor and the tools write it: UTF-16 with its sections.
std::string WriteTask(const test::TempDir& dir, const std::string& name, const Keys& keys) {
  const std::string file = dir / name;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  for (const auto& [section, key, value] : keys) ini.WriteString(section, key, value);
  // The file is closed before its path is returned, so the reader in each test sees every written
  // key.
  ini.Close();
  return file;
}

// One backup task: the file name (its extension is dropped in the "name" line), the keys to write
// and the full expected text.
struct BackupCase {
  const char* file;
  Keys keys;
  const char* expected;
};

TEST(TaskDescription, BackupTasksAsText) {
  test::TempDir dir;
  // The fixed day of DayClock is the time source only while `time` lives, so texts derived from
  // today stay the same on every run.
  test::DayClock clock;
  ScopedTimeSource time(clock);
  const std::vector<BackupCase> cases = {
      {"Plain copy.buj",
       {{"Global", "Destination", "/media/anna/Backup"},
        {"Global", "DestMode", "1"},
        {"Global", "LogFile", "1"}},
       "name: Plain copy\n"
       "destination: /media/anna/Backup\n"
       "destination kind: 0\n"
       "log: Log: Short\n"
       "method: Method: Separate files - Full original directory structure\n"
       "mode: Backup mode: Update\n"
       "no schedule: No schedule configured for this task\n"},
      {"Photos 2024.buj",
       {{"Global", "Note", "#Holiday, Rome#,second line"},
        {"Global", "Destination", "/mnt/nas/photos"},
        {"Global", "DestMode", "5"},
        {"Global", "Compress", "1"},
        {"Global", "Encrypt", "2"},
        {"Global", "SendMail", "1"},
        {"Global", "BakFiles", "1"},
        {"Global", "PostWait", "8192"},
        {"Global", "LastBackup", "2020-03-01 10:15:00"},
        {"User", "Username", "anna"}},
       "name: Photos 2024\n"
       "note: Holiday, Rome\n"
       "note: second line\n"
       "mode image: 2 Encrypt and compress files\n"
       "images: user programs mail security\n"
       "destination: /mnt/nas/photos/SV-Zip-%date%.zip\n"
       "destination kind: 1\n"
       "log: Log: Short\n"
       "method: Method: Zip archive(s) - Separated by root directory\n"
       "mode: Backup mode: Update\n"
       "last: Last backed up: 2020-03-01 10:15:00\n"
       "no schedule: No schedule configured for this task\n"},
      {"Only encrypted.buj",
       {{"Global", "Destination", "/srv/b"}, {"Global", "Encrypt", "1"}, {"Global", "LogFile", "0"}},
       "name: Only encrypted\n"
       "mode image: 0 Encrypt files\n"
       "destination: /srv/b\n"
       "destination kind: 0\n"
       "log: Log: Off\n"
       "method: Method: Separate files - Separate directories for drives\n"
       "mode: Backup mode: Update\n"
       "no schedule: No schedule configured for this task\n"},
      {"To ftp.buj",
       {{"Global", "FtpBackup", "1"},
        {"Global", "DestMode", "4"},
        {"Global", "ZipName", "daily"},
        {"Ftp", "Host", "backup.example.org"},
        {"Ftp", "SubDir", "anna"}},
       "name: To ftp\n"
       "destination: ftp://backup.example.org:21/anna/daily.zip\n"
       "destination kind: 2\n"
       "log: Log: Short\n"
       "method: Method: Zip archive(s) - All files into one zip archive\n"
       "mode: Backup mode: Update\n"
       "no schedule: No schedule configured for this task\n"},
  };
  for (const BackupCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = WriteTask(dir, c.file, c.keys);
    // The empty schedule list is why every expected text ends with the "no schedule" line.
    const TBackupTaskDescription d = DescribeBackupTask(file, {});
    EXPECT_TRUE(d.Described);
    EXPECT_EQ(DescriptionText(d), c.expected);
  }
}

TEST(TaskDescription, FtpTaskNeedsNoStateQueryAndLocalOneDoes) {
  test::TempDir dir;
  const std::string ftp = WriteTask(dir, "f.buj", {{"Global", "FtpBackup", "1"}, {"Ftp", "Host", "h"}});
  const std::string local = WriteTask(dir, "l.buj", {{"Global", "Destination", "/media/x"}, {"Global", "DestMode", "4"}});
  // An FTP task leaves StateDestination empty, so no local state is queried for it.
  EXPECT_EQ(DescribeBackupTask(ftp, {}).StateDestination, "");
  // The state is that of the folder, not of the archive in it.
  EXPECT_EQ(DescribeBackupTask(local, {}).StateDestination, "/media/x");
}

TEST(TaskDescription, MissingAndUnreadableBackupTasks) {
  test::TempDir dir;
  // A file that does not exist is neither described nor a read error: TaskFile stays empty and
  // LogMode is -1.
  const TBackupTaskDescription none = DescribeBackupTask(dir / "gone.buj", {});
  EXPECT_FALSE(none.Described);
  EXPECT_FALSE(none.ReadError);
  EXPECT_EQ(none.TaskFile, "");
  EXPECT_EQ(none.LogMode, -1);

  const std::string file = WriteTask(dir, "locked.buj", {{"Global", "Destination", "/x"}});
  // Removing all permissions makes the read fail; root can still read the file, so the check is
  // skipped when access succeeds.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  if (::access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "running as root: files stay readable";
  const TBackupTaskDescription bad = DescribeBackupTask(file, {});
  EXPECT_FALSE(bad.Described);
  EXPECT_TRUE(bad.ReadError);
  EXPECT_EQ(bad.TaskFile, file);  // stays current, so it can still be edited
  EXPECT_EQ(bad.Name, "Error reading backup task!");
}

TEST(TaskDescription, NoteQuotesComeBackFromHashes) {
  test::TempDir dir;
  // The note "#a, b#,say #hi#" keeps its hashed comma inside the first line: Note turns the hashes
  // into quotes, and NoteLines splits only at the comma outside them.
  const std::string file = WriteTask(dir, "n.buj", {{"Global", "Note", "#a, b#,say #hi#"}});
  const TBackupTaskDescription d = DescribeBackupTask(file, {});
  EXPECT_EQ(d.Note, "\"a, b\",say \"hi\"");
  ASSERT_EQ(d.NoteLines.size(), 2u);
  EXPECT_EQ(d.NoteLines[0], "a, b");
}

TEST(TaskDescription, ScheduleLinesInScheduleOrder) {
  const std::string task = "/home/anna/Documents/SvMain/Photos.buj";
  // Sixteen slots, of which only those whose TaskPath equals the task ignoring case belong to it:
  // slots 2, 9 and 11 match and slot 5 does not.
  std::vector<TAutoTask> autos(16);
  autos[2] = TAutoTask(task);
  autos[2].TaskPath = task;
  autos[2].BuProcess = asDailyAt;
  // 0x1F sets the five lowest bits, shown as Mon to Fri in the expected line.
  autos[2].WeekDay = 0x1F;
  autos[2].NextTime = EncodeDateTime(2024, 6, 15, 20, 30, 0, 0);
  autos[5] = TAutoTask("other");
  autos[5].TaskPath = "/other.buj";
  autos[5].BuProcess = asLogon;
  autos[9] = TAutoTask(task);
  autos[9].TaskPath = "/HOME/anna/Documents/SvMain/Photos.buj";  // case does not matter
  autos[9].BuProcess = asByRequest;
  autos[11] = TAutoTask(task);
  autos[11].TaskPath = task;
  autos[11].BuProcess = asLogoff;
  autos[11].NextTime = EncodeDateTime(2024, 6, 15, 17, 0, 0, 0);
  bool enabled = false;
  // `enabled` is an out value: true when at least one slot matches the task.
  const std::vector<TScheduleLine> lines = ScheduleLines(task, autos, enabled);
  EXPECT_TRUE(enabled);
  ASSERT_EQ(lines.size(), 3u);
  // The leading number counts matching lines from 1; the number in brackets is the slot index plus
  // one (2→3, 9→10, 11→12), and it is also kept in Schedule.
  EXPECT_EQ(lines[0].Text, "1: At 20:30 on Mon,Tue,Wed,Thu,Fri (3)");
  EXPECT_EQ(lines[0].Schedule, 3);
  EXPECT_EQ(lines[1].Text, "2: By request (10)");
  // A logoff schedule shows its NextTime as the earliest hour; by request shows no time.
  EXPECT_EQ(lines[2].Text, "3: On logoff not before 17:00 (12)");

  // With no match, `enabled` turns false and a single placeholder line is returned.
  const std::vector<TScheduleLine> none = ScheduleLines("/nothing.buj", autos, enabled);
  EXPECT_FALSE(enabled);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].Text, "No schedule configured for this task");
}

struct ToolCase {
  TToolKind kind;
  const char* file;
  Keys keys;
  const char* expected;
};

TEST(TaskDescription, ToolTasksAsText) {
  test::TempDir dir;
  test::DayClock clock;  // 2024-06-15
  ScopedTimeSource time(clock);
  // Worked cases: an absent Overwrite reads "no files", 0 reads "all files" and 1 reads "older
  // files". Mode 11 with a date that does not parse falls back to one year before the fixed day
  // (2023-06-15). FilterMode 2 means "not matching", and Regular 1 adds "(RE)". 12000 years are
  // printed with a thousands separator. Cleanup mode 7 adds no date line, and Sync 0 adds no sync
  // line.
  const std::vector<ToolCase> cases = {
      {TToolKind::Restore, "From folder.rsj",
       {{"Restore", "Source", "/media/anna/Backup"},
        {"Restore", "RestoreMode", "1"},  // no zip source: still separated files
        {"Restore", "DestDir", "/home/anna/Restored"},
        {"Restore", "Mode", "3"},
        {"Restore", "TimeCount", "1"},
        {"Restore", "Overwrite", "1"}},
       "name: From folder\n"
       "caption: Restore separated files from:\n"
       "from: /media/anna/Backup\n"
       "to: /home/anna/Restored\n"
       "info: All files older than 1 day\n"
       "info: overwrite older files\n"},
      {TToolKind::Restore, "Zip.rsj",
       {{"Restore", "Source", "/media/b/SV-Zip.zip"},
        {"Restore", "RestoreMode", "1"},
        {"Restore", "Origin", "1"},
        {"Restore", "Mode", "2"},
        {"Restore", "Date", "2020-01-31"},
        {"Restore", "FilterMode", "2"},
        {"Restore", "Filter", "*.tmp"},
        {"Restore", "Regular", "0"},
        {"Restore", "Overwrite", "0"}},
       "name: Zip\n"
       "caption: Restore from single zip archive:\n"
       "from: /media/b/SV-Zip.zip\n"
       "to: Orginal source\n"
       "info: All files since 2020-01-31\n"
       "info: not matching to \"*.tmp\"\n"
       "info: overwrite all files\n"},
      {TToolKind::Restore, "Bad date.rsj",
       {{"Restore", "Source", "/b"}, {"Restore", "Mode", "11"}, {"Restore", "Date", "not a date"}},
       "name: Bad date\n"
       "caption: Restore separated files from:\n"
       "from: /b\n"
       "info: All files from 2023-06-15\n"
       "info: overwrite no files\n"},
      {TToolKind::Verify, "Verify.vfj",
       {{"Verify", "Source", "/media/b/A.zip"},
        {"Verify", "VerifyMode", "2"},
        {"Verify", "DestDir", "/home/anna"},
        {"Verify", "Mode", "10"},
        {"Verify", "TimeCount", "12000"},
        {"Verify", "FilterMode", "1"},
        {"Verify", "Filter", "^a.*"},
        {"Verify", "Regular", "1"}},
       "name: Verify\n"
       "caption: Verify zip archives per directory:\n"
       "from: /media/b/A.zip\n"
       "to: /home/anna\n"
       "info: All files not older than 12,000 years\n"
       "info: matching to \"^a.*\" (RE)\n"},
      {TToolKind::Verify, "No text.vfj",
       {{"Verify", "Source", "/b"}, {"Verify", "Mode", "11"}},  // "from" is restore only
       "name: No text\n"
       "caption: Verify separated files from:\n"
       "from: /b\n"
       "info: All files \n"},
      {TToolKind::Cleanup, "Security.cuj",
       {{"Cleanup", "Directory", "/media/b"},
        {"Cleanup", "Subject", "2"},
        {"Cleanup", "FilterMode", "0"},
        {"Cleanup", "Mode", "7"},
        {"Cleanup", "Sync", "0"}},
       "name: Security\n"
       "from: /media/b\n"
       "info: Security backups\n"},
      {TToolKind::Cleanup, "Old files.cuj",
       {{"Cleanup", "Directory", "/media/b"},
        {"Cleanup", "Subject", "1"},
        {"Cleanup", "FilterMode", "1"},
        {"Cleanup", "Filter", "2019*"},
        {"Cleanup", "Mode", "3"},
        {"Cleanup", "TimeCount", "6"},
        {"Cleanup", "Types", "2"},
        {"Cleanup", "TypeList", "log;tmp"},
        {"Cleanup", "Sync", "2"}},
       "name: Old files\n"
       "from: /media/b\n"
       "info: Only root directories matching to \"2019*\"\n"
       "info: older than 6 months\n"
       "info: all except these file types: \"log;tmp\"\n"
       "info: Synchronize with specified directory\n"},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    const TToolTaskDescription d = DescribeToolTask(c.kind, WriteTask(dir, c.file, c.keys));
    EXPECT_TRUE(d.Described);
    EXPECT_EQ(DescriptionText(d), c.expected);
  }
  // A missing tool task file is not described.
  EXPECT_FALSE(DescribeToolTask(TToolKind::Restore, dir / "missing.rsj").Described);
}

TEST(TaskDescription, CleanupDateTexts) {
  struct Case { int mode; int count; const char* text; };
  // Modes 1 to 4 give days, weeks, months and years, singular for a count of 1; modes 7 and 0 give
  // no text.
  const std::vector<Case> cases = {{1, 1, "older than 1 day"},  {2, 3, "older than 3 weeks"},
                                   {3, 1, "older than 1 month"}, {4, 2, "older than 2 years"},
                                   {7, 5, ""},                   {0, 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(CleanupDateText(c.mode, c.count, 0), c.text) << c.mode;
  // Mode 6 ignores the count and prints the date passed as the third argument.
  EXPECT_EQ(CleanupDateText(6, 0, EncodeDate(2020, 2, 29)), "since 2020-02-29");
}

// ---- Destination state in a worker --------------------------------------------------

// A state function that hangs, as an absent share does, until released.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  // A one-shot latch: once `open` is set it stays set, so Wait returns at once even when Open came
  // first.
  bool open = false;
  void Open() {
    std::lock_guard l(m);
    open = true;
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock l(m);
    cv.wait(l, [this] { return open; });
  }
};

// Collects every callback under the mutex in order of arrival, for reading from the test thread.
struct Reports {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<uint64_t, TDestinationState>> got;
  void Add(uint64_t q, const TDestinationState& s) {
    std::lock_guard l(m);
    got.emplace_back(q, s);
    cv.notify_all();
  }
  bool WaitFor(size_t n) {
    std::unique_lock l(m);
    // Waits at most 30 seconds and returns false on timeout, so a lost report fails the ASSERT
    // instead of hanging the test.
    return cv.wait_for(l, std::chrono::seconds(30), [&] { return got.size() >= n; });
  }
};

TEST(DestinationState, HangingShareNeitherBlocksNorReportsLate) {
  // The gates are shared pointers because the state function may still run on the worker after the
  // query object is gone.
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<Gate>();
  Reports reports;
  {
    TDestinationStateQuery query(
        [&reports](uint64_t q, const TDestinationState& s) { reports.Add(q, s); },
        [gate, finished](const std::string& dest, int& state) {
          if (dest == "//absent/share") {
            gate->Wait();
            finished->Open();
          }
          state = dest == "//absent/share" ? 2 : 0;
          return "state of " + dest;
        });
    const uint64_t first = query.Start("//absent/share");
    // Start returns at once while the first state function is blocked, and each Start gets a
    // larger id than the one before.
    const uint64_t second = query.Start("/home/anna/backup");  // returns while the first hangs
    EXPECT_GT(second, first);
    // The second query's report arrives while the first function is still held at the gate.
    ASSERT_TRUE(reports.WaitFor(1));
    gate->Open();
    // Waits until the hung function has been released before counting reports, so its late result
    // would have had time to arrive.
    finished->Wait();
    // The superseded query's result went nowhere.
    std::lock_guard l(reports.m);
    // Only the newer query reported: its result is final, and the superseded one was dropped.
    ASSERT_EQ(reports.got.size(), 1u);
    EXPECT_EQ(reports.got[0].first, second);
    EXPECT_EQ(reports.got[0].second.Text, "state of /home/anna/backup");
    EXPECT_TRUE(reports.got[0].second.Final);
  }
}

TEST(DestinationState, OwnerGoneWhileAQueryHangs) {
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<Gate>();
  // The counter is shared because the callback could outlive the query scope.
  auto reported = std::make_shared<std::atomic<int>>(0);
  {
    TDestinationStateQuery query([reported](uint64_t, const TDestinationState&) { ++*reported; },
                                 [gate, finished](const std::string&, int& state) {
                                   gate->Wait();
                                   finished->Open();
                                   state = 0;
                                   return std::string("late");
                                 });
    query.Start("//absent/share");
  }  // the destructor does not wait for the hanging query
  // The gate opens only after the query was destroyed; the 50 ms pause gives a late report time to
  // show up, and none may.
  gate->Open();
  finished->Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(*reported, 0);
}

// A query that ends soon is over once its owner is gone: nothing of it
// still runs while the window's or the program's settings go away.
TEST(DestinationState, OwnerGoneWaitsForAQueryThatEndsSoon) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    TDestinationStateQuery query([](uint64_t, const TDestinationState&) {},
                                 [ended](const std::string&, int& state) {
                                   // A 100 ms delay: short enough that the destructor waits for
                                   // it, unlike the hanging query above.
                                   std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                   state = 0;
                                   ended->store(true);
                                   return std::string("local");
                                 });
    query.Start("/home/anna/backup");
  }
  // `ended` is already true right after the scope closes, so the destructor waited for the
  // function.
  EXPECT_TRUE(ended->load());
}

TEST(DestinationState, ServerGetsItsSpaceInASecondReport) {
  Reports reports;
  TDestinationStateQuery query(
      [&reports](uint64_t q, const TDestinationState& s) { reports.Add(q, s); },
      [](const std::string&, int& state) {
        // State 1 is what makes the worker ask the third function, the space query, for a second
        // report.
        state = 1;
        return std::string("Backup destination on server");
      },
      [](const std::string&, uint64_t& free, uint64_t& total) {
        free = 1024;
        total = 4096;
        return true;
      });
  query.Start("//nas/backup");
  ASSERT_TRUE(reports.WaitFor(2));
  std::lock_guard l(reports.m);
  // The first report carries the state without the space, so it is not final.
  EXPECT_FALSE(reports.got[0].second.Final);
  EXPECT_EQ(reports.got[0].second.State, 1);
  // 1024 and 4096 bytes are shown as KiB with two decimals: 1.00 and 4.00.
  EXPECT_EQ(reports.got[1].second.Text, "Backup destination on server (1.00 KiB free of 4.00 KiB)");
  // Without a connection the server text says "not connected" instead of giving the space.
  EXPECT_EQ(NetVolumeText(false, 0, 0), "Backup destination on server (not connected)");
}

// ---- Volumes coming and going ------------------------------------------------------

std::string MountLine(int id, const std::string& point) {
  // One line in /proc/self/mountinfo form: mount id, parent id, device numbers, root, mount point,
  // options, optional field, "-", file system type, source and super options.
  return std::to_string(id) + " 1 8:1 / " + point + " rw,relatime shared:1 - ext4 /dev/sdb1 rw\n";
}

TEST(MountWatch, NoticesVolumesThatCameAndWent) {
  test::TempDir dir;
  const std::string info = dir / "mountinfo";
  test::WriteFile(info, MountLine(1, "/") + MountLine(2, "/home"));
  MountPaths paths;
  paths.mountinfo = info;
  // The scoped paths make the watcher read the fake file for as long as `scoped` lives.
  ScopedMountPaths scoped(paths);
  TMountWatch watch;
  ASSERT_GE(watch.Fd(), 0);
  // The first Refresh only sees the table the watcher started from, so nothing has changed.
  EXPECT_TRUE(watch.Refresh().Empty());

  // The file is opened once; rewriting it in place is what the kernel's
  // table looks like to the reader.
  test::WriteFile(info, MountLine(1, "/") + MountLine(2, "/home") +
                            MountLine(3, "/media/anna/USB\\040Stick"));
  TMountChange c = watch.Refresh();
  ASSERT_EQ(c.Added.size(), 1u);
  // The octal escape \040 in the mount point is decoded to a space.
  EXPECT_EQ(c.Added[0], "/media/anna/USB Stick");
  EXPECT_TRUE(c.Removed.empty());

  test::WriteFile(info, MountLine(1, "/"));
  c = watch.Refresh();
  EXPECT_TRUE(c.Added.empty());
  ASSERT_EQ(c.Removed.size(), 2u);
  // Both /home and the stick are gone, and /home is listed first.
  EXPECT_EQ(c.Removed[0], "/home");
}

TEST(MountWatch, DiffCountsMountsOverTheSameFolder) {
  const std::vector<MountEntry> one = {{"/", "/", "ext4", "/dev/sda1"}, {"/mnt/x", "/", "ext4", "/dev/sdb1"}};
  std::vector<MountEntry> two = one;
  two.push_back({"/mnt/x", "/", "vfat", "/dev/sdc1"});
  // The diff counts mounts per folder: a second mount over /mnt/x counts as added, and taking it
  // away counts as removed, even though /mnt/x stays mounted once.
  EXPECT_EQ(DiffMounts(one, two).Added, std::vector<std::string>{"/mnt/x"});
  EXPECT_EQ(DiffMounts(two, one).Removed, std::vector<std::string>{"/mnt/x"});
  EXPECT_TRUE(DiffMounts(one, one).Empty());
}

}  // namespace
}  // namespace sv
