// Making the destination usable and the source folders reachable.
#include "backup/run/dest_prepare.h"

#include <filesystem>

#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/network_shares.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/system_info.h"
#include "foundation/translate.h"
#include "foundation/volumes.h"
#include "foundation/win_api_services.h"
#include "platform/file_system.h"
#include "platform/secure_wipe.h"
#include "platform/win_errors.h"

namespace sv {

namespace fs = std::filesystem;

// Picks the folder a source would be backed up into by the task's DestMode and tests whether it
// can be written. One-folder and zip-task/zip-root modes test the root itself. Full-path modes
// test the root plus the source path without its drive. Root-folder mode tests the root plus the
// source's last folder name. Any other mode tests a drive folder built from the drive id. Example:
// Source "C:/Data/Docs" with drive "C:" gives rel "Data/Docs".
bool TBackupRun::CheckDestDirForSource(const std::string& DestRoot, const std::string& Source) const {
  const TBackupTaskData& task = form_.Task;
  const std::string drive = GetPathDrive(Source);
  // The start is clamped to the source's length, so a drive text longer than Source gives an empty
  // rel rather than a substr past the end.
  std::string rel = Source.substr(std::min(drive.size(), Source.size()));
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  const std::string root = AddPathDelimiter(DestRoot);
  switch (task.DestMode) {
    case dmOneFolder:
    case dmZipTask:
    case dmZipRootFolder: return CanWriteToDirectory(root);
    case dmFullPath:
    // An empty rel means the source is a drive root, so the root itself is tested.
    case dmZipFullPath: return CanWriteToDirectory(rel.empty() ? root : root + rel);
    case dmRootFolder: {
      // Delimiters are stripped first so that filename() yields the last folder name:
      // "/home/u/Docs/" gives "Docs", not an empty name.
      const std::string last = fs::path(RemovePathDelimiters(Source)).filename().string();
      return CanWriteToDirectory(root + last);
    }
    default: {
      // A task without its own drive id falls back to the default one.
      const std::string driveid = task.DriveId.empty() ? GetDefaultDriveId() : task.DriveId;
      return CanWriteToDirectory(root + MakeDriveFolder(driveid, drive));
    }
  }
}

// Returns 0 on success, ERROR_CANCELLED when the password prompt is declined, or the connect error
// code. On success with a UNC path, Dest is rewritten to the local mount.
int TBackupRun::ConnectNetworkDestination(std::string& Dest, bool Prompt) {
  const TBackupTaskData& task = form_.Task;
  std::string password = task.UserPwd;
  // Without a stored password only a run that may prompt asks for one; an
  // unattended run connects without it.
  if (!task.UserAccount.empty() && password.empty() && Prompt) {
    const std::string text = Format(_("Network connection to \"%s\" for user \"%s\" requires a password!"),
                                    {Dest, task.UserAccount});
    if (!DestinationPrompts::Current().QueryPassword(Title, text, password)) return ERROR_CANCELLED;
  }
  TUserAccount account{task.UserAccount, password};
  // The local password copy is wiped as soon as it is in the account, and the account's copy right
  // after the connect call.
  WipeString(password);
  const int code = ConnectNetResource(Dest, TSuiteGlobals::Current().LogonUserName, account, Prompt, false);
  WipeString(account.Password);
  if (code == 0 && IsUncPath(Dest)) {
    // The share is written through its mount, never through the UNC text.
    const std::string local = UncToLocalPath(Dest);
    // A connect that reported success but left no mount for the UNC path still fails, as
    // ERROR_NOT_CONNECTED.
    if (local.empty()) return ERROR_NOT_CONNECTED;
    Dest = local;
  }
  return code;
}

// Logs the end of the connection using the share and user that DisconnectNetResource fills in.
// Code 0 logs success, a positive code logs the system error, and a negative code writes nothing.
void TBackupRun::DisconnectNetworkDestination() {
  std::string share, user;
  const int code = DisconnectNetResource(share, user);
  if (code == 0)
    Log.WriteToLog(1, "  ==> " + Format(_("Connection as \"%1:s\" to \"%0:s\" was terminated"), {share, user}));
  else if (code > 0)
    Log.WriteToLog(1, "  *** " + Format(_("Error on terminating the connection as \"%1:s\" to \"%0:s\": %2:s"),
                                        {share, user, SystemErrorMessage(code)}));
}

// Builds the destination from BaseDest and BuDir, makes it reachable, tests it for the first
// source folder, locks it and creates it. On success it records the target file system and returns
// the folder without a trailing delimiter. On failure it sets kExitDestNotFound and RunErrorText
// and returns false.
bool TBackupRun::PrepareLocalDestination(std::string& Folder, bool Prompt) {
  std::string dest = BaseDest;
  if (!form_.BuDir.empty()) {
    // BuDir counts as absolute when it starts with '/' or contains ':'; otherwise it is appended
    // to BaseDest.
    if (form_.BuDir[0] == '/' || form_.BuDir.find(':') != std::string::npos)
      dest = form_.BuDir;
    else
      dest = AddPathDelimiter(dest) + form_.BuDir;
  }
  const std::string first_source = form_.DirCount() > 0 ? form_.Dir(0).SPath : std::string();
  std::string failure;
  bool ready = false;
  std::string label;
  std::string resolved = dest;
  // An empty destination gets the value 2, which matches neither branch below, so ready stays
  // false and the run fails as "not available". A result of 1 means the volume path was resolved
  // into resolved; 0 means a plain path.
  const int vol = dest.empty() ? 2 : ResolveVolumePath(resolved, label, false);
  if (vol == 1) {
    dest = resolved;
    ready = CheckDestDirForSource(dest, first_source);
    if (!ready) failure = Format(_("Could not write to path \"%s\"!"), {dest});
  } else if (vol == 0) {
    // A relative destination is made absolute against the current working directory before its
    // kind is judged.
    if (!dest.empty() && dest[0] != '/' && !IsUncPath(dest)) {
      std::error_code ec;
      dest = (fs::current_path(ec) / dest).string();
    }
    const int kind = GetPathKind(dest);
    if (IsUnmountedMediaPath(dest)) {
      // The medium is not mounted: what is there is the bare mount folder on
      // another disk, which must receive nothing.
      failure = Format(_("Drive \"%s\" not ready!"), {dest});
    } else if (kind == pkNetwork) {
      const int code = ConnectNetworkDestination(dest, Prompt);
      if (code != 0) failure = _("Error connecting to network resource: ") + SystemErrorMessage(code);
    } else if (kind == pkRemovable) {
      // A removable drive must hold its medium; the headless run never
      // waits for one.
      std::string path = dest;
      if (!ConnectDestination(Title, form_.Task.UserAccount, form_.Task.UserPwd, true, path))
        failure = Format(_("Drive \"%s\" not ready!"), {GetPathDrive(dest)});
      else
        dest = path;
    }
    if (failure.empty()) {
      ready = CheckDestDirForSource(dest, first_source);
      if (!ready) failure = Format(_("Could not write to path \"%s\"!"), {dest});
    }
  }
  // The lock is taken only after the write test, so a destination that cannot be written is never
  // locked.
  if (ready) {
    // Never two runs in one destination folder (dest_lock.h).
    const int lock = DestLock.Acquire(RemovePathDelimiters(dest));
    if (lock != 0) {
      ready = false;
      // ERROR_LOCK_VIOLATION means another run holds the folder; any other code is shown with its
      // system message.
      failure = lock == ERROR_LOCK_VIOLATION
                    ? Format(_("Directory \"%s\" is in use by another backup run!"), {dest})
                    : Format(_("Could not lock directory \"%s\" for this backup run!"), {dest}) +
                          " (" + SystemErrorMessage(lock) + ")";
    }
  }
  if (ready && !file_ops_.ForceDirLogged(RemovePathDelimiters(dest), "B", false)) {
    ready = false;
    failure = Format(_("Could not write to path \"%s\"!"), {dest});
  }
  // Whichever step failed, its single failure text is logged once here.
  if (!failure.empty()) Log.WriteToLog(1, "  *** " + failure);
  if (ready) {
    // The file system type is copied into the form and the file operations, so later steps see the
    // same target type. For example, synchronisation does not use the Trash on FAT or exFAT.
    TargetType = GetDestFileSystem(dest);
    form_.TargetType = TargetType;
    file_ops_.TargetType = TargetType;
    const int64_t free_bytes = GetDiskFree(dest);
    const int64_t total_bytes = GetDiskSize(dest);
    const std::string remote = GetConnectedRemoteName();
    Mail1("  " + _("Destination volume: ") + (remote.empty() ? std::string() : remote + " - ") +
          FormatSizeText(free_bytes) + " " + _("free of") + " " + FormatSizeText(total_bytes));
    Log.WriteToLog(2, "  " + _("File system: ") + FileSystemText(TargetType));
    std::string user;
    if (GetConnectedUser(user))
      Log.WriteToLog(1, "  ==> " + Format(_("Connected as \"%s\""), {user}));
    else
      Log.WriteToLog(2, "  " + _("User name: ") + GetUserLoginName());
    Folder = RemovePathDelimiters(dest);
    return true;
  }
  exit_state_ = kExitDestNotFound;
  const std::string text = Format(_("Directory \"%s\" not available for backup!"), {dest});
  Mail1("  *** " + text);
  RunErrorText = text;
  return false;
}

// Returns 0 or an error code. The form resolves the entry first, and its error is passed on
// unchanged. An empty result falls back to the entry's own path, and Resolved always ends with a
// delimiter.
int TBackupRun::ResolveSourceDir(const TExtensionList& Entry, std::string& RelPath,
                                 std::string& Drive, std::string& Resolved, bool Prompt) {
  const int result = form_.ResolveSourceDir(Entry.SPath, Entry.VName, RelPath, Drive, Resolved, Prompt);
  if (result != 0) return result;
  if (Resolved.empty()) Resolved = Entry.SPath;
  Resolved = AddPathDelimiter(Resolved);
  // A folder below an automount folder whose medium is not mounted is not
  // available: read as it stands it is empty, and synchronisation would
  // delete its whole backup.
  if (IsUnmountedMediaPath(RemovePathDelimiters(Resolved))) return ERROR_INVALID_DRIVE;
  FileStat st;
  // Any stat failure reads as ERROR_PATH_NOT_FOUND; an existing path that is not a directory gives
  // ERROR_DIRECTORY.
  if (FileSystem::Current().Stat(RemovePathDelimiters(Resolved), true, &st) != 0) return ERROR_PATH_NOT_FOUND;
  return st.IsDirectory() ? 0 : ERROR_DIRECTORY;
}

}  // namespace sv
