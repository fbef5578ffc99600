// Snapshots on Linux: btrfs subvolume snapshots through the file system's
// ioctls, LVM snapshots through the LVM tools and mount(2).
#include <fcntl.h>
#include <linux/btrfs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/mounts.h"
#include "platform/process.h"
#include "platform/snapshots.h"
#include "platform/system_services.h"
#include "platform/unique_fd.h"
#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {

namespace {

// The inode number of every btrfs subvolume's root folder.
constexpr ino_t kBtrfsSubvolumeRootIno = 256;

// The folder above path: "/a/b" gives "/a", while "/a" and a path without any '/' give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Joining onto "/" gives "/name", never "//name".
std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string OsErrorText(int err) { return std::strerror(err); }

// An all-blank string comes back empty: the first erase removes everything, then find_last_not_of
// yields npos, whose +1 wraps to 0, so the second erase does nothing.
std::string Trim(std::string s) {
  const char* blanks = " \t\r\n";
  s.erase(0, s.find_first_not_of(blanks));
  s.erase(s.find_last_not_of(blanks) + 1);
  return s;
}

// Returns at least one field, each trimmed: n separators give n+1 fields, so "a| b|" gives "a",
// "b" and an empty last field.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = line.find(sep, start);
    out.push_back(Trim(line.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// False also when statvfs fails, so an unreadable mount counts as writable.
bool IsReadOnlyMount(const std::string& mount_point) {
  struct statvfs st {};
  return statvfs(mount_point.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0;
}

// ---- btrfs --------------------------------------------------------------------

// The root folder of the subvolume holding `dir`, not above `mount_point`;
// empty when it cannot be reached through this mount.
std::string BtrfsSubvolumeRoot(const std::string& dir, const std::string& mount_point) {
  // Walks up one parent at a time, re-stating each; the first folder with the subvolume root inode
  // number wins. Reaching the mount point or "/", or stepping onto another device, ends the walk
  // empty. E.g. dir "/data/a/b" under mount "/data" tests b, then a, then /data.
  struct stat st {};
  std::string cur = dir;
  if (stat(cur.c_str(), &st) != 0) return {};
  const dev_t dev = st.st_dev;
  for (;;) {
    if (st.st_ino == kBtrfsSubvolumeRootIno) return cur;
    if (cur == mount_point || cur == "/") return {};
    cur = ParentOf(cur);
    if (stat(cur.c_str(), &st) != 0 || st.st_dev != dev) return {};
  }
}

// Opens (making it first when missing) the folder that holds the snapshots
// in the root of `mount_point`. A snapshot shows its origin's files to
// whoever may reach it, without the folders above the origin that guarded
// them, so the folder must be ours and closed to everybody else.
int OpenSnapshotFolder(const std::string& mount_point, int* fd, std::string* why) {
  // mkdirat and openat below resolve the name against this one opened root folder.
  UniqueFd root(open(mount_point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    const int err = errno;
    *why = "cannot open \"" + mount_point + "\": " + OsErrorText(err);
    return ErrnoToWinError(err);
  }
  const char* name = kSnapshotFolderName.data();
  // EEXIST is accepted: every snapshot of this mount shares the folder, and it stays while it
  // holds any.
  if (mkdirat(root.get(), name, 0700) != 0 && errno != EEXIST) {
    const int err = errno;
    *why = "cannot make \"" + Join(mount_point, name) + "\": " + OsErrorText(err);
    return ErrnoToWinError(err);
  }
  // O_NOFOLLOW makes a symlink at that name fail to open, which lands in the refusal below; on
  // success the caller owns *fd and must close it.
  const int dir = openat(root.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  // Any group or other permission bit refuses the folder: mode 0700 passes, 0750 does not.
  if (dir < 0 || fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    if (dir >= 0) close(dir);
    *why = "\"" + Join(mount_point, name) + "\" is not a private folder of this user";
    return ERROR_ACCESS_DENIED;
  }
  *fd = dir;
  return 0;
}

// Removes the snapshot folder of a mount when no snapshot is left in it.
void RemoveEmptySnapshotFolder(const std::string& mount_point) {
  // rmdir fails while any entry remains and its error is ignored, so only an empty folder goes.
  rmdir(Join(mount_point, std::string(kSnapshotFolderName)).c_str());
}

int BtrfsCreate(const SnapshotVolume& v, const std::string& name, std::string* why) {
  UniqueFd src(open(v.Origin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (src.get() < 0) {
    const int err = errno;
    *why = "cannot open \"" + v.Origin + "\": " + OsErrorText(err);
    return ErrnoToWinError(err);
  }
  // The zeroed args keep the copied name terminated, a longer name being cut to
  // BTRFS_SUBVOL_NAME_MAX bytes; the source subvolume is the open fd and the snapshot is
  // read-only.
  btrfs_ioctl_vol_args_v2 args {};
  args.fd = src.get();
  args.flags = BTRFS_SUBVOL_RDONLY;
  std::memcpy(args.name, name.data(), std::min<size_t>(name.size(), BTRFS_SUBVOL_NAME_MAX));
  // Another run may remove the folder when its last snapshot goes: once more.
  int err = ENOENT;
  // err starts as ENOENT only so the first pass runs; a second pass happens only when the ioctl
  // failed with ENOENT, and OpenSnapshotFolder then makes the folder again. A failure to open the
  // folder returns at once with its own code.
  for (int attempt = 0; attempt < 2 && err == ENOENT; ++attempt) {
    int dir_fd = -1;
    if (int rc = OpenSnapshotFolder(v.MountPoint, &dir_fd, why)) return rc;
    UniqueFd dir(dir_fd);
    err = ioctl(dir.get(), BTRFS_IOC_SNAP_CREATE_V2, &args) == 0 ? 0 : errno;
  }
  if (err != 0) {
    *why = "btrfs snapshot of \"" + v.Origin + "\" failed: " + OsErrorText(err);
    // This run may have made the folder just now; no empty one is left behind.
    RemoveEmptySnapshotFolder(v.MountPoint);
    return ErrnoToWinError(err);
  }
  return 0;
}

// Deletes the subvolume `name` in the folder `parent`; 0 when it is gone.
int BtrfsDelete(const std::string& parent, const std::string& name, std::string* why) {
  UniqueFd dir(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    const int err = errno;
    // A missing parent folder means no snapshot is left in it, so deleting twice still returns 0.
    if (err == ENOENT) return 0;
    *why = "cannot open \"" + parent + "\": " + OsErrorText(err);
    return ErrnoToWinError(err);
  }
  btrfs_ioctl_vol_args args {};
  // Same zeroing and truncation as in BtrfsCreate, against BTRFS_PATH_NAME_MAX.
  std::memcpy(args.name, name.data(), std::min<size_t>(name.size(), BTRFS_PATH_NAME_MAX));
  if (ioctl(dir.get(), BTRFS_IOC_SNAP_DESTROY, &args) != 0) {
    const int err = errno;
    if (err == ENOENT) return 0;
    *why = "deleting the btrfs snapshot \"" + Join(parent, name) + "\" failed: " + OsErrorText(err);
    return ErrnoToWinError(err);
  }
  return 0;
}

// ---- LVM ----------------------------------------------------------------------

// "vg/lv" of a logical volume from its device-mapper name ("vg-lv", a '-'
// inside either name doubled); empty for a name that is not of that form.
std::string LvNameFromDmName(const std::string& dm) {
  // The first '-' not followed by another '-' splits the name, and each "--" in a half becomes
  // '-'. E.g. "my--vg-root": the pair at 2 and 3 is skipped, the '-' at 6 splits, giving
  // "my-vg/root". A name without such a '-', or with an empty half, gives empty.
  for (size_t i = 0; i < dm.size(); ++i) {
    if (dm[i] != '-') continue;
    if (i + 1 < dm.size() && dm[i + 1] == '-') {
      ++i;
      continue;
    }
    auto unescape = [](std::string part) {
      for (size_t at = part.find("--"); at != std::string::npos; at = part.find("--", at + 1))
        part.erase(at, 1);
      return part;
    };
    const std::string vg = unescape(dm.substr(0, i)), lv = unescape(dm.substr(i + 1));
    return vg.empty() || lv.empty() ? std::string() : vg + "/" + lv;
  }
  return {};
}

// "vg/lv" when the block device of a mount is a logical volume of LVM, else
// empty. Read from sysfs: no tool is started.
std::string LogicalVolumeOf(const std::string& device) {
  // Only an absolute path is looked up; canonical resolves links such as /dev/mapper names to the
  // kernel node, whose sysfs dm folder gives uuid and name. Only uuids beginning with "LVM-"
  // count, and a plain disk has no dm folder at all.
  if (device.empty() || device[0] != '/') return {};
  std::error_code ec;
  const fs::path real = fs::canonical(device, ec);
  if (ec) return {};
  const fs::path dm = fs::path(MountPaths::Current().sys_class_block) / real.filename() / "dm";
  std::ifstream uuid_in(dm / "uuid"), name_in(dm / "name");
  std::string uuid, name;
  if (!uuid_in || !std::getline(uuid_in, uuid) || uuid.rfind("LVM-", 0) != 0) return {};
  if (!name_in || !std::getline(name_in, name)) return {};
  return LvNameFromDmName(name);
}

// Size and VgFree are in bytes, as lvs is asked for unit b without suffix; Pool empty means
// LvmCreate makes a classic snapshot.
struct LvFacts {
  std::string Vg, Lv, Pool;
  uint64_t Size = 0, VgFree = 0;
};

int QueryLogicalVolume(const std::string& device, LvFacts* lv, std::string* why) {
  std::string out;
  uint32_t code = 0;
  // One line of '|'-separated fields is expected, e.g. "  vg0|root||10737418240|2147483648" gives
  // Vg "vg0", Lv "root", no Pool, Size 10 GiB and VgFree 2 GiB.
  int rc = RunAndCapture({"lvs", "--noheadings", "--nosuffix", "--units", "b", "--separator", "|", "-o",
                    "vg_name,lv_name,pool_lv,lv_size,vg_free", device},
                   &out, &code);
  if (rc == ERROR_FILE_NOT_FOUND) {
    *why = "the LVM tools (lvs, lvcreate) are not installed";
    return ERROR_NOT_SUPPORTED;
  }
  // A non-zero exit code of lvs counts as failure even though it started.
  if (rc == 0 && code != 0) rc = ERROR_INVALID_FUNCTION;
  const std::vector<std::string> f = Split(Trim(out), '|');
  if (rc != 0 || f.size() < 5 || f[0].empty() || f[1].empty()) {
    *why = "lvs cannot describe \"" + device + "\": " + Trim(out);
    return rc ? rc : ERROR_INVALID_FUNCTION;
  }
  lv->Vg = f[0];
  lv->Lv = f[1];
  lv->Pool = f[2];
  // from_chars leaves a field it cannot parse unchanged, which is 0 for the fresh LvFacts that
  // LvmCreate passes.
  std::from_chars(f[3].data(), f[3].data() + f[3].size(), lv->Size);
  std::from_chars(f[4].data(), f[4].data() + f[4].size(), lv->VgFree);
  return 0;
}

std::string MountOptionsFor(const std::string& fs_type) {
  // A snapshot of XFS carries the origin's UUID, which XFS refuses twice.
  if (fs_type == "xfs") return "nouuid";
  return {};
}

int LvmRemove(const std::string& lv_path, std::string* why) {
  std::string out;
  uint32_t code = 0;
  // -f keeps lvremove from asking for confirmation; its output becomes the reason on failure.
  int rc = RunAndCapture({"lvremove", "-f", lv_path}, &out, &code);
  if (rc == 0 && code != 0) rc = ERROR_INVALID_FUNCTION;
  if (rc) *why = "lvremove " + lv_path + " failed: " + Trim(out);
  return rc;
}

int Unmount(const std::string& dir, std::string* why) {
  // EINVAL (not a mount point) and ENOENT (no such folder) count as already unmounted.
  if (umount2(dir.c_str(), 0) != 0 && errno != EINVAL && errno != ENOENT) {
    // Busy (a copy that was given up still holds a file): detach it, the
    // kernel finishes when the last file closes.
    if (umount2(dir.c_str(), MNT_DETACH) != 0 && errno != EINVAL) {
      const int err = errno;
      *why = "unmounting \"" + dir + "\" failed: " + OsErrorText(err);
      return ErrnoToWinError(err);
    }
  }
  // rmdir's result is ignored, so a folder that stays does not make the call fail.
  rmdir(dir.c_str());
  return 0;
}

int LvmCreate(const SnapshotVolume& v, const MountEntry& mount, const std::string& name,
              const std::string& mount_dir, Snapshot* snap, std::string* why) {
  LvFacts lv;
  if (int rc = QueryLogicalVolume(v.Device, &lv, why)) return rc;
  std::vector<std::string> argv = {"lvcreate", "--snapshot", "--name", name};
  if (lv.Pool.empty()) {
    // A classic snapshot needs room for the blocks that change while it
    // lives: a fifth of the origin, at least 256 MiB, at most what is free.
    constexpr uint64_t kMiB = 1024 * 1024;
    // E.g. a 10 GiB origin wants 2048 MiB; with 1 GiB free the size becomes 1024 MiB. A 500 MiB
    // origin is raised to 256 MiB, and under 4 MiB free refuses the snapshot. The size is passed
    // rounded down to whole MiB.
    const uint64_t want = std::max<uint64_t>(lv.Size / 5, 256 * kMiB);
    const uint64_t size = std::min(want, lv.VgFree);
    if (size < 4 * kMiB) {
      *why = "the volume group \"" + lv.Vg + "\" has no free space for a snapshot";
      return ERROR_DISK_FULL;
    }
    argv.insert(argv.end(), {"--size", std::to_string(size / kMiB) + "m"});
  } else {
    // Thin snapshots are skipped at activation unless told otherwise.
    argv.insert(argv.end(), {"--setactivationskip", "n", "--activate", "y"});
  }
  argv.push_back(lv.Vg + "/" + lv.Lv);
  std::string out;
  uint32_t code = 0;
  int rc = RunAndCapture(argv, &out, &code);
  if (rc == 0 && code != 0) rc = ERROR_INVALID_FUNCTION;
  if (rc) {
    *why = "lvcreate failed: " + Trim(out);
    return rc;
  }
  // The snapshot lives in the origin's volume group, reached as /dev/<vg>/<name>.
  const std::string device = "/dev/" + lv.Vg + "/" + name;
  // One trailing '/' is dropped from mount_dir ("/" stays), so Join does not double it.
  const std::string dir = Join(mount_dir.size() > 1 && mount_dir.back() == '/'
                                   ? mount_dir.substr(0, mount_dir.size() - 1)
                                   : mount_dir,
                               name);
  // Each later failure undoes what was made so far, folder and then volume, ignoring cleanup
  // errors so why keeps the first reason.
  std::string ignored;
  if (mkdir(dir.c_str(), 0700) != 0) {
    const int err = errno;
    *why = "cannot make \"" + dir + "\": " + OsErrorText(err);
    LvmRemove(device, &ignored);
    return ErrnoToWinError(err);
  }
  const std::string options = MountOptionsFor(v.FsType);
  // Mounted read-only, without device files, set-id bits or execution.
  if (::mount(device.c_str(), dir.c_str(), v.FsType.c_str(), MS_RDONLY | MS_NODEV | MS_NOSUID | MS_NOEXEC,
            options.empty() ? nullptr : options.c_str()) != 0) {
    const int err = errno;
    *why = "mounting the snapshot " + device + " failed: " + OsErrorText(err);
    rmdir(dir.c_str());
    LvmRemove(device, &ignored);
    return ErrnoToWinError(err);
  }
  // For a mount whose root is "/home", Path becomes dir + "/home".
  snap->Device = device;
  snap->MountDir = dir;
  snap->Volume = lv.Vg + "/" + lv.Lv;
  // The mount may show a folder of the file system rather than its root.
  snap->Path = mount.root == "/" ? dir : dir + mount.root;
  return 0;
}

}  // namespace

// Resets *volume, then goes from path to its mount: a file is replaced by its folder, and the
// mount decides the kind, btrfs by file system type before LVM by device. Rights and read-only
// checks come after, so an unsupported file system is reported as such even to non-administrators.
int LinuxSnapshotService::Probe(const std::string& path, SnapshotVolume* volume, std::string* why) {
  *volume = SnapshotVolume{};
  std::string dir = NormalizeMountPath(path);
  struct stat st {};
  if (dir.empty() || stat(dir.c_str(), &st) != 0) {
    *why = "\"" + path + "\" is not there";
    return ERROR_PATH_NOT_FOUND;
  }
  if (!S_ISDIR(st.st_mode)) dir = ParentOf(dir);
  std::vector<MountEntry> table;
  if (int rc = ReadMountTable(table)) {
    *why = "the mount table cannot be read";
    return rc;
  }
  const MountEntry* mount = FindMountOf(table, dir);
  if (!mount) {
    *why = "no mount holds \"" + dir + "\"";
    return ERROR_PATH_NOT_FOUND;
  }
  volume->MountPoint = mount->mount_point;
  volume->Device = mount->source;
  volume->FsType = mount->fs_type;
  if (mount->fs_type == "btrfs") {
    volume->Kind = SnapshotKind::kBtrfs;
    volume->Origin = BtrfsSubvolumeRoot(dir, mount->mount_point);
    if (volume->Origin.empty()) {
      *why = "the btrfs subvolume holding \"" + dir + "\" is not reachable below " + mount->mount_point;
      return ERROR_NOT_SUPPORTED;
    }
  } else if (!(volume->LvName = LogicalVolumeOf(mount->source)).empty()) {
    volume->Kind = SnapshotKind::kLvm;
    volume->Origin = mount->mount_point;
  } else {
    *why = "the file system of \"" + dir + "\" (" + mount->fs_type + " on " + mount->mount_point +
           ") has no snapshots; btrfs or an LVM logical volume is needed";
    return ERROR_NOT_SUPPORTED;
  }
  if (!SystemServices::Current().IsAdmin()) {
    *why = "snapshots of " + mount->mount_point + " need administrator rights";
    return ERROR_ACCESS_DENIED;
  }
  // Only btrfs writes into the origin's mount; an LVM snapshot is mounted elsewhere.
  if (volume->Kind == SnapshotKind::kBtrfs && IsReadOnlyMount(mount->mount_point)) {
    *why = mount->mount_point + " is mounted read-only";
    return ERROR_WRITE_PROTECT;
  }
  if (volume->Kind == SnapshotKind::kBtrfs) {
    // Create refuses a snapshot folder that others can reach (see there).
    const std::string folder = Join(mount->mount_point, std::string(kSnapshotFolderName));
    struct stat fst {};
    // lstat keeps a symlink at that name from passing as a folder; a missing folder is fine, since
    // Create makes it.
    if (lstat(folder.c_str(), &fst) == 0 &&
        (!S_ISDIR(fst.st_mode) || fst.st_uid != geteuid() || (fst.st_mode & 077) != 0)) {
      *why = "\"" + folder + "\" is not a private folder of this user";
      return ERROR_ACCESS_DENIED;
    }
  }
  // lvs is not checked here; QueryLogicalVolume reports it missing during Create.
  if (volume->Kind == SnapshotKind::kLvm && ProcessRunner::Current().FindProgram("lvcreate").empty()) {
    *why = "the LVM tools (lvs, lvcreate) are not installed";
    return ERROR_NOT_SUPPORTED;
  }
  return 0;
}

// Probes again, so every check of Probe holds here too. If the mount table cannot be read it stays
// empty and the lookup reports no mount.
int LinuxSnapshotService::Create(const std::string& path, const std::string& mount_dir,
                                 Snapshot* snap, std::string* why) {
  *snap = Snapshot{};
  SnapshotVolume v;
  if (int rc = Probe(path, &v, why)) return rc;
  std::vector<MountEntry> table;
  ReadMountTable(table);
  // For btrfs the origin is the subvolume root, for LVM the mount point; the mount found gives
  // LvmCreate the root the mount shows.
  const MountEntry* mount = FindMountOf(table, v.Origin);
  if (!mount) {
    *why = "no mount holds \"" + v.Origin + "\"";
    return ERROR_PATH_NOT_FOUND;
  }
  snap->Kind = v.Kind;
  snap->Origin = v.Origin;
  snap->CreatedUnix = static_cast<int64_t>(std::time(nullptr));
  const std::string name = NewSnapshotName();
  snap->Name = name;
  if (v.Kind == SnapshotKind::kBtrfs) {
    if (int rc = BtrfsCreate(v, name, why)) return rc;
    snap->Volume = v.Origin;
    snap->Device = v.Device;
    snap->Path = Join(Join(v.MountPoint, std::string(kSnapshotFolderName)), name);
    return 0;
  }
  return LvmCreate(v, *mount, name, mount_dir, snap, why);
}

int LinuxSnapshotService::Remove(const Snapshot& snap, std::string* why) {
  if (snap.Kind == SnapshotKind::kBtrfs) {
    // Path is <mount point>/<snapshot folder>/<name>: its parent is the snapshot folder, whose
    // parent is the mount point.
    const std::string folder = ParentOf(snap.Path);
    const int rc = BtrfsDelete(folder, snap.Name, why);
    if (rc == 0) RemoveEmptySnapshotFolder(ParentOf(folder));
    return rc;
  }
  // Any other kind has nothing to remove.
  if (snap.Kind != SnapshotKind::kLvm) return 0;
  // When unmounting fails the logical volume is kept and the error returned.
  if (int rc = Unmount(snap.MountDir, why)) return rc;
  return LvmRemove(snap.Device, why);
}

// Leftovers are found by name in three passes: mounts of stale snapshots, btrfs snapshot folders,
// and device-mapper nodes of stale LVM volumes. Every outcome goes into report, failures do not
// stop the passes, and the first failure's code is returned.
int LinuxSnapshotService::RemoveStale(std::vector<std::string>* report) {
  if (!SystemServices::Current().IsAdmin()) return 0;  // nobody else can have made one
  int first_error = 0;
  auto note = [&](int rc, const std::string& what, const std::string& why) {
    if (rc == 0) {
      report->push_back("Removed the snapshot left by an earlier run: " + what);
    } else {
      report->push_back("Cannot remove the snapshot left by an earlier run: " + what + " (" + why + ")");
      if (!first_error) first_error = rc;
    }
  };
  std::vector<MountEntry> table;
  if (int rc = ReadMountTable(table)) return rc;
  // LVM snapshots still mounted: unmount them first.
  for (const MountEntry& m : table) {
    // The mount folder's last component is the snapshot name, as LvmCreate joins it.
    const std::string name = fs::path(m.mount_point).filename().string();
    if (!IsStaleSnapshotName(name)) continue;
    std::string why;
    note(Unmount(m.mount_point, &why), m.mount_point, why);
  }
  // btrfs snapshots lie in the snapshot folder in the root of a mount of
  // their file system.
  std::vector<std::string> seen;
  for (const MountEntry& m : table) {
    // Read-only btrfs mounts are skipped; seen keeps a mount point listed more than once from
    // being searched twice.
    if (m.fs_type != "btrfs" || IsReadOnlyMount(m.mount_point)) continue;
    if (std::find(seen.begin(), seen.end(), m.mount_point) != seen.end()) continue;
    seen.push_back(m.mount_point);
    const std::string folder = Join(m.mount_point, std::string(kSnapshotFolderName));
    std::error_code ec;
    bool removed = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!IsStaleSnapshotName(name)) continue;
      std::string why;
      const int rc = BtrfsDelete(folder, name, &why);
      note(rc, Join(folder, name), why);
      removed = removed || rc == 0;
    }
    // The folder is tried only after a deletion here, and rmdir leaves it if anything remains.
    if (removed) RemoveEmptySnapshotFolder(m.mount_point);
  }
  // LVM snapshot volumes: active ones have a device-mapper node.
  std::error_code ec;
  for (fs::directory_iterator it(MountPaths::Current().sys_class_block, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::ifstream in(it->path() / "dm/name");
    std::string dm_name;
    if (!in || !std::getline(in, dm_name)) continue;
    const std::string lv = LvNameFromDmName(dm_name);
    // The stale name test looks only at the part after "vg/".
    if (lv.empty() || !IsStaleSnapshotName(lv.substr(lv.find('/') + 1))) continue;
    std::string why;
    note(LvmRemove(lv, &why), lv, why);
  }
  return first_error;
}

}  // namespace sv
