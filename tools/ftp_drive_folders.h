// Restore and verify over FTP of a backup laid out by drives: which local
// drive a folder of the server stands for. A drive folder is named by the
// drive-folder template (e.g. "Drive-data" for the drive named "data"); it
// stands either on the way to the task's remote folder or directly below it.
#pragma once

#include <string>
#include <vector>

namespace sv {

class TExtFtp;

// The local folder that the remote folder `root` stands for: the root of the
// drive named by the first of its parts that is a drive folder of this
// machine's drives, followed by the parts after it, each with a trailing
// '/'. "" when no part is one.
std::string LocalFolderOfFtpPath(const std::string& root, const std::string& ident);

struct TFtpDriveFolder {
  std::string Folder;  // the drive folder's name on the server
  std::string Drive;   // the root of the local drive it names, with a trailing '/'
};
// The drive folders directly below `root`, sorted by name; none when `root`
// cannot be entered or listed.
std::vector<TFtpDriveFolder> ListFtpDriveFolders(TExtFtp& ftp, const std::string& root,
                                                 const std::string& ident);

}  // namespace sv
