// The clean-up tool's core object.
#include "tools/cleanup_dialog.h"

#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/cleanup_engine.h"

namespace sv {

// The base class receives the default task together with the reader and writer of task files,
// which it uses to load and save tasks.
TCleanupDialog::TCleanupDialog()
    : TToolDialog(DefaultCleanupTask(), ReadCleanupTask, WriteCleanupTask, "Save cleanup task") {}

void TCleanupDialog::ClearTaskOptions(TCleanupTask& task) {
  task.EmptyRoot = true;
  task.MailMode = mmNone;
}

void TCleanupDialog::CleanupDir(const std::string& BuTask) {
  // The task is built from the backup task. Its path is kept in BuJobName only when that file
  // exists. JobName is cleared and LoadedTask is false, so the next run carries no task name.
  Task = NewCleanupTaskFromBackup(BuTask);
  BuJobName = XlFileExists(BuTask) ? BuTask : std::string();
  JobName.clear();
  LoadedTask = false;
  EditStatus = esNew;
}

std::string TCleanupDialog::Caption() const {
  return ToolCaption("Clean up backup directory");
}

TBuResult TCleanupDialog::RunInteractive(TToolRunContext& ctx) {
  // Running a task that was never saved marks it as changed. CJobName is set only for a task
  // loaded from a file, so an unsaved task runs and logs under the plain "Cleanup" title.
  if (EditStatus == esNew) EditStatus = esChanged;
  ctx.SetExitState(0);
  TCleanupEngine engine(Task, ctx);
  engine.CJobName = LoadedTask ? JobName : std::string();
  return engine.RunTask(iaPrompt, 0);
}

}  // namespace sv
