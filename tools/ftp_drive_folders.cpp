/*
 * Finds which local drive a folder on an FTP server stands for. Both functions rely on
 * DriveOfFolder, which passes a folder name and the drive identifier through DriveNameFromFolder
 * and DriveRootOfName; an empty result means the name is not a drive folder. LocalFolderOfFtpPath
 * walks the parts of a remote path, and ListFtpDriveFolders lists a server directory through
 * TExtFtp.
 */
#include "tools/ftp_drive_folders.h"

#include <algorithm>

#include "foundation/destinations.h"
#include "net/ext_ftp.h"
#include "tools/backup_location.h"
#include "tools/tool_task_common.h"

namespace sv {
namespace {

// The root of the local drive a drive folder's name stands for; "".
std::string DriveOfFolder(const std::string& folder, const std::string& ident) {
  return DriveRootOfName(DriveNameFromFolder(folder, ident));
}

}  // namespace

std::string LocalFolderOfFtpPath(const std::string& root, const std::string& ident) {
  const std::vector<std::string> parts = SplitString(root, '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    // Empty parts from a leading, doubled or trailing '/' are skipped, e.g. "/bak/Drive-data/x//y"
    // gives the root of the drive for "Drive-data" followed by "x/y/".
    if (parts[i].empty()) continue;
    std::string local = DriveOfFolder(parts[i], ident);
    if (local.empty()) continue;
    for (size_t j = i + 1; j < parts.size(); ++j)
      if (!parts[j].empty()) local += parts[j] + "/";
    return local;
  }
  return std::string();
}

std::vector<TFtpDriveFolder> ListFtpDriveFolders(TExtFtp& ftp, const std::string& root,
                                                 const std::string& ident) {
  std::vector<TFtpDriveFolder> drives;
  TDirectoryList dirs;
  // On success the connection is left in `root`; any failure returns no folders.
  if (!ftp.ChangeToDir(root) || !ftp.GetDirList(dirs)) return drives;
  for (int i = 0; i < dirs.Count(); ++i) {
    const std::string drive = DriveOfFolder(dirs.Names(i), ident);
    if (!drive.empty()) drives.push_back({dirs.Names(i), drive});
  }
  std::sort(drives.begin(), drives.end(), [](const TFtpDriveFolder& a, const TFtpDriveFolder& b) {
    // Orders by folder name, and by drive root when names are equal.
    return a.Folder != b.Folder ? a.Folder < b.Folder : a.Drive < b.Drive;
  });
  return drives;
}

}  // namespace sv
