// Read-only snapshots of the volume that holds a folder, so that a backup
// reads files in the state of one moment while programs go on changing them.
// Two kinds exist: a read-only btrfs snapshot of the subvolume that holds the
// folder, placed in a private folder (".savrin-snapshots", mode 0700) in the
// root of the folder's mount, and an LVM snapshot of
// the logical volume under the folder's mount, mounted read-only in the
// suite's private temporary folder.
//
// Every snapshot carries a name that says which process made it
// ("savrin-snapshot-<pid>-<start>-<n>"),
// so that one left behind by a process that crashed or was killed is found
// and removed by the next (RemoveStale). Core code asks
// SnapshotService::Current(); tests install a FakeSnapshotService
// (platform/fake_snapshots.h) with a ScopedSnapshotService.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

enum class SnapshotKind { kNone, kBtrfs, kLvm };

// What a snapshot of the volume holding a folder is taken of.
struct SnapshotVolume {
  SnapshotKind Kind = SnapshotKind::kNone;
  // The folder whose tree the snapshot holds: the root of the btrfs
  // subvolume, or the mount point of the logical volume.
  std::string Origin;
  std::string MountPoint;  // the mount that holds the folder
  std::string Device;      // the mount's source ("/dev/loop0", "/dev/mapper/vg-home")
  std::string FsType;      // the mount's file-system type
  std::string LvName;      // LVM only: "vg/lv"
};

// One snapshot that exists.
struct Snapshot {
  SnapshotKind Kind = SnapshotKind::kNone;
  std::string Name;    // the recognisable name (see the file comment)
  std::string Origin;  // as SnapshotVolume::Origin
  std::string Volume;  // the origin's display: subvolume folder or "vg/lv"
  // Where the snapshot's tree is read: Origin's files lie below it under
  // the same relative paths.
  std::string Path;
  std::string Device;  // LVM: the snapshot's block device; btrfs: the mount's source
  std::string MountDir;  // LVM: the folder the snapshot is mounted on
  int64_t CreatedUnix = 0;  // seconds since 1970 UTC
};

class SnapshotService {
 public:
  virtual ~SnapshotService() = default;

  // Finds the volume behind the folder `path` and whether this process may
  // snapshot it. 0 with `volume` filled, or a Windows error code with `why`
  // in plain English: ERROR_NOT_SUPPORTED when the file system has no
  // snapshots, ERROR_ACCESS_DENIED without the rights, ERROR_WRITE_PROTECT
  // for a read-only mount, ERROR_PATH_NOT_FOUND for a folder that is not
  // there.
  virtual int Probe(const std::string& path, SnapshotVolume* volume, std::string* why) = 0;

  // Takes a read-only snapshot of the volume behind `path`. An LVM snapshot
  // is mounted in a new folder below `mount_dir` (a private folder of the
  // caller). 0 with `snap` filled, or a Windows error code with `why`; a
  // failure leaves nothing behind. The caller owns the snapshot and must
  // Remove it.
  virtual int Create(const std::string& path, const std::string& mount_dir, Snapshot* snap,
                     std::string* why) = 0;

  // Removes a snapshot made by Create (unmounts and deletes it). 0 also when
  // it is already gone, else a Windows error code with `why`.
  virtual int Remove(const Snapshot& snap, std::string* why) = 0;

  // Removes every snapshot whose name says that a process made it that no
  // longer runs. Appends a line per snapshot removed (or failing to go) to
  // `report`. Returns 0, or the first error met.
  virtual int RemoveStale(std::vector<std::string>* report) = 0;

  // The process-wide service: the real one unless a test installed another.
  static SnapshotService& Current();
};

// Installs `service` as SnapshotService::Current() for this object's
// lifetime. Tests only.
class ScopedSnapshotService {
 public:
  explicit ScopedSnapshotService(SnapshotService& service);
  ~ScopedSnapshotService();
  ScopedSnapshotService(const ScopedSnapshotService&) = delete;
  ScopedSnapshotService& operator=(const ScopedSnapshotService&) = delete;

 private:
  SnapshotService* previous_;
};

// The real service: btrfs through its ioctls, LVM through lvs, lvcreate and
// lvremove (started with ProcessRunner::Current()) and mount(2). Only the
// administrator (effective uid 0) may make snapshots.
class LinuxSnapshotService : public SnapshotService {
 public:
  int Probe(const std::string& path, SnapshotVolume* volume, std::string* why) override;
  int Create(const std::string& path, const std::string& mount_dir, Snapshot* snap,
             std::string* why) override;
  int Remove(const Snapshot& snap, std::string* why) override;
  int RemoveStale(std::vector<std::string>* report) override;
};

// ---- Names ------------------------------------------------------------------

// The prefix of every snapshot name.
inline constexpr std::string_view kSnapshotNamePrefix = "savrin-snapshot-";
// The folder in the root of a btrfs mount that holds the snapshots of its
// file system (mode 0700).
inline constexpr std::string_view kSnapshotFolderName = ".savrin-snapshots";

// A new name for a snapshot of this process:
// "savrin-snapshot-<pid>-<start ticks>-<n>", n counting up per process.
std::string NewSnapshotName();

// Reads pid and start ticks from a snapshot name.
// False for any other name.
bool ParseSnapshotName(std::string_view name, int64_t* pid, uint64_t* start_ticks);

// True for the name of a snapshot of the suite (of any process) and of the
// folder that holds btrfs snapshots. Such a folder may appear in the tree the
// snapshot was taken of, and is never backed up.
bool IsSnapshotName(std::string_view name);

// True for a snapshot name whose process no longer runs: no process has the
// pid, or the one that has it started at another time (the pid was reused).
bool IsStaleSnapshotName(std::string_view name);

// The start time of a process in clock ticks since boot (field 22 of
// /proc/<pid>/stat); false when no such process runs (an ended process that
// its parent has not reaped yet does not count).
bool ProcessStartTicks(int64_t pid, uint64_t* ticks);

}  // namespace sv
