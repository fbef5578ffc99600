// The tray icon of SvMain with its notifications, the animated icon while a
// task runs, and the progress of a run on the program's launcher icon.
//
// Notifications go through QSystemTrayIcon, which on a freedesktop desktop
// shows them through the notification service. Progress on the taskbar has
// no common interface on Linux: it is sent as the LauncherEntry update that
// docks and task managers (KDE Plasma, Dash to Dock) read; without one it
// does nothing.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include "main/notification_text.h"

class QSystemTrayIcon;

namespace sv {

inline constexpr char kLauncherDesktopId[] = "svmain.desktop";

class TTrayNotifier : public QObject {
 public:
  explicit TTrayNotifier(QObject* parent = nullptr);
  ~TTrayNotifier() override;

  // The settings ShowNotifications and PlaySound, and the command line's
  // "nosound" (SoundOn false).
  bool ShowNotifications = true;
  bool PlaySound = true;
  bool SoundOn = true;

  // True while the desktop shows this program's tray icon.
  bool InTaskBar() const { return in_task_bar_; }
  QSystemTrayIcon* Icon() const { return icon_; }

  // (Re)creates the icon with `tip`; with notifications on and a title, a
  // notification with `title` and `text` comes with it. InTaskBar.
  bool ShowTrayIcon(const QString& tip, const QString& text, const QString& title, const QIcon& icon);
  // A notification on the existing icon (its title empty while
  // notifications are off: then none is shown); without an icon, as
  // ShowTrayIcon.
  bool ShowTrayMessage(const QString& tip, const QString& text, const QString& title, const QIcon& icon);
  // The last notification shown ("" for none): for the program's log and
  // the tests.
  QString LastTitle, LastText;

  // The animation while a task of kind `id` ('B', 'R', 'V', 'C') runs:
  // frame 1 at once, then AnimateTick every 200 ms advances it (0..5) and
  // puts `tip` (the progress text) on the icon.
  void StartIconAnimate(QChar id);
  void AnimateTick(const QString& tip);
  // Ends it: a backup returns to `normal_icon` (the normal or the error
  // icon), the other kinds to their own finished icon; the tip becomes
  // `title`.
  void StopIconAnimate(bool is_backup, const QIcon& normal_icon, const QString& title);
  bool Animating() const { return animating_; }
  int Frame() const { return frame_; }
  QChar AnimationId() const { return id_; }

  // An icon drawn for a task kind: frame 0..5 of its animation, or -1 for
  // the icon after its run.
  static QIcon TaskIcon(QChar id, int frame);

  // Progress on the launcher icon (TTaskBarState values) and its value.
  void SetTaskBarState(int state);
  void UpdateTaskBar(long long position, long long max_value);
  const TLauncherProgress& LauncherState() const { return launcher_; }

 private:
  void EnsureIcon(const QIcon& icon, const QString& tip);
  void Notify(const QString& title, const QString& text);
  void SendLauncherUpdate();

  QSystemTrayIcon* icon_ = nullptr;
  bool in_task_bar_ = false;
  bool animating_ = false;
  int frame_ = 0;
  QChar id_ = 'B';
  double progress_ = 0;
  TLauncherProgress launcher_;
};

}  // namespace sv
