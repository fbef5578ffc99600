#include "main/windows/main_window_start.h"

#include <functional>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "foundation/exceptions.h"
#include "foundation/translate.h"
#include "main/task_list_model.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_window.h"
#include "platform/logind_watch.h"
#include "main/windows/start_dialogs.h"
#include "foundation/bu_consts.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace {

// The write end of the pipe that turns SIGTERM and SIGINT (session end, a
// terminal's Ctrl+C) into an orderly close of the main window, so that the
// lists are stored.
int g_quit_pipe = -1;

void OnQuitSignal(int sig) {
  const char c = sig == SIGTERM ? 't' : 'i';
  if (g_quit_pipe >= 0) (void)!::write(g_quit_pipe, &c, 1);
}

// Installs the handlers for its life.
class TQuitSignals {
 public:
  // `on_signal` receives true for SIGTERM, false for SIGINT.
  explicit TQuitSignals(std::function<void(bool term)> on_signal) {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_quit_pipe = fds_[1];
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &old_term_);
    ::sigaction(SIGINT, &sa, &old_int_);
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [fd = fds_[0], on_signal = std::move(on_signal)] {
                       char c = 0;
                       while (::read(fd, &c, 1) == 1) on_signal(c == 't');
                     });
  }
  ~TQuitSignals() {
    if (fds_[0] < 0) return;
    ::sigaction(SIGTERM, &old_term_, nullptr);
    ::sigaction(SIGINT, &old_int_, nullptr);
    g_quit_pipe = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  TQuitSignals(const TQuitSignals&) = delete;
  TQuitSignals& operator=(const TQuitSignals&) = delete;

 private:
  int fds_[2] = {-1, -1};
  struct sigaction old_term_ {}, old_int_ {};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

TStartAnswer ShowStartDialog(const std::string& title, const std::string& task_file) {
  // Before any window exists: the running instance's own schedules come
  // from its settings file.
  const std::string settings_file = LocateSettingsFile("", false).SettingsFileName;
  switch (ShowStartDialog(title, task_file, nullptr, settings_file)) {
    case kStartBackup: return TStartAnswer::StartBackup;
    case kStartEdit: return TStartAnswer::Edit;
    case kStartPanel: return TStartAnswer::ControlPanel;
    default: return TStartAnswer::Cancel;
  }
}

int RunMainWindowLoop(TProgramSettings& settings, TFirstInstance* instance, const THandOver& initial,
                      int err_actions, bool update_check) {
  TBuMainForm form(settings);
  std::unique_ptr<QSocketNotifier> notifier;
  if (instance) {
    notifier = std::make_unique<QSocketNotifier>(instance->ListenFd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &form, [&form, instance] {
      THandOver msg;
      // A start that connected and then sent nothing useful is dropped.
      if (instance->Receive(msg, 0)) form.ReceiveHandOver(msg);
    });
  }
  form.UpdatesAutostart = true;
  form.EndActions().ErrActions = err_actions;
  // logind announces shutdowns and sleeps to the run's delay lock; the
  // window answers on its own thread. Without gdbus the runs go on unwarned.
  LogindWatch watch;
  watch.Start([&form](const LogindEvent& e) {
    QMetaObject::invokeMethod(&form, [&form, e] { form.OnLogindEvent(e); }, Qt::QueuedConnection);
  });
  // SIGTERM is how the session's end reaches the program: a running backup
  // or the logoff schedules come first. Ctrl+C in a terminal just quits.
  TQuitSignals quit_signals([&form](bool term) {
    if (!term || form.QueryEndSession()) QApplication::quit();
  });
  // The splash stands alone for a moment, unless the start came with a
  // task or the user switched it off.
  std::unique_ptr<TStartScreen> splash;
  const auto start = [&form, &splash, &initial, update_check] {
    splash.reset();
    form.show();
    if (!initial.TaskFile.empty()) form.ReceiveHandOver(initial);
    form.MainMenu().AutoCheckForUpdate(update_check);
  };
  if (initial.TaskFile.empty() && !settings.Settings.StartSettings.NoSplashScreen) {
    splash = std::make_unique<TStartScreen>();
    splash->ShowMsg(GetProgramVersionText(3, ""), GetOwnerLine(), _("Starting Savrin"));
    QTimer::singleShot(1500, &form, start);
  } else {
    start();
  }
  QApplication::exec();
  form.StoreLists();
  try {
    SaveTaskLists(settings.IniName, settings);
  } catch (const Exception& e) {
    ErrorDialog(e.what());
    return kExitAborted;
  }
  watch.Stop();
  // A shutdown, restart or logoff the user asked for follows the end.
  form.EndActions().PerformAtExit();
  return kExitOK;
}

}  // namespace sv
