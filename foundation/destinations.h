// Destinations of a backup and the volume-path notation.
//
// What a "drive" is on Linux, decided here once:
// - The drive of an absolute path is the mount that holds it; its root is the
//   mount point with a trailing '/' (volumes.h). The drive of a UNC text
//   ("//srv/share/x" or "\\srv\share\x") is "//srv/share". Stored tasks may
//   still carry the Windows drive form "X:"; the text routines keep handling
//   it (drive "X:", letter X).
// - A volume path is ":label:/rest" (":label:\rest" in older tasks): the
//   folder "rest" on whichever mounted volume carries that file-system label,
//   wherever it is mounted. Labels compare ignoring case; of two mounted
//   volumes with one label the first mounted wins.
// - The drive name that the per-drive folder template ("Drv?", "Lw?") puts in
//   place of '?' is "root" for the root file system, the volume's label for
//   other mounts, or the last component of the mount point when the volume has
//   no label ('/' in a label becomes '_'). "X:" gives the upper-case letter.
// - Destination layouts: "full directory structure" (1) and "zip per
//   sub-folder" (7) rebuild the whole absolute path below the destination
//   (/home/me/docs -> DEST/home/me/docs), so sources on different mounts never
//   collide; the per-drive layouts (0, 4, 5, 6) put the path relative to its
//   mount point below the drive folder (DEST/Drvroot/home/me/docs).
//
// Prompts (insert a medium, error messages, passwords) go through
// DestinationPrompts::Current(); the headless one never blocks: it cancels
// and writes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/bu_consts.h"

namespace sv {

// The questions destination routines ask the user. The forms install their
// dialogs; the default answers as an unattended run must.
class DestinationPrompts {
 public:
  virtual ~DestinationPrompts() = default;
  // Retry/Cancel question; true for Retry. Default: false.
  virtual bool ConfirmRetry(const std::string& message);
  // An error message (at the mouse position in the forms). Default: nothing.
  virtual void ShowError(const std::string& message);
  // Asks for a password; false when cancelled. Default: false.
  virtual bool QueryPassword(const std::string& caption, const std::string& prompt,
                             std::string& password);

  static DestinationPrompts& Current();
};

// Installs `prompts` as DestinationPrompts::Current() for this object's life.
class ScopedDestinationPrompts {
 public:
  explicit ScopedDestinationPrompts(DestinationPrompts& prompts);
  ~ScopedDestinationPrompts();
  ScopedDestinationPrompts(const ScopedDestinationPrompts&) = delete;
  ScopedDestinationPrompts& operator=(const ScopedDestinationPrompts&) = delete;

