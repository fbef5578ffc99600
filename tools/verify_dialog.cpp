// The verify tool's core object.
#include "tools/verify_dialog.h"

#include "backup/run/mail_report.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/backup_location.h"
#include "tools/verify_engine.h"

namespace sv {

// The default task and the read and write functions go to TToolDialog, with the title of its save
// dialog.
TVerifyDialog::TVerifyDialog()
    : TToolDialog(DefaultVerifyTask(), ReadVerifyTask, WriteVerifyTask, "Save verify task") {}

void TVerifyDialog::ClearTaskOptions(TVerifyTask& task) {
  task.DefPwd.clear();
  task.MailMode = mmNone;
  // The engine reads these selections as the kinds of security copy left out, so selecting both
  // folders and files in both sections leaves every security copy of a backup or sync out of the
  // comparison.
  task.BakSec.Selection.Include(ssDirs);
  task.BakSec.Selection.Include(ssFiles);
  task.SyncSec.Selection.Include(ssDirs);
  task.SyncSec.Selection.Include(ssFiles);
}

void TVerifyDialog::VerifyDir(const std::string& BuTask, const std::string& ASource,
                              const std::string& ABase, const std::string& ADest,
                              const std::string& DriveId, int DestMode, bool UnComp) {
  // The preset starts from a clean run state: no FTP, no task log name, no loaded task file. A
  // later RunInteractive therefore passes an empty job name to the engine.
  BuJobName = BuTask;
  Task.DriveIdent = CompleteDriveIdent(DriveId);
  InitFtpParams(Task.FtpPar);
  Task.VfFtp = false;
  Task.TaskLogName.clear();
  JobName.clear();
  LoadedTask = false;
  Task.ProtMode = GetActionLogMode(lmVerify);
  // An empty ASource keeps the current location. Otherwise the path is cut before any component
  // that holds a placeholder.
  if (!ASource.empty()) Task.Source = CutAtPlaceholder(ASource);
  Task.ZipBase = ABase;
  Task.VerifyMode = VerifyModeOfDestMode(DestMode);
  // An empty ADest means the comparison is with the source folders the backup names, and the
  // engine's Dispatch derives them from drive folders. DestDir then keeps its old value.
  Task.Origin = ADest.empty();
  if (!ADest.empty()) Task.DestDir = ADest;
  Task.UnCompress = UnComp;
  // The name and age filters are reset: mode off, text "*", age mode 0. A preset never inherits a
  // filter from an earlier task.
  Task.FilterRegular = false;
  Task.FilterMode = fmOff;
  Task.FilterText = "*";
  Task.AgeMode = 0;
}

void TVerifyDialog::VerifyNew(const std::string& BuTask) {
  const TBackupLocation loc = ReadBackupLocation(BuTask, luVerify);
  // When the backup task is not found, BuJobName is set empty, but the location fields read are
  // still applied.
  VerifyDir(loc.TaskFound ? BuTask : std::string(), loc.Location, loc.ZipBase, loc.Target,
            loc.DriveId, loc.DestMode, loc.Compress);
  if (loc.TaskFound) {
    Task.BakSec = loc.BakSec;
    Task.SyncSec = loc.SyncSec;
    Task.UserAccount = loc.UserName;
    Task.UserPwd = loc.UserPwd;
    if (loc.FtpBackup) {
      Task.VfFtp = true;
      Task.FtpPar = loc.FtpPar;
      // An FTP backup is verified only as separate files, because the engine's FTP walk handles
      // mode 0 only.
      Task.VerifyMode = 0;
    }
  }
  EditStatus = esNew;
}

void TVerifyDialog::SetAgeMode(int mode) {
  // Any mode outside 0..kAgeModeMax falls back to 0, no age selection.
  Task.AgeMode = mode < 0 || mode > kAgeModeMax ? 0 : mode;
}

void TVerifyDialog::SetAgeUnit(int unit) {
  // Only age modes 3 to 10 carry a unit. For other modes the unit combo changes nothing.
  if (Task.AgeMode >= 3 && Task.AgeMode <= 10) SetAgeMode(AgeModeForUnit(Task.AgeMode, unit));
}

void TVerifyDialog::SetVerifyMode(int mode) { ApplyVerifyMode(Task, mode); }

void TVerifyDialog::SetDriveIdent(const std::string& ident) {
  Task.DriveIdent = CompleteDriveIdent(ident);
}

std::string TVerifyDialog::Caption() const {
  return ToolCaption("Verify backed-up files");
}

TBuResult TVerifyDialog::StartVerify(TToolRunContext& ctx, const std::string& tn, int PMode,
                                     int WtDel, int SelAction, TInteraction IaMode) {
  TVerifyEngine engine(Task, ctx);
  engine.Caption = Caption();
  const TBuResult result = engine.StartVerify(tn, PMode, WtDel, SelAction, IaMode);
  // After a task-file run, the file name is kept and marked as loaded, so a later interactive run
  // names that task.
  JobName = tn;
  LoadedTask = true;
  return result;
}

TBuResult TVerifyDialog::RunInteractive(TToolRunContext& ctx) {
  // Running a new preset counts as changing it, so the dialog treats it as edited.
  if (EditStatus == esNew) EditStatus = esChanged;
  ctx.SetExitState(0);
  TVerifyEngine engine(Task, ctx);
  engine.VJobName = LoadedTask ? JobName : std::string();
  engine.Caption = Caption();
  return engine.RunTask(iaPrompt, 0);
}

TBuResult StartVerifyTask(const std::string& task_file, int log_mode, int wait, int end_action,
                          TInteraction interaction, int& exit_state) {
  THeadlessToolContext ctx;
  TVerifyDialog dialog;
  // The mail report uses the dialog's mail settings. The engine sends only when the context's
  // sender is available and the task's MailMode is not mmNone.
  TProgramMailReport mail(ctx.Log, dialog.Task.MailData, dialog.Task.MailMode, interaction);
  ctx.Mail = &mail.Sender();
  const TBuResult result = dialog.StartVerify(ctx, task_file, log_mode, wait, end_action, interaction);
  // The exit state is read from the context after the run, whatever the result.
  exit_state = ctx.ExitState();
  return result;
}

}  // namespace sv
