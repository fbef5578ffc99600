/*
 * Reads the kernel's mount table and fstab and describes mounted volumes from sysfs, the udev
 * database and the /dev/disk/by-* links. Every file location comes from the one MountPaths that
 * Current returns, which ScopedMountPaths swaps for its lifetime. Lookups normalize a path and
 * pick the mount whose point is its longest prefix ending at a '/' boundary; DescribeMount then
 * adds device name, label, uuid and drive kind.
 */
#include "platform/mounts.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {

namespace {

// The single instance that Current reads and ScopedMountPaths overwrites and restores.
MountPaths& PathsInstance() {
  static MountPaths paths;
  return paths;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string DecodeOctal(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      auto od = [](char c) { return c >= '0' && c <= '7'; };
      if (od(field[i + 1]) && od(field[i + 2]) && od(field[i + 3])) {
        out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                 (field[i + 3] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// udev escapes names in /dev/disk/by-label as \xHH (blank, '/', '\' ...).
std::string DecodeUdev(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

// A missing file reads as empty; trailing whitespace is dropped so "1\n" compares equal to "1".
std::string ReadSmallFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// The kernel name of the block device a mount source names ("/dev/sdb1" ->
// "sdb1", "/dev/mapper/x" -> "dm-0" where the link exists), empty for sources
// that are no device.
std::string DeviceNameOf(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return {};
  std::error_code ec;
  fs::path real = fs::canonical(source, ec);
  // When the link cannot be resolved, the source's own last component is used.
  return (ec ? fs::path(source) : real).filename().string();
}

// Name of the device a /dev/disk/by-* link points to.
std::string LinkTargetName(const fs::path& link) {
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  if (ec) return {};
  // The by-* links are relative, e.g. "../../sdb1"; normalizing and taking the last component
  // gives "sdb1" without resolving further.
  return target.lexically_normal().filename().string();
}

// Finds the entry of a /dev/disk/by-* folder that points to device; returns
// its decoded name. An empty result when none does.
std::string FindDiskLink(const std::string& folder, const std::string& device) {
  if (device.empty()) return {};
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (LinkTargetName(it->path()) == device) names.push_back(it->path().filename().string());
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());  // directory order is arbitrary
  return DecodeUdev(names.front());
}

}  // namespace

const MountPaths& MountPaths::Current() { return PathsInstance(); }

// SV_AUTOMOUNT_ROOTS, when set and non-empty, replaces the defaults with its ':'-separated
// entries: trailing '/' are dropped and empty or relative entries skipped, so "/media/:x::/srv"
// gives "/media" and "/srv". A value with no usable entry gives an empty list.
std::vector<std::string> MountPaths::DefaultAutomountRoots() {
  const char* env = std::getenv("SV_AUTOMOUNT_ROOTS");
  if (!env || !*env) return {"/media", "/run/media", "/mnt"};
  std::vector<std::string> roots;
  std::string text(env);
  size_t start = 0;
  // The <= lets a trailing ':' produce one last empty entry, which is then skipped.
  while (start <= text.size()) {
    const size_t colon = text.find(':', start);
    std::string root = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!root.empty() && root[0] == '/') roots.push_back(root);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return roots;
}

// The previous paths are copied in and put back by the destructor, so nested scopes unwind in
// reverse order.
ScopedMountPaths::ScopedMountPaths(MountPaths paths) : previous_(PathsInstance()) {
  PathsInstance() = std::move(paths);
}
ScopedMountPaths::~ScopedMountPaths() { PathsInstance() = std::move(previous_); }

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> table;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    // The optional fields vary in number, so the "-" separator locates type and source; a line
    // needs at least six fields before it and two after, or it is skipped.
    auto sep = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || sep == fields.end() || sep - fields.begin() < 6 ||
        fields.end() - sep < 3)
      continue;
    MountEntry e;
    // Fields were split on whitespace before decoding, so escaped blanks stay inside their field.
    e.root = DecodeOctal(fields[3]);
    e.mount_point = DecodeOctal(fields[4]);
    e.fs_type = DecodeOctal(*(sep + 1));
    e.source = DecodeOctal(*(sep + 2));
    // Entries keep the file's order, which FindMountOf and ListVolumes use to prefer the later of
    // two mounts on one point.
    if (e.mount_point.empty() || e.mount_point[0] != '/') continue;
    while (e.mount_point.size() > 1 && e.mount_point.back() == '/') e.mount_point.pop_back();
    table.push_back(std::move(e));
  }
  return table;
}

int ReadMountTable(std::vector<MountEntry>& table) {
  table.clear();
  // errno is cleared so an open failure that sets none maps to ERROR_FILE_NOT_FOUND rather than to
  // a stale code.
  errno = 0;
  std::ifstream in(MountPaths::Current().mountinfo, std::ios::binary);
  if (!in) return errno ? ErrnoToWinError(errno) : ERROR_FILE_NOT_FOUND;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ERROR_READ_FAULT;
  table = ParseMountInfo(text);
  return 0;
}

std::vector<std::string> ParseFstabMountPoints(std::string_view text) {
  std::vector<std::string> points;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // device mount-point type options [dump [pass]]
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    // Lines starting with '#' or with fewer than three fields are skipped.
    if (fields.size() < 3 || fields[0][0] == '#') continue;
    // Only disks and shares hold data that a bare folder could stand in for.
    const std::string& type = fields[2];
    if (type == "swap" || type == "tmpfs" || type == "ramfs" || type == "proc" || type == "sysfs" ||
        type == "devpts" || type == "devtmpfs" || type == "none" || type.rfind("cgroup", 0) == 0)
      continue;
    // The options are wrapped in commas so only a whole option matches; ",rbind," does not contain
    // ",bind,", hence the second test.
    if (fields.size() > 3 && ("," + fields[3] + ",").find(",bind,") != std::string::npos) continue;
    if (fields.size() > 3 && ("," + fields[3] + ",").find(",rbind,") != std::string::npos) continue;
    std::string point = DecodeOctal(fields[1]);
    while (point.size() > 1 && point.back() == '/') point.pop_back();
    // The root "/" and relative points are left out.
    if (point.size() > 1 && point[0] == '/') points.push_back(std::move(point));
  }
  return points;
}

