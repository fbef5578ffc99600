/*
 * Draws the tray icon in code and runs the tray menu, both wired to the main form. The constructor
 * stops before making the menu or the icon when the desktop has no tray, so Available() is false,
 * Menu() returns null and every later call checks icon_ or menu_ first. The main menu is built
 * once, while its "Start backups" and tool submenus refill themselves from the form's schedules
 * and lists each time the menu opens. The style choice is shared three ways: style_, the form's
 * settings and the "OldIcon" key of the settings file, which SetStyle and the style actions keep
 * in step. The tooltip is the program's title followed by the current progress text.
 */
#include "main/windows/main_tray.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/date_time.h"
#include "foundation/exceptions.h"
#include "foundation/path_utils.h"
#include "foundation/ini_file.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "main/tray_texts.h"
#include "main/windows/main_window.h"
#include "main/windows/start_dialogs.h"
#include "ui/dialog_support.h"
#include "ui/info_dialog.h"
#include "ui/msg_dialog_rules.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

// A round badge with an arrow pointing down into a tray: the colours of
// the styles, drawn so that they need no image files and scale to any size.
QPixmap DrawIcon(int size, int style, bool error) {
  // Every size is painted from the same fractions of `size`, so all pixmaps have the same shape at
  // each resolution.
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // An error always takes the error badge colour, whatever the style; otherwise style 2 has a
  // colour of its own and styles 0 and 1 share one.
  const QColor badge = error ? QColor(0xC6, 0x28, 0x28) : style == 2 ? QColor(0x2E, 0x7D, 0x32)
                                                                     : QColor(0x15, 0x65, 0xC0);
  // Only style 1 changes the arrow colour; styles 0 and 2 use white.
  const QColor arrow = style == 1 ? QColor(0xFF, 0xD5, 0x4F) : Qt::white;
  const qreal s = size;
  if (style == 2) p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.12, s * 0.12);
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  // Style 2 is a rounded square and the others a circle, with a slightly larger inset for the
  // square (0.06 against 0.04 of the size).
  if (style == 2) p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.12, s * 0.12);
  else p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
  // The arrow is one closed outline: a shaft from 0.40 to 0.60 of the width, down to 0.48 of the
  // height, then a head from 0.26 to 0.74 with its tip at 0.72.
  QPainterPath path;
  path.moveTo(s * 0.40, s * 0.20);
  path.lineTo(s * 0.60, s * 0.20);
  path.lineTo(s * 0.60, s * 0.48);
  path.lineTo(s * 0.74, s * 0.48);
  path.lineTo(s * 0.50, s * 0.72);
  path.lineTo(s * 0.26, s * 0.48);
  path.lineTo(s * 0.40, s * 0.48);
  path.closeSubpath();
  p.setBrush(arrow);
  p.drawPath(path);
  // The bar under the arrow stands for the tray it points into.
  p.fillRect(QRectF(s * 0.26, s * 0.76, s * 0.48, s * 0.07), arrow);
  return pm;
}

}  // namespace

QIcon TMainTray::StyleIcon(int style, bool error) {
  QIcon icon;
  // Several sizes let QIcon choose the pixmap nearest to the size the tray asks for, instead of
  // scaling one image.
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(DrawIcon(size, style, error));
  return icon;
}

int TMainTray::StoredStyle(const std::string& settings_file) {
  if (settings_file.empty()) return 0;
  try {
    // Any value outside 0..2 counts as 0; for example a stored 5 gives the white arrow. A read
    // error also gives 0.
    const int style = TUnicodeIniFile::CreateForRead(settings_file).ReadInteger("Config", "OldIcon", 0);
    return style < 0 || style > 2 ? 0 : style;
  } catch (const Exception&) {
    return 0;
  }
}

