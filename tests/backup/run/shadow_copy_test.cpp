// Runs of tasks that read their sources from a shadow copy: the backup holds
// the files as they were when the snapshot was taken, the snapshot is gone
// after the run however it ends, a leftover of a killed run is removed, and
// where no snapshot can be made the live files are backed up. With a copying
// fake snapshot service, and with real btrfs snapshots on a loop image.
#include "backup/run/shadow_copy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "foundation/destinations.h"
#include "foundation/file_attributes.h"
#include "foundation/private_temp.h"
#include "platform/file_system.h"
#include "platform/fake_snapshots.h"
#include "platform/snapshots.h"
#include "platform/win_errors.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/loop_image.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// True when `lines` appear in `text` in this order, each as a whole line.
::testing::AssertionResult HasLinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find("\r\n" + line + "\r\n", at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing (or out of order): \"" << line << "\"\n" << text;
    at = found + line.size() + 2;
  }
  return ::testing::AssertionSuccess();
}

// The calls of the fake that change something (reading a task probes too).
std::vector<std::string> Changes(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.rfind("probe ", 0) != 0) out.push_back(c.substr(0, c.find(' ')));
  return out;
}

// A run interface whose next prompt fails once a test arms it, as an
// unexpected error in the middle of a run would.
class FailingRunInterface : public THeadlessRunInterface {
 public:
  std::atomic<bool> FailNextPrompt{false};
  void SetPrompt(const std::string& hint, const std::string& text) override {
    if (FailNextPrompt.exchange(false)) throw std::runtime_error("the progress display failed");
    THeadlessRunInterface::SetPrompt(hint, text);
  }
};

class ShadowCopyRunTest : public test::BackupRunFixture {
 protected:
  ShadowCopyRunTest() : fake_(tmp_ / "snapshots"), scoped_(fake_) {
    WriteSourceTree();
    globals_.ProgramSettings.OtherSettings.VssLog = true;
  }

  void WriteVssTask(const TaskChange& change = nullptr) {
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.UseVss = true;
      if (change) change(t);
    });
  }
  int Run() { return RunTask(ui_, iaQuiet); }
  std::string VssLog() {
    const fs::path file = tmp_.path() / "logs/SvVss.log";
    return fs::exists(file) ? ReadFile(file) : std::string();
  }

  FakeSnapshotService fake_;
  ScopedSnapshotService scoped_;
  FailingRunInterface ui_;
};

TEST_F(ShadowCopyRunTest, BackupHoldsTheFilesAsTheyWereAtTheSnapshot) {
  std::string snapshot_path;
  fake_.OnCreated = [&](const Snapshot& s) {
    snapshot_path = s.Path;
    // Changed and added after the snapshot, before the walk reads them.
    WriteFile(fs::path(src_) / "a.txt", "alpha, changed later");
    fs::last_write_time(fs::path(src_) / "a.txt",
                        fs::last_write_time(fs::path(src_) / "a.txt") + std::chrono::hours(1));
    WriteFile(fs::path(src_) / "late.txt", "written after the snapshot");
  };
  WriteVssTask();
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/deep/c.dat"), std::string(3000, 'c'));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/late.txt"));
  EXPECT_TRUE(fake_.Existing().empty()) << "the snapshot is removed";
  ASSERT_FALSE(snapshot_path.empty());
  const std::string log = Log();
  const std::string drive = GetPathDrive(src_);
  EXPECT_TRUE(HasLinesInOrder(log, {"  ### Creating a Volume Shadow Copy for drive " + drive}));
  EXPECT_TRUE(Has(log, "  ### Volume Shadow Copy was created: " + snapshot_path + "\r\n")) << log;
  // The folder header shows where the files are read.
  EXPECT_TRUE(Has(log, "  (" + snapshot_path + "/)\r\n")) << log;
  EXPECT_TRUE(Has(log, "  ### Deleting Volume Shadow Copy for drive " + drive + "\r\n")) << log;

  // The next run finds the newer file and copies it: nothing is lost.
  fake_.OnCreated = nullptr;
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha, changed later");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/late.txt"), "written after the snapshot");
}

