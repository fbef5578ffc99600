/*
 * Decides whether SvMain runs with windows and, if so, wraps RunSvMain in a QApplication, the
 * loaded dialog icons and a TWindowFrontEnd whose members answer the run's prompts in dialogs.
 * RunsWithWindows judges the display variables that CurrentDisplayEnv reads; without a usable
 * display RunSvMain runs on its own. TWindowJobPrompts turns job messages into dialogs and keeps a
 * tray notifier for command-line runs, optionally with a progress listener that animates the
 * icon's tip. Before the run, the single-instance check may hand the start over to a running
 * instance, end it, or let it run beside that instance.
 */
#include "main/windows/window_front_end.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "backup/tasks/forms/edit_backup_task.h"
#include "foundation/bu_consts.h"
#include "foundation/destinations.h"
#include "foundation/network_shares.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/win_execute.h"
#include "main/second_start.h"
#include "main/start_dialog_info.h"
#include "main/startup.h"
#include "backup/run/forms/window_run_interface.h"
#include "main/notification_text.h"
#include "main/tray_texts.h"
#include "main/windows/main_tray.h"
#include "main/windows/main_window_start.h"
#include "main/windows/tray_notifications.h"
#include "platform/system_services.h"
#include "ui/dialog_support.h"
#include "ui/image_loader.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/win_utils.h"

