// The main window's keyboard: page switches, moving entries, editing the
// current task, closing the window, and its status bar.
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

#include "foundation/shared_texts.h"
#include "main/windows/main_window.h"

namespace sv {

void TBuMainForm::InstallKeys() {
  const auto key = [this](const QKeySequence& seq, std::function<void()> action) {
    auto* s = new QShortcut(seq, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
  };
  // The kind of the list shown: the backup list or the tool sub-page's.
  const auto shown = [this] {
    return pcMain->currentIndex() == 0 ? TTaskKind::Backup
                                       : static_cast<TTaskKind>(pcTools->currentIndex() + 1);
  };
  key(QKeySequence(Qt::ALT | Qt::Key_Up), [this, shown] { MoveEntries(shown(), true); });
  key(QKeySequence(Qt::ALT | Qt::Key_Down), [this, shown] { MoveEntries(shown(), false); });
  key(QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ShowBackupPage(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ShowToolsPage(0); });
  key(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { ShowToolsPage(1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { ShowToolsPage(2); });
  key(QKeySequence(Qt::CTRL | Qt::Key_E), [this, shown] {
    if (shown() == TTaskKind::Backup) EditCurrentTask();
    else EditToolTask(shown());
  });
  key(QKeySequence(Qt::Key_Escape), [this] { close(); });

  // Status bar: the program with its version and the user.
  auto* title = new QLabel(QString::fromStdString(GetProgramTitle(3)), this);
  auto* user = new QLabel(QString::fromStdString(GetUserNameText()), this);
  statusBar()->addWidget(title);
  statusBar()->addWidget(user);
}

}  // namespace sv
