#include "foundation/volumes.h"

#include <cctype>
#include <vector>

#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The automount folder that `p` lies below (not the folder itself), as
// written in the list or with its links resolved; "" when none.
std::string AutoMountRootOf(std::string_view p) {
  for (const std::string& root : MountPaths::Current().automount_roots) {
    if (StartsWith(p, root + "/")) return root;
    const std::string real = NormalizeMountPath(root);
    if (real != root && StartsWith(p, real + "/")) return real;
  }
  return std::string();
}

// `p` lies below an automount folder, but the mount that holds it is not
// one of a medium mounted there: it holds the automount folder itself. A
// disk mounted at the automount folder (a data disk at /mnt) is a medium
// all the same, unless it is a memory file system that only holds the
// mount folders.
bool IsBareMountFolder(std::string_view p, const MountEntry& holder) {
  // A folder the system mounts a disk at (fstab), held by a mount above it.
  for (const std::string& point : ReadFstabMountPoints()) {
    const std::string m = NormalizeMountPath(point);
    if (m.empty() || m == "/" || !(p == m || StartsWith(p, m + "/"))) continue;
    if (holder.mount_point != m && !StartsWith(holder.mount_point, m + "/")) return true;
  }
  const std::string root = AutoMountRootOf(p);
  if (root.empty()) return false;
  if (StartsWith(holder.mount_point, root + "/")) return false;
  if (holder.mount_point == root || holder.mount_point == NormalizeMountPath(root))
    return holder.fs_type == "tmpfs" || holder.fs_type == "ramfs";
  return true;
}

// The mount that holds an absolute path, or false when nothing is mounted
// there (including an automount folder whose medium is gone).
bool FindHoldingMount(std::string_view path, MountEntry& mount) {
  if (path.empty() || path[0] != '/') return false;
  std::vector<MountEntry> table;
  if (ReadMountTable(table) != 0) return false;
  const MountEntry* m = FindMountOf(table, path);
  if (!m) return false;
  if (IsBareMountFolder(NormalizeMountPath(path), *m)) return false;
  mount = *m;
  return true;
}

}  // namespace

bool IsUnmountedMediaPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  std::vector<MountEntry> table;
  if (ReadMountTable(table) != 0) return false;
  const MountEntry* m = FindMountOf(table, path);
  if (!m) return false;
  return IsBareMountFolder(NormalizeMountPath(path), *m);
}

bool IsUncPath(std::string_view path) {
  return path.size() > 2 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/')) &&
         path[2] != '/' && path[2] != '\\' && path[2] != '?' && path[2] != '.';
}

bool GetVolumeDescription(std::string_view path, TVolumeDescription& volume) {
  volume = TVolumeDescription{};
  if (IsUncPath(path)) return false;
  MountEntry mount;
  if (!FindHoldingMount(path, mount)) return false;
  volume = DescribeMount(mount);
  return true;
}

int GetDriveTypeEx(std::string_view path) {
  if (IsUncPath(path)) return static_cast<int>(TDriveKind::dkRemote);
  if (path.empty() || path[0] != '/') return static_cast<int>(TDriveKind::dkUnknown);
  TVolumeDescription v;
  if (!GetVolumeDescription(path, v)) return static_cast<int>(TDriveKind::dkNoRootDir);
  return static_cast<int>(v.kind);
}

int GetPathKind(std::string_view path) {
  if (path.empty()) return pkNoDrive;
  if (path.size() >= 11 && SameText(path.substr(0, 11), "\\\\?\\Volume{")) return pkFixed;
  if (IsUncPath(path)) return pkNetwork;
  if (path[0] != '/') return pkNoDrive;
  switch (static_cast<TDriveKind>(GetDriveTypeEx(path))) {
    case TDriveKind::dkRemovable:
    case TDriveKind::dkCdRom: return pkRemovable;
    case TDriveKind::dkRemote: return pkNetwork;
    case TDriveKind::dkFixed:
    case TDriveKind::dkRamDisk: return pkFixed;
    default: return pkUnknown;
  }
}

bool IsLocalDrivePath(std::string_view path) {
  int kind = GetPathKind(path);
  return kind == pkFixed || kind == pkRemovable;
}

bool IsFixedDrivePath(std::string_view path) { return GetPathKind(path) == pkFixed; }

std::string GetDriveRoot(std::string_view path) {
  if (IsUncPath(path)) return {};
  MountEntry mount;
  if (!FindHoldingMount(path, mount)) return {};
  return mount.mount_point == "/" ? "/" : mount.mount_point + "/";
}

bool ReadVolumeLabel(std::string_view path, std::string& label) {
  TVolumeDescription v;
  if (!GetVolumeDescription(path, v)) {
    label = _("not available");
    return false;
  }
  label = Trim(v.label);
  return true;
}

bool VolumeInfoAvailable(std::string_view path) {
  std::string label;
  return ReadVolumeLabel(path, label);
}

std::string FindDriveByLabel(std::string_view label, int first_index) {
  if (label.empty()) return {};
  std::vector<TVolumeDescription> volumes;
  if (ListVolumes(volumes) != 0) return {};
  for (size_t i = first_index < 0 ? 0 : static_cast<size_t>(first_index); i < volumes.size(); ++i) {
    const TVolumeDescription& v = volumes[i];
    // A bind mount of a sub-folder is not the volume the label names.
    if (v.mount.root != "/" || v.label.empty()) continue;
    if (SameText(Trim(v.label), label)) {
      const std::string& m = v.mount.mount_point;
      return m == "/" ? "/" : m + "/";
    }
  }
  return {};
}

bool IsUsbDrive(std::string_view path) {
  TVolumeDescription v;
  return GetVolumeDescription(path, v) && v.usb;
}

uint64_t GetDiskFree(std::string_view path) {
  uint64_t free_bytes, total;
  uint32_t name_max;
  if (path.empty() || QueryVolumeSpace(std::string(path), free_bytes, total, name_max) != 0) return 0;
  return free_bytes;
}

uint64_t GetDiskSize(std::string_view path) {
  uint64_t free_bytes, total;
  uint32_t name_max;
  if (path.empty() || QueryVolumeSpace(std::string(path), free_bytes, total, name_max) != 0) return 0;
  return total;
}

std::string GetVolumeInfoText(std::string_view path, int kind) {
  if (path.empty()) return {};
  TVolumeDescription v;
  if (!GetVolumeDescription(path, v)) return {};
  switch (kind) {
    case 0: return Trim(v.label);
    case 1: return AsciiUpperCase(v.uuid);
    case 2: return v.mount.fs_type;
    case 3: {
      uint64_t free_bytes, total;
      uint32_t name_max;
      if (QueryVolumeSpace(v.mount.mount_point, free_bytes, total, name_max) != 0) return {};
      return std::to_string(name_max);
    }
    default: return {};
  }
}

std::string GetFileSystemName(std::string_view path) { return GetVolumeInfoText(path, 2); }

std::string GetVolumeGuidPath(std::string_view) { return {}; }

}  // namespace sv
