/*
 * Handles backup destinations: it resolves volume paths (":label:/rest") to mounted folders, names
 * drive folders and builds destination folders for each layout, works out a destination's file
 * system, reports and establishes its availability, and reads a share's free space in a worker
 * thread. ResolveVolumePath is the first step of most entry points: code 2 stops them, code 1
 * means the path was rewritten to its mount. Every user question goes through
 * DestinationPrompts::Current(), a single process-wide pointer that ScopedDestinationPrompts swaps
 * and restores.
 */
#include "foundation/destinations.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>

#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/network_shares.h"
#include "foundation/path_utils.h"
#include "foundation/probe_files.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "platform/mounts.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Returns a reference to the pointer itself so that ScopedDestinationPrompts can reassign it.
// Until one does, it points at a static default instance whose answers cancel.
DestinationPrompts*& CurrentPrompts() {
  static DestinationPrompts headless;
  static DestinationPrompts* current = &headless;
  return current;
}

// Only the letter and the colon are checked, so "c:foo" counts as the Windows drive form just as
// "C:/foo" does.
bool IsWinDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsDelim(char c) { return c == '/' || c == '\\'; }

// An empty string becomes "/".
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The path without its leading drive, with '/' delimiters and no leading or
// trailing '/': the part a layout rebuilds below the destination.
// by_mount: relative to the mount point (per-drive layouts); otherwise the
// full structure below "/".
std::string RestOfPath(const std::string& source, bool by_mount) {
  // Example with by_mount false: "/home/me/docs/" is normalised, then trimmed to "home/me/docs".
  // With by_mount true, a root of "/media/usb/" and a path of "/media/usb/a/b", the result is
  // "a/b".
  std::string server, share, rest;
  if (IsUncPath(source) && SplitUncPath(source, server, share, rest)) return rest;
  std::string r;
  if (IsWinDrive(source)) {
    r = source.substr(2);
  } else if (!source.empty() && source[0] == '/') {
    if (by_mount) {
      std::string p = NormalizeMountPath(source);
      std::string root = GetDriveRoot(p);
      // With no drive root, the whole normalised path is kept. A path equal to its root leaves
      // nothing below the mount.
      r = root.empty() ? p : p.size() > root.size() ? p.substr(root.size()) : std::string();
    } else {
      r = std::filesystem::path(source).lexically_normal().string();
    }
  } else {
    r = source;
  }
  for (char& c : r)
    if (c == '\\') c = '/';
  // A text made only of delimiters, such as "/", gives "".
  size_t b = r.find_first_not_of('/');
  if (b == std::string::npos) return {};
  size_t e = r.find_last_not_of('/');
  return r.substr(b, e - b + 1);
}

// "/" stays "/" because the size must be above 1. "/media/usb/" becomes "/media/usb".
std::string DriveDisplay(const std::string& root) {
  return root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
}

std::string FreeOfTotal(const std::string& dir) {
  return SafeFormat(_("%s free of %s"),
                    {FormatSizeText(static_cast<int64_t>(GetDiskFree(dir))),
                     FormatSizeText(static_cast<int64_t>(GetDiskSize(dir)))});
}

}  // namespace

// ---- Prompts -----------------------------------------------------------------------

bool DestinationPrompts::ConfirmRetry(const std::string&) { return false; }
// The default answers suit an unattended run: no retry, no message, no password.
void DestinationPrompts::ShowError(const std::string&) {}
bool DestinationPrompts::QueryPassword(const std::string&, const std::string&, std::string&) {
  return false;
}
// Returns whichever object the innermost live ScopedDestinationPrompts installed.
DestinationPrompts& DestinationPrompts::Current() { return *CurrentPrompts(); }

// The constructor keeps the pointer it replaces, and the destructor puts that pointer back. Scopes
// must therefore end in reverse order of creation, or a stale object stays current.
ScopedDestinationPrompts::ScopedDestinationPrompts(DestinationPrompts& prompts)
    : previous_(CurrentPrompts()) {
  CurrentPrompts() = &prompts;
}
ScopedDestinationPrompts::~ScopedDestinationPrompts() { CurrentPrompts() = previous_; }

