// The restore tool's core object.
#include "tools/restore_dialog.h"

#include "backup/run/mail_report.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/backup_location.h"
#include "tools/restore_engine.h"
#include "tools/verify_task.h"

namespace sv {

TRestoreDialog::TRestoreDialog()
    : TToolDialog(DefaultRestoreTask(), ReadRestoreTask, WriteRestoreTask, "Save restore task") {}

// Resets every per-task flag, clears the password and switches mail off.
void TRestoreDialog::ClearTaskOptions(TRestoreTask& task) {
  task.CreationTime = task.CopyPermissions = task.CopySummary = task.CopyAltStreams = false;
  task.AllowJunctions = task.EmptyDirs = task.SyncMode = task.ClearDest = false;
  task.DefPwd.clear();
  task.MailMode = mmNone;
}

// Presets the task from a backup task's location. The log name, job name and LoadedTask are
// cleared, so a later run is not named after a previously loaded task file.
void TRestoreDialog::RestoreDir(const std::string& BuTask) {
  const TBackupLocation loc = ReadBackupLocation(BuTask, luRestore);
  BuJobName = loc.TaskFound ? BuTask : std::string();
  Task.AgeMode = 0;
  Task.DriveIdent = CompleteDriveIdent(loc.DriveId);
  Task.ProtMode = GetActionLogMode(lmRestore);
  Task.TaskLogName.clear();
  JobName.clear();
  LoadedTask = false;
  // A backup task that was not found uses uncompress kind 2.
  SetUncompressOptions(Task, loc.TaskFound ? loc.UncompressKind : 2);
  InitFtpParams(Task.FtpPar);
  Task.RsFtp = false;
  if (loc.TaskFound) {
    Task.BakSec = loc.BakSec;
    Task.SyncSec = loc.SyncSec;
    // The naming of the security copies is taken over, but their selection is not.
    Task.BakSec.Selection = {};
    Task.SyncSec.Selection = {};
    Task.UserAccount = loc.UserName;
    Task.UserPwd = loc.UserPwd;
  }
  // An FTP backup always restores in mode 0 from the server settings, and Source stays as it was.
  if (loc.FtpBackup) {
    Task.RestMode = 0;
    Task.RsFtp = true;
    Task.FtpPar = loc.FtpPar;
  } else {
    if (!loc.Location.empty()) Task.Source = CutAtPlaceholder(loc.Location);
    Task.RestMode = loc.RestoreMode;
  }
  // Origin first follows an empty target and is then forced off for the zip modes, e.g. RestMode 1
  // with no target still restores to DestDir.
  Task.Origin = loc.Target.empty();
  if (!loc.Target.empty()) Task.DestDir = loc.Target;
  if (Task.RestMode > 0) Task.Origin = false;
  EditStatus = esNew;
}

void TRestoreDialog::SetAgeMode(int mode) {
  // Values outside 0..kAgeModeMax fall back to 0, e.g. -1 gives 0.
  Task.AgeMode = mode < 0 || mode > kAgeModeMax ? 0 : mode;
}

void TRestoreDialog::SetAgeUnit(int unit) {
  // Only age modes 3 to 10 change with the unit; the other modes ignore it.
  if (Task.AgeMode >= 3 && Task.AgeMode <= 10) SetAgeMode(AgeModeForUnit(Task.AgeMode, unit));
}

std::string TRestoreDialog::Caption() const {
  return ToolCaption("Restore files from backup");
}

// The engine lives only for this call. JobName and LoadedTask are set whatever the result, so the
// caption and a later interactive run use the task name.
TBuResult TRestoreDialog::StartRestore(TToolRunContext& ctx, const std::string& tn, int PMode,
                                       int WtDel, int SelAction, TInteraction IaMode) {
  TRestoreEngine engine(Task, ctx);
  engine.Caption = Caption();
  const TBuResult result = engine.StartRestore(tn, PMode, WtDel, SelAction, IaMode);
  JobName = tn;
  LoadedTask = true;
  return result;
}

TBuResult TRestoreDialog::RunInteractive(TToolRunContext& ctx) {
  // An unsaved preset counts as changed once it has been run.
  if (EditStatus == esNew) EditStatus = esChanged;
  ctx.SetExitState(0);
  TRestoreEngine engine(Task, ctx);
  // The job name is passed on only for a task that was loaded from a file.
  engine.RJobName = LoadedTask ? JobName : std::string();
  engine.Caption = Caption();
  return engine.RunTask(iaPrompt, 0);
}

TBuResult StartRestoreTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state) {
  THeadlessToolContext ctx;
  TRestoreDialog dialog;
  TProgramMailReport mail(ctx.Log, dialog.Task.MailData, dialog.Task.MailMode, interaction);
  // ctx.Mail points into `mail`, which lives until the function returns, so the end of the run can
  // send its report.
  ctx.Mail = &mail.Sender();
  const TBuResult result = dialog.StartRestore(ctx, task_file, log_mode, wait, end_action, interaction);
  // Read after the run, because the engine sets the exit state on the context.
  exit_state = ctx.ExitState();
  return result;
}

}  // namespace sv
