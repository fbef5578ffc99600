/*
 * Drives SvMain's command-line backups through one task form, one headless interface, one run and
 * one mail report, all created once and reused for every task. RunBackupJob resets the headless
 * interface, points the mail sender at the task's interaction and the run's interface, then runs
 * the task directly or through the front end's Execute, between BeforeRun and AfterRun. Prepare
 * has to come before the jobs because it copies the command line's values into the form and the
 * run.
 */
#include "main/backup_job_runner.h"

#include "backup/run/backup_run.h"
#include "backup/run/mail_report.h"
#include "backup/run/run_interface.h"
#include "backup/tasks/backup_form.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"

namespace sv {

// Members are built in their declaration order, and that order must stay as it is: run_ needs
// *form_ and *ui_, and mail_ needs run_->Log and form_->Task.
TRunBackupJobRunner::TRunBackupJobRunner(int wait_seconds, TRunFrontEnd* front)
    : form_(std::make_unique<TBackupForm>()),
      ui_(std::make_unique<THeadlessRunInterface>()),
      front_(front),
      run_(std::make_unique<TBackupRun>(*form_, front ? front->Ui() : *ui_)),
      mail_(std::make_unique<TProgramMailReport>(run_->Log, form_->Task.MailData, form_->Task.MailMode,
                                                 iaQuiet)),
      wait_seconds_(wait_seconds) {
  // The run sends its mail through the sender that mail_ owns.
  run_->Mail = &mail_->Sender();
}

TRunBackupJobRunner::~TRunBackupJobRunner() = default;

void TRunBackupJobRunner::Prepare(const TCommandLine& cl) {
  form_->ReplSourceDir = cl.SDir;
  form_->CmdAltUser = {cl.User, cl.Pwd};
  form_->CmdTmPeriod = cl.tp;
  form_->BuDir = cl.SubDir;
  // A "/zip" name ending in ".zip" is stored without that extension, so "x.zip" becomes "x".
  run_->CmdZip = EndsText(".zip", cl.AltZip) ? RemoveExt(cl.AltZip) : cl.AltZip;
  run_->SpecMode = cl.BuM;
  // A replacement source drive takes effect only for a forced task.
  run_->ReplSourceDrv = cl.ForceTask ? cl.ReplSDrv : std::string();
  run_->DelTemp = cl.DelTemp;
  // A negative WaitTime means /wait: was not given, so the program's own setting is used.
  run_->WaitSeconds = cl.WaitTime >= 0 ? cl.WaitTime : wait_seconds_;
  run_->Log.CmdProtMode = cl.Pm;
}

void TRunBackupJobRunner::SetEndAction(TBuResult action) {
  // The run numbers its end actions as the results do: 1 shut down, 2 log
  // off, 3 standby, 4 hibernate, 0 none.
  run_->BuAction = action >= brShutdown && action <= brHibernate ? static_cast<int>(action) : 0;
}

void TRunBackupJobRunner::SetTaskPrompts(TTaskPrompts* prompts) { form_->SetPrompts(prompts); }

bool TRunBackupJobRunner::Cancelled() const {
  // Either a SIGINT or SIGTERM caught by the headless interface, or a cancel-all from the windows,
  // counts as a cancel.
  return THeadlessRunInterface::SignalReceived() || (front_ && front_->CancelAll());
}

TBuResult TRunBackupJobRunner::RunBackupJob(int Nr, TInteraction interaction,
                                            const std::string& path, TThreadPriority priority,
                                            int& exit_state) {
  // A signal ends the whole list, not only the task it arrived in.
  if (Cancelled()) {
    exit_state = 5;
    return brError;
  }
  // The headless interface is reset even when the front end's interface is the one in use, because
  // it still watches for signals.
  ui_->Reset();
  mail_->Sender().IaMode = interaction;
  TRunInterface& ui = run_->Ui();
  // The error callback captures the run's interface by reference, so it stays valid only as long
  // as run_ does.
  mail_->Sender().ShowError = [&ui](const std::string& text) { ui.ShowError(text); };
  TBuResult result = brError;
  if (front_) {
    front_->BeforeRun(Nr, interaction, run_->WaitSeconds);
    // Execute returns only once the job has ended, so result is set before exit_state is read
    // below.
    front_->Execute([&] { result = run_->DoBackupJob(Nr, interaction, path, priority); });
    front_->AfterRun();
  } else {
    result = run_->DoBackupJob(Nr, interaction, path, priority);
  }
  exit_state = run_->ExitState();
  return result;
}

}  // namespace sv