// ---- Volume paths ----------------------------------------------------------------------

int ResolveVolumePath(std::string& path, std::string& label, bool prompt) {
  // Returns 2 for an empty path and 0 for any text not starting with ':'.
  if (path.empty()) return 2;
  if (path[0] != ':') return 0;
  size_t second = path.find(':', 1);
  // A missing second ':' or an empty label ("::x") is malformed.
  if (second == std::string::npos || second == 1) return 2;
  std::string name = path.substr(1, second - 1);
  std::string rest = path.substr(second + 1);
  // One delimiter after the label is dropped, and backslashes from older tasks become '/'. So
  // ":Backup:\data\x" gives the name "Backup" and the rest "data/x".
  if (!rest.empty() && IsDelim(rest[0])) rest.erase(0, 1);
  for (char& c : rest)
    if (c == '\\') c = '/';
  // Without prompt, the label is looked up once. With prompt, the lookup repeats for as long as
  // the user answers Retry.
  for (;;) {
    std::string root = FindDriveByLabel(name, 0);
    if (!root.empty()) {
      path = root + rest;
      label = name;
      return 1;
    }
    if (!prompt) return 2;
    std::string message =
        SafeFormat(_("Volume %s not found!\nPlease insert medium!"), {"\"" + name + "\""});
    if (!DestinationPrompts::Current().ConfirmRetry(message)) return 2;
  }
}

// Falls back to the original text, not the half-parsed copy.
std::string ResolveVolumePathText(const std::string& path, bool prompt) {
  std::string p = path, label;
  return ResolveVolumePath(p, label, prompt) == 2 ? path : p;
}

bool CanResolveVolumePath(const std::string& path) {
  std::string p = path, label;
  return ResolveVolumePath(p, label, false) != 2;
}

std::string ExtractVolumeLabel(std::string_view path) {
  if (path.empty() || path[0] != ':') return {};
  size_t second = path.find(':', 1);
  if (second == std::string_view::npos) return {};
  return std::string(path.substr(1, second - 1));
}

// Example: the path "/media/usb/docs" with root "/media/usb/" and label "Data" gives
// ":Data:/docs". The mount point itself gives ":Data:/".
std::string MakeVolumePath(const std::string& path, const std::string& label) {
  if (label.empty() || !IsLocalDrivePath(path)) return path;
  std::string root = GetDriveRoot(path);
  if (root.empty()) return path;
  std::string p = NormalizeMountPath(path);
  std::string rel = p.size() > root.size() ? p.substr(root.size()) : std::string();
  return ":" + label + ":/" + rel;
}

// A volume path that cannot be resolved falls through to the error. Its drive text is then "", so
// the message names the whole path.
std::string ToggleVolumePath(const std::string& path) {
  if (!path.empty() && path[0] == ':') {
    std::string p = path, label;
    if (ResolveVolumePath(p, label, false) == 1) return p;
  } else if (IsLocalDrivePath(path)) {
    std::string label;
    if (ReadVolumeLabel(path, label) && !label.empty()) return MakeVolumePath(path, label);
  }
  std::string drive = GetPathDrive(path);
  DestinationPrompts::Current().ShowError(_("No volume name available for ") +
                                          (drive.empty() ? path : drive));
  return {};
}

// The replacement is split at the first '='. Both sides must be non-empty, otherwise the path is
// returned as it is.
std::string ReplaceSourceDrive(const std::string& path, const std::string& replacement) {
  size_t eq = replacement.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 >= replacement.size()) return path;
  std::string left = replacement.substr(0, eq), right = replacement.substr(eq + 1);
  if (left.size() == 1 && std::isalpha(static_cast<unsigned char>(left[0]))) {
    std::string drive = left + ":";
    if (!IsWinDrive(path) || !SameText(path.substr(0, 2), drive)) return path;
    return ReplaceText(path, drive, right);
  }
  if (left[0] == '/') {
    std::string from = RemovePathDelimiter(left);
    if (from == "/" || !IsPathInDir(from, path)) return path;
    // The remainder of the path keeps its leading '/', so "/old=/new" turns "/old/a" into
    // "/new/a". A left side of "/" is refused.
    return RemovePathDelimiter(right) + path.substr(from.size());
  }
  return path;
}