// Zip archives are filled from the snapshot too.
TEST_F(ShadowCopyRunTest, ArchiveHoldsTheFilesAsTheyWereAtTheSnapshot) {
  fake_.OnCreated = [&](const Snapshot&) { WriteFile(fs::path(src_) / "a.txt", "alpha, changed later"); };
  WriteVssTask([](TBackupTaskData& t) {
    t.DestMode = 4;
    t.ZipName = "docs";
  });
  ASSERT_EQ(Run(), 0) << Log();
  std::string archive;
  for (const auto& e : fs::directory_iterator(dest_))
    if (e.path().extension() == ".zip") archive = e.path().string();
  ASSERT_FALSE(archive.empty()) << Log();
  const std::string cmd = "unzip -p '" + archive + "' '" + src_.substr(1) + "/a.txt'";
  std::string content;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) content.append(buf, n);
    pclose(p);
  }
  EXPECT_EQ(content, "alpha");
  EXPECT_TRUE(fake_.Existing().empty());
}

// A file changed after the snapshot keeps its archive bit: the backup holds
// the older state, so the next incremental run must copy it.
TEST_F(ShadowCopyRunTest, FileChangedAfterTheSnapshotKeepsItsArchiveBit) {
  const std::string a = fs::path(src_) / "a.txt";
  if (FileSystem::Posix().SetXattr(a, "user.svprobe", "1", true) != 0)
    GTEST_SKIP() << "no user xattrs: archive bits cannot be cleared here";
  FileSystem::Posix().RemoveXattr(a, "user.svprobe", true);
  fs::last_write_time(a, fs::file_time_type::clock::now() - std::chrono::hours(3));
  fake_.OnCreated = [&](const Snapshot&) { WriteFile(a, "alpha, changed later"); };
  WriteVssTask([](TBackupTaskData& t) {
    t.ArchBit = true;
    t.ClearDest = true;
  });
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  const int32_t attr = FileGetAttr(a);
  EXPECT_TRUE(attr != -1 && (uint32_t(attr) & faArchive)) << "the change after the snapshot is not backed up yet";
  EXPECT_FALSE(uint32_t(FileGetAttr(fs::path(src_) / "sub/b.txt")) & faArchive);

  fake_.OnCreated = nullptr;
  WriteVssTask([](TBackupTaskData& t) {
    t.UseArch = true;
    t.ArchBit = true;
    t.ClearDest = true;
  });
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha, changed later");
}

// The snapshot is of the first folder of the list, ticked or not; folders
// elsewhere are read live.
TEST_F(ShadowCopyRunTest, SnapshotOfTheFirstListEntryEvenWhenUnticked) {
  const std::string other = tmp_ / "other";
  WriteFile(fs::path(other) / "o.txt", "other");
  fake_.OnCreated = [&](const Snapshot&) { WriteFile(fs::path(src_) / "a.txt", "alpha, live"); };
  WritePlainTask({other, src_}, [](TBackupTaskData& t) { t.UseVss = true; });
  {
    TBackupForm edit;
    ASSERT_TRUE(edit.ReadTaskFile(task_, true, iaQuiet));
    edit.Dir(0).Selected = false;
    ASSERT_TRUE(edit.WriteTaskFile(task_));
  }
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(Changes(fake_.Calls), (std::vector<std::string>{"stale", "create", "remove"}));
  EXPECT_NE(std::find(fake_.Calls.begin(), fake_.Calls.end(), "create " + other), fake_.Calls.end());
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha, live");
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "other"));
}