TMainTray::TMainTray(TBuMainForm& form) : form_(form) {
  // Read even when there is no tray, so that SetStyle and the window icon start from the stored
  // choice.
  style_ = form.Settings().OldIcon;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  // Created without a parent, so the unique_ptr alone owns the menu.
  menu_ = std::make_unique<QMenu>();
  BuildMenu();
  // Parented to the form, so Qt deletes the icon along with it; icon_ therefore stays a plain
  // pointer.
  icon_ = new QSystemTrayIcon(StyleIcon(style_, false), &form_);
  // No context menu of the icon's own: the right button decides between the
  // menu and the question for the shown windows.
  QObject::connect(icon_, &QSystemTrayIcon::activated, &form_,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) Clicked();
                     if (reason == QSystemTrayIcon::Context) RightClicked(QCursor::pos());
                     // A double click always brings the window.
                     if (reason == QSystemTrayIcon::DoubleClick) {
                       form_.show();
                       form_.raise();
                       form_.activateWindow();
                     }
                   });
  // Set before show(), so the icon never appears without its tip.
  UpdateTip();
  icon_->show();
  // The window may go while the program stays in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
}

// Defined here rather than in the header, where QMenu is only forward-declared and unique_ptr
// could not delete it.
TMainTray::~TMainTray() = default;

void TMainTray::BuildMenu() {
  QMenu* m = menu_.get();
  // The bold first entry brings the window up on the backup page, just like "Control Panel" in the
  // tray info.
  QAction* main = m->addAction(QStringLiteral("Savrin"));
  QFont bold = main->font();
  bold.setBold(true);
  main->setFont(bold);
  QObject::connect(main, &QAction::triggered, &form_, [this] {
    form_.show();
    form_.raise();
    form_.activateWindow();
    form_.ShowBackupPage();
  });
  m->addSeparator();
  QMenu* start = m->addMenu(T("Start backups"));
  // Rebuilt each time the menu opens: the own schedules may have changed.
  QObject::connect(m, &QMenu::aboutToShow, &form_, [this, start] {
    // The old entries go first; with no schedules the submenu is disabled rather than left empty.
    start->clear();
    const std::vector<TTrayScheduleEntry> entries = StartBackupsMenu(form_.Settings().AutoTasks);
    start->setEnabled(!entries.empty());
    for (const TTrayScheduleEntry& e : entries) {
      // The tag is copied into the lambda, so each entry keeps its own schedule number after
      // `entries` is gone.
      const int tag = e.Tag;
      QObject::connect(start->addAction(Q(e.Caption)), &QAction::triggered, &form_,
                       [this, tag] { StartBackups(tag); });
    }
  });
  m->addSeparator();
  static const char* const kTools[] = {"Restore", "Verify", "Cleanup"};
  for (int i = 0; i < 3; ++i) {
    QMenu* sub = m->addMenu(T(kTools[i]));
    // i + 1 skips the Backup kind, so indices 0..2 give the three tool kinds in the order of
    // kTools.
    const TTaskKind kind = static_cast<TTaskKind>(i + 1);
    QObject::connect(sub->addAction(T("Open dialog ...")), &QAction::triggered, &form_,
                     [this, kind] { form_.NewToolTask(kind); });
    // The list's tasks below, as the list holds them when the menu opens.
    QObject::connect(sub, &QMenu::aboutToShow, &form_, [this, sub, kind] {
      const QList<QAction*> actions = sub->actions();
      // Starting at 1 keeps "Open dialog ..." and drops everything after it, including the
      // separator; removeAction does not delete an action, hence the delete.
      for (int a = 1; a < actions.size(); ++a) {
        sub->removeAction(actions[a]);
        delete actions[a];
      }
      const TTaskListModel& list = form_.List(kind);
      if (list.Count() > 0) sub->addSeparator();
      for (const TTaskListEntry& e : list.Entries()) {
        // Resolved now and captured by value, so the entry opens the file that was listed when the
        // menu opened.
        const std::string file = list.Resolve(e.Name);
        QObject::connect(sub->addAction(Q(e.Name)), &QAction::triggered, &form_,
                         [this, kind, file] { form_.OpenToolTaskFile(kind, file); });
      }
    });
  }
  m->addSeparator();
  // Standby, shutdown and logoff, with or without the logoff schedules
  // before; the error mask decides after a backup whether the action follows.
  auto item = [this](QMenu* sub, const char* text, const char* name, std::function<void()> f) {
    QAction* a = sub->addAction(T(text));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, &form_, std::move(f));
  };
  QMenu* standby = m->addMenu(T("Standby"));
  item(standby, "with backup", "itStandbyBackup", [this] { form_.BackupThenSuspend(smStandby); });
  item(standby, "without backup", "itStandby", [this] { form_.DoSuspend(smStandby); });
  QMenu* down = m->addMenu(T("Shutdown"));
  item(down, "with backup", "itShutdownBackup", [this] { form_.BackupThenDown(dmShutdown); });
  item(down, "with backup then hybrid sleep", "itHybridBackup",
       [this] { form_.BackupThenDown(dmHybrid); });
  item(down, "with backup then restart", "itRestartBackup", [this] { form_.BackupThenDown(dmRestart); });
  item(down, "without backup", "itShutdown", [this] { form_.ShutdownWithoutBackup(dmPowerOff); });
  item(down, "and allow hybrid sleep", "itHybrid", [this] { form_.ShutdownWithoutBackup(dmHybrid); });
  item(down, "and restart", "itRestart", [this] { form_.ShutdownWithoutBackup(dmRestart); });
  QMenu* logoff = m->addMenu(T("Logoff"));
  item(logoff, "with backup", "itLogoffBackup", [this] { form_.BackupThenDown(dmLogOff); });
  item(logoff, "without backup", "itLogoff", [this] { form_.ShutdownWithoutBackup(dmLogOff); });
  m->addSeparator();
  QMenu* show = m->addMenu(T("Show"));
  QObject::connect(show->addAction(T("Log file")), &QAction::triggered, &form_,
                   [this] { form_.ShowCurrentLog(); });
  QObject::connect(show->addAction(T("Version info")), &QAction::triggered, &form_, [] {
    InfoDialog(GetProgramTitle(3) + "\r\n" + GetOwnerLine());
  });
  QMenu* styles = m->addMenu(T("Taskbar icon"));
  // The group makes the three style actions mutually exclusive; SetStyle also sets their check
  // marks directly.
  auto* group = new QActionGroup(styles);
  static const char* const kStyles[] = {"White arrow", "Yellow arrow", "Old-style"};
  for (int i = 0; i < 3; ++i) {
    styles_[i] = styles->addAction(StyleIcon(i, false), T(kStyles[i]));
    styles_[i]->setCheckable(true);
    styles_[i]->setChecked(i == style_);
    group->addAction(styles_[i]);
    QObject::connect(styles_[i], &QAction::triggered, &form_, [this, i] {
      SetStyle(i);
      // At once: the choice survives a crash.
      try {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(form_.Settings().IniName, false);
        ini.WriteInteger("Config", "OldIcon", i);
        ini.Close();
      } catch (const Exception& e) {
        ErrorDialog(e.what());
      }
    });
  }
  m->addSeparator();
  QObject::connect(m->addAction(T("Reset program")), &QAction::triggered, &form_,
                   [this] { form_.ResetProgram(); });
  QObject::connect(m->addAction(T("Quit program")), &QAction::triggered, &form_,
                   [] { QApplication::quit(); });
}