std::vector<std::string> ReadFstabMountPoints() {
  std::ifstream in(MountPaths::Current().fstab, std::ios::binary);
  // A missing or unreadable fstab gives an empty list, not an error.
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::vector<std::string>() : ParseFstabMountPoints(text);
}

// A relative path gives empty. weakly_canonical resolves links in the existing part of the path;
// if it fails, the path is only normalized lexically.
std::string NormalizeMountPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return {};
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) p = fs::path(path).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

const MountEntry* FindMountOf(const std::vector<MountEntry>& table, std::string_view path) {
  std::string p = NormalizeMountPath(path);
  if (p.empty()) return nullptr;
  const MountEntry* best = nullptr;
  for (const MountEntry& e : table) {
    const std::string& m = e.mount_point;
    // A mount holds p when it is "/", equals p, or is a prefix ending at a '/': "/mnt/data" holds
    // "/mnt/data/x" but not "/mnt/data2".
    bool holds = m == "/" || p == m || (p.size() > m.size() && p.compare(0, m.size(), m) == 0 &&
                                         p[m.size()] == '/');
    // >= lets a later entry on the same point win: with "/", "/home", "/home" in the table,
    // "/home/u" maps to the last one.
    if (holds && (!best || m.size() >= best->mount_point.size())) best = &e;
  }
  return best;
}

TDriveKind DriveKindOfFsType(std::string_view t) {
  static const char* const kRemote[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "sshfs",
                                        "fuse.sshfs", "fuse.gvfsd-fuse", "fuse.rclone",
                                        "davfs", "fuse.davfs", "9p", "afs", "ceph",
                                        "glusterfs", "fuse.glusterfs", "ncpfs"};
  for (const char* r : kRemote)
    if (t == r) return TDriveKind::dkRemote;
  if (t == "iso9660" || t == "udf") return TDriveKind::dkCdRom;
  if (t == "tmpfs" || t == "ramfs") return TDriveKind::dkRamDisk;
  return TDriveKind::dkUnknown;
}