TEST_F(ShadowCopyRunTest, ShadowCopyLogTexts) {
  struct Case {
    const char* scenario;
    int probe_result;
    SnapshotKind kind;
    std::vector<std::string> lines;  // in this order; "<...>" filled in below
  };
  const std::string drive = GetPathDrive(src_);
  std::string private_temp;
  ASSERT_EQ(GetPrivateTempDir(&private_temp), 0);
  const Case cases[] = {
      {"created", 0, SnapshotKind::kBtrfs,
       {"Starting snapshot creation for \"" + drive + "\"", "", "Querying all shadow copies in the system ...",
        "Add volumes to snapshot set ...",
        "- Adding volume " + src_ + " [" + src_ + "] to the shadow set...", "Creating the shadow copy ...",
        "Shadow copy set successfully created", "", "List of created shadow copies:",
        "Querying all shadow copies with the SnapshotSetID <name> ...", "", "* SNAPSHOT ID = <name> ...",
        "   - Shadow copy Set: <name>", "   - Original count of shadow copies = 1",
        "   - Original Volume name: " + src_ + " [" + src_ + "]",
        "   - Shadow copy device name: <path>", "   - Exposed locally as: <path>",
        "   - Provider id: btrfs", "- There were no writer components in this backup", "",
        "Completing the backup ...", "- Snapshot <path> removed"}},
      {"created on a logical volume", 0, SnapshotKind::kLvm,
       {"Add volumes to snapshot set ...", "- Adding volume vg0/home [" + src_ + "] to the shadow set...",
        "Creating the shadow copy ...", "Shadow copy set successfully created",
        "   - Original Volume name: vg0/home [" + src_ + "]", "   - Provider id: lvm",
        "Completing the backup ...", "- Snapshot <path> removed"}},
      {"not possible", ERROR_NOT_SUPPORTED, SnapshotKind::kBtrfs,
       {"Starting snapshot creation for \"" + drive + "\"", "", "Querying all shadow copies in the system ...",
        "- the file system has no snapshots",
        "ERROR : Volume Shadow Copy could not be initialized on this system!", "",
        "Snapshot creation failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fs::remove(tmp_.path() / "logs/SvVss.log");
    fake_.ProbeResult = c.probe_result;
    fake_.Kind = c.kind;
    fake_.MountDir = "(none)";
    Snapshot made;
    fake_.OnCreated = [&](const Snapshot& s) { made = s; };
    WriteVssTask();
    ASSERT_EQ(Run(), 0) << Log();
    const std::string vss = VssLog();
    EXPECT_EQ(vss.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(Has(vss, "Savrin is creating a Volume Shadow Copy: ")) << vss;
    std::vector<std::string> lines;
    for (std::string line : c.lines) {
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"<name>", made.Name},
                                       {"<path>", made.Path}}) {
        const size_t at = line.find(key);
        if (at != std::string::npos) line.replace(at, key.size(), value);
      }
      lines.push_back(line);
    }
    EXPECT_TRUE(HasLinesInOrder(vss, lines));
    // A logical volume's snapshot is mounted in the suite's private folder.
    if (c.probe_result == 0) {
      EXPECT_EQ(fake_.MountDir, c.kind == SnapshotKind::kLvm ? private_temp : "");
    }
  }
  fake_.Kind = SnapshotKind::kBtrfs;
  // A log that exists is appended to after an empty line.
  const std::string before = VssLog();
  WriteVssTask();
  ASSERT_EQ(Run(), 0) << Log();
  const std::string after = VssLog();
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  const std::string session = "\r\nSavrin is creating a Volume Shadow Copy: ";
  EXPECT_EQ(after.substr(before.size(), session.size()), session) << after;
}

// The editor offers the option only where a snapshot can be made; a task
// that reads a snapshot never deletes its live sources.
TEST_F(ShadowCopyRunTest, OptionFollowsWhetherASnapshotCanBeMade) {
  if (geteuid() != 0) GTEST_SKIP() << "the option needs administrator rights";
  for (const int probe : {0, int(ERROR_NOT_SUPPORTED)}) {
    SCOPED_TRACE(probe);
    fake_.ProbeResult = probe;
    WriteVssTask([](TBackupTaskData& t) { t.DeleteSource = true; });
    TBackupForm form;
    ASSERT_TRUE(form.ReadTaskFile(task_, true, iaQuiet));
    const TOptionStates states = form.OptionStates();
    EXPECT_EQ(states.UseVss.Enabled, probe == 0);
    EXPECT_EQ(form.Task.DeleteSource, probe != 0);
    EXPECT_EQ(fake_.Calls.back(), "probe " + src_);
  }
}

