// The backup location of a backup task.
#include "tools/backup_location.h"
#include "tools/tool_task_common.h"

#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/security_copy_lookup.h"
#include "engine/password_codec.h"
#include "foundation/destinations.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "platform/mounts.h"

namespace sv {

namespace {

// Section of the task file that holds the task-wide keys; the first source folder is read from
// section Dir000 instead.
constexpr const char* kGlobal = "Global";

// Appends ".zip" unless the name already ends with it, so "Docs" gives "Docs.zip" and "Docs.zip"
// stays as it is.
std::string WithZipExt(const std::string& name) {
  if (EndsText(".zip", name)) return name;
  return name + ".zip";
}

// An empty folder stays empty instead of becoming a lone delimiter, which keeps an empty Target
// meaning the source folders.
std::string WithSlash(const std::string& dir) { return dir.empty() ? dir : AddPathDelimiter(dir); }

// The archive name part a zip name gives: the verify's mask, or for
// restore the name itself (a placeholder is cut from the path later).
std::string ZipPart(const std::string& zip_name, TLocationUse use) {
  return use == luVerify ? ZipNameToMask(zip_name) : zip_name;
}

// The run's name of a mode 5 archive: last folder name of the source, then
// the zip name from its first "-" with its placeholders expanded.
std::string FolderArchiveName(const TBackupLocation& loc) {
  // For Source "/home/me/Docs/" the name is "Docs"; a source whose last name is empty or "/" is
  // named "root".
  std::string name = GetLastDirName(RemovePathDelimiters(loc.Source));
  if (name.empty() || name == "/") name = "root";
  std::string part;
  // Only the text from the first "-" on is kept: ZipName "Set-weekly.zip" with that source gives
  // "Docs-weekly.zip", and a zip name without "-" gives just "Docs.zip".
  const size_t dash = loc.ZipName.find('-');
  if (dash != std::string::npos) {
    part = ExpandDestPlaceholders(loc.ZipName.substr(dash), loc.Volume, loc.BackupCount);
    // Removing ".zip" here and adding it back in WithZipExt leaves exactly one extension, whether
    // or not the name carried one.
    part = StripExt(part, ".zip");
  }
  return WithZipExt(name + part);
}

}  // namespace

// For "Week%x.zip" the mask is "Week*": everything from the first "%" on is dropped, the extension
// included.
std::string ZipNameToMask(const std::string& zip_name) {
  const size_t p = zip_name.find('%');
  return p == std::string::npos ? zip_name : zip_name.substr(0, p) + "*";
}

// Destination modes 0 to 3 give 0, 4 and 5 give 2, and 6, 7 and anything above give 1; negative
// modes also give 0.
int VerifyModeOfDestMode(int dest_mode) {
  if (dest_mode <= 3) return 0;
  return dest_mode <= 5 ? 2 : 1;
}

std::string DriveRootOfName(const std::string& name) {
  if (name.empty()) return {};
  // "root" maps straight to "/"; the "/" entry of the mount table is skipped below, so no other
  // name resolves to it.
  if (name == "root") return "/";
  std::vector<MountEntry> table;
  // An unreadable mount table answers "" as if no drive carried the name; otherwise the first
  // mount point whose drive name matches wins.
  if (ReadMountTable(table) != 0) return {};
  for (const MountEntry& m : table) {
    if (m.mount_point == "/") continue;
    if (GetDriveName(m.mount_point) == name) return AddPathDelimiter(m.mount_point);
  }
  return {};
}

void ComputeBackupLocation(TBackupLocation& loc, TLocationUse use) {
  // 0 without compression, 2 for zip compression, 1 for the other compressed form.
  loc.UncompressKind = !loc.Compress ? 0 : loc.CompressAsZip ? 2 : 1;
  // Cleared on each call so that a recomputed location keeps no zip base from before; only modes 6
  // and 7 set it again.
  loc.ZipBase.clear();
  const int mode = loc.DestMode;
  loc.RestoreMode = VerifyModeOfDestMode(mode);
  // An FTP backup has no local location; its target is the source folder except in mode 0, and it
  // is always restored as separate files.
  if (loc.FtpBackup) {
    loc.Location.clear();
    loc.Target = mode == 0 ? std::string() : WithSlash(loc.Source);
    loc.RestoreMode = 0;
    return;
  }
  const std::string& D = loc.Destination;
  const std::string& S = loc.Source;
  // The zip part is worked out once for the given use: the verify's mask or the name as stored.
  const std::string Z = ZipPart(loc.ZipName, use);
  switch (mode) {
    case 0:
      loc.Location = WithSlash(D);
      loc.Target.clear();
      break;
    case 1:
      loc.Location = BuildDestDir(1, loc.DriveId, D, S);
      loc.Target = WithSlash(S);
      break;
    case 2:
      loc.Location = WithSlash(D);
      loc.Target = WithSlash(S);
      break;
    case 3:
      loc.Location = WithSlash(D);
      // For S "/home/me/Docs/" the target is "/home/me/".
      loc.Target = WithSlash(GetParentDir(RemovePathDelimiters(S)));
      break;
    case 4: {
      loc.Location = CombinePath(D, WithZipExt(Z));
      // The run stores the entries with their path below the mount point
      // of the first source folder.
      const std::string root = GetPathRoot(S);
      loc.Target = root.empty() ? std::string("/") : root;
      break;
    }
    case 5:
      // The run stores the entries below the source folder itself.
      loc.Location = CombinePath(D, FolderArchiveName(loc));
      loc.Target = WithSlash(S);
      break;
    case 6:
      // Drive folder path plus the zip file name; ZipBase keeps D itself, the root under which the
      // per-folder archives lie.
      loc.Location = BuildDestDir(6, loc.DriveId, D, S) + WithZipExt(Z);
      loc.Target.clear();
      loc.ZipBase = WithSlash(D);
      break;
    // Mode 7 and any other value not handled above; ReadBackupLocation clamps out-of-range modes
    // to 7 before this.
    default:
      loc.Location = BuildDestDir(7, loc.DriveId, D, S) + WithZipExt(Z);
      loc.Target = WithSlash(S);
      loc.ZipBase = WithSlash(D);
      break;
  }
}

TBackupLocation ReadBackupLocation(const std::string& task_file, TLocationUse use) {
  TBackupLocation loc;
  const TSuiteGlobals& g = TSuiteGlobals::Current();
  // A default drive identifier set in the program settings wins over GetDefaultDriveId.
  const std::string default_id =
      g.ProgramSettings.OtherSettings.DefDriveId.empty() ? GetDefaultDriveId()
                                                         : g.ProgramSettings.OtherSettings.DefDriveId;
  InitFtpParams(loc.FtpPar);
  // An empty name or a file that does not exist gives the defaults without reading anything, and
  // TaskFound stays false.
  if (task_file.empty() || !XlFileExists(task_file)) {
    loc.DriveId = default_id;
    loc.Target = WithSlash(g.DocumentsDir);
    loc.UncompressKind = 2;
    loc.Compress = true;
    loc.CompressAsZip = true;
    return loc;
  }
  loc.TaskFound = true;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(task_file);
  loc.FtpBackup = ini.ReadBool(kGlobal, "FtpBackup", false);
  if (!loc.FtpBackup) loc.Destination = ini.ReadString(kGlobal, "Destination", "");
  loc.Source = ini.ReadString("Dir000", "Source", g.DocumentsDir);
  loc.Volume = ini.ReadString("Dir000", "Volume", "");
  loc.BackupCount = ini.ReadInteger(kGlobal, "BackupCount", 1);
  loc.Compress = ini.ReadBool(kGlobal, "Compress", false);
  loc.CompressAsZip = ini.ReadBool(kGlobal, "CompressAsZip", false);
  loc.DestMode = ini.ReadInteger(kGlobal, "DestMode", 0);
  // Out-of-range modes such as -1 or 9 are treated as mode 7.
  if (loc.DestMode < 0 || loc.DestMode > 7) loc.DestMode = 7;
  // An empty identifier makes the run use the program's.
  loc.DriveId = ini.ReadString(kGlobal, "DriveId", default_id);
  // An empty identifier stored in the task falls to GetDefaultDriveId, not to the settings'
  // default used when the key is absent.
  if (loc.DriveId.empty()) loc.DriveId = GetDefaultDriveId();
  if (loc.DestMode > 3) {
    loc.ZipName = ini.ReadString(kGlobal, "ZipName", "");
    // The run's default name when the task names none.
    if (loc.ZipName.empty() && loc.DestMode != 5)
      loc.ZipName = ini.ReadString(kGlobal, "ZipDefault", kDefaultZipName);
    // Mode 5 may keep an empty name, since FolderArchiveName builds its archive name from the
    // source; the other zip modes fall back to kDefaultZipName even when ZipDefault is stored
    // empty.
    if (loc.ZipName.empty() && loc.DestMode != 5) loc.ZipName = kDefaultZipName;
  }
  if (loc.FtpBackup) ReadFtpParams(ini, "Ftp", loc.FtpPar);
  ReadTaskSecSettings(ini, loc.BakSec, loc.SyncSec);
  // Whatever the task stores, both selections include folders and files.
  for (TSecSettings* sec : {&loc.BakSec, &loc.SyncSec}) {
    sec->Selection.Include(ssDirs);
    sec->Selection.Include(ssFiles);
  }
  loc.UserName = ini.ReadString("User", "Username", "");
  // The password is decrypted only when a user name is stored.
  if (!loc.UserName.empty())
    loc.UserPwd = DecryptText(CodecKey(), ini.ReadString("User", "Password", ""), false);
  // The derived fields are computed last, once every read field is set.
  ComputeBackupLocation(loc, use);
  return loc;
}

}  // namespace sv
