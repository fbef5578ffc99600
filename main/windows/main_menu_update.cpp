// The update of the main menu: the check on request and the weekly one at
// start-up, the offer of a newer version and the verified download of its
// setup. The settings live in "SvMain.cfg" beside the program's settings.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <random>

#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/translate.h"
#include "foundation/wildcards.h"
#include "main/program_settings.h"
#include "main/windows/main_menu.h"
#include "main/windows/update_dialogs.h"
#include "net/update_check.h"
#include "net/update_settings.h"
#include "ui/msg_dialog_rules.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSetupMask = "sv-setup-64*.exe";
// Version groups compared.
constexpr int kVersionLevel = 4;
// How often a found update waits for modal windows to close.
constexpr int kOfferRetryMs = 1000;

// 1 Monday .. 7 Sunday.
int IsoWeekday(TDateTime day) { return (DayOfWeek(day) + 5) % 7 + 1; }

// The older setups beside a new one, after it arrived verified.
void DeleteOlderSetups(const std::string& kept) {
  std::error_code ec;
  const fs::path dir = fs::path(kept).parent_path();
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && MatchesMask(name, kSetupMask) && entry.path() != fs::path(kept))
      fs::remove(entry.path(), ec);
  }
}

}  // namespace

std::string TMainMenuController::UpdateSettingsFile() const {
  return settings_.IniName.empty() ? std::string() : ReplaceExt(settings_.IniName, "cfg");
}

int TMainMenuController::CheckForUpdate() {
  const std::string cfg = UpdateSettingsFile();
  TUpdateSettings us;
  const TDateTime today = Today();
  LoadUpdateSettings(cfg, us, today);
  us.LastUpdateCheck = today;
  SaveLastUpdateCheck(cfg, today);

  QProgressDialog status(QString::fromStdString(_("Searching for program update")),
                         QString::fromStdString(_("Stop")), 0, 0, window_);
  status.setWindowTitle(QString::fromStdString(_("Software update")));
  status.setWindowModality(Qt::WindowModal);
  status.setMinimumDuration(0);
  status.show();
  updating_ = true;
  // The check runs in its own thread; this one only keeps the window
  // alive until it has ended or is stopped.
  TUpdateThread check(us.ServerUrl, kUpdateVersionFile, CompiledProgramVersion(), us.Proxy, THttpSSLParams(),
                      kVersionLevel, nullptr, nullptr, true);
  while (!check.Finished() && !status.wasCanceled()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  if (!check.Finished()) {
    check.Cancel();
    while (!check.Finished()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(10);
    }
  }
  check.WaitFor();
  // Closing the status window counts as its stop: ask first.
  const TUpdateStatus result = status.wasCanceled() ? usCancel : check.UpdateStatus();
  status.hide();
  switch (result) {
    case usAvail:
      // A version declined before is offered again when asked for.
      OfferUpdate(check, false, false);
      break;
    case usNotAvail:
      Prompts.Info(Near(), _("There is no new update available!"));
      break;
    case usNoServer:
      Prompts.Error(Near(), _("Update server is not available!") + std::string("\r\n") + check.ErrorMsg());
      break;
    case usCancel:
      break;
  }
  updating_ = false;
  return result;
}

void TMainMenuController::OfferUpdate(TUpdateThread& check, bool show_neg, bool auto_close) {
  const std::string cfg = UpdateSettingsFile();
  TUpdateSettings us;
  LoadUpdateSettings(cfg, us, Today());
  const std::string version = check.Version();
  const int answer = Prompts.UpdateDialog(version, show_neg, auto_close, us.CleanUpDl, us.CheckHash);
  if (answer != mrYes && answer != mrNo) return;  // later
  std::string url, name;
  if (answer == mrYes && check.GetDownloadInfo(url, name)) {
    std::string dir = us.DownloadDir.empty() ? GetUserDocumentsDir() + "/SvMain/Setup/" : us.DownloadDir;
    if (dir.back() != '/') dir += '/';
    ForceDirectories(dir);
    std::string file = dir + name;
    if (Prompts.ChooseSetupFile(file)) {
      us.DownloadDir = ExtractFilePath(file);
      std::string error;
      TDownloadWindow window(window_);
      if (window.Execute(QString::fromStdString(Format(_("Download Savrin Version %s"), {version})), url, file,
                         us.Proxy, THttpSSLParams(), us.CheckHash, error)) {
        // Older setups go only once the new one is there and verified.
        if (us.CleanUpDl) DeleteOlderSetups(file);
        Prompts.Info(Near(), UpdateDownloadedText(version, file, us.CheckHash));
      } else {
        Prompts.Error(Near(), Format(_("Error on downloading update (%s)\r\nfrom \"%s\"\r\nto \"%s\""),
                                     {error, url, file}));
      }
    }
  }
  // Offered and answered: the weekly check does not offer it again.
  us.LastCheckedVersion = version;
  SaveLastCheckedVersion(cfg, us);
}

bool TMainMenuController::AutoCheckForUpdate(bool update_check) {
  const std::string cfg = UpdateSettingsFile();
  if (cfg.empty() || updating_) return false;
  const TDateTime today = Today();
  TUpdateSettings us;
  us.AutoUpdate = settings_.Settings.StartSettings.CheckUpdates;
  LoadUpdateSettings(cfg, us, today);
  if (us.UpdateDay == 0) {
    // A weekday of its own for each installation spreads the checks.
    std::random_device seed;
    us.UpdateDay = std::uniform_int_distribution<int>(1, 7)(seed);
    SaveUpdateDay(cfg, us.UpdateDay);
  }
  // "Check for updates" of the preferences, kept in "SvMain.cfg" as well.
  if (!us.AutoUpdate || !update_check) return false;
  const int weekday = IsoWeekday(today);
  if (!UpdateCheckDue(us.UpdateDay, us.LastUpdateCheck, today, weekday)) return false;
  // The date of the last update weekday: the week stays in step.
  SaveLastUpdateCheck(cfg, today - (weekday - us.UpdateDay + 7) % 7);
  const std::string own = CompiledProgramVersion();
  const std::string compare =
      !us.LastCheckedVersion.empty() && !VersionCompare(us.LastCheckedVersion, own, kVersionLevel)
          ? us.LastCheckedVersion
          : own;
  updating_ = true;
  QWidget* window = window_;
  auto_check_ = std::make_unique<TUpdateThread>(
      us.ServerUrl, kUpdateVersionFile, compare, us.Proxy, THttpSSLParams(), kVersionLevel, nullptr,
      [this, window](TUpdateThread&) {
        QMetaObject::invokeMethod(window, [this] { AutoCheckDone(); }, Qt::QueuedConnection);
      },
      false);
  return true;
}

void TMainMenuController::AutoCheckDone() {
  if (!auto_check_) return;
  // Not over a run's progress window or another modal window: later.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(kOfferRetryMs, window_, [this] { AutoCheckDone(); });
    return;
  }
  auto_check_->WaitFor();
  if (auto_check_->UpdateStatus() == usAvail) OfferUpdate(*auto_check_, true, false);
  auto_check_.reset();
  updating_ = false;
}

}  // namespace sv
