// The main window's keyboard: page switches, moving entries, editing and
// starting the current task, the log, the menu, hints, closing the window,
// and its status bar.
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QShortcut>
#include <QToolTip>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "main/windows/main_window.h"
#include "ui/show_msg_dialog.h"

namespace sv {

// Each key is a QShortcut owned by the window with window context, so it fires while focus is
// anywhere inside this window. The status bar then gets two labels, the program title and the user
// name.
void TBuMainForm::InstallKeys() {
  const auto key = [this](const QKeySequence& seq, std::function<void()> action) {
    auto* s = new QShortcut(seq, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
  };
  // The kind of the list shown: the backup list or the tool sub-page's.
  const auto shown = [this] {
    // The backup page is main page 0. On the tools page the kind is the tool tab's index plus one,
    // so tab 0 (the one Ctrl+R shows) gives the kind with value 1.
    return pcMain->currentIndex() == 0 ? TTaskKind::Backup
                                       : static_cast<TTaskKind>(pcTools->currentIndex() + 1);
  };
  // Alt+Up and Alt+Down move the selected entries of whichever list is shown, backup or tool.
  key(QKeySequence(Qt::ALT | Qt::Key_Up), [this, shown] { MoveEntries(shown(), true); });
  key(QKeySequence(Qt::ALT | Qt::Key_Down), [this, shown] { MoveEntries(shown(), false); });
  key(QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ShowBackupPage(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ShowToolsPage(0); });
  key(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { ShowToolsPage(1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { ShowToolsPage(2); });
  // Ctrl+E opens the backup task editor on the backup page, else the tool window of the tab shown.
  // Both create a new task when there is no current one.
  key(QKeySequence(Qt::CTRL | Qt::Key_E), [this, shown] {
    if (shown() == TTaskKind::Backup) EditCurrentTask();
    else EditToolTask(shown());
  });
  key(QKeySequence(Qt::Key_Escape), [this] { close(); });
  // Starting and the log act on the page they belong to.
  const auto on_backup_page = [this](std::function<void()> action) {
    // The action is wrapped so that it does nothing unless the backup page is current. Alt+B and
    // Alt+L are dead keys on the tools page.
    return [this, action] {
      if (pcMain->currentIndex() == 0) action();
    };
  };
  key(QKeySequence(Qt::ALT | Qt::Key_B), on_backup_page([this] { StartSelectedBackups(); }));
  key(QKeySequence(Qt::ALT | Qt::Key_L), on_backup_page([this] { ShowCurrentLog(); }));
  for (const auto& [k, kind] : {std::pair{Qt::Key_R, TTaskKind::Restore}, std::pair{Qt::Key_V, TTaskKind::Verify},
                                std::pair{Qt::Key_C, TTaskKind::Cleanup}})
    key(QKeySequence(Qt::ALT | k), [this, shown, kind = kind] {
      // A tool starts only from the tools page with its own tab shown, so Alt+R on the verify tab
      // does nothing. The extra capture `kind = kind` is needed because C++17 lambdas cannot
      // capture structured bindings.
      if (pcMain->currentIndex() == 1 && shown() == kind) StartToolTask(kind);
    });
  key(QKeySequence(Qt::Key_F10), [this] {
    const QList<QAction*> menus = menuBar()->actions();
    // F10 opens the first menu of the bar. A bar without menus ignores the key.
    if (!menus.isEmpty()) menuBar()->setActiveAction(menus.first());
  });
  key(QKeySequence(Qt::Key_F11), [this] { ShowFocusedHint(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_X), [this] { AskKeepRunning(); });

  // Status bar: the program with its version and the user.
  auto* title = new QLabel(QString::fromStdString(GetProgramTitle(3)), this);
  auto* user = new QLabel(QString::fromStdString(GetUserNameText()), this);
  statusBar()->addWidget(title);
  statusBar()->addWidget(user);
}

// Collects the focused widget's tooltip, a line edit's placeholder text and a list's current item
// text, one per line. Returns silently when nothing has focus or every part is empty.
void TBuMainForm::ShowFocusedHint() {
  QWidget* w = focusWidget();
  if (!w) return;
  QStringList lines;
  if (!w->toolTip().isEmpty()) lines << w->toolTip();
  if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->placeholderText().isEmpty())
    lines << edit->placeholderText();
  if (auto* list = qobject_cast<QListWidget*>(w); list && list->currentItem())
    lines << list->currentItem()->text();
  if (lines.isEmpty()) return;
  // The point (0, height) mapped to screen coordinates puts the hint just below the widget's
  // bottom-left corner.
  QToolTip::showText(w->mapToGlobal(QPoint(0, w->height())), lines.join("\n"), w);
}

void TBuMainForm::AskKeepRunning() {
  const QString text = QString::fromStdString(_("Keep running in background"));
  // A set `Answer` hook replaces the dialog, and its result is stored in SysTray directly.
  if (Answer) {
    settings_.SysTray = Answer(text);
    return;
  }
  const int answer = ConfirmYesNoDialogAt(kCenterOnMainForm, text.toStdString(), TMsgDlgBtn::mbYes);
  // Only an explicit Yes or No changes SysTray. Closing the dialog any other way keeps the setting
  // as it was.
  if (answer == mrYes || answer == mrNo) settings_.SysTray = answer == mrYes;
}

}  // namespace sv
