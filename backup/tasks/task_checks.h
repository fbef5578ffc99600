// Checks of a destination text. The checks of a whole task (destination,
// method against the source folders, overlaps, risky options) are methods
// of TBackupForm (backup_form.h), implemented in task_checks.cpp.
//
// A destination that is the root of a file system is refused for every
// method that writes into it directly (1, 2, 3, 4, 5, 7): clearing or
// synchronising such a destination would touch everything on the drive.
// Methods 0 and 6 write into a drive folder below it and pass.
#pragma once

#include <string>

#include "net/ftp_params.h"

namespace sv {

// False when a component of the path is no valid file name. The volume
// form (":label:rest") needs a valid label; a leading "//" (share) is
// allowed; an empty path is valid.
bool IsValidDestPath(const std::string& Path);

// Each component without trailing blanks; an empty component between two
// delimiters becomes "NewDir"; a trailing delimiter stays a delimiter. A
// bare drive "X:" gets its delimiter ("X:/").
std::string NormalizeDestPath(const std::string& Path);

// The path names the root of a file system: "/", a mount point, the root
// of a share, or a drive "X:".
bool IsFileSystemRoot(const std::string& Path);

// An FTP destination names its server and the user name.
bool FtpDestComplete(const TFtpParams& FtpPar);

// The messages of the rules, shared by the editor and the wizard. The
// several-drives message names the two method groups as the window that
// shows it captions them.
std::string UniqueLastNamesMessage();
std::string SeveralDrivesMessage(const std::string& SeparateCaption,
                                 const std::string& ZipCaption);
std::string SourceDriveRootMessage();
std::string OverlapMessage();

}  // namespace sv
