// The run interface of windowed runs and the thread the run executes in.
#include "backup/run/forms/window_run_interface.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include "backup/run/backup_run.h"
#include "backup/run/direct_start.h"
#include "backup/run/run_interface.h"
#include "backup/tasks/backup_form.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/win_execute.h"
#include "net/forms/ftp_cert_dialog.h"
#include "ui/shell_dir_dialog.h"
#include "ui/status_window.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// Which kind of item the run's action text is about.
TSourceSelection SourceOf(const std::string& hint, const std::string& text) {
  // An empty text means no item, whatever the hint. The scan hint or a trailing '/' gives a
  // folder, and that test comes first: text "docs/" with hint "is being copied" still yields
  // ssDir.
  if (text.empty()) return ssNoSrc;
  if (hint == _("is being scanned:") || (!text.empty() && text.back() == '/')) return ssDir;
  if (hint == _("is being copied") || hint == _("is being deleted")) return ssFile;
  return ssNoSrc;
}

// The installed listeners, the newest last; used on the window thread only.
std::vector<ScopedRunProgressListener*>& Listeners() {
  // A function-local static with no lock, created on first use; it is pushed to and erased from
  // only in the listener constructor and destructor, and read in ReportProgress, all of which must
  // run on the window thread.
  static std::vector<ScopedRunProgressListener*> listeners;
  return listeners;
}

}  // namespace

ScopedRunProgressListener::ScopedRunProgressListener(
    std::function<void(const std::string& name, int percent)> progress, std::function<void()> ended)
    : Progress(std::move(progress)), Ended(std::move(ended)) {
  // Appending makes this listener the one ReportProgress reaches until it is destroyed or a newer
  // one is installed.
  Listeners().push_back(this);
}

// Listeners may end in any order (two main windows in a test).
ScopedRunProgressListener::~ScopedRunProgressListener() { std::erase(Listeners(), this); }

// Only the newest listener hears. A negative percent means the run ended, and Ended fires only if
// progress was reported since the last end. Example: SetTotalProgress(40) sets reported_;
// CloseProgressWindow then calls Ended once, while the later ReportEnd and the destructor call
// nothing.
void TWindowRunInterface::ReportProgress(int percent) {
  if (Listeners().empty()) return;
  ScopedRunProgressListener* l = Listeners().back();
  if (percent < 0) {
    if (reported_ && l->Ended) l->Ended();
    reported_ = false;
    return;
  }
  reported_ = true;
  // An empty TaskName falls back to the title the window was last opened with.
  if (l->Progress) l->Progress(TaskName.empty() ? title_ : TaskName, percent);
}

TWindowRunInterface::TWindowRunInterface(TZeigFortschritt& window) : window_(window) {
  // The window's buttons now call this object's flag setters; the destructor clears Owner only if
  // it still points here, so a newer interface on the same window keeps its link.
  window_.Owner = this;
  Description = _("Destination");
}

TWindowRunInterface::~TWindowRunInterface() {
  ReportProgress(-1);
  if (window_.Owner == this) window_.Owner = nullptr;
}

void TWindowRunInterface::Reset() {
  // After a cancel of all tasks, stopped_ stays true, so every later task stops at once.
  if (!cancel_all_) stopped_ = false;
  paused_ = false;
  // -1 is no valid percent, so the next step value, even 0, is always posted.
  last_step_ = -1;
}

bool TWindowRunInterface::Stopped() const {
  // Also true whenever THeadlessRunInterface::SignalReceived() reports true, without any button
  // press.
  return stopped_ || cancel_all_ || THeadlessRunInterface::SignalReceived();
}

bool TWindowRunInterface::CancelAll() const {
  return cancel_all_ || THeadlessRunInterface::SignalReceived();
}

