// TRestoreDialog: the restore tool's core object, what its window shows and
// edits (a Qt view forwards to it): the task being edited, its edit state,
// the values from before a task file was loaded, the presets from a backup
// task, and the runs. No rule lives only in the view: the option rules are
// RestoreOptionRules / ApplyRestoreOptionRules (tools/restore_task.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "tools/restore_task.h"
#include "tools/tool_run_context.h"

namespace sv {

class TRestoreDialog {
 public:
  TRestoreDialog();

  TRestoreTask Task;
  TEditStatus EditStatus = esNew;
  bool LoadedTask = false;
  std::string RJobName;   // the .rsj; "" for an unsaved description
  std::string BuJobName;  // the backup task the dialog was opened for
  std::string LastError;  // the message of a failed load or save

  // ---- Task files -------------------------------------------------------------------
  // Keeps the interactive values (RestoreOptions brings them back), reads
  // the file into Task; esSaved, LoadedTask. False with LastError when the
  // file cannot be read (the task is then as before).
  bool LoadTask(const std::string& file_name);
  // Writes Task; esSaved and LoadedTask also after a failure ("Error saving
  // task ..." in LastError, false).
  bool SaveTask(const std::string& file_name);
  // The values from before LoadTask, with the per-task options unchecked
  // (creation time, permissions, summaries, streams, links, empty folders,
  // synchronisation, mail) and without the task's password.
  void RestoreOptions();
  // Before the description is left: with unsaved changes `ask` gets the
  // question and answers 0 Yes, 1 No, 2 Cancel; Yes saves to RJobName or to
  // the name `save_as` returns. Returns 2 to stay, 1 when an unsaved
  // description was dropped, 0 otherwise.
  int QuerySaveChanges(const std::function<int(const std::string&)>& ask,
                       const std::function<std::string()>& save_as);

  // ---- Program settings (the last interactive values) ---------------------------
  // Reads section "Restore" and the histories "RSource" and "RDestination"
  // of the settings file: location, target, count, date, restore mode,
  // target choice, uncompress and decryption boxes, security copies, filter
  // and tolerance. "Overwrite" starts at "existing files when older", the
  // age selection at "All", the drive identifier is the program's, and the
  // per-task options (creation time, permissions, summaries, streams,
  // links, empty folders, archive bit, synchronisation) start unchecked.
  // Nothing more when the file is missing.
  void Init(const std::string& ini_name);
  // Writes them back (while Init named a file); raises EWriteError.
  void SaveToIni();
  // Most recent first, at most kToolHistoryMax entries each.
  std::vector<std::string> SourceHistory, DestHistory;
  std::string LastSource;

  // ---- Presets ----------------------------------------------------------------------
  // For a backup task file (RestoreDir): its location cut before a
  // component holding a placeholder, the restore mode and target of its
  // layout, its drive identifier, the uncompress kind, its security-copy
  // naming and account; age "All"; esNew. A task file that does not exist
  // gives the Documents folder as target and one-entry zip unpacking.
  void RestoreDir(const std::string& BuTask);

  // ---- Rules of the controls ------------------------------------------------------------
  bool SaveEnabled() const { return EditStatus == esChanged; }
  void SetAgeMode(int mode);
  void SetAgeUnit(int unit);
  void SetRestoreMode(int mode) { ApplyRestoreMode(Task, mode); }
  // Caption: program title, "Restore files from backup", the task name.
  std::string Caption() const;

  // ---- Runs ---------------------------------------------------------------------------
  // Unattended run of a task file (StartRestore).
  TBuResult StartRestore(TToolRunContext& ctx, const std::string& tn, int PMode, int WtDel,
                         int SelAction, TInteraction IaMode);
  // The start button: the task as edited, interactive (the context's
  // ConfirmFiles shows the list before anything is written).
  TBuResult RunInteractive(TToolRunContext& ctx);

 private:
  TRestoreTask snapshot_;
  std::string ini_name_;
};

// Runs a restore task file without a display (the command line's
// "/restore task.rsj"): the exit state in `exit_state`.
TBuResult StartRestoreTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state);

}  // namespace sv
