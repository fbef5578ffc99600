// The mount table and the block-device facts behind it: which mount holds a
// path (longest matching mount point of /proc/self/mountinfo), the label and
// file-system UUID of a mounted device (/dev/disk/by-label, /dev/disk/by-uuid),
// whether its disk is removable or sits on the USB bus (sysfs), and its free
// and total space (statvfs).
//
// Every file and folder read here comes from MountPaths, so a test installs
// a fake mount table and fake /dev/disk and sysfs folders with
// ScopedMountPaths; nothing below touches a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Where the mount and device facts are read from.
struct MountPaths {
  std::string mountinfo = "/proc/self/mountinfo";
  std::string disk_by_label = "/dev/disk/by-label";
  std::string disk_by_uuid = "/dev/disk/by-uuid";
  std::string sys_class_block = "/sys/class/block";
  // Folders below which removable media are mounted on demand: a path there
  // that no mount of its own holds is an unplugged medium, not a folder of
  // the root disk. /media, /run/media and /mnt, or the ':'-separated list in
  // $SV_AUTOMOUNT_ROOTS (systems that mount elsewhere, and tests).
  std::vector<std::string> automount_roots = DefaultAutomountRoots();

  static std::vector<std::string> DefaultAutomountRoots();
  std::string udev_data = "/run/udev/data";
  // The mounts the system is configured to make: a folder listed there that
  // no mount of its own holds is a disk that did not come up.
  std::string fstab = "/etc/fstab";

  // The process-wide paths: the real ones unless a test installed others.
  static const MountPaths& Current();
};

// Installs other paths for the lifetime of this object (tests only; not
// thread-safe against concurrent lookups).
class ScopedMountPaths {
 public:
  explicit ScopedMountPaths(MountPaths paths);
  ~ScopedMountPaths();
  ScopedMountPaths(const ScopedMountPaths&) = delete;
  ScopedMountPaths& operator=(const ScopedMountPaths&) = delete;

 private:
  MountPaths previous_;
};

// One line of the mount table, with its octal escapes (\040 ...) decoded.
struct MountEntry {
  std::string mount_point;  // absolute; no trailing '/' except for "/"
  std::string root;         // the mounted folder of the file system
  std::string fs_type;      // "ext4", "cifs", "fuse.sshfs" ...
  std::string source;       // "/dev/sdb1", "//srv/share", "srv:/export" ...
};

// The Windows drive types the suite reasons with.
enum class TDriveKind : int {
  dkUnknown = 0,
  dkNoRootDir = 1,  // nothing mounted there
  dkRemovable = 2,  // removable medium or a disk on the USB bus
  dkFixed = 3,
  dkRemote = 4,     // network file system
  dkCdRom = 5,      // optical medium
  dkRamDisk = 6,    // tmpfs, ramfs
};

// What the suite knows about one mounted volume.
struct TVolumeDescription {
  MountEntry mount;
  std::string device;  // kernel name of the block device ("sdb1"), empty when none
  std::string label;   // file-system label, empty when none
  std::string uuid;    // file-system UUID (the volume's serial), empty when none
  bool removable = false;  // sysfs "removable" of the disk
  bool usb = false;        // the disk hangs below a USB controller
  TDriveKind kind = TDriveKind::dkUnknown;
};

// The file-system type udev found on a block device ("vfat", "exfat",
// "ntfs" ...; the kernel name as in TVolumeDescription::device); empty when
// unknown. This tells what a FUSE mount ("fuseblk") really holds.
std::string BlockDeviceFsType(const std::string& device);

// Parses mountinfo text. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
// Reads the current mount table. Returns 0 or a Windows error code.
int ReadMountTable(std::vector<MountEntry>& table);

// The mount points of fstab text (second field, octal escapes decoded):
// absolute ones of disks and shares only (not "/", swap, memory and kernel
// file systems or bind mounts); comments and malformed lines skipped.
std::vector<std::string> ParseFstabMountPoints(std::string_view text);
// The mount points of MountPaths::fstab; none when it cannot be read.
std::vector<std::string> ReadFstabMountPoints();

// The entry whose mount point is the longest prefix (by whole components) of
// the absolute path; of equal mount points the later one (it hides the
// earlier). nullptr for a relative path or when nothing matches.
const MountEntry* FindMountOf(const std::vector<MountEntry>& table, std::string_view path);

// Normalises an absolute path for mount matching: symbolic links of the
// existing part resolved, "." and ".." folded, no trailing '/' but for "/".
std::string NormalizeMountPath(std::string_view path);

// Fills the device facts (label, uuid, removable, usb, kind) of a mount.
TVolumeDescription DescribeMount(const MountEntry& mount);
// Describes the volume that holds path. Returns 0, ERROR_PATH_NOT_FOUND for a
// relative path or one no mount holds, or the error of reading the table.
int DescribeVolumeOf(std::string_view path, TVolumeDescription& volume);
// All visible mounts (hidden over-mounts left out) in mount-table order.
// Returns 0 or the error of reading the table.
int ListVolumes(std::vector<TVolumeDescription>& volumes);

// The drive kind a file-system type implies on its own (remote, optical,
// RAM disk), or dkUnknown when the device decides.
TDriveKind DriveKindOfFsType(std::string_view fs_type);

// statvfs of path: bytes available to the caller, total bytes, longest name.
// Returns 0 or a Windows error code (then all outputs are 0).
int QueryVolumeSpace(const std::string& path, uint64_t& free_bytes, uint64_t& total_bytes,
                     uint32_t& name_max);

}  // namespace sv