TEST_F(ShadowCopyRunTest, WithoutTheLogSettingNoShadowCopyLog) {
  globals_.ProgramSettings.OtherSettings.VssLog = false;
  WriteVssTask();
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_FALSE(fs::exists(tmp_.path() / "logs/SvVss.log"));
  EXPECT_TRUE(Has(Log(), "  ### Volume Shadow Copy was created: ")) << Log();
}

// The real service on volumes without snapshots: an ext4 image made here,
// and the test's temporary folder (ext4, tmpfs or overlay; not btrfs). The
// failure line with its reason, and a backup of the live files.
TEST_F(ShadowCopyRunTest, NoSnapshotsOnTheVolumeBacksUpTheLiveFiles) {
  LinuxSnapshotService real;
  ScopedSnapshotService scoped(real);
  test::LoopImage ext4("ext4");
  struct Source {
    const char* name;
    std::string folder;  // empty: not here (skip says why)
    std::string skip;
    std::string fs_type;  // the type the reason must name; empty: any
  };
  const Source sources[] = {
      {"ext4 image", ext4.Ok() ? ext4.Mount() + "/Docs" : std::string(), ext4.Why(), "ext4"},
      {"temporary folder", src_, std::string(), std::string()},
  };
  int ran = 0;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    if (!source.folder.empty()) WriteFile(fs::path(source.folder) / "a.txt", "alpha");
    std::string why;
    if (source.folder.empty() || IsVssAvailable(source.folder, &why)) {
      std::printf("[ NOTE     ] %s: not run here (%s)\n", source.name,
                  source.folder.empty() ? source.skip.c_str() : "it can be snapshotted");
      continue;
    }
    ++ran;
    src_ = source.folder;
    fs::remove_all(dest_);
    fs::remove(log_);
    fs::remove(tmp_.path() / "logs/SvVss.log");
    WriteVssTask();
    ASSERT_EQ(Run(), 0) << Log();
    const std::string log = Log();
    const std::string drive = GetPathDrive(src_);
    EXPECT_TRUE(HasLinesInOrder(log, {"  ### Creating a Volume Shadow Copy for drive " + drive,
                                      "  *** Creating of Volume Shadow Copy for drive " + drive + " failed!",
                                      "      -> " + why}));
    EXPECT_FALSE(Has(log, "Deleting Volume Shadow Copy")) << log;
    EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
    EXPECT_TRUE(HasLinesInOrder(VssLog(), {"- " + why,
                                           "ERROR : Volume Shadow Copy could not be initialized on this system!",
                                           "", "Snapshot creation failed"}));
    if (!source.fs_type.empty()) {
      EXPECT_NE(why.find("(" + source.fs_type + " on " + ext4.Mount() + ")"), std::string::npos) << why;
    }
  }
  if (ran == 0) GTEST_SKIP() << "no volume without snapshots to test on";
}

TEST_F(ShadowCopyRunTest, SnapshotIsRemovedHoweverTheRunEnds) {
  struct EndCase {
    const char* name;
    std::function<void()> setup;
    int exit_state;
  };
  const EndCase cases[] = {
      {"cancelled while copying", [this] { fake_.OnCreated = [this](const Snapshot&) { ui_.Stop(); }; }, 5},
      {"destination not available",
       [this] {
         WriteFile(tmp_.path() / "blocker", "a file where the destination folder should be");
         WriteVssTask([this](TBackupTaskData& task) { task.Destination = tmp_ / "blocker/backup"; });
       },
       2},
      // The run's objects go by an exception: the snapshot goes with them.
      {"unexpected error", [this] { fake_.OnCreated = [this](const Snapshot&) { ui_.FailNextPrompt = true; }; },
       4},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.Calls.clear();
    fake_.OnCreated = nullptr;
    ui_.Reset();
    ui_.FailNextPrompt = false;
    WriteVssTask();
    c.setup();
    EXPECT_EQ(Run(), c.exit_state) << Log();
    EXPECT_TRUE(fake_.Existing().empty());
    EXPECT_EQ(Changes(fake_.Calls), (std::vector<std::string>{"stale", "create", "remove"}));
  }
}