// ---- Drive folders and layouts ------------------------------------------------------

std::string GetDefaultDriveId() {
  // Only the language part before '-' or '_' is compared: "de_DE" and "de-AT" both give "Lw?".
  const std::string& code = LanguageSettings().CurrentLangCode;
  return SameText(code.substr(0, code.find_first_of("-_")), "de") ? "Lw?" : "Drv?";
}

// Examples: "//srv" alone gives "//srv", "C:\x" gives "C:", "docs" gives "", and a path with no
// known mount gives "/".
std::string GetPathDrive(std::string_view path) {
  std::string server, share, rest;
  if (IsUncPath(path)) {
    if (!SplitUncPath(path, server, share, rest)) return {};
    return share.empty() ? "//" + server : "//" + server + "/" + share;
  }
  if (IsWinDrive(path)) return std::string(path.substr(0, 2));
  if (path.empty() || path[0] != '/') return {};
  std::string root = GetDriveRoot(path);
  return root.empty() ? "/" : DriveDisplay(root);
}

// The label is used only when the volume is mounted exactly at this drive. Otherwise the last
// folder name is used, so an unlabelled "/media/me/USB" gives "USB".
std::string GetDriveName(std::string_view drive) {
  if (IsWinDrive(drive)) return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0]))));
  std::string d = RemovePathDelimiter(drive);
  if (d == "/" || d.empty()) return "root";
  TVolumeDescription v;
  std::string name;
  if (GetVolumeDescription(d, v) && v.mount.mount_point == NormalizeMountPath(d) && !v.label.empty())
    name = v.label;
  else
    name = GetLastDirName(d);
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// Examples with the template "Drv?": "/" gives "Drvroot/", "X:" gives "DrvX/", and "//srv/share"
// gives "srv/share/". A template without '?' gets the name appended, so "Drive" and "/" give
// "Driveroot/".
std::string MakeDriveFolder(const std::string& templ, const std::string& drive) {
  std::string server, share, rest;
  if (IsUncPath(drive) && SplitUncPath(drive, server, share, rest))
    return WithSlash(share.empty() ? server : server + "/" + share);
  if (drive.empty() || (drive[0] != '/' && drive.find(':') == std::string::npos))
    return WithSlash(drive);
  std::string name = GetDriveName(drive);
  std::string folder = templ;
  if (folder.find('?') == std::string::npos) {
    folder += name;
  } else {
    for (size_t p; (p = folder.find('?')) != std::string::npos;) folder.replace(p, 1, name);
  }
  return WithSlash(folder);
}

// Example: "DrvC" with "Drv?" gives 'C'.
char DriveLetterFromFolder(std::string_view folder_name, std::string_view templ) {
  size_t pos = templ.find('?');
  if (pos == std::string_view::npos || folder_name.size() <= pos) return '\0';
  return folder_name[pos];
}

