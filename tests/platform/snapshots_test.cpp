// Snapshots of the source volume: the names that tie a snapshot to its
// process, real btrfs snapshots on a loop-mounted image, leftovers of a
// killed process, and LVM through a scripted lvcreate.
#include "platform/snapshots.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fake_process_runner.h"
#include "platform/mounts.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"
#include "tests/support/loop_image.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Builds a snapshot name of the form savrin-snapshot-<pid>-<start ticks>-1 for this process, with
// each number shifted by its delta. OwnName(0, 0) names a snapshot of this very process.
// OwnName(0, 1) keeps our pid but uses a start time this pid does not have. If this process's
// start ticks cannot be read, the EXPECT records a failure and the name carries 0 plus the delta.
std::string OwnName(int64_t pid_delta, int64_t start_delta) {
  uint64_t start = 0;
  EXPECT_TRUE(ProcessStartTicks(getpid(), &start));
  return "savrin-snapshot-" + std::to_string(getpid() + pid_delta) + "-" +
         std::to_string(static_cast<int64_t>(start) + start_delta) + "-1";
}

// The table expects a parse only for names with the exact prefix "savrin-snapshot-" and three
// plain decimal parts. A leading dot, a missing third part, a trailing letter, a negative pid or
// the plural "snapshots" each make it fail.
TEST(SnapshotNames, ParseAndStaleness) {
  int64_t pid = 0;
  uint64_t start = 0;
  struct Case {
    std::string name;
    bool parses;
    int64_t pid;
    uint64_t start;
  };
  const Case cases[] = {
      {"savrin-snapshot-123-456-1", true, 123, 456},
      {"savrin-snapshot-7-0-12", true, 7, 0},
      {".savrin-snapshot-7-0-12", false, 0, 0},
      {".savrin-snapshot-7-0", false, 0, 0},
      {".savrin-snapshot-7-0-1x", false, 0, 0},
      {".savrin-snapshot--1-0-1", false, 0, 0},
      {"savrin-snapshots-1-2-3", false, 0, 0},
      {"home", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pid and start are shared by all cases and compared only when a case parses, so what a failed
    // parse leaves in them is not tested.
    EXPECT_EQ(ParseSnapshotName(c.name, &pid, &start), c.parses);
    if (c.parses) {
      EXPECT_EQ(pid, c.pid);
      EXPECT_EQ(start, c.start);
    }
  }
  // Ours: alive. Our pid with another start time: a reused pid, stale. A pid
  // above any pid_max: stale. Other names are never stale.
  EXPECT_FALSE(IsStaleSnapshotName(OwnName(0, 0)));
  // Our pid with a start time one tick later stands for a pid the system has handed to a new
  // process, so the name counts as stale.
  EXPECT_TRUE(IsStaleSnapshotName(OwnName(0, 1)));
  EXPECT_TRUE(IsStaleSnapshotName("savrin-snapshot-99999999-1-1"));
  EXPECT_FALSE(IsStaleSnapshotName(".snapshots"));
  EXPECT_FALSE(IsStaleSnapshotName(".savrin-snapshots"));
  // What a source walk leaves out.
  EXPECT_TRUE(IsSnapshotName(".savrin-snapshots"));
  // A snapshot name counts here whether its process is alive or stale, and so does the suite's own
  // folder. The common ".snapshots" does not.
  EXPECT_TRUE(IsSnapshotName(OwnName(0, 1)));
  EXPECT_FALSE(IsSnapshotName(".snapshots"));
  // Each new name of this process is another one, and alive.
  const std::string a = NewSnapshotName(), b = NewSnapshotName();
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsStaleSnapshotName(a));
}

// Skips on btrfs, where Probe would succeed. On any other type, Probe and Create both answer
// ERROR_NOT_SUPPORTED. A path that does not exist gives ERROR_PATH_NOT_FOUND instead of the type
// refusal.
TEST(LinuxSnapshots, FileSystemWithoutSnapshotsIsRefusedWithItsType) {
  test::TempDir tmp;
  std::vector<MountEntry> table;
  ASSERT_EQ(ReadMountTable(table), 0);
  const MountEntry* m = FindMountOf(table, tmp.path().string());
  ASSERT_NE(m, nullptr);
  if (m->fs_type == "btrfs") GTEST_SKIP() << "the temporary folder is on btrfs";
  LinuxSnapshotService service;
  SnapshotVolume v;
  std::string why;
  EXPECT_EQ(service.Probe(tmp.path().string(), &v, &why), ERROR_NOT_SUPPORTED);
  // The message names the type and its mount, e.g. "(ext4 on " for an ext4 temporary folder.
  EXPECT_NE(why.find("(" + m->fs_type + " on "), std::string::npos) << why;
  Snapshot snap;
  EXPECT_EQ(service.Create(tmp.path().string(), tmp.path().string(), &snap, &why), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(service.Probe(tmp / "missing", &v, &why), ERROR_PATH_NOT_FOUND);
}

// A loop-mounted btrfs image holding the subvolume "home" with user/notes.txt reading "frozen".
// Every test is skipped when the image cannot be made (no root, mkfs or loop device).
class BtrfsSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!image_.Ok()) GTEST_SKIP() << image_.Why();
    subvol_ = image_.CreateSubvolume("home");
    ASSERT_FALSE(subvol_.empty());
    WriteFile(fs::path(subvol_) / "user/notes.txt", "frozen");
  }

  // image_ comes first, so it is built before and destroyed after the service and subvol_. Its
  // destruction unmounts the image with every snapshot still on it.
  test::LoopImage image_{"btrfs"};
  LinuxSnapshotService service_;
  std::string subvol_;
};