std::string BlockDeviceFsType(const std::string& device) {
  // device must be a bare kernel name such as "sdb1". Its sysfs dev file gives "major:minor", e.g.
  // "8:17", and the udev database file "b8:17" is searched for the E:ID_FS_TYPE= line; anything
  // missing gives empty.
  if (device.empty() || device.find('/') != std::string::npos) return {};
  const MountPaths& paths = MountPaths::Current();
  const std::string numbers = ReadSmallFile(fs::path(paths.sys_class_block) / device / "dev");
  if (numbers.empty()) return {};
  std::ifstream in(fs::path(paths.udev_data) / ("b" + numbers));
  std::string line;
  const std::string key = "E:ID_FS_TYPE=";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  return {};
}

TVolumeDescription DescribeMount(const MountEntry& mount) {
  const MountPaths& paths = MountPaths::Current();
  TVolumeDescription v;
  v.mount = mount;
  v.device = DeviceNameOf(mount.source);
  v.label = FindDiskLink(paths.disk_by_label, v.device);
  v.uuid = FindDiskLink(paths.disk_by_uuid, v.device);
  if (!v.device.empty()) {
    std::error_code ec;
    fs::path node = fs::path(paths.sys_class_block) / v.device;
    fs::path real = fs::canonical(node, ec);
    if (!ec) {
      // A partition's disk is its parent folder in the device tree.
      fs::path disk = fs::exists(real / "partition", ec) ? real.parent_path() : real;
      v.removable = ReadSmallFile(disk / "removable") == "1";
      v.usb = real.string().find("/usb") != std::string::npos;
    }
  }
  // The file system type decides first; then a device named sr* is a CD-ROM, a removable flag or a
  // USB path makes it removable, and anything else is fixed, including a source that is no device.
  TDriveKind by_type = DriveKindOfFsType(mount.fs_type);
  if (by_type != TDriveKind::dkUnknown) v.kind = by_type;
  else if (v.device.rfind("sr", 0) == 0) v.kind = TDriveKind::dkCdRom;
  else if (v.removable || v.usb) v.kind = TDriveKind::dkRemovable;
  else v.kind = TDriveKind::dkFixed;
  return v;
}

int DescribeVolumeOf(std::string_view path, TVolumeDescription& volume) {
  volume = TVolumeDescription{};
  std::vector<MountEntry> table;
  if (int rc = ReadMountTable(table)) return rc;
  const MountEntry* m = FindMountOf(table, path);
  if (!m) return ERROR_PATH_NOT_FOUND;
  volume = DescribeMount(*m);
  return 0;
}

int ListVolumes(std::vector<TVolumeDescription>& volumes) {
  volumes.clear();
  std::vector<MountEntry> table;
  if (int rc = ReadMountTable(table)) return rc;
  for (size_t i = 0; i < table.size(); ++i) {
    // Only the last entry for each mount point is described, since an earlier one lies under it;
    // each entry scans all later ones, so the work grows with the square of the table's size.
    bool hidden = std::any_of(table.begin() + static_cast<std::ptrdiff_t>(i) + 1, table.end(),
                              [&](const MountEntry& later) {
                                return later.mount_point == table[i].mount_point;
                              });
    if (!hidden) volumes.push_back(DescribeMount(table[i]));
  }
  return 0;
}

int QueryVolumeSpace(const std::string& path, uint64_t& free_bytes, uint64_t& total_bytes,
                     uint32_t& name_max) {
  free_bytes = total_bytes = 0;
  name_max = 0;
  struct statvfs st;
  int rc;
  do {
    rc = statvfs(path.c_str(), &st);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return LastOsError();
  // f_bavail counts blocks available to unprivileged users, each f_frsize bytes; all three outputs
  // stay zero when statvfs fails, and EINTR is retried.
  free_bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
  total_bytes = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
  name_max = static_cast<uint32_t>(st.f_namemax);
  return 0;
}

}  // namespace sv
