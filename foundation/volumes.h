// Drives and volumes: what kind of storage a path lies on and the properties
// of its volume.
//
// On Linux the "drive" of an absolute path is the mount that holds it (the
// longest matching mount point, platform/mounts.h); its "root" is the mount
// point with a trailing '/'. A UNC text ("\\srv\share\x" or "//srv/share/x")
// is a network path. A path below /media, /run/media or /mnt (the automount
// folders, platform/mounts.h) that no mount of its own holds counts as "not
// mounted" (an unplugged stick), so a backup never
// lands on the root file system by mistake. The volume's serial is its file
// system UUID; its file-system name is the mount's type ("ext4", "vfat",
// "cifs"). No routine raises: failures give false, 0 or an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mounts.h"

namespace sv {

// Path kinds, the classification the rest of the suite uses.
enum : int {
  pkUnknown = 0,    // not mounted or unknown
  pkFixed = 1,      // local fixed disk or RAM disk
  pkNoDrive = 2,    // relative or empty path
  pkRemovable = 3,  // removable medium, USB disk or optical medium
  pkNetwork = 4,    // UNC text or a network file system
};

// The path lies below an automount folder (MountPaths::automount_roots) but
// no mount of its own holds it: its medium is not mounted, and what is there
// is the bare mount folder on another disk. A disk mounted at the automount
// folder itself (a data disk at /mnt) holds its paths as a medium does; a
// memory file system there only holds mount folders. False when the mount
// table cannot be read.
bool IsUnmountedMediaPath(std::string_view path);

// True for "\\srv\share..." and "//srv/share..." texts.
bool IsUncPath(std::string_view path);

// The drive type (TDriveKind as int) of the volume that holds path; a fixed
// disk on the USB bus is removable (2). 1 when nothing is mounted there, 0
// for a relative path.
int GetDriveTypeEx(std::string_view path);
// The path kind (pk... above).
int GetPathKind(std::string_view path);
// Path kind 1 or 3.
bool IsLocalDrivePath(std::string_view path);
// Path kind 1.
bool IsFixedDrivePath(std::string_view path);

// The root of the drive that holds path: the mount point with a trailing '/',
// or "" when the path is relative, not mounted or a UNC text.
std::string GetDriveRoot(std::string_view path);

// Describes the volume that holds path. Returns false for relative paths, UNC
// texts and paths whose volume is not mounted.
bool GetVolumeDescription(std::string_view path, TVolumeDescription& volume);

// The label of the volume that holds path, trimmed of blanks and control
// characters (a volume without a label reads as ""). On failure Label is the
// translated "not available" and the result false.
bool ReadVolumeLabel(std::string_view path, std::string& label);
// ReadVolumeLabel succeeds: the volume is mounted and readable.
bool VolumeInfoAvailable(std::string_view path);

// The root (mount point with trailing '/') of the volume whose label equals
// label ignoring case, searching the visible mounts of whole volumes in
// mount-table order from index first_index; "" when none. Of two volumes with
// one label the first mounted wins.
std::string FindDriveByLabel(std::string_view label, int first_index = 0);

// The disk of the volume hangs below a USB controller.
bool IsUsbDrive(std::string_view path);

// Bytes available to the caller, and total bytes, of the volume that holds
// path (statvfs of path itself); 0 when the query fails.
uint64_t GetDiskFree(std::string_view path);
uint64_t GetDiskSize(std::string_view path);

// Kind 0: label; 1: serial (the file-system UUID in upper case; FAT volumes
// give "1A2B-3C4D"); 2: file-system name; 3: longest name component as
// decimal text. "" for an empty path, a volume that cannot be read or any
// other kind.
std::string GetVolumeInfoText(std::string_view path, int kind);
// GetVolumeInfoText(path, 2).
std::string GetFileSystemName(std::string_view path);

// Linux has no volume GUID paths (and no shadow copies that would use them):
// always "".
std::string GetVolumeGuidPath(std::string_view mount_point);

}  // namespace sv
