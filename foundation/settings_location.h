// Where the main program keeps its settings, work files and logs, the run
// lock file that marks a backup in progress, and the help pages.
//
// The settings folder is, in this order: the "ini:" option (or "portable":
// beside the program), the program folder when the program runs from a USB
// drive, the registry stand-in's value "IniPath" under "Software\Savrin6",
// else "SvMain6/" below $XDG_CONFIG_HOME (a settings file missing there is
// copied once from "SvMain5/").
//
// The run lock file "SvMain.lock" holds the running task's name as UTF-16LE
// (no mark, no terminator). Its bytes 0..9 carry an OFD byte-range write lock
// for as long as the backup runs; ReadLockFile never deletes a locked file,
// and RemoveLockFile deletes only the very file this process created and
// still holds. So a second program can neither remove a running backup's
// lock nor have its own removed.
#pragma once

#include <string>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

inline constexpr char kSettingsSubDir[] = "SvMain6/";
inline constexpr char kOldSettingsSubDir[] = "SvMain5/";
inline constexpr char kSettingsRegKey[] = "Software\\Savrin6";
inline constexpr char kIniPathValue[] = "IniPath";
inline constexpr char kDefaultTaskSubDir[] = "SvMain/";
inline constexpr char kWorkSubDir[] = "Sv/";
inline constexpr char kLockFileName[] = "SvMain.lock";
inline constexpr char kHelpSubDir[] = "help";

// app_data_dir: roaming application-data folder + "SvMain6/" (not created;
// the program folder when the application-data folder is unknown);
// documents_dir and program_files_dir with trailing '/' (empty stays empty).
void GetDefaultDirs(std::string& app_data_dir, std::string& documents_dir,
                    std::string& program_files_dir);
// HKCU "Software\Savrin6" value "IniPath"; def when missing or empty.
std::string GetRegistryIniPath(const std::string& def);
// When file_name does not exist and app_data_root/SvMain5/<its name> does,
// copies that file (times and attributes kept). Returns 0, or the Windows
// code of a failed copy (the caller may log it; the start goes on).
int MigrateSettingsFile(const std::string& app_data_root, const std::string& file_name);
// dir (def when dir is empty), created with all parents; def when that fails.
std::string ForceDirOrDefault(const std::string& dir, const std::string& def);
// The work folder for temporary files: the suite's private temporary folder
// + "Sv/", created; the temporary folder itself when that fails.
std::string GetWorkTempDir();
// The configured log folder, else SettingsDir, else the roaming
// application-data folder; with trailing '/'.
std::string GetLogDir();

// Where the settings file of a program is, as the main program finds it at
// start (the result goes to SettingsDir and SettingsFileName).
struct TSettingsLocation {
  std::string SettingsDir;       // with trailing '/'
  std::string SettingsFileName;  // absolute
  std::string DocumentsDir;      // with trailing '/' (the program folder when unknown)
  std::string TaskDir;           // "%progpath%/tasks" in portable mode, else ''
  std::string LogDir;            // "%progpath%/logs" in portable mode, else ''
  TIniLoc IniLoc = ilNormal;
  int MigrateResult = 0;         // result of MigrateSettingsFile
};
// ini_option: the value of "ini:" ('' when not given); portable: the
// "portable" option.
TSettingsLocation LocateSettingsFile(const std::string& ini_option, bool portable);

// ---- Run lock file ------------------------------------------------------------------

// Creates dir + "SvMain.lock" holding text and keeps it locked. False when
// the file exists already (left untouched), when this process holds a lock
// file already, or when it cannot be created, written or locked (then nothing
// is left behind and no lock is held).
bool CreateLockFile(const std::string& dir, const std::string& text);
// Releases the lock file this process holds: deletes it when it is still the
// file this process created, then unlocks and closes it. Does nothing (and
// deletes nothing) when no lock file is held. Returns 0 or the Windows code
// of the failed delete.
int RemoveLockFile();
// An interrupted backup's lock file: text = the task name, start_time = the
// file's last-write time (local TDateTime). True when read; the file is then
// deleted. A lock file that a running backup holds is neither read nor
// deleted (false). Without a file: false, start_time = now.
bool ReadLockFile(const std::string& dir, std::string& text, TDateTime& start_time);
// dir + "SvMain.lock" exists.
bool LockFileExists(const std::string& dir);

// ---- Help -----------------------------------------------------------------------------

// The folder of the HTML help pages, with trailing '/': the program folder +
// the translated folder name "help" when that exists, else + "help".
std::string GetHelpFileName();
// Opens a help page ("sv-auto.html", "sv-options.html#mail"; '' = the start
// page "index.html") with the desktop's browser. When the page is missing or
// cannot be opened, shows "Help is not available on this system!" through
// DestinationPrompts::Current().ShowError. Returns 0 or the Windows code.
int ShowHelpTopic(const std::string& topic);

}  // namespace sv
