// TRestoreDialog: the restore tool's core object, what its window shows and
// edits (a Qt view forwards to it): the task being edited, its edit state,
// the values from before a task file was loaded, the presets from a backup
// task, and the runs. No rule lives only in the view: the option rules are
// RestoreOptionRules / ApplyRestoreOptionRules (tools/restore_task.h).
#pragma once

#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "tools/restore_task.h"
#include "tools/tool_dialog.h"
#include "tools/tool_run_context.h"

namespace sv {

class TRestoreDialog : public TToolDialog<TRestoreTask> {
 public:
  TRestoreDialog();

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

  // ---- Presets ----------------------------------------------------------------------
  // For a backup task file (RestoreDir): its location cut before a
  // component holding a placeholder, the restore mode and target of its
  // layout, its drive identifier, the uncompress kind, its security-copy
  // naming and account; age "All"; esNew. A task file that does not exist
  // gives the Documents folder as target and one-entry zip unpacking.
  void RestoreDir(const std::string& BuTask);

  // ---- Rules of the controls ------------------------------------------------------------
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

 protected:
  // The per-task options (creation time, permissions, summaries, streams,
  // links, empty folders, synchronisation, mail) are unchecked and the
  // task's password goes.
  void ClearTaskOptions(TRestoreTask& task) override;
};

// Runs a restore task file without a display (the command line's
// "/restore task.rsj"): the exit state in `exit_state`.
TBuResult StartRestoreTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state);

}  // namespace sv
