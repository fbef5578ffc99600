// TCleanupDialog: the clean-up tool's core object, what its window shows and
// edits (a Qt view forwards to it): the task being edited and its edit
// state, the values from before a task file was loaded, the preset from a
// backup task, and the runs. The rules of the controls are those of
// tools/cleanup_task.h.
#pragma once

#include <string>

#include "foundation/bu_consts.h"
#include "tools/cleanup_task.h"
#include "tools/tool_dialog.h"
#include "tools/tool_run_context.h"

namespace sv {

class TCleanupDialog : public TToolDialog<TCleanupTask> {
 public:
  TCleanupDialog();

  // ---- Program settings (the last interactive values) ---------------------------
  // Reads section "Cleanup" and the histories "CSource" and "CSyncDir" of
  // the settings file with the task file's defaults; the free-space target
  // starts off (100 MiB), the empty root folder is deleted, synchronisation
  // is off and the drive identifier is the program's. Nothing more when the
  // file is missing.
  void Init(const std::string& ini_name);
  // Writes them back (while Init named a file); raises EWriteError.
  void SaveToIni();

  // For a backup task file (NewCleanUpTask): its destination, drive
  // identifier, security-copy naming and account, subject "Files"; esNew.
  void CleanupDir(const std::string& BuTask);

  // Caption: program title, "Clean up backup directory", the task name.
  std::string Caption() const;

  // The start button: the task as edited, interactive (the context's
  // ConfirmFiles shows the candidates before anything is deleted).
  TBuResult RunInteractive(TToolRunContext& ctx);

 protected:
  // "Retain empty root directories" goes back to unchecked and mail off.
  void ClearTaskOptions(TCleanupTask& task) override;
};

}  // namespace sv