void TWindowRunInterface::OnWindowThread(const std::function<void()>& f) {
  // A blocking queued call to the caller's own thread would deadlock in Qt, so on the window
  // thread `f` runs directly.
  if (QThread::currentThread() == window_.thread()) {
    f();
    return;
  }
  // The window's own question about cancelling comes first; its answer may
  // make this one moot, but the run asks it anyway.
  bool asking = true;
  // Each poll is itself a blocking call, so Asking() is read on the window thread; between polls
  // the run sleeps 50 ms.
  while (asking) {
    QMetaObject::invokeMethod(&window_, [&] { asking = window_.Asking(); },
                              Qt::BlockingQueuedConnection);
    if (asking) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Blocking, so the reference captures in the callers' lambdas (answers, locals) stay valid until
  // `f` has run.
  QMetaObject::invokeMethod(&window_, f, Qt::BlockingQueuedConnection);
}

void TWindowRunInterface::Post(std::function<void()> f) {
  if (QThread::currentThread() == window_.thread()) {
    f();
    return;
  }
  // Not waited for, so the posted lambdas capture copies (hint, text, dest) rather than references
  // to the run's strings.
  QMetaObject::invokeMethod(&window_, std::move(f), Qt::QueuedConnection);
}

void TWindowRunInterface::ShowProgressWindow(const std::string& title) {
  last_step_ = -1;
  const std::string dest = dest_;
  OnWindowThread([&] {
    title_ = title;
    // The caption gets a colon appended, e.g. "Destination:".
    window_.ShowProgress(title, Description + ":", dest, Options, SelectedAction, Quiet, false);
  });
}

void TWindowRunInterface::CloseProgressWindow() {
  OnWindowThread([&] {
    window_.Terminate();
    // Ending on the window thread, as the listener list requires.
    ReportProgress(-1);
  });
}

void TWindowRunInterface::SetDestination(const std::string& dest) {
  // Kept so the next ShowProgressWindow reopens the window with this destination.
  dest_ = dest;
  Post([this, dest] { window_.SetDestination(dest); });
}

void TWindowRunInterface::SetPrompt(const std::string& hint, const std::string& text) {
  // Worked out on the run's thread; only the result and copies of the strings travel to the
  // window.
  const TSourceSelection source = SourceOf(hint, text);
  Post([this, source, hint, text] {
    window_.SetSourceType(source);
    window_.SetActionHint(hint);
    window_.SetPrompt(text);
  });
}

void TWindowRunInterface::SetStatus(int line, const std::string& text) {
  Post([this, line, text] { window_.WriteStatus(line, text); });
}

void TWindowRunInterface::SetTotalProgress(int percent) {
  Post([this, percent] {
    window_.SetTotalProgress(percent);
    // Inside the posted lambda, so the listener is told on the window thread.
    ReportProgress(percent);
  });
}

void TWindowRunInterface::SetStepProgress(int percent) {
  // Reported many times a second while a file runs: only changes go over.
  if (percent == last_step_) return;
  last_step_ = percent;
  Post([this, percent] { window_.SetStepProgress(percent); });
}

void TWindowRunInterface::SetStepAmount(int64_t size) {
  // A new item resets the filter, so its first percent is sent even if it equals the last item's
  // final one.
  last_step_ = -1;
  Post([this, size] {
    window_.SetStepAmount(size);
    window_.SetStepProgress(0);
  });
}

void TWindowRunInterface::SetStepRunning() {
  last_step_ = -1;
  Post([this] { window_.SetStepStyle(TNewProgressBarStyle::npsContinuous); });
}

void TWindowRunInterface::SetExternalWait(bool waiting) {
  Post([this, waiting] { window_.SetLockStatus(waiting ? 2 : 0); });
}

void TWindowRunInterface::ShowScanStatus(const std::string& title) {
  OnWindowThread([&] {
    // Created once on the window thread and kept for later scans; its Cancel sets stopped_ through
    // a slot run in the window's context.
    if (!scan_status_) {
      scan_status_ = std::make_unique<TStatusWindow>(nullptr, nullptr);
      QObject::connect(scan_status_->btnCancel, &QPushButton::clicked, &window_,
                       [this] { stopped_ = true; });
    }
    // In a quiet run the scan window exists but is not shown.
    if (!Quiet)
      scan_status_->ShowStatus(kCenterOnScreen, QString::fromStdString(title),
                               QString::fromStdString(title), true, 10);
  });
}

void TWindowRunInterface::CloseScanStatus() {
  OnWindowThread([&] {
    // Hidden, not destroyed, so the next ShowScanStatus reuses it.
    if (scan_status_) scan_status_->hide();
  });
}

bool TWindowRunInterface::Confirm(const std::string& text) {
  bool yes = false;
  OnWindowThread([&] { yes = window_.Confirm(text); });
  return yes;
}

bool TWindowRunInterface::RetryMedium(const std::string& text, bool& skipped) {
  // The window's RetryMedium gives only retry or not, so `skipped` is always false here.
  skipped = false;
  bool retry = false;
  OnWindowThread([&] { retry = window_.RetryMedium(text); });
  return retry;
}

bool TWindowRunInterface::InputPassword(const std::string& title, const std::string& text,
                                        std::string& password) {
  bool ok = false;
  OnWindowThread([&] { ok = window_.GetPassword(title, text, false, password); });
  return ok;
}

bool TWindowRunInterface::ConfirmCertificate(const TCerticateInfo& info) {
  bool ok = false;
  OnWindowThread([&] { ok = ConfirmServerCertificate(info, &window_); });
  return ok;
}

bool TWindowRunInterface::SelectFolder(const std::string& title, std::string& folder) {
  bool ok = false;
  // `folder` is both the starting folder and the result.
  OnWindowThread([&] { ok = SelectShellDir(QString::fromStdString(title), false, false, folder, folder); });
  return ok;
}

void TWindowRunInterface::ShowError(const std::string& text) {
  OnWindowThread([&] { window_.ShowError(text); });
}

int TWindowRunInterface::ShowResult(TResultStatus mode, const std::string& title, int wait,
                                    int code, const std::string& line2, const std::string& line1) {
  int result = code;
  OnWindowThread([&] {
    // The code the run starts with names its preselected end action.
    if (SelectedAction == 0 && ActionIndex(code) > 0) SelectedAction = ActionIndex(code);
    result = window_.ShowStatus(mode, title, line1, line2, mode != psOK, wait);
  });
  return result;
}

void TWindowRunInterface::PauseRun(bool pause) { paused_ = pause; }

void TWindowRunInterface::CancelRun(bool all) {
  // A held run is let go, so that it sees the cancel.
  if (all) cancel_all_ = true;
  // A single cancel also stops only the current task; Reset clears it before the next unless all
  // were cancelled.
  stopped_ = true;
  paused_ = false;
}

void TWindowRunInterface::MinimizeProgram(bool /*paused*/) {}

void TWindowRunInterface::StopExternalWait() { CancelExecute(); }

void RunOffWindowThread(const std::function<void()>& job) {
  // Local loop and locals: the worker captures them by reference, which holds because the thread
  // is joined before they go.
  QEventLoop loop;
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    // `done` is set before the quit is posted: if the worker ended before the check below, exec is
    // skipped; if it ends after the check, the queued quit waits in the queue until exec runs.
    done = true;
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  if (!done) loop.exec();
  worker.join();
  // What the run posted last is shown before the caller goes on.
  QCoreApplication::processEvents();
  // The job's exception resurfaces on the calling thread.
  if (error) std::rethrow_exception(error);
}

TBuResult StartDirectBackupInWindow(TWindowRunInterface& ui, const std::string& task_path) {
  ui.Reset();
  ui.Quiet = false;
  ui.SelectedAction = 0;
  // Adds the end actions to the window for a start by hand.
  ui.Options |= ProgressOptionBit(poAction);
  // E.g. "tasks/Daily.ini" reports as "Daily".
  ui.TaskName = RemoveExt(ExtractFileName(task_path));
  TBuResult result = brError;
  // Form and run live in this frame and outlast the worker, since RunOffWindowThread joins it.
  TBackupForm form;
  TBackupRun run(form, ui);
  RunOffWindowThread([&] { result = StartDirectBackup(run, task_path); });
  // Closes a window the run left open; ReportEnd then fires Ended at most once, thanks to the
  // reported_ guard.
  if (ui.Window().isVisible()) ui.Window().Terminate();
  ui.ReportEnd();
  return result;
}

}  // namespace sv