 private:
  DestinationPrompts* previous_;
};

// ---- Volume paths ------------------------------------------------------------------

// Resolves a volume path in place. 2 for an empty path, a malformed volume
// path or a label no mounted volume carries (after the Retry prompt, when
// prompt is set, was cancelled); 0 for an ordinary path (unchanged); 1 when
// resolved: path = mount root + rest, label = the label.
int ResolveVolumePath(std::string& path, std::string& label, bool prompt);
// The resolved path, or path unchanged when it cannot be resolved.
std::string ResolveVolumePathText(const std::string& path, bool prompt);
// ResolveVolumePath without prompt is not 2.
bool CanResolveVolumePath(const std::string& path);
// The label of a volume path, else "".
std::string ExtractVolumeLabel(std::string_view path);
// For a non-empty label and a local drive path: ":" + label + ":/" + the path
// relative to its mount point. Otherwise path unchanged.
std::string MakeVolumePath(const std::string& path, const std::string& label);
// A resolvable volume path becomes its mounted form; a local path on a
// labelled volume its volume form; otherwise "" and the error "No volume name
// available for " + the drive.
std::string ToggleVolumePath(const std::string& path);
// Replacement "X=text" replaces every "X:" (ignoring case) of a path whose
// drive is "X:"; "/old=/new" replaces the leading folder /old (whole
// components) by /new. An empty replacement or part leaves path unchanged.
std::string ReplaceSourceDrive(const std::string& path, const std::string& replacement);

// ---- Drive folders and layouts --------------------------------------------------

// "Lw?" when the current language is German, else "Drv?".
std::string GetDefaultDriveId();
// The drive of a path: mount point (without trailing '/', "/" for the root
// file system), "//srv/share" for UNC texts, "X:" for the Windows form, ""
// for relative paths.
std::string GetPathDrive(std::string_view path);
// The name a drive gets in drive folders (see above).
std::string GetDriveName(std::string_view drive);
// The drive folder with trailing '/': a UNC drive gives "srv/share/"; a
// relative drive text without ':' is used unchanged; otherwise every '?' of
// the template is replaced by the drive name (appended when it has none).
std::string MakeDriveFolder(const std::string& templ, const std::string& drive);
// The character of folder_name at the position of the first '?' of the
// template; '\0' when there is none or the name is shorter.
char DriveLetterFromFolder(std::string_view folder_name, std::string_view templ);
// The drive name a drive folder holds (the text that stands where the
// template has '?'); "" when the folder does not fit the template.
std::string DriveNameFromFolder(std::string_view folder_name, std::string_view templ);
// The destination folder of a source folder for a layout (0..7), with
// trailing '/'.
std::string BuildDestDir(int layout, const std::string& templ, const std::string& dest_root,
                         const std::string& source_path);
// The drive root of a path (mount point with '/'), the UNC root "//srv/share/"
// (the whole text with a delimiter when it names no share), else "".
std::string GetPathRoot(std::string_view path);

// ---- File systems and state ---------------------------------------------------------

// The drive type is removable (2) or nothing is mounted there (1).
bool IsRemovableOrAbsent(std::string_view path);
// The file-system kind for a mount type or a Windows file-system name:
// vfat/msdos/FAT* -> fsFat, exfat -> fsExtFat, ntfs/ntfs3/fuseblk -> fsNtfs,
// ext4 -> fsExt4, btrfs -> fsBTRFS, ReFS, CryptomatorFS, LTFS or "" -> fsLtfs,
// network types -> fsRemote; every other (Linux) file system counts as NTFS:
// no 4 GiB limit.
TFileSystem FileSystemFromName(std::string_view name);
// The file system of a destination (volume paths resolved without prompt).
TFileSystem GetDestFileSystem(const std::string& path);
// "n/a", "NTFS", "exFAT", "LTFS", "Remote", "ReFS", "BTRFS",
// "CryptomatorFS", "Ext4", "FAT/FAT32".
std::string FileSystemText(TFileSystem fs);

// The state text of a destination; state 0 available (local), 1 on a
// server, 2 not available.
std::string GetDestinationState(const std::string& dest, int& state);
std::string GetDestinationStateText(const std::string& dest);

// Makes a destination reachable: resolves a volume path (prompting for the
// medium unless silent), reconnects a lost share once, checks that a
// removable medium is present, and connects a network share with the account
// (asking for a missing password unless silent). path is resolved in place.
bool ConnectDestination(const std::string& caption, const std::string& user,
                        const std::string& password, bool silent, std::string& path);
bool ConnectDestinationPath(const std::string& caption, std::string& path, bool silent);

// ---- Small helpers -----------------------------------------------------------------

// When enabled: "$TimeStamp.svu" and "VssBackupDoc.xml" (ignoring case).
bool IsBackupInfoFile(bool enabled, std::string_view name);
// The extension is "svlink" (ignoring case).
bool IsLinkFile(std::string_view name);
// AES key mode of a password: 0 empty, 3 longer than 15 characters, else 1.
int KeyModeOfPassword(std::string_view password);

// Reads the free and total space of a (network) path in its own thread, 200 ms
// after Start, so an unreachable share never freezes the caller. The
// completion callback runs in the worker; the owner reads the results after
// it (or after Wait). The destructor waits for the worker.
class TNetGetVolThread {
 public:
  TNetGetVolThread(std::string net_path, std::function<void(TNetGetVolThread&)> on_terminate);
  ~TNetGetVolThread();
  TNetGetVolThread(const TNetGetVolThread&) = delete;
  TNetGetVolThread& operator=(const TNetGetVolThread&) = delete;

  void Start();
  void Wait();
  bool Terminated() const { return terminated_.load(); }
  bool Success() const { return success_; }
  uint64_t FreeSpace() const { return free_; }
  uint64_t TotalSpace() const { return total_; }

 private:
  void Execute();

  std::string path_;
  std::function<void(TNetGetVolThread&)> on_terminate_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  bool success_ = false;
  uint64_t free_ = 0, total_ = 0;
};

}  // namespace sv