// Example: "Drvroot/" with "Drv?" has the prefix "Drv" and no suffix, giving "root". The name must
// be at least one character long. A template without '?' counts wholly as the prefix.
std::string DriveNameFromFolder(std::string_view folder_name, std::string_view templ) {
  std::string folder = RemovePathDelimiter(folder_name);
  size_t pos = templ.find('?');
  std::string_view prefix = pos == std::string_view::npos ? templ : templ.substr(0, pos);
  std::string_view suffix = pos == std::string_view::npos ? std::string_view() : templ.substr(pos + 1);
  if (folder.size() <= prefix.size() + suffix.size()) return {};
  if (folder.compare(0, prefix.size(), prefix) != 0 ||
      folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
    return {};
  return folder.substr(prefix.size(), folder.size() - prefix.size() - suffix.size());
}

// Example: dest "/dest", source "/home/me/docs" on the root mount. Layouts 1 and 7 give
// "/dest/home/me/docs/", layout 2 gives "/dest/", and layout 3 gives "/dest/docs/". Every other
// layout gives "/dest/Drvroot/home/me/docs/".
std::string BuildDestDir(int layout, const std::string& templ, const std::string& dest_root,
                         const std::string& source_path) {
  std::string root = WithSlash(dest_root);
  switch (layout) {
    case 1:
    case 7: {
      std::string r = RestOfPath(source_path, false);
      return r.empty() ? root : root + r + "/";
    }
    case 2:
      return root;
    case 3: {
      std::string r = RestOfPath(source_path, false);
      return r.empty() ? root : root + GetLastDirName(r) + "/";
    }
    default: {
      std::string r = RestOfPath(source_path, true);
      std::string folder = root + MakeDriveFolder(templ, GetPathDrive(source_path));
      return r.empty() ? folder : folder + r + "/";
    }
  }
}

// A UNC root keeps the delimiter of the input, so "\\srv\share\x" gives "\\srv\share\". The
// Windows form "C:x" gives "C:/".
std::string GetPathRoot(std::string_view path) {
  if (IsUncPath(path)) {
    char delim = path[0];
    std::string server, share, rest;
    SplitUncPath(path, server, share, rest);
    if (share.empty()) {
      std::string whole(path);
      return whole.back() == delim ? whole : whole + delim;
    }
    return std::string(2, delim) + server + delim + share + delim;
  }
  if (IsWinDrive(path)) return std::string(path.substr(0, 2)) + "/";
  if (path.empty() || path[0] != '/') return {};
  return GetDriveRoot(path);
}

// ---- File systems and state ----------------------------------------------------------

bool IsRemovableOrAbsent(std::string_view path) {
  int type = GetDriveTypeEx(path);
  return type == static_cast<int>(TDriveKind::dkRemovable) ||
         type == static_cast<int>(TDriveKind::dkNoRootDir);
}

// The order of tests matters: "fuseblk" is taken as NTFS here, before the remote check can see it.
// The "fat" prefix test catches names such as "fat32". An empty name maps to LTFS.
TFileSystem FileSystemFromName(std::string_view name) {
  std::string n = AsciiLowerCase(Trim(name));
  if (n.empty() || n == "ltfs") return fsLtfs;
  if (n == "ntfs" || n == "ntfs3" || n == "fuseblk" || n == "ntfs-3g" || n == "fuse.ntfs-3g")
    return fsNtfs;
  if (n == "exfat" || n == "fuse.exfat") return fsExtFat;
  if (n == "vfat" || n == "msdos" || n == "umsdos" || n.rfind("fat", 0) == 0) return fsFat;
  if (n == "ext4") return fsExt4;
  if (n == "btrfs") return fsBTRFS;
  if (n == "refs") return fsReFS;
  if (n == "cryptomatorfs" || n.rfind("fuse.cryptomator", 0) == 0) return fsCryptomat;
  if (DriveKindOfFsType(n) == TDriveKind::dkRemote) return fsRemote;
  // ext2/3, xfs, zfs, f2fs, tmpfs, overlay and every other native system:
  // large files, streams and permissions as on NTFS, never the FAT limits.
  return fsNtfs;
}

namespace {

// A FUSE mount type that does not say what it holds (ntfs-3g, exfat-fuse
// and FAT drivers all mount as "fuseblk").
bool IsGenericFuseType(const std::string& name) {
  // Trimmed and compared without case, as in FileSystemFromName.
  const std::string n = AsciiLowerCase(Trim(name));
  return n == "fuseblk" || n == "fuse";
}

// Whether files above 4 GiB can exist in the folder (or the nearest one
// that exists): a sparse probe file is set to 4 GiB. 1 yes, 0 no (the
// file system refuses the size), -1 unknown.
int ProbeLargeFiles(std::string folder) {
  // Each pass drops the last path component until a directory exists. When nothing is left, the
  // answer is unknown.
  FileSystem& fs = FileSystem::Current();
  FileStat st;
  while (!folder.empty() && !(fs.Stat(folder, true, &st) == 0 && st.IsDirectory()))
    folder = folder.substr(0, folder.find_last_of('/'));
  if (folder.empty()) return -1;
  const std::string probe = folder + "/" + ProbeFileName("svsize");
  std::unique_ptr<FileHandle> handle;
  if (CreateProbeFile(probe, &handle) != 0) return -1;
  // 1 << 32 is 4294967296 bytes, one byte past the FAT32 file limit. The probe is closed and
  // removed before its result is judged, so it never stays behind.
  const int r = handle->Truncate(int64_t{1} << 32);
  handle->Close();
  handle.reset();
  fs.RemoveFile(probe);
  if (r == 0) return 1;
  // EFBIG (and ENOSPC: no room for such a file either) read as 112.
  return r == ERROR_DISK_FULL ? 0 : -1;
}

// What a generic FUSE mount holds: the type udev found on its device, else
// what a probe shows (a refused 4 GiB size is FAT; unknown is "not
// determined", which keeps the FAT limit too).
TFileSystem FuseFileSystem(const std::string& path) {
  // The device's own type is preferred. The probe is used only when udev reports nothing or
  // another generic FUSE type.
  TVolumeDescription v;
  if (DescribeVolumeOf(path, v) == 0) {
    const std::string type = BlockDeviceFsType(v.device);
    if (!type.empty() && !IsGenericFuseType(type)) return FileSystemFromName(type);
  }
  switch (ProbeLargeFiles(path)) {
    case 1: return fsNtfs;
    case 0: return fsFat;
    default: return fsNotAvail;
  }
}

}  // namespace

// An unresolvable volume path is "not available". A relative path (pkNoDrive) takes the file
// system of the current directory.
TFileSystem GetDestFileSystem(const std::string& path) {
  std::string p = path, label;
  if (ResolveVolumePath(p, label, false) == 2) return fsNotAvail;
  switch (GetPathKind(p)) {
    case pkNetwork: return fsRemote;
    case pkUnknown: return fsNotAvail;
    case pkNoDrive: {
      std::string cwd = CurrentDir();
      return cwd.empty() ? fsNotAvail : FileSystemFromName(GetFileSystemName(cwd));
    }
    default: {
      const std::string name = GetFileSystemName(p);
      return IsGenericFuseType(name) ? FuseFileSystem(p) : FileSystemFromName(name);
    }
  }
}

// fsFat and any value not listed fall to the default "FAT/FAT32".
std::string FileSystemText(TFileSystem fs) {
  switch (fs) {
    case fsNotAvail: return "n/a";
    case fsNtfs: return "NTFS";
    case fsExtFat: return "exFAT";
    case fsLtfs: return "LTFS";
    case fsRemote: return "Remote";
    case fsReFS: return "ReFS";
    case fsBTRFS: return "BTRFS";
    case fsCryptomat: return "CryptomatorFS";
    case fsExt4: return "Ext4";
    default: return "FAT/FAT32";
  }
}

// state keeps 0 for every local result. A resolved volume path reports its mount point as well as
// its space.
std::string GetDestinationState(const std::string& dest, int& state) {
  state = 0;
  std::string p = dest, label;
  int r = ResolveVolumePath(p, label, false);
  if (r == 2) {
    state = 2;
    return _("Backup destination not available");
  }
  if (r == 1) {
    std::string root = GetDriveRoot(p);
    return _("Backup destination on local drive") + " " + DriveDisplay(root) + " (" +
           FreeOfTotal(root) + ")";
  }
  // An unknown kind gets one reconnect attempt before it is judged.
  int kind = GetPathKind(p);
  if (kind == pkUnknown) {
    ReconnectNetPath(p);
    kind = GetPathKind(p);
  }
  switch (kind) {
    case pkNetwork:
      state = 1;
      return _("Backup destination on server");
    case pkFixed:
    case pkNoDrive:
    case pkRemovable: {
      std::string dir = kind == pkNoDrive ? WithSlash(CurrentDir()) : GetDriveRoot(p);
      return _("Backup destination on local drive") + " (" + FreeOfTotal(dir) + ")";
    }
    default:
      state = 2;
      return _("Backup destination not available");
  }
}

std::string GetDestinationStateText(const std::string& dest) {
  int state;
  return GetDestinationState(dest, state);
}

// path is resolved in place, so the caller keeps the mounted form even when the later steps fail.
bool ConnectDestination(const std::string& caption, const std::string& user,
                        const std::string& password, bool silent, std::string& path) {
  std::string label;
  if (ResolveVolumePath(path, label, !silent) == 2) return false;
  int kind = GetPathKind(path);
  if (kind == pkUnknown) {
    ReconnectNetPath(path);
    kind = GetPathKind(path);
    if (kind == pkUnknown) return false;
  }
  // A removable drive counts as reachable only while its volume information can be read. Other
  // local kinds are reachable at once.
  if (kind == pkRemovable) return VolumeInfoAvailable(path);
  if (kind != pkNetwork) return true;
  std::string pwd = password;
  // A password is asked for only when a user is named and none was given. An entered password is
  // remembered for the account.
  if (!user.empty() && pwd.empty()) {
    std::string prompt = SafeFormat(
        _("Network connection to \"%s\" for user \"%s\" requires a password!"), {path, user});
    if (!DestinationPrompts::Current().QueryPassword(caption, prompt, pwd)) return false;
    RememberAccount(user, pwd);
  }
  TUserAccount account{user, pwd};
  int rc = ConnectNetResource(path, TSuiteGlobals::Current().LogonUserName, account, !silent, false);
  // The local copies of the password are overwritten once the connection attempt is done.
  std::fill(pwd.begin(), pwd.end(), '\0');
  std::fill(account.Password.begin(), account.Password.end(), '\0');
  return rc == 0;
}

bool ConnectDestinationPath(const std::string& caption, std::string& path, bool silent) {
  return ConnectDestination(caption, "", "", silent, path);
}

// ---- Small helpers ------------------------------------------------------------------------

bool IsBackupInfoFile(bool enabled, std::string_view name) {
  return enabled && (SameText(name, "$TimeStamp.svu") || SameText(name, "VssBackupDoc.xml"));
}

bool IsLinkFile(std::string_view name) { return SameText(GetExt(name), "svlink"); }

// Counts UTF-8 characters, not bytes: "äöü" has length 3 and gives 1, and a 16-character password
// gives 3.
int KeyModeOfPassword(std::string_view password) {
  size_t n = Utf8Length(password);
  return n == 0 ? 0 : n > 15 ? 3 : 1;
}

// ---- TNetGetVolThread ----------------------------------------------------------------------

TNetGetVolThread::TNetGetVolThread(std::string net_path,
                                   std::function<void(TNetGetVolThread&)> on_terminate)
    : path_(std::move(net_path)), on_terminate_(std::move(on_terminate)) {}

// Joining here keeps `this` valid for the worker and its callback.
TNetGetVolThread::~TNetGetVolThread() { Wait(); }

void TNetGetVolThread::Start() {
  // Does nothing while a worker is still unjoined.
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TNetGetVolThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

void TNetGetVolThread::Execute() {
  // The pause lets the window that started us finish painting first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A UNC text is mapped to its local mount first. An empty mapping counts as failure without a
  // query.
  std::string local = IsUncPath(path_) ? UncToLocalPath(path_) : path_;
  uint32_t name_max;
  // success_ and the sizes are written before the atomic store to terminated_. A reader that sees
  // Terminated() true therefore also sees these values.
  success_ = !local.empty() && QueryVolumeSpace(WithSlash(local), free_, total_, name_max) == 0;
  terminated_ = true;
  // The callback runs on the worker thread, not on the thread that called Start.
  if (on_terminate_) on_terminate_(*this);
}

}  // namespace sv
