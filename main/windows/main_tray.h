// SvMain's icon in the notification area, where the desktop has one
// (without a tray the main window stays the way in): a click shows or
// hides the main window, its menu opens the program, the tools and the log,
// shows the version and switches the icon's style; the tip carries the
// progress of a run. Other parts of the program add their entries to Menu().
#pragma once

#include <memory>
#include <string>

#include <QPoint>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace sv {

class TBuMainForm;

class TMainTray {
 public:
  // Nothing is shown when the desktop has no tray.
  explicit TMainTray(TBuMainForm& form);
  ~TMainTray();
  TMainTray(const TMainTray&) = delete;
  TMainTray& operator=(const TMainTray&) = delete;

  bool Available() const { return icon_ != nullptr; }
  QMenu* Menu() const { return menu_.get(); }
  // The progress text of a run after the program's title in the tip; ''
  // when no run goes on.
  void SetProgressInfo(const std::string& info);
  const std::string& ProgressInfo() const { return progress_; }
  // The error icon while failed runs are counted.
  void SetError(bool error);
  // The icon style: 0 white arrow, 1 yellow arrow, 2 old style.
  void SetStyle(int style);

  // The tray icon of a style (error: the red one).
  static QIcon StyleIcon(int style, bool error);
  // The style the user chose for the icon, as the settings file keeps it
  // (0 when the file or the key is missing or unreadable).
  static int StoredStyle(const std::string& settings_file);

  // The right button at `at`: over a shown program window the question for
  // the default window positions, else the menu.
  void RightClicked(QPoint at);

 private:
  void BuildMenu();
  // "Start backups": tag 0 the schedules started by request, n schedule n,
  // after the start-now dialog.
  void StartBackups(int tag);
  void Clicked();
  // The overview of the own schedules, with "Control Panel" to the window.
  void ShowTrayInfo();
  void UpdateTip();

  TBuMainForm& form_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QAction* styles_[3] = {};
  int style_ = 0;
  bool error_ = false;
  bool info_open_ = false;
  std::string progress_;
};

}  // namespace sv
