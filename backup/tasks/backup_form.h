// TBackupForm: the backup task that the task editor edits and the backup
// run runs. It holds the task's settings (TBackupTaskData), its source
// folders (TExtensionList entries, each with the task-file section it came
// from) and the methods other parts call: reading and writing the task
// file, the counters a run writes back, the defaults of a new task, the
// checks before a task is saved or run, and the option rules.
//
// The class knows no window. Questions and messages go through a
// TTaskPrompts (headless by default); the run extends the class (or wraps
// it) and may override ResolveSourceDir and WriteToLog.
//
// One instance is used on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/extension_list.h"
#include "backup/tasks/option_rules.h"
#include "backup/tasks/task_prompts.h"
#include "foundation/bu_consts.h"
#include "foundation/network_shares.h"
#include "foundation/time_period.h"

namespace sv {

// One source folder of the task and the number of the "Dir" section it was
// read from (-1 for a folder added since the file was read or written).
// Counters of a run go back into that section.
struct TSourceDir {
  std::unique_ptr<TExtensionList> Entry;
  int Section = -1;
};

// Facts of the machine the option rules depend on. Whether a shadow copy
// can be made is asked of the platform for the first source folder's volume
// each time the rules are computed (platform/snapshots.h).
struct TTaskEnvironment {
  bool IsAdmin = false;
};

class TBackupForm {
 public:
  TBackupForm();
  virtual ~TBackupForm();
  TBackupForm(const TBackupForm&) = delete;
  TBackupForm& operator=(const TBackupForm&) = delete;

  // ---- The task -------------------------------------------------------------
  TBackupTaskData Task;
  // The source folders in list order (the editor's SelectedDirBox).
  std::vector<TSourceDir> SelectedDirBox;

  int DirCount() const { return static_cast<int>(SelectedDirBox.size()); }
  TExtensionList& Dir(int i) { return *SelectedDirBox.at(i).Entry; }
  const TExtensionList& Dir(int i) const { return *SelectedDirBox.at(i).Entry; }
  // Appends a folder; `section` is the Dir section it belongs to, if any.
  void AddDir(std::unique_ptr<TExtensionList> entry, int section = -1);
  void ClearDirList() { SelectedDirBox.clear(); }
  // "%volume%" of destinations, zip and log names: the label of the volume
  // that holds the first source folder ('' without a label or without a
  // folder); for a medium that cannot be read, the label the task stored.
  std::string GetFirstSourceVolume() const;

  // ---- Editor state ----------------------------------------------------------
  std::string ActTaskName;     // file of the task being edited; '' when never saved
  std::string LoadedTaskName;  // file last read or written
  std::string LastLogFile;     // log file of the task as read
  TEditStatus EditStatus = esNew;
  TACaptionType ACaptType = ctNew;
  TTimePeriod NewPeriod;       // date selection new source folders start with
  TFileSystem TargetType = fsNotAvail;  // file system of the destination
  TFileSystem SourceType = fsNotAvail;  // file system of the first source folder
  // Told the file each time a task is loaded or stored as a new task (the
  // editor keeps its recently-used tasks by it); may be empty.
  std::function<void(const std::string&)> OnTaskFileUsed;

  // ---- Set from the command line before a task is read ------------------------
  std::string ReplSourceDir;  // replaces the first source folder; '' = none
  TUserAccount CmdAltUser;    // account for network paths; the task's User section is
                              // neither read nor written while its name is set
  TTimePeriod CmdTmPeriod;    // date selection of the command line (tmOff: none)
  std::string BuDir;          // extra destination sub-folder

  // ---- Run state ------------------------------------------------------------------
  TDateTime StartTime = 0;    // start of the current run; written as LastBackup
  TBuStatus BuStatus = bsOK;

  TTaskEnvironment Environment;
  // The prompts in use (borrowed); never null. SetPrompts(nullptr) restores
  // the headless ones.
  TTaskPrompts& Prompts() { return *prompts_; }
  void SetPrompts(TTaskPrompts* prompts) { prompts_ = prompts ? prompts : &headless_; }
  // A caller installed prompts of its own (the headless ones are not in use).
  bool HasOwnPrompts() const { return prompts_ != &headless_; }

  // ---- Task file --------------------------------------------------------------
  // Loads a task. WholeTask false reads only DirCount and the Dir sections
  // and appends the folders (import). Interaction iaPrompt, iaErrorPrompt and
  // iaQuietError allow the question for a missing source volume. False when
  // the file is missing (nothing changed), cannot be read (error shown), or
  // the user cancelled at a missing volume (the folders read so far stay).
  // Afterwards the option rules are applied and the status is esSaved.
  bool ReadTaskFile(const std::string& FileName, bool WholeTask, TInteraction Interaction);
  // Writes the task; with Indexes only those entries of the source list, in
  // that order (export: the task being edited stays the loaded one). False
  // when the file could not be stored ("Error saving task" shown).
  bool WriteTaskFile(const std::string& FileName, const std::vector<int32_t>* Indexes = nullptr);
  // After a run: BackupCount + 1, LastBackup = StartTime, ChangedEnc = 0 and
  // the counters of every source folder into the section it was read from.
  // A read-only file is updated and made read-only again. Failures are
  // logged ("  *** Could not update task file: ...").
  void UpdateTaskStatistics(const std::string& FileName);

