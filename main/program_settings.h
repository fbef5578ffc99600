// "SvMain.ini": the program settings, window placement, own schedules and
// task lists of SvMain, in one UTF-16LE INI file in the settings folder.
//
// The reader fills a TProgramSettings from the file (defaults for what is
// missing); the writer stores everything as a whole, erasing [Config] first
// so that keys no longer written disappear, and keeps the sections other
// parts of the program own (task editor, updates, printer, utilities, tool
// histories). The one-value writers store a single key at once, for values
// that must survive a crash.
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"
#include "foundation/bu_consts.h"

namespace sv {

inline constexpr int kMaxAutoTasks = 16;

// One entry of a task list of the main window; a marked entry is stored
// with a leading "&".
struct TTaskListEntry {
  std::string Name;
  bool Marked = false;
  bool operator==(const TTaskListEntry&) const = default;
};

// What the reader needs to know about the start that is reading.
struct TSettingsContext {
  std::string ProgramDir;      // with trailing '/': a preset "SvMain.ini" beside the program
  std::string ProgramName = "SvMain";
  std::string DocumentsDir;    // with trailing '/'
  std::string DefaultTaskDir;  // documents folder + "SvMain/", trailing '/'
  std::string DefaultTempDir;  // the work folder for temporary files
  std::string SettingsDir;     // with trailing '/' (log folder default)
  std::string CmdTaskDir;      // taskdir:, absolute with trailing '/'; '' when not given
  std::string CmdLogDir;       // logdir:; '' when not given
  std::string CmdTempDir;      // tempdir:; '' when not given
  bool ResetForm = false;      // reset: the window back to its default place
  TIniLoc IniLoc = ilNormal;
  // The main window as designed (client size) and its minimum size.
  int DefWidth = 800, DefHeight = 600, MinWidth = 720, MinHeight = 540;
  int ScreenDpi = 96;
  std::string CfgFileName;     // the suite's shared "SvMain.cfg"; '' when unknown
};

class TProgramSettings {
 public:
  TSvSettings Settings;
  TFormPos FormPos;
  int ErrorCount = 0;
  int LastError = 0;  // own-schedule number * 100 + exit state
  std::string LastExport;
  bool SysTray = false;
  int OldIcon = 0;
  bool UseDarkMode = false;  // "DarkMode" of the shared configuration file
  // Own schedules, always kMaxAutoTasks after a read.
  std::vector<TAutoTask> AutoTasks;
  bool AutoActive = false, WaitActive = false, LogOffActive = false;
  std::vector<TTaskListEntry> BackupList, RestoreList, VerifyList, CleanupList;
  std::string CurrentTask, CurrentRest, CurrentVerify, CurrentClean;
  // Derived by the reader: the folders in use and the default log file.
  std::string TaskDir;     // with trailing '/'
  std::string LogDir;      // with trailing '/'; '' when the settings folder
  std::string TempDir;     // with trailing '/'
  std::string DefaultLogName;
  std::string IniName;     // the file the settings belong to

  // The defaults of a fresh start: the settings record's defaults, the
  // context's folders and empty lists.
  explicit TProgramSettings(const TSettingsContext& ctx = {});

  // Reads `ini_name`. When it does not exist but a preset of the same name
  // lies in the program folder, reads that. True when the file read exists.
  // Folders that cannot be created fall back to their defaults.
  bool Read(const std::string& ini_name, const TSettingsContext& ctx);
  // Writes the whole file; raises EWriteError when it cannot be stored (the
  // settings in memory stay). Writes "DarkMode" into the shared
  // configuration file when the context names one.
  void Save(const TSettingsContext& ctx) const;

  // The index of the own schedule that runs `task_path`, -1 when none.
  int AutoTaskIndexOf(const std::string& task_path) const;
};

// One-value writers: each opens the file, writes one value and stores it.
// They raise EWriteError when the file cannot be stored.
void SaveLastError(const std::string& ini_name, int value);
void SaveDefaultTask(const std::string& ini_name, const std::string& task);
void SaveAutoTaskSchedule(const std::string& ini_name, TAutoTask& task, int index,
                          int exit_state, bool finished);

// The task lists of the main window: writing erases the section first;
// reading skips empty values and, for unmarked entries, names whose file
// does not exist (relative names count from `task_dir`).
class TMemIniFile;
class TUnicodeIniFile;
void WriteTaskList(TUnicodeIniFile& ini, const std::string& section,
                   const std::vector<TTaskListEntry>& list);
std::vector<TTaskListEntry> ReadTaskList(const TMemIniFile& ini, const std::string& section,
                                         const std::string& task_dir);

// The log deletion word of "ProtocolDelete" and back.
TDateSelection DecodeLogDeletion(int word);
int EncodeLogDeletion(const TDateSelection& sel);

}  // namespace sv