// Tag 0 stands for all; tag n refers to autos[n - 1], so tag 2 is the second schedule.
// Out-of-range tags and schedules without a task file return before any dialog.
void TMainTray::StartBackups(int tag) {
  const std::vector<TAutoTask>& autos = form_.Settings().AutoTasks;
  std::vector<std::string> tasks;
  std::string name;
  if (tag == 0) {
    // Every schedule started by request whose weekday is today.
    for (const TAutoTask& a : autos)
      if (!a.TaskPath.empty() && a.BuProcess == asByRequest && a.WeekdayInSchedule(Today()))
        tasks.push_back(a.TaskPath);
    name = _("all");
  } else if (tag >= 1 && tag <= static_cast<int>(autos.size()) && !autos[tag - 1].TaskPath.empty()) {
    tasks.push_back(autos[tag - 1].TaskPath);
    name = autos[tag - 1].TaskName;
  } else {
    return;
  }
  const int answer = ShowStartNowDialog(QCursor::pos(), name);
  if (answer == kStartNowCancel) return;
  // Kept alive until the function returns, which covers the end actions as well as the runs.
  TBuMainForm::TBusy busy(form_);
  TBuResult result = brOK;
  int state = 0;
  // Tasks run one after another, each in a new progress window. `state` is shared by all runs and
  // then passed to the end action.
  for (const std::string& task : tasks) {
    TZeigFortschritt window(&form_, DialogIcons());
    TWindowRunInterface ui(window);
    const TBuResult r =
        form_.RunInWindow(ui, [&ui, &task] { return StartDirectBackupInWindow(ui, task); }, &state);
    if (r == brError) result = brError;
    // The first error or a "cancel all" ends the loop; `result` becomes brError after any error
    // and stays brOK otherwise.
    if (r == brError || ui.CancelAll()) break;
  }
  // The start-now dialog's standby or hibernation under the error mask.
  if (answer == kStartNowStandby) form_.EndActions().BackupThenSuspend(smStandby, result, state);
  else if (answer == kStartNowHibernate) form_.EndActions().BackupThenSuspend(smHibernate, result, state);
}

