// The shell services of the suite on a freedesktop system: the user's known
// folders (XDG base directories and user-dirs.dirs), shortcuts as .desktop
// files, copying and deleting through the Trash, and the kind of a program
// file. No routine throws: folders come back as '' when unknown, the others
// return 0 or a Windows error code.
//
// Tray icons, balloons and the taskbar position belong to the windowed front
// end (QSystemTrayIcon); shell libraries do not exist here.
#pragma once

#include <string>
#include <vector>

#include "foundation/win_api_services.h"
#include "foundation/xdg_dirs.h"

namespace sv {

enum class TKnownFolder {
  kfDocuments,
  kfRoamingAppData,  // $XDG_CONFIG_HOME
  kfLocalAppData,    // $XDG_DATA_HOME
  kfPictures,
  kfVideos,
  kfMusic,
  kfDownloads,
  kfTemplates,
  kfPublic,
  kfDesktop,
  kfStartup,       // $XDG_CONFIG_HOME/autostart
  kfApplications,  // $XDG_DATA_HOME/applications (menu entries)
  kfFavorites,     // none on Linux: ''
  kfProgramData,   // /var/lib
  kfProgramFiles,  // /opt
  kfProgramFilesCommon,  // /usr/share
};

// The folder for the current environment (SystemServices::Current()),
// without trailing '/'; '' when it cannot be named.
std::string GetKnownFolder(TKnownFolder folder);
// The same for a given environment (tests, other users).
std::string GetKnownFolderFor(const TXdgEnvironment& env, TKnownFolder folder);

// The folder of a Windows CSIDL number (0 desktop, 5 documents, 7 startup,
// 13 music, 14 videos, 26 roaming application data, 28 local application
// data, 35 common application data, 38/42 program files, 39 pictures,
// 43/44 common program files, 6 favorites); '' for others.
std::string GetSpecialFolder(int csidl);

std::string GetDocumentsFolder();
std::string GetAppDataFolder();
std::string GetPicturesFolder();
std::string GetVideosFolder();
std::string GetMusicFolder();
std::string GetDesktopFolder();
std::string GetStartupFolder();
std::string GetFavoritesFolder();
std::string GetProgramDataFolder();

// Kinds 2 to 5 read "ProgramFiles(x86)", "CommonProgramFiles(x86)",
// "ProgramW6432", "CommonProgramW6432" from the environment first; every
// kind falls back to /opt (0, 2, 4 and any other) or /usr/share (1, 3, 5).
std::string GetProgramFilesFolder(int kind);

// Desktops watch their folders themselves; this lets the menu caches see new
// entries in the applications folder.
void NotifyShellChange();

// The file a shortcut is stored in: a Windows-style name ending in ".lnk"
// becomes ".desktop"; other names stay as they are.
std::string ShortcutFileName(const std::string& link_file);

// Writes a desktop entry (see foundation/desktop_entry.h). IconIndex has no
// meaning on Linux; an icon file equal to the target is left out (a program
// file is no image). RunAsAdmin starts the target through pkexec (once, even
// when the target already is pkexec). Returns 0 or a Windows error code.
int CreateShortcutEx(const std::string& link_file, const std::string& target,
                     const std::string& icon_file, bool run_as_admin, int icon_index,
                     const std::string& description, const std::string& work_dir,
                     const std::string& arguments);
// CreateShortcutEx with the target as icon file and index 0.
int CreateShortcut(const std::string& link_file, const std::string& target,
                   const std::string& arguments, bool run_as_admin,
                   const std::string& description, const std::string& work_dir);
// Reads a shortcut; every output is cleared first. Returns 0, 2 when the
// file does not exist, or another Windows error code.
int ReadShortcutEx(const std::string& link_file, std::string& target, std::string& arguments,
                   bool& run_as_admin, std::string& description, std::string& work_dir);
// ReadShortcutEx without the flag; true on success.
bool ReadShortcut(const std::string& link_file, std::string& target, std::string& arguments,
                  std::string& description, std::string& work_dir);

// File operations. There are no shell dialogs: Silent changes nothing, an
// existing destination is replaced as a silent shell operation does, missing
// destination folders are made. Recycle moves to the Trash instead of
// deleting. Each returns 0 or the first Windows error code.
int ShellItemCopy(TWindowHandle owner, const std::string& source, const std::string& dest,
                  bool silent);
int ShellItemDeleteFile(TWindowHandle owner, const std::string& file, bool recycle, bool silent);
int ShellItemDeleteDir(TWindowHandle owner, const std::string& dir, bool recycle, bool silent);
// From and To may hold several names separated by NUL characters: each
// source goes to the destination of the same position, or into the one
// destination folder when To names just one and From several.
int ShellFileCopy(TWindowHandle owner, const std::string& from, const std::string& to,
                  bool silent, const std::string& progress_title);
int ShellFileDelete(TWindowHandle owner, const std::string& from,
                    const std::string& progress_title, bool silent, bool recycle);
int ShellDirDelete(TWindowHandle owner, const std::string& from,
                   const std::string& progress_title, bool silent, bool recycle);

// The kind of program (foundation/exe_type.h numbers: 0 none, 1 shortcut,
// 2 MS-DOS, 3 16-bit, 4 windowed, 5 console).
int GetExeType(const std::string& file_name);
// GetExeType = 5: the program's output can be captured and shown.
bool IsConsoleApp(const std::string& file_name);

// Windows libraries do not exist here: false, List unchanged.
bool GetLibraryFolders(const std::string& name, std::vector<std::string>& list);

}  // namespace sv