namespace sv {

// Wayland is tried first; when its socket is missing the X display is still checked, so a session
// with both answers through either.
bool RunsWithWindows(const TDisplayEnv& env,
                     const std::function<bool(const std::string&)>& exists) {
  if (!env.WaylandDisplay.empty()) {
    // A relative name lies in the runtime folder: "wayland-0" with XDG_RUNTIME_DIR
    // "/run/user/1000" gives "/run/user/1000/wayland-0"; an absolute name is used as it is.
    const std::string socket = env.WaylandDisplay.front() == '/'
                                   ? env.WaylandDisplay
                                   : env.RuntimeDir + "/" + env.WaylandDisplay;
    if (exists(socket)) return true;
  }
  const std::string& d = env.Display;
  const size_t colon = d.rfind(':');
  // A DISPLAY without a colon (or an empty one) is no X display.
  if (colon == std::string::npos) return false;
  const std::string host = d.substr(0, colon);
  // A remote host is not checked at all: "localhost:10.0" returns true without any socket test.
  if (!host.empty() && host != "unix") return true;
  // The display number runs from the colon to the first dot after it: ":0.0" gives "0"; "unix:1"
  // has no dot, so the npos-based length is clamped by substr and gives "1".
  const std::string number = d.substr(colon + 1, d.find('.', colon) - colon - 1);
  // Only digits can name a local socket, so ":abc" or ":" returns false before any path is tested.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  return exists("/tmp/.X11-unix/X" + number);
}

TDisplayEnv CurrentDisplayEnv() {
  auto& sys = SystemServices::Current();
  TDisplayEnv env;
  sys.GetEnv("DISPLAY", &env.Display);
  sys.GetEnv("WAYLAND_DISPLAY", &env.WaylandDisplay);
  sys.GetEnv("XDG_RUNTIME_DIR", &env.RuntimeDir);
  return env;
}

void TWindowJobPrompts::Message(const std::string& text) { InfoDialog(text); }

bool TWindowJobPrompts::ConfirmCatchUp(const std::string& text) { return ConfirmDialog(text); }

// The edit is not judged here: the result is always true.
bool TWindowJobPrompts::EditTask(const std::string& task_file, const std::string& settings_file) {
  EditBackupTask(task_file, settings_file);
  return true;
}

TWindowJobPrompts::TWindowJobPrompts() = default;
TWindowJobPrompts::~TWindowJobPrompts() = default;

// Each start replaces any earlier notifier; the notifier takes its notification and sound switches
// from the suite's view settings.
void TWindowJobPrompts::JobTrayStart(char kind, const std::string& label, const std::string& task_list,
                                     bool animate) {
  const QString title = QString::fromStdString(ProgramTitle());
  job_tray_ = std::make_unique<TTrayNotifier>();
  const TSvViewSettings& view = TSuiteGlobals::Current().ProgramSettings.ViewSettings;
  job_tray_->ShowNotifications = view.ShowNotifications;
  job_tray_->PlaySound = view.PlaySound;
  // The stored style is read from the settings file only while IconStyle is still negative, so it
  // is read once and later starts reuse it.
  if (IconStyle < 0) IconStyle = TMainTray::StoredStyle(TSuiteGlobals::Current().SettingsFileName);
  // Only a backup run ('B') uses the main tray's style icon; every other kind gets the per-task
  // icon of that kind.
  const QIcon icon = kind == 'B' ? TMainTray::StyleIcon(IconStyle, error_icon_) : TTrayNotifier::TaskIcon(kind, -1);
  job_tray_->ShowTrayIcon(title, QString::fromStdString(GetTasksNotificationText(ProgramTitle(), label, task_list)),
                          QStringLiteral("Savrin"), icon);
  // Cleared before the animate test, so a start without animation leaves no listener from an
  // earlier start.
  job_progress_.reset();
  if (!animate) return;
  job_tray_->StartIconAnimate(QChar(kind));
  TTrayNotifier* tray = job_tray_.get();
  job_progress_ = std::make_unique<ScopedRunProgressListener>(
      [tray](const std::string& name, int percent) {
        // The progress text's CRLF line breaks become plain LF for the tooltip.
        tray->AnimateTick(QString::fromStdString(ProgramTitle() + ProgressInfoText({}, name, percent))
                              .replace("\r\n", "\n"));
      },
      nullptr);
}

// The listener goes first so no progress tick reaches a notifier that is about to be stopped or
// freed.
void TWindowJobPrompts::JobTrayEnd(bool remove) {
  job_progress_.reset();
  if (!job_tray_) return;
  const QChar kind = job_tray_->AnimationId();
  // An animating icon is set back to the style icon; with `remove` false the icon stays in the
  // tray after the animation ends.
  if (job_tray_->Animating())
    job_tray_->StopIconAnimate(kind == 'B', TMainTray::StyleIcon(IconStyle, error_icon_),
                               QString::fromStdString(ProgramTitle()));
  if (remove) job_tray_.reset();
}

int TWindowJobPrompts::RunMainWindow(TProgramSettings& settings) {
  return RunMainWindowLoop(settings, Instance, Initial, ErrActions, UpdateCheck);
}

void TWindowJobPrompts::ShowLog(const std::string& file_name, const std::string& text) {
  const QString name = QString::fromStdString(file_name);
  // A log name that is no file on disk cannot be opened in the viewer.
  if (!QFileInfo::exists(name)) {
    // Nothing to page through: the text itself is the message.
    InfoDialog(file_name + "|" + text);
    return;
  }
  TShowTextDialog viewer;
  viewer.Execute(QFileInfo(name).fileName(), name, "", "", "", "", "", "", "", kCenterOnScreen,
                 -1, TShowDlgType::stModal,
                 sbOpen | sbPrint | sbSearch | sbFont | sbCodepage | sbExport, 0);
}

// Events are processed only on the application's own thread; with no QApplication, or from any
// other thread, this does nothing.
void TQtMessagePump::ProcessMessages() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

// Holds the scoped installers of the dialog answers. As the last member of TWindowFrontEnd it is
// built after, and destroyed before, the prompt objects it installs, so those never go away while
// installed.
struct TWindowFrontEnd::Installed {
  Installed(TWindowFrontEnd& f)
      : destinations(f.gui_destination_prompts_),
        credentials(f.gui_credential_prompt_),
        viewer(f.gui_output_viewer_),
        pump(f.pump_) {}
  ScopedDestinationPrompts destinations;
  ScopedCredentialPrompt credentials;
  ScopedOutputViewer viewer;
  ScopedMessagePump pump;
};

TWindowFrontEnd::TWindowFrontEnd() : installed_(std::make_unique<Installed>(*this)) {}

TWindowFrontEnd::~TWindowFrontEnd() = default;

int RunSvMainWithWindows(int argc, char** argv) {
  // argv[0] is left out; only the real arguments are scanned and passed on.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto exists = [](const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
  };
  if (!RunsWithWindows(CurrentDisplayEnv(), exists)) return RunSvMain(args);
  QApplication app(argc, argv);
  TImageLoader icons("/");
  icons.LoadIconArchives(AppPath() + "images", {"dialogs", "status"}, args, "", false);
  // Installed before any dialog exists and cleared only after the front end's scope, so every
  // dialog of the run finds the icons.
  InstallDialogIcons(&icons);
  // -1 marks internally "this start ends without running"; it becomes kExitOK below.
  int result = kExitOK;
  {
    TWindowFrontEnd front_end;
    std::unique_ptr<TFirstInstance> instance;
    int start_options = 0;
    const TStartScan scan = ScanStartOptions(args);
    // With help requested or an option that skips the check, RunSvMain runs with no instance
    // (Instance stays null).
    if (!scan.Help && !SkipsInstanceCheck(scan.StartOptions)) {
      // One instance per user and settings file: a later start hands over
      // what it was given and ends.
      StartLanguage(args);
      const std::string work_dir = QDir::currentPath().toStdString();
      TSecondStartPlan plan = PlanSecondStart(args, scan.StartOptions, work_dir, exists);
      bool start_now = false;
      // Returning false ends this start without handing anything over; when the user is asked, the
      // answer also records whether to start the backup here.
      const auto decide = [&plan, &start_now](THandOver& msg) {
        if (plan.Step == TSecondStartStep::EndSilently) return false;
        if (plan.Step == TSecondStartStep::AskUser) {
          const TStartAnswer answer = ShowStartDialog(StartDialogTitle(), plan.Message.TaskFile);
          start_now = answer == TStartAnswer::StartBackup;
          if (!HandOverForAnswer(plan, answer)) return false;
        }
        msg = plan.Message;
        return true;
      };
      const TSettingsLocation loc = LocateSettingsFile("", false);
      TInstanceCheck check =
          CheckInstance(CurrentInstanceNames(loc.SettingsFileName), plan.Message, 5000, decide);
      switch (check.Role) {
        case TInstanceRole::First:
          // The first instance keeps the lock for the whole run, and the main window gets both the
          // instance and what this start was given.
          instance = std::move(check.First);
          front_end.JobPrompts().Instance = instance.get();
          front_end.JobPrompts().Initial = plan.Message;
          break;
        case TInstanceRole::HandedOver:
          result = -1;
          break;
        case TInstanceRole::Declined:
          // "Start backup" runs the task here, beside the running instance.
          if (start_now) start_options = soStartNow;
          else result = -1;
          break;
        case TInstanceRole::Failed:
          front_end.JobPrompts().Message(check.Error);
          // Any result other than kExitOK keeps RunSvMain from running.
          result = kExitAborted;
          break;
      }
    }
    if (result == -1) {
      result = kExitOK;
    } else if (result == kExitOK) {
      result = RunSvMain(args, nullptr, &front_end.JobPrompts(), &front_end.TaskPrompts(),
                         &front_end.RunFrontEnd(), start_options);
    }
  }
  InstallDialogIcons(nullptr);
  return result;
}

}  // namespace sv