TEST_F(ShadowCopyRunTest, SnapshotThatCannotBeRemovedIsReported) {
  fake_.RemoveResult = ERROR_BUSY;
  WriteVssTask();
  EXPECT_EQ(Run(), 0) << Log();
  EXPECT_TRUE(Has(Log(), "  ### Deleting Volume Shadow Copy for drive ")) << Log();
  EXPECT_TRUE(Has(Log(), "  *** the snapshot is busy\r\n")) << Log();
  EXPECT_TRUE(Has(VssLog(), "ERROR : the snapshot is busy\r\n")) << VssLog();
}

TEST_F(ShadowCopyRunTest, LeftoverOfAKilledRunIsRemovedByTheNextRun) {
  uint64_t start = 0;
  ASSERT_TRUE(ProcessStartTicks(getpid(), &start));
  // A pid that is running now, but with another start time: the process that
  // made the snapshot is gone and its pid was given to another.
  const std::string leftover = "savrin-snapshot-" + std::to_string(getpid()) + "-" + std::to_string(start + 1) + "-1";
  WriteFile(tmp_.path() / "snapshots" / leftover / "a.txt", "old");
  WriteVssTask();
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_TRUE(fake_.Existing().empty());
  EXPECT_EQ(Changes(fake_.Calls), (std::vector<std::string>{"stale", "create", "remove"}));
  EXPECT_TRUE(Has(VssLog(), "Removed the snapshot left by an earlier run: " + (tmp_ / "snapshots/" + leftover) +
                                "\r\n"))
      << VssLog();
}

// The real service, with a hook that runs right after the snapshot exists.
class HookedSnapshots : public SnapshotService {
 public:
  std::function<void(const Snapshot&)> OnCreated;
  int Probe(const std::string& path, SnapshotVolume* volume, std::string* why) override {
    return real_.Probe(path, volume, why);
  }
  int Create(const std::string& path, const std::string& mount_dir, Snapshot* snap,
             std::string* why) override {
    const int rc = real_.Create(path, mount_dir, snap, why);
    if (rc == 0 && OnCreated) OnCreated(*snap);
    return rc;
  }
  int Remove(const Snapshot& snap, std::string* why) override { return real_.Remove(snap, why); }
  int RemoveStale(std::vector<std::string>* report) override { return real_.RemoveStale(report); }

 private:
  LinuxSnapshotService real_;
};