  // ---- Defaults and commands (task_defaults.cpp) -------------------------------
  void SetEditStatus(TEditStatus Status) { EditStatus = Status; }
  // Every option to the defaults of a new task.
  void SetTaskDefaults();
  // Defaults, no source folders, no file name, the default date selection.
  void NewEmptyTask();
  // Clears the source list and reads the whole task (no prompts); on
  // success the file becomes the task being edited.
  bool LoadTask(const std::string& FileName);
  // Writes the task to its file when CheckTaskPassword passes; otherwise
  // the error "Unauthorized attempt to overwrite the taskfile!". True when
  // stored.
  bool SaveTask();
  // Stores the task under a new name as a new task: BackupCount 1, the
  // file becomes the task being edited.
  bool SaveAsNewTask(const std::string& FileName);
  // True without a task password; otherwise the password prompt must give
  // exactly the task password.
  bool CheckTaskPassword();
  // "Reset count": BackupCount := 1.
  void ResetCount() { Task.BackupCount = 1; }
  // The default date selection: all files, modification time, 06:00, from
  // today minus 1461 days to today.
  static TTimePeriod DefaultPeriod();

  // ---- Checks (task_checks.cpp) ----------------------------------------------------
  bool ValidateTask(const std::string& Question);
  bool CheckDestination();
  bool CheckMethodAgainstSources(const std::string& NewPath, const std::string& NewVolume,
                                 int SkipIndex);
  bool HasDuplicateLastDirNames() const;
  // The rules behind the checks, without messages: every folder (or the
  // folder NewPath with NewVolume about to be added or to replace
  // SkipIndex) on one drive or volume; and whether the destination
  // overlaps a source folder for Mode (-1: the method is not chosen yet,
  // every method's rule counts).
  bool SourcesOnOneDrive(const std::string& NewPath, const std::string& NewVolume,
                         int SkipIndex) const;
  bool DestOverlapsSources(int Mode) const;
  // The first refusal of the destination text itself (illegal character,
  // root of a source drive, root of any drive for the methods that write
  // into it directly) as ValidateTask shows it; '' when it passes.
  std::string DestinationRuleError() const;
  bool DestIsSourceDriveRoot() const;
  bool ConfirmRiskyOptions(const std::string& Question);
  bool SourcesShareVolume();
  int FindOverlappingDir(const std::string& Path, bool Both, int SkipIndex) const;
  int FindOverlap(const std::string& Path, int SkipIndex) const {
    return FindOverlappingDir(Path, true, SkipIndex);
  }
  // 1 (AES 128) or 3 (AES 256): the key length choice; "Automatic" takes 256
  // bits for passwords of 16 characters or more.
  int GetEncryptionMode(const std::string& ActPwd) const;

  // ---- Option rules -----------------------------------------------------------------
  // The states of the options for the task as it stands (file systems of
  // destination and first source asked here). UseVss is enabled only where
  // the volume of the first folder of the list can be snapshotted by this
  // process (the same question as IsVssAvailable in backup/run/shadow_copy.h:
  // btrfs or an LVM logical volume, administrator rights).
  TOptionStates OptionStates();
  // OptionStates, then its forced values put into Task.
  void ApplyOptionRules();

  // ---- Services of the run ------------------------------------------------------
  // Makes a source folder ready to be read. 0 ready (Resolved, Drive and
  // RelPath set), 15 drive or volume not found, 1246 skipped and 1223
  // cancelled by the user. The base finds a volume by its label, asks for a
  // missing medium when Prompt is set, and takes other paths as they are.
  virtual int ResolveSourceDir(const std::string& SourcePath, const std::string& Volume,
                               std::string& RelPath, std::string& Drive, std::string& Resolved,
                               bool Prompt);
  // One line for the open run log. The base keeps the lines in LogLines.
  virtual void WriteToLog(const std::string& Line);
  std::vector<std::string> LogLines;

 private:
  // The sub-folder filters of every ticked folder tag their folders again
  // (the tags of filters are not stored in the file).
  void ApplyLoadedDirMasks();
  void ReadGlobal(const TMemIniFile& ini, const std::string& FileName);
  void WriteGlobal(TMemIniFile& ini);
  void ReadDirSection(const TMemIniFile& ini, const std::string& section,
                      TExtensionList& entry);
  void WriteDirSection(TMemIniFile& ini, const std::string& section,
                       const TExtensionList& entry);

  TTaskPrompts headless_;
  TTaskPrompts* prompts_ = &headless_;
};

}  // namespace sv