void TMainTray::Clicked() {
  // The window counts as in front only when it is visible, not minimized and active.
  if (form_.isVisible() && !form_.isMinimized() && form_.isActiveWindow()) {
    // Back to the tray, when the user keeps the program running there.
    if (form_.Settings().SysTray) form_.hide();
    return;
  }
  // A hidden window is not shown by a single click; the schedule overview appears instead, and its
  // button leads to the window.
  if (!form_.isVisible()) {
    ShowTrayInfo();
    return;
  }
  // A visible window that is minimized or not active is restored and brought forward.
  if (form_.isMinimized()) form_.showNormal();
  form_.show();
  form_.raise();
  form_.activateWindow();
}

void TMainTray::RightClicked(QPoint at) {
  // Which action the right button takes is decided by the form at click time.
  if (form_.ProgramWindowShown()) form_.AskDefaultPositionAt(at);
  else if (menu_) menu_->popup(at);
}

void TMainTray::ShowTrayInfo() {
  // While the info dialog is open, further clicks return here instead of opening a second one.
  if (info_open_) return;
  info_open_ = true;
  // Near the corner of the screen where the tray usually is.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, a fixed 1024x768 area stands in, so `at` is always defined.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // 50 pixels up and left from the bottom-right corner of the usable area.
  const QPoint at = area.bottomRight() - QPoint(50, 50);
  const int answer = ShowInfoDialog(Q(ProgramTitle()), Q(ScheduleOverviewText(form_.Settings().AutoTasks)),
                                    T("Control Panel"), nullptr, false, false, true, at);
  info_open_ = false;
  // mrYes is the "Control Panel" button; any other answer only closes the overview.
  if (answer == mrYes) {
    form_.show();
    form_.raise();
    form_.activateWindow();
    form_.ShowBackupPage();
  }
}

void TMainTray::SetProgressInfo(const std::string& info) {
  progress_ = info;
  UpdateTip();
}

void TMainTray::SetError(bool error) {
  error_ = error;
  // Without a tray only error_ changes, and a later SetStyle still draws with it.
  if (icon_) icon_->setIcon(StyleIcon(style_, error_));
}

void TMainTray::SetStyle(int style) {
  // Clamped in the same way as StoredStyle, so -1 or 3 falls back to 0.
  style_ = style < 0 || style > 2 ? 0 : style;
  form_.Settings().OldIcon = style_;
  // styles_ stays all null when there is no tray, because BuildMenu never ran.
  for (int i = 0; i < 3; ++i)
    if (styles_[i]) styles_[i]->setChecked(i == style_);
  if (icon_) icon_->setIcon(StyleIcon(style_, error_));
}

void TMainTray::UpdateTip() {
  // Tooltips break lines on "\n", so the CRLF pairs of the title and progress texts are converted;
  // with empty progress the tip is just the title.
  if (icon_) icon_->setToolTip(Q(ProgramTitle() + progress_).replace("\r\n", "\n"));
}

}  // namespace sv
