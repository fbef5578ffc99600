// Where SvMain meets the desktop outside its windows: the file manager's
// "back up this folder" entry and the start at login. (The settings folder
// of the preferences, "IniPath", is in main/preferences_rules.h.)
//
// On a freedesktop system the folder entry is a desktop entry for the MIME
// type inode/directory that starts SvMain with "/hide" and "/dir:" + the
// folder ("savrin-backup-folder.desktop" in $XDG_DATA_HOME/applications; one
// of the same name in a folder of $XDG_DATA_DIRS is the entry for all users),
// and the start at login is "SvMain.desktop" in the autostart folder
// ($XDG_CONFIG_HOME/autostart).
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"

namespace sv {

inline constexpr const char* kFolderMenuEntry = "savrin-backup-folder.desktop";

// ---- Folder context-menu entry -------------------------------------------------------

// The per-user entry's file ('' without a data folder).
std::string FolderMenuFile();
// An entry for all users exists (a system data folder holds one); while it
// does, the per-user entry is left alone.
bool FolderMenuMachineWide();
// The per-user entry exists.
bool FolderMenuPerUser();
// Writes the per-user entry (starting `program`), or removes it with
// `remove`; the desktop's menu cache is told. 0 or a Windows error code;
// removing an entry that is not there is 0.
int SetFolderContextMenu(bool remove, const std::string& program);
// The state of the preferences' check box: the per-user entry exists and
// the default task file does.
bool FolderMenuActive(const std::string& default_task);

// ---- Start at login ---------------------------------------------------------------------

// What decides the autostart entry.
struct TAutostartState {
  std::string Program;           // this program's file
  bool Disabled = false;         // "disable" was given: leave the entry alone
  bool AutoActive = false;       // an own schedule is active
  bool KeepRunning = false;      // "Keep running in background"
  // Shadow copies need root: the entry asks for it (pkexec) when the user
  // may be root and an active own schedule's task uses them.
  bool NeedsAdmin = false;
};

// Whether the autostart entry asks for root: the user may become root
// (`may_be_root`, UserMayBeRoot) and an active own schedule's task file
// exists and reads its sources from a snapshot ("UseVss" of [Global]),
// which needs root.
bool AutostartNeedsAdmin(const std::vector<TAutoTask>& auto_tasks, bool may_be_root);
// The user is root or a member of a group that administers the system
// ("sudo", "wheel" or "admin"), for whom pkexec can give root.
bool UserMayBeRoot();

// The autostart entry's file ('' when the autostart folder is unknown).
std::string AutostartFile(const std::string& program_name = "SvMain");
// Writes, rewrites or deletes the entry: it is wanted while an own schedule
// is active or the program keeps running in the background, and then starts
// the program with "/auto" (plus "/stay" without an active schedule) in the
// home folder. An entry that exists as wanted is left as it is; one that
// cannot be read, starts another program (the program was moved) or differs
// in its arguments or elevation is written again. 0 or a Windows error code.
int UpdateAutostartLink(const TAutostartState& state, const std::string& program_name = "SvMain");

}  // namespace sv
