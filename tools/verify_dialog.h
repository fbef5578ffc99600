// TVerifyDialog: the verify tool's core object, what its window shows and
// edits (the Qt view forwards to it): the task being edited, its edit
// state, the snapshot of the interactive values while a task file is
// loaded, the presets from a backup task, and the runs. No rule lives
// only in the view.
#pragma once

#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "tools/tool_dialog.h"
#include "tools/tool_run_context.h"
#include "tools/verify_task.h"

namespace sv {

class TVerifyDialog : public TToolDialog<TVerifyTask> {
 public:
  TVerifyDialog();

  // ---- Program settings (the last interactive values) ---------------------------
  // Reads section "Verify" and the histories "VSource" and "VDestination"
  // of the settings file: location, compare folder, count, date, verify
  // mode, the two check boxes, the security-copy naming; the age selection
  // and log mode start at 0, the drive identifier is the program's, the
  // comparison is with the source folders. Nothing when the file is missing.
  void Init(const std::string& ini_name);
  // Writes them back (while Init named a file); raises EWriteError.
  void SaveToIni();

  // ---- Presets ----------------------------------------------------------------------
  // For a backup location: verify mode by DestMode (0-3: 0, 4-5: 2, 6-7: 1),
  // compare with the source folders when ADest is empty, the location cut
  // before a component holding a placeholder.
  void VerifyDir(const std::string& BuTask, const std::string& ASource, const std::string& ABase,
                 const std::string& ADest, const std::string& DriveId, int DestMode, bool UnComp);
  // For a backup task file (its location, drive identifier, compression and
  // security-copy naming); esNew.
  void VerifyNew(const std::string& BuTask);

  // ---- Rules of the controls ------------------------------------------------------------
  void SetAgeMode(int mode);
  // The unit combo (0 days .. 3 years): keeps the older/newer direction.
  void SetAgeUnit(int unit);
  void SetVerifyMode(int mode);
  void SetDriveIdent(const std::string& ident);
  // Caption: program title, "Verify backed-up files", the task name.
  std::string Caption() const;

  // ---- Runs ---------------------------------------------------------------------------
  // Unattended run of a task file (StartVerifyTask).
  TBuResult StartVerify(TToolRunContext& ctx, const std::string& tn, int PMode, int WtDel,
                        int SelAction, TInteraction IaMode);
  // The "Verify files" button: the task as edited, interactive.
  TBuResult RunInteractive(TToolRunContext& ctx);

 protected:
  // The task's password and mail go; both security-copy kinds are selected.
  void ClearTaskOptions(TVerifyTask& task) override;
};

// Runs a verify task file without a display (the command line's
// "/verify task.vfj"): the exit state in `exit_state`.
TBuResult StartVerifyTask(const std::string& task_file, int log_mode, int wait, int end_action,
                          TInteraction interaction, int& exit_state);

}  // namespace sv