// Probe of a folder inside the subvolume reports the subvolume itself as Origin and the image root
// as MountPoint.
TEST_F(BtrfsSnapshotTest, SnapshotHoldsTheStateOfItsMomentAndGoesAway) {
  SnapshotVolume v;
  std::string why;
  ASSERT_EQ(service_.Probe(subvol_ + "/user", &v, &why), 0) << why;
  EXPECT_EQ(v.Kind, SnapshotKind::kBtrfs);
  EXPECT_EQ(v.Origin, subvol_) << "the subvolume holding the folder, not the mount";
  EXPECT_EQ(v.MountPoint, image_.Mount());

  Snapshot snap;
  // snap.Path lies in the image's snapshot folder, so the "/nonexistent" second path is not where
  // a btrfs snapshot is put.
  ASSERT_EQ(service_.Create(subvol_ + "/user", "/nonexistent", &snap, &why), 0) << why;
  EXPECT_EQ(snap.Origin, subvol_);
  EXPECT_EQ(snap.Path, image_.SnapshotFolder() + "/" + snap.Name);
  EXPECT_EQ(image_.Snapshots(), std::vector<std::string>{snap.Name});
  // Closed to others: the snapshot lacks the folders that guarded its origin.
  EXPECT_EQ(fs::status(image_.SnapshotFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The origin changes after the snapshot was taken, yet the snapshot still reads "frozen".
  WriteFile(fs::path(subvol_) / "user/notes.txt", "changed afterwards");
  EXPECT_EQ(ReadFile(fs::path(snap.Path) / "user/notes.txt"), "frozen");
  // Read-only.
  const int fd = open((snap.Path + "/user/new.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  EXPECT_LT(fd, 0);
  if (fd >= 0) close(fd);
  EXPECT_EQ(errno, EROFS);

  // Remove deletes the snapshot and then its emptied folder. A second Remove of the same snapshot
  // still returns 0.
  ASSERT_EQ(service_.Remove(snap, &why), 0) << why;
  EXPECT_FALSE(fs::exists(image_.SnapshotFolder())) << "the empty folder goes too";
  EXPECT_EQ(service_.Remove(snap, &why), 0) << "removing twice is no error";
}

// The folder is created once, and each case changes its mode or owner: world-accessible, or owned
// by uid 1000. Both Probe and Create must then refuse with ERROR_ACCESS_DENIED and leave no
// snapshot behind.
TEST_F(BtrfsSnapshotTest, SnapshotFolderThatOthersCanReachIsRefused) {
  fs::create_directory(image_.SnapshotFolder());
  struct Case {
    const char* name;
    fs::perms perms;
    uid_t owner;
  };
  for (const Case& c : {Case{"open to others", fs::perms::all, 0}, Case{"of another user", fs::perms::owner_all, 1000}}) {
    SCOPED_TRACE(c.name);
    fs::permissions(image_.SnapshotFolder(), c.perms);
    ASSERT_EQ(chown(image_.SnapshotFolder().c_str(), c.owner, 0), 0);
    SnapshotVolume v;
    std::string why;
    EXPECT_EQ(service_.Probe(subvol_, &v, &why), ERROR_ACCESS_DENIED) << "no option for a snapshot that fails";
    EXPECT_NE(why.find("is not a private folder"), std::string::npos) << why;
    Snapshot snap;
    // Cleared so the check below sees only the text that Create wrote.
    why.clear();
    EXPECT_EQ(service_.Create(subvol_, "/nonexistent", &snap, &why), ERROR_ACCESS_DENIED);
    EXPECT_NE(why.find("is not a private folder"), std::string::npos) << why;
    EXPECT_TRUE(image_.Snapshots().empty());
  }
}

// A fake with Admin false is installed until scoped goes away. Probe then refuses and names the
// administrator, even though the fixture only runs as root.
TEST_F(BtrfsSnapshotTest, NotAdministratorIsRefused) {
  FakeSystemServices user;
  user.Admin = false;
  ScopedSystemServices scoped(user);
  SnapshotVolume v;
  std::string why;
  EXPECT_EQ(service_.Probe(subvol_, &v, &why), ERROR_ACCESS_DENIED);
  EXPECT_NE(why.find("administrator"), std::string::npos) << why;
}

// The child reports over the pipe whether Create succeeded, then pauses until it is killed. It
// never returns into the test framework.
TEST_F(BtrfsSnapshotTest, LeftoverOfAKilledProcessIsRemovedOthersStay) {
  // A child makes a snapshot and is killed before it removes it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Snapshot s;
    std::string why;
    const char ok = service_.Create(subvol_, "/nonexistent", &s, &why) == 0 ? '1' : '0';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With its own write end closed, the parent's read returns 0 instead of blocking if the child
  // dies before writing.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  // While it runs, its snapshot is nobody's leftover.
  std::vector<std::string> report;
  // The child still runs here, so RemoveStale must leave its snapshot; made then holds exactly
  // that one name.
  EXPECT_EQ(service_.RemoveStale(&report), 0);
  const std::vector<std::string> made = image_.Snapshots();
  // The child is killed and reaped before the assertions below, so a failing ASSERT cannot leave
  // it running.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(ok, '1');
  ASSERT_EQ(made.size(), 1u);
  const std::string leftover = made.front();
  // The leftover's name carries "-<child pid>-", tying it to the killed child.
  EXPECT_NE(leftover.find("-" + std::to_string(child) + "-"), std::string::npos) << leftover;
  // One of this process, which still runs, and a folder that only looks alike.
  Snapshot mine;
  std::string why;
  ASSERT_EQ(service_.Create(subvol_, "/nonexistent", &mine, &why), 0) << why;
  // "savrin-snapshot-notes" lacks three numeric parts, so it is not a stale snapshot name and must
  // survive.
  fs::create_directory(image_.SnapshotFolder() + "/savrin-snapshot-notes");

  report.clear();
  EXPECT_EQ(service_.RemoveStale(&report), 0);
  // Snapshots() is sorted. Digits sort before 'n', so this process's numeric name comes before
  // "savrin-snapshot-notes".
  EXPECT_EQ(image_.Snapshots(), (std::vector<std::string>{mine.Name, "savrin-snapshot-notes"}));
  // Another test process running at the same time may have removed it first.
  if (!report.empty()) {
    EXPECT_EQ(report, std::vector<std::string>{"Removed the snapshot left by an earlier run: " +
                                               image_.SnapshotFolder() + "/" + leftover});
  }
  EXPECT_EQ(service_.Remove(mine, &why), 0) << why;
}

// LVM volumes described by a fake mount table and sysfs, as administrator,
// with the LVM tools scripted (lvs describes vg0/my-home: 10 GiB, 1 GiB free
// in the group).
class LvmSnapshots : public ::testing::Test {
 protected:
  // The scripted runner answers lvs with one line for vg0/my-home (10737418240 and 1073741824
  // bytes) and gives every other command a default FakeOutcome. The mount table and sysfs are
  // redirected into tmp_, and an administrator is installed.
  LvmSnapshots()
      : runner_([](const ProcessSpec& spec) {
          FakeOutcome o;
          if (spec.Args[0] == "lvs") o.Output = "  vg0|my-home||10737418240|1073741824\n";
          return o;
        }),
        scoped_runner_(runner_) {
    // Each scoped guard is declared after the object it installs, so it is destroyed before that
    // object.
    paths_.mountinfo = tmp_ / "mountinfo";
    paths_.sys_class_block = tmp_ / "sys";
    scoped_paths_ = std::make_unique<ScopedMountPaths>(paths_);
    admin_.Admin = true;
    scoped_admin_ = std::make_unique<ScopedSystemServices>(admin_);
    // The mount table starts empty; a test writes its own.
    WriteFile(tmp_.path() / "mountinfo", "");
  }

  test::TempDir tmp_;
  MountPaths paths_;
  std::unique_ptr<ScopedMountPaths> scoped_paths_;
  FakeSystemServices admin_;
  std::unique_ptr<ScopedSystemServices> scoped_admin_;
  FakeProcessRunner runner_;
  ScopedProcessRunner scoped_runner_;
};

TEST_F(LvmSnapshots, SnapshotThatCannotBeMountedIsRemovedAgain) {
  WriteFile(tmp_.path() / "dev/dm-3", "");
  // The device-mapper name "vg0-my--home" is expected to read as vg0/my-home: a single dash splits
  // group and volume, a doubled dash is a dash in the name.
  WriteFile(tmp_.path() / "sys/dm-3/dm/uuid", "LVM-abcdef\n");
  WriteFile(tmp_.path() / "sys/dm-3/dm/name", "vg0-my--home\n");
  fs::create_directories(tmp_.path() / "data");
  // mountinfo fields: id 30, parent 1, device 253:3, root "/", the mount point, its options, the
  // "-" separator, type ext4, the source device, and the super options.
  WriteFile(tmp_.path() / "mountinfo",
            "30 1 253:3 / " + (tmp_ / "data") + " rw,relatime - ext4 " + (tmp_ / "dev/dm-3") + " rw\n");

  LinuxSnapshotService service;
  SnapshotVolume v;
  std::string why;
  ASSERT_EQ(service.Probe(tmp_ / "data", &v, &why), 0) << why;
  EXPECT_EQ(v.Kind, SnapshotKind::kLvm);
  EXPECT_EQ(v.LvName, "vg0/my-home");
  EXPECT_TRUE(runner_.Calls.empty()) << "finding the volume starts no tool";
  EXPECT_EQ(v.Origin, tmp_ / "data");

  Snapshot snap;
  fs::create_directories(tmp_.path() / "private");
  // Create must fail because mounting the snapshot fails on these fake devices. Its message names
  // the snapshot's /dev path.
  EXPECT_NE(service.Create(tmp_ / "data", tmp_ / "private", &snap, &why), 0);
  EXPECT_NE(why.find("mounting the snapshot /dev/vg0/savrin-snapshot-"), std::string::npos) << why;
  // Only three runner calls are expected, so mounting the snapshot is not among them.
  ASSERT_EQ(runner_.Calls.size(), 3u);  // lvs, lvcreate, lvremove
  const std::vector<std::string>& create = runner_.Calls[1].Args;
  ASSERT_GE(create.size(), 7u);
  // The last three arguments follow. A fifth of 10737418240 bytes is 2048 MiB, the group has
  // 1073741824 bytes (1024 MiB) free, and the expected size is "1024m".
  EXPECT_EQ(create[0], "lvcreate");
  // A fifth of the 10 GiB origin fits in the 1 GiB free.
  EXPECT_EQ(std::vector<std::string>(create.end() - 3, create.end()),
            (std::vector<std::string>{"--size", "1024m", "vg0/my-home"}));
  // The fourth argument is the new snapshot's name. It belongs to this live process, and lvremove
  // gets it as /dev/vg0/<name>.
  const std::string name = create[3];
  EXPECT_FALSE(IsStaleSnapshotName(name));
  EXPECT_EQ(runner_.Calls[2].Args, (std::vector<std::string>{"lvremove", "-f", "/dev/vg0/" + name}));
  // The folder made in private for the failed mount is removed as well.
  EXPECT_TRUE(fs::is_empty(tmp_.path() / "private")) << "the mount folder is gone too";
}

// Only the stale volume (pid 99999999) gets an lvremove. Its "-cow" store gets no call of its own,
// and this process's volume and vg0-home are left alone.
TEST_F(LvmSnapshots, LeftoverVolumeOfAKilledProcessIsRemoved) {
  // Device-mapper nodes: a stale snapshot, its copy-on-write store, one of
  // this process, and an ordinary volume.
  WriteFile(tmp_.path() / "sys/dm-1/dm/name", "vg0-savrin--snapshot--99999999--5--1\n");
  WriteFile(tmp_.path() / "sys/dm-2/dm/name", "vg0-savrin--snapshot--99999999--5--1-cow\n");
  WriteFile(tmp_.path() / "sys/dm-3/dm/name", "vg0-" + OwnName(0, 0) + "\n");
  WriteFile(tmp_.path() / "sys/dm-4/dm/name", "vg0-home\n");

  std::vector<std::string> report;
  // A fresh service finds the nodes through the fixture's redirected sysfs path.
  EXPECT_EQ(LinuxSnapshotService().RemoveStale(&report), 0);
  ASSERT_EQ(runner_.Calls.size(), 1u);
  EXPECT_EQ(runner_.Calls[0].Args,
            (std::vector<std::string>{"lvremove", "-f", "vg0/savrin-snapshot-99999999-5-1"}));
  EXPECT_EQ(report, std::vector<std::string>{
                        "Removed the snapshot left by an earlier run: vg0/savrin-snapshot-99999999-5-1"});
}

}  // namespace
}  // namespace sv