// Appends numbered lines to a file until stopped.
class Appender {
 public:
  explicit Appender(std::string file) : file_(std::move(file)) {
    thread_ = std::thread([this] {
      std::ofstream out(file_, std::ios::app | std::ios::binary);
      for (int n = 0; !stop_; ++n) {
        out << "line " << n << " of the growing log\n" << std::flush;
        written_ = n + 1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  ~Appender() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Written() const { return written_; }

 private:
  std::string file_;
  std::atomic<bool> stop_{false};
  std::atomic<int> written_{0};
  std::thread thread_;
};

class BtrfsRunTest : public test::BackupRunFixture {
 protected:
  BtrfsRunTest() : scoped_(hooked_) { globals_.ProgramSettings.OtherSettings.VssLog = true; }

  test::LoopImage image_{"btrfs"};
  HookedSnapshots hooked_;
  ScopedSnapshotService scoped_;
  THeadlessRunInterface ui_;
};

TEST_F(BtrfsRunTest, FileAppendedDuringTheRunIsBackedUpAsAtTheSnapshot) {
  if (!image_.Ok()) GTEST_SKIP() << image_.Why();
  const std::string home = image_.CreateSubvolume("home");
  ASSERT_FALSE(home.empty());
  const std::string docs = home + "/Docs";
  WriteFile(fs::path(docs) / "a.txt", "alpha");
  // Another subvolume below the source: not in the snapshot, read live.
  ASSERT_FALSE(image_.CreateSubvolume("home/Docs/nested").empty());
  WriteFile(fs::path(docs) / "nested/n.txt", "nested");
  const std::string growing = docs + "/growing.log";
  WriteFile(growing, "");
  Appender writer(growing);
  while (writer.Written() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  uintmax_t size_at_snapshot = 0;
  std::string snapshot_path;
  hooked_.OnCreated = [&](const Snapshot& s) {
    snapshot_path = s.Path;
    size_at_snapshot = fs::file_size(s.Path + "/Docs/growing.log");
    // The writer goes on after the snapshot before the walk reads the file.
    const int seen = writer.Written();
    while (writer.Written() < seen + 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  src_ = docs;
  WritePlainTask({docs}, [](TBackupTaskData& t) { t.UseVss = true; });
  ASSERT_EQ(RunTask(ui_), 0) << Log();
  writer.Stop();

  EXPECT_EQ(snapshot_path.rfind(image_.SnapshotFolder() + "/savrin-snapshot-", 0), 0u) << snapshot_path;
  const std::string backed_up = ReadFile(fs::path(dest_) / "Docs/growing.log");
  const std::string live = ReadFile(growing);
  EXPECT_EQ(backed_up.size(), size_at_snapshot);
  EXPECT_LT(backed_up.size(), live.size());
  EXPECT_EQ(live.compare(0, backed_up.size(), backed_up), 0) << "the backup is the file at one moment";
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/nested/n.txt"), "nested");
  EXPECT_FALSE(fs::exists(image_.SnapshotFolder())) << "the snapshot is gone";
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "  ### Volume Shadow Copy was created: " + snapshot_path + "\r\n")) << log;
  EXPECT_TRUE(Has(ReadFile(tmp_.path() / "logs/SvVss.log"),
                  "   - Original Volume name: " + home + " [" + home + "]\r\n"));
}

// A source whose path reaches the subvolume through a symbolic link is read
// from the snapshot all the same.
TEST_F(BtrfsRunTest, SourceReachedThroughALinkIsReadFromTheSnapshot) {
  if (!image_.Ok()) GTEST_SKIP() << image_.Why();
  const std::string home = image_.CreateSubvolume("home");
  ASSERT_FALSE(home.empty());
  WriteFile(fs::path(home) / "Docs/a.txt", "alpha");
  const std::string link = tmp_ / "home-link";
  fs::create_directory_symlink(home, link);
  std::string snapshot_path;
  hooked_.OnCreated = [&](const Snapshot& s) {
    snapshot_path = s.Path;
    WriteFile(fs::path(home) / "Docs/a.txt", "alpha, changed after the snapshot");
  };
  src_ = link + "/Docs";
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.UseVss = true; });
  ASSERT_EQ(RunTask(ui_), 0) << Log();
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha");
  EXPECT_TRUE(Has(Log(), "  (" + snapshot_path + "/Docs/)\r\n")) << Log();
  EXPECT_TRUE(image_.Snapshots().empty());
}

// The snapshot lies in the root folder of the mount: a run that backs up
// that very folder does not back up its own snapshot.
TEST_F(BtrfsRunTest, SnapshotInsideTheSourceIsNotBackedUp) {
  if (!image_.Ok()) GTEST_SKIP() << image_.Why();
  WriteFile(fs::path(image_.Mount()) / "a.txt", "alpha");
  std::string snapshot_name;
  hooked_.OnCreated = [&](const Snapshot& s) { snapshot_name = s.Name; };
  WritePlainTask({image_.Mount()}, [](TBackupTaskData& t) { t.UseVss = true; });
  ASSERT_EQ(RunTask(ui_), 0) << Log();
  ASSERT_FALSE(snapshot_name.empty());
  const fs::path dest = fs::path(dest_) / fs::path(image_.Mount()).filename();
  EXPECT_EQ(ReadFile(dest / "a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(dest / ".savrin-snapshots")) << Log();
  EXPECT_FALSE(fs::exists(image_.SnapshotFolder()));
}

}  // namespace
}  // namespace sv
