// The main window's end actions (tray items, a run's own end action, the
// program's end) and the runs' answers to logind's announcements.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "main/session_end.h"
#include "main/windows/main_window.h"
#include "platform/logind_watch.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

// The exit state a window run ends in, as far as its result tells: the
// error mask is applied to it.
int WindowRunExitState(TBuResult result, bool cancelled) {
  if (cancelled) return 5;
  return result == brError ? 4 : 0;
}

}  // namespace

void TBuMainForm::EndProgram() {
  if (EndProgramHook) {
    EndProgramHook();
    return;
  }
  QTimer::singleShot(0, this, [this] { QuitWhenIdle(); });
}

void TBuMainForm::QuitWhenIdle() {
  if (busy_ > 0) {
    // Asked again once the run or its sequence is over.
    QTimer::singleShot(200, this, [this] { QuitWhenIdle(); });
    return;
  }
  // Not close(): with "Keep running in background" that only hides.
  QApplication::quit();
}

bool TBuMainForm::QueryEndSession() {
  // The settings as they are now: the preferences may have changed them.
  const TSvShutdownSettings& sd = settings_.Settings.ShutdownSettings;
  session_end_->LogOffActive = settings_.LogOffActive;
  session_end_->DownMode = sd.DownMode;
  session_end_->LockComputer = sd.LockComputer;
  session_end_->ShutdownDelay = sd.ShutdownDelay;
  if (session_end_->QueryEndSession(ScheduledShutdownKind())) return true;
  QTimer::singleShot(0, this, [this] { IdleTurn(); });
  return false;
}

void TBuMainForm::IdleTurn() {
  if (busy_ > 0) {
    // After the run or its sequence; nothing when nothing is due then.
    QTimer::singleShot(200, this, [this] { IdleTurn(); });
    return;
  }
  TSessionEnd::TIdleHooks hooks;
  hooks.BringToFront = [this] {
    show();
    raise();
    activateWindow();
  };
  hooks.RunLogoffTasks = [this] {
    idle_turn_ = true;
    int state = 0;
    RunLogoffTasks(&state);
    idle_turn_ = false;
  };
  hooks.Wait = [](int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
  };
  if (session_end_->PerformIdleBackup(hooks)) EndProgram();
}

void TBuMainForm::ShutdownWithoutBackup(TDownMode mode) {
  end_actions_.RequestDown(mode);
  EndProgram();
}

void TBuMainForm::DoSuspend(TSuspendMode mode) {
  end_actions_.SuspendMode = mode;
  PerformSuspend(mode, end_actions_.Interaction, end_actions_.Report);
  end_actions_.SuspendMode = smNone;
}

bool TBuMainForm::BackupThenDown(TDownMode mode) {
  int state = 0;
  const TBuResult result = RunLogoffTasks(&state);
  const bool ok = end_actions_.BackupThenDown(mode, result, state);
  // Only a kept down mode ends the program: a failed or masked run leaves
  // the user at the window.
  if (ok && end_actions_.DownTask) EndProgram();
  return ok && end_actions_.DownTask;
}

bool TBuMainForm::BackupThenSuspend(TSuspendMode mode) {
  int state = 0;
  const TBuResult result = RunLogoffTasks(&state);
  return end_actions_.BackupThenSuspend(mode, result, state);
}

TBuResult TBuMainForm::RunLogoffTasks(int* exit_state) {
  if (RunLogoffTasksHook) return RunLogoffTasksHook(exit_state);
  TBusy busy(*this);
  TBuResult worst = brOK;
  int worst_state = 0;
  for (const TAutoTask& a : settings_.AutoTasks) {
    if (a.BuProcess != asLogoff || a.TaskPath.empty()) continue;
    TZeigFortschritt window(this, DialogIcons());
    TWindowRunInterface ui(window);
    int state = 0;
    const TBuResult r = RunInWindow(ui, [&ui, &a] { return StartDirectBackupInWindow(ui, a.TaskPath); },
                                    &state);
    if (r == brError) worst = brError;
    worst_state = std::max(worst_state, state);
    if (ui.CancelAll()) break;
  }
  if (exit_state) *exit_state = worst_state;
  return worst;
}

TBuResult TBuMainForm::RunInWindow(TWindowRunInterface& ui, const std::function<TBuResult()>& run,
                                   int* exit_state) {
  TBuResult result = brError;
  {
    TBusy busy(*this);
    TRunInhibitor lock(*session_end_, reinterpret_cast<uintptr_t>(this), _("Backup in progress"));
    TWindowRunInterface* const outer_ui = run_ui_;
    TRunInhibitor* const outer_lock = run_lock_;
    run_ui_ = &ui;
    run_lock_ = &lock;
    struct Restore {
      TBuMainForm* f;
      TWindowRunInterface* ui;
      TRunInhibitor* lock;
      ~Restore() {
        f->run_ui_ = ui;
        f->run_lock_ = lock;
      }
    } restore{this, outer_ui, outer_lock};
    result = run();
  }
  const int state = WindowRunExitState(result, ui.CancelAll() || ui.Stopped());
  if (exit_state) *exit_state = state;
  // A session end that waited for this run goes on now: the program ends,
  // or the logoff schedules it waits for run first.
  if (!idle_turn_) {
    if (session_end_->RunFinished()) {
      EndProgram();
      return result;
    }
    if (session_end_->IdleBackup) QTimer::singleShot(0, this, [this] { IdleTurn(); });
  }
  if (end_actions_.PerformAction(result, state) == TEndStep::kEndProgram) EndProgram();
  return result;
}

void TBuMainForm::OnLogindEvent(const LogindEvent& event) {
  if (!run_ui_) return;
  switch (session_end_->OnLogindEvent(event)) {
    case TSessionEnd::TLogindReaction::kCancelRun:
      // The shutdown cannot be refused: the run ends cleanly, its log and
      // lock file finished, before logind's delay runs out.
      run_ui_->CancelRun(true);
      break;
    case TSessionEnd::TLogindReaction::kPauseRun:
      run_ui_->PauseRun(true);
      if (run_lock_) run_lock_->LetGo();
      break;
    case TSessionEnd::TLogindReaction::kResumeRun:
      if (run_lock_) run_lock_->Retake();
      run_ui_->PauseRun(false);
      break;
    case TSessionEnd::TLogindReaction::kNone: break;
  }
}

}  // namespace sv
