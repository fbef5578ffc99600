/*
 * Keeps the program's tray icon, its notifications, its animation while a task runs and the run's
 * progress on the launcher icon. The icon is created on first use and reused after that.
 * ShowTrayIcon rebuilds it each time, while ShowTrayMessage reuses it while it is shown. The
 * animation state (animating_, id_, frame_) is changed by StartIconAnimate, AnimateTick and
 * StopIconAnimate, and each of them redraws through TaskIcon. Launcher progress is kept in
 * progress_ and launcher_ and sent as a session-bus signal.
 */
#include "main/windows/tray_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace sv {

TTrayNotifier::TTrayNotifier(QObject* parent) : QObject(parent) {}

TTrayNotifier::~TTrayNotifier() {
  // Clears the progress it left showing on the launcher icon.
  if (launcher_.Visible) SetTaskBarState(tbNoProgress);
}

void TTrayNotifier::EnsureIcon(const QIcon& icon, const QString& tip) {
  if (!icon_) icon_ = new QSystemTrayIcon(this);
  // A null icon is replaced by the drawn 'B' icon in its finished form (frame -1).
  icon_->setIcon(icon.isNull() ? TaskIcon('B', -1) : icon);
  icon_->setToolTip(tip);
  icon_->show();
  // Counts as in the task bar only when a system tray exists and the icon really shows.
  in_task_bar_ = QSystemTrayIcon::isSystemTrayAvailable() && icon_->isVisible();
}

void TTrayNotifier::Notify(const QString& title, const QString& text) {
  LastTitle = title;
  LastText = text;
  // The notification service plays its own sound; a silent one is the
  // no-icon kind without a sound hint, which is all QSystemTrayIcon offers.
  const auto kind = PlaySound && SoundOn ? QSystemTrayIcon::Information : QSystemTrayIcon::NoIcon;
  // The 10000 ms is a display-time hint to the notification service.
  icon_->showMessage(title, text, kind, 10000);
}

bool TTrayNotifier::ShowTrayIcon(const QString& tip, const QString& text, const QString& title,
                                 const QIcon& icon) {
  // Hiding first and clearing the flag makes EnsureIcon work the state out again for the new icon.
  if (icon_) {
    icon_->hide();
    in_task_bar_ = false;
  }
  EnsureIcon(icon, tip);
  if (ShowNotifications && !title.isEmpty()) Notify(title, text);
  return in_task_bar_;
}

bool TTrayNotifier::ShowTrayMessage(const QString& tip, const QString& text, const QString& title,
                                    const QIcon& icon) {
  const QString shown_title = ShowNotifications ? title : QString();
  // An icon that is already shown keeps its image and tip; only the notification is added.
  if (icon_ && in_task_bar_) {
    if (!shown_title.isEmpty()) Notify(shown_title, text);
    return in_task_bar_;
  }
  EnsureIcon(icon, tip);
  if (!shown_title.isEmpty()) Notify(shown_title, text);
  return in_task_bar_;
}

void TTrayNotifier::StartIconAnimate(QChar id) {
  animating_ = true;
  id_ = id;
  // Frame 1 is shown at once; AnimateTick then goes on with 2, 3, 4, 5, 0.
  frame_ = 1;
  if (icon_) icon_->setIcon(TaskIcon(id_, frame_));
}

void TTrayNotifier::AnimateTick(const QString& tip) {
  if (!animating_) return;
  // Wraps after frame 5, so six frames of 60 degrees each turn the sector once around.
  frame_ = (frame_ + 1) % 6;
  if (icon_) {
    icon_->setIcon(TaskIcon(id_, frame_));
    icon_->setToolTip(tip);
  }
}

void TTrayNotifier::StopIconAnimate(bool is_backup, const QIcon& normal_icon, const QString& title) {
  animating_ = false;
  if (!icon_) return;
  // A backup takes the caller's icon; the other kinds take their own drawn icon without a sector
  // (frame -1).
  icon_->setIcon(is_backup ? normal_icon : TaskIcon(id_, -1));
  icon_->setToolTip(title);
}

QIcon TTrayNotifier::TaskIcon(QChar id, int frame) {
  QColor colour;
  // Any id other than 'R', 'V' or 'C' uses the default colour, 'B' among them.
  switch (id.unicode()) {
    case 'R': colour = QColor(0x2e, 0x7d, 0x32); break;
    case 'V': colour = QColor(0x6a, 0x1b, 0x9a); break;
    case 'C': colour = QColor(0xbf, 0x36, 0x0c); break;
    default: colour = QColor(0x15, 0x65, 0xc0); break;
  }
  QIcon icon;
  // One pixmap for each size lets the tray pick the one that fits without scaling.
  for (int size : {16, 22, 32, 48, 64}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a 6% margin on every side, so at size 32 the disc is about 28 pixels wide.
    const QRectF box(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(box);
    if (frame >= 0) {
      // A bright sector that turns with the frames.
      p.setBrush(colour.lighter(170));
      // Qt measures angles in sixteenths of a degree, and a negative span turns clockwise. Frame 0
      // covers 90° down to 30°, and frame 1 covers 30° down to -30°.
      p.drawPie(box, (90 - frame * 60) * 16, -60 * 16);
      p.setBrush(colour);
      // The inner disc, inset by 16% of the size, covers the middle of the sector and leaves a
      // turning ring.
      p.drawEllipse(box.adjusted(size * 0.16, size * 0.16, -size * 0.16, -size * 0.16));
    }
    QFont f;
    f.setBold(true);
    // Size 16 gives 176/20 = 8 pixels and size 64 gives 35; 8 is the smallest size used.
    f.setPixelSize(qMax(8, size * 11 / 20));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QString(id));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

void TTrayNotifier::SetTaskBarState(int state) {
  // An indeterminate state begins with no progress value.
  if (state == tbIndeterminate) progress_ = 0;
  launcher_ = LauncherProgressFor(state, progress_);
  SendLauncherUpdate();
}

void TTrayNotifier::UpdateTaskBar(long long position, long long max_value) {
  progress_ = LauncherProgressValue(position, max_value);
  launcher_.Progress = progress_;
  // The value is always stored, but it is sent only while progress is visible; SetTaskBarState
  // sends it later.
  if (launcher_.Visible) SendLauncherUpdate();
}

void TTrayNotifier::SendLauncherUpdate() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus there is nothing to send to, so progress is not shown at all.
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      "/com/canonical/unity/launcherentry/svmain", "com.canonical.Unity.LauncherEntry", "Update");
  QVariantMap props;
  props.insert("progress", launcher_.Progress);
  props.insert("progress-visible", launcher_.Visible);
  props.insert("urgent", launcher_.Urgent);
  // The desktop-file id names the program's launcher entry that the properties apply to.
  signal << QString("application://") + kLauncherDesktopId << props;
  bus.send(signal);
}

}  // namespace sv
