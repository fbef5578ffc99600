// The restore tool's core object.
#include "tools/restore_dialog.h"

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

TRestoreDialog::TRestoreDialog() : Task(DefaultRestoreTask()) {}

bool TRestoreDialog::LoadTask(const std::string& file_name) {
  snapshot_ = Task;
  TRestoreTask loaded = Task;
  try {
    ReadRestoreTask(file_name, loaded);
  } catch (const Exception& e) {
    LastError = e.what();
    return false;
  }
  Task = loaded;
  RJobName = file_name;
  LoadedTask = true;
  EditStatus = esSaved;
  return true;
}

bool TRestoreDialog::SaveTask(const std::string& file_name) {
  bool ok = true;
  try {
    WriteRestoreTask(file_name, Task);
    RJobName = file_name;
  } catch (const Exception&) {
    LastError = Format(_("Error saving task \"%s\"!"), {file_name});
    ok = false;
  }
  EditStatus = esSaved;
  LoadedTask = true;
  return ok;
}

void TRestoreDialog::RestoreOptions() {
  if (!LoadedTask) return;
  Task = snapshot_;
  Task.CreationTime = Task.CopyPermissions = Task.CopySummary = Task.CopyAltStreams = false;
  Task.AllowJunctions = Task.EmptyDirs = Task.SyncMode = Task.ClearDest = false;
  Task.DefPwd.clear();
  Task.MailMode = mmNone;
  LoadedTask = false;
  RJobName.clear();
}

int TRestoreDialog::QuerySaveChanges(const std::function<int(const std::string&)>& ask,
                                     const std::function<std::string()>& save_as) {
  if (EditStatus != esChanged) return 0;
  const std::string question =
      RJobName.empty() ? _("Save restore task") + "?"
                       : Format(_("Save changed task to \"%s\"?"), {ExtractFileName(RJobName)});
  switch (ask(question)) {
    case 0: {
      const std::string name = RJobName.empty() ? save_as() : RJobName;
      if (name.empty()) return 2;
      return SaveTask(name) ? 0 : 2;
    }
    case 1:
      if (RJobName.empty()) return 1;
      EditStatus = esSaved;
      return 0;
    default:
      return 2;
  }
}

void TRestoreDialog::RestoreDir(const std::string& BuTask) {
  const TBackupLocation loc = ReadBackupLocation(BuTask, luRestore);
  BuJobName = loc.TaskFound ? BuTask : std::string();
  Task.AgeMode = 0;
  Task.DriveIdent = CompleteDriveIdent(loc.DriveId);
  Task.ProtMode = GetActionLogMode(lmRestore);
  Task.TaskLogName.clear();
  RJobName.clear();
  LoadedTask = false;
  SetUncompressOptions(Task, loc.TaskFound ? loc.UncompressKind : 2);
  InitFtpParams(Task.FtpPar);
  Task.RsFtp = false;
  if (loc.TaskFound) {
    Task.BakSec = loc.BakSec;
    Task.SyncSec = loc.SyncSec;
    Task.BakSec.Selection = {};
    Task.SyncSec.Selection = {};
    Task.UserAccount = loc.UserName;
    Task.UserPwd = loc.UserPwd;
  }
  if (loc.FtpBackup) {
    Task.RestMode = 0;
    Task.RsFtp = true;
    Task.FtpPar = loc.FtpPar;
  } else {
    if (!loc.Location.empty()) Task.Source = CutAtPlaceholder(loc.Location);
    Task.RestMode = loc.RestoreMode;
  }
  Task.Origin = loc.Target.empty();
  if (!loc.Target.empty()) Task.DestDir = loc.Target;
  if (Task.RestMode > 0) Task.Origin = false;
  EditStatus = esNew;
}

void TRestoreDialog::SetAgeMode(int mode) {
  Task.AgeMode = mode < 0 || mode > kAgeModeMax ? 0 : mode;
}

void TRestoreDialog::SetAgeUnit(int unit) {
  if (Task.AgeMode >= 3 && Task.AgeMode <= 10) SetAgeMode(AgeModeForUnit(Task.AgeMode, unit));
}

std::string TRestoreDialog::Caption() const {
  std::string c = ProgramTitle() + " - " + _("Restore files from backup");
  if (LoadedTask && !RJobName.empty()) c += " [" + RemoveExt(ExtractFileName(RJobName)) + "]";
  return c;
}

TBuResult TRestoreDialog::StartRestore(TToolRunContext& ctx, const std::string& tn, int PMode,
                                       int WtDel, int SelAction, TInteraction IaMode) {
  TRestoreEngine engine(Task, ctx);
  engine.Caption = Caption();
  const TBuResult result = engine.StartRestore(tn, PMode, WtDel, SelAction, IaMode);
  RJobName = tn;
  LoadedTask = true;
  return result;
}

TBuResult TRestoreDialog::RunInteractive(TToolRunContext& ctx) {
  if (EditStatus == esNew) EditStatus = esChanged;
  ctx.SetExitState(0);
  TRestoreEngine engine(Task, ctx);
  engine.RJobName = LoadedTask ? RJobName : std::string();
  engine.Caption = Caption();
  return engine.RunTask(iaPrompt, 0);
}

TBuResult StartRestoreTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state) {
  THeadlessToolContext ctx;
  TRestoreDialog dialog;
  const TBuResult result = dialog.StartRestore(ctx, task_file, log_mode, wait, end_action, interaction);
  exit_state = ctx.ExitState();
  return result;
}

}  // namespace sv
