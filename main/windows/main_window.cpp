/*
 * Runs the main window with its two pages: the backup list with a description panel, and a tab per
 * tool kind (restore, verify, cleanup), switched by two exclusive side buttons. Each list is held
 * in a TTaskListModel filled from the settings; Fill copies a model into its QListWidget, and
 * StoreLists writes all four back. Describe records the selected task's file as the current one in
 * the settings, and the panels show its details. Confirmations and errors go through Answer when
 * that hook is set, instead of dialogs. The constructor also starts the mount watch, session-end
 * handling, the tray icon and the progress listener that feeds the tray tip.
 */
#include "main/windows/main_window.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>


#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/program_identity.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/shared_texts.h"
#include "foundation/date_time.h"
#include "foundation/settings_location.h"
#include "main/date_selection.h"
#include "main/desktop_integration.h"
#include "main/log_files.h"
#include "main/mount_watch.h"
#include "main/session_end.h"
#include "backup/run/forms/window_run_interface.h"
#include "main/tray_texts.h"
#include "main/window_run_tasks.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_tray.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/tool_task_panel.h"
#include "ui/input_text_dialog.h"
#include "ui/msg_dialogs.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

// Adds a button with a translated caption to both a parent and a layout, and returns it so the
// caller can wire it up.
QPushButton* Button(const char* text, QWidget* parent, QLayout* layout) {
  auto* b = new QPushButton(T(text), parent);
  layout->addWidget(b);
  return b;
}

}  // namespace

TBuMainForm::TBuMainForm(TProgramSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      lists_{TTaskListModel(TTaskKind::Backup, settings.TaskDir),
             TTaskListModel(TTaskKind::Restore, settings.TaskDir),
             TTaskListModel(TTaskKind::Verify, settings.TaskDir),
             TTaskListModel(TTaskKind::Cleanup, settings.TaskDir)} {
  // The models start from the lists saved in the settings; StoreLists is the way back.
  List(TTaskKind::Backup).SetEntries(settings.BackupList);
  List(TTaskKind::Restore).SetEntries(settings.RestoreList);
  List(TTaskKind::Verify).SetEntries(settings.VerifyList);
  List(TTaskKind::Cleanup).SetEntries(settings.CleanupList);

  setWindowTitle(Q(MakeWindowCaption(_("Control Panel"))));
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  auto* side = new QVBoxLayout;
  sbBackup = new QPushButton(T("Backups"), central);
  sbTools = new QPushButton(T("Tools"), central);
  // Auto-exclusive checkable buttons act as a radio pair; the page functions set the matching one
  // checked, so clicking either is never needed for that.
  for (QPushButton* b : {sbBackup, sbTools}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    side->addWidget(b);
  }
  side->addStretch();
  row->addLayout(side);

  pcMain = new QStackedWidget(central);
  // Index 0 is the backup page and index 1 the tools; code elsewhere tests currentIndex() == 0 to
  // mean the backup page.
  pcMain->addWidget(BuildBackupPage());
  pcTools = new QTabWidget(central);
  pcTools->addTab(BuildToolList(TTaskKind::Restore), T("Restore files"));
  pcTools->addTab(BuildToolList(TTaskKind::Verify), T("Verify files"));
  pcTools->addTab(BuildToolList(TTaskKind::Cleanup), T("Delete files"));
  pcMain->addWidget(pcTools);
  row->addWidget(pcMain, 1);
  setCentralWidget(central);
  InstallKeys();
  // Kept as a pointer for ShowCurrentLog, which opens logs through the main menu.
  main_menu_ = &InstallMainMenu(*this);

  connect(sbBackup, &QPushButton::clicked, this, [this] { sbBackupClick(); });
  // -1 keeps whichever tool tab was last open.
  connect(sbTools, &QPushButton::clicked, this, [this] { ShowToolsPage(-1); });
  connect(pcTools, &QTabWidget::currentChanged, this, [this](int i) { ShowSubPage(i); });
  resize(DesignedSize());
  WatchVolumes();
  session_end_ = std::make_unique<TSessionEnd>(end_actions_, reinterpret_cast<uintptr_t>(this));
  // Errors of the end actions appear like the window's own, so the Answer hook catches them as
  // well.
  end_actions_.Report.ShowError = [this](const std::string& text) {
    Error(nullptr, QString::fromStdString(text));
  };
  // Created after settings_ and the widgets, because the tray's constructor already reads the
  // form's settings and connects to it.
  tray_ = std::make_unique<TMainTray>(*this);
  // The listener's percent becomes the progress value with an empty action; the end of a run
  // clears the tip.
  progress_listener_ = std::make_unique<ScopedRunProgressListener>(
      [this](const std::string& name, int percent) { SetProgressInfo({}, name, percent); },
      [this] { ClearProgressInfo(); });
  // The tray's drawn icon is used only when the application has no window icon of its own.
  if (QApplication::windowIcon().isNull()) setWindowIcon(TMainTray::StyleIcon(settings_.OldIcon, false));
  ShowBackupPage();
}

TBuMainForm::~TBuMainForm() = default;

void TBuMainForm::WatchVolumes() {
  // A disk plugged in or a share mounted may be the destination shown:
  // describe the task again when the mount table changes.
  mounts_ = std::make_unique<TMountWatch>();
  // A negative descriptor means nothing can be watched, so no notifier is made.
  if (mounts_->Fd() < 0) return;
  // The notifier waits for an exceptional condition on the watch's descriptor, not for readable
  // data.
  auto* notifier = new QSocketNotifier(mounts_->Fd(), QSocketNotifier::Exception, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    // Refresh reports what was added and removed since the last call; a wake-up without a
    // difference does nothing.
    const TMountChange change = mounts_->Refresh();
    if (change.Empty()) return;
    const auto join = [](const std::vector<std::string>& points) {
      std::string text;
      // Joins with commas; for example {"/a", "/b"} gives "/a, /b".
      for (const std::string& p : points) text += (text.empty() ? "" : ", ") + p;
      return text;
    };
    QStringList parts;
    if (!change.Added.empty()) parts << Q(Format(_("Volume added: %s"), {join(change.Added)}));
    if (!change.Removed.empty()) parts << Q(Format(_("Volume removed: %s"), {join(change.Removed)}));
    // The message disappears after 10000 ms.
    statusBar()->showMessage(parts.join("; "), 10000);
    // The panel is described again only when it is on screen with a task in it.
    if (isVisible() && pcMain->currentIndex() == 0 && !settings_.CurrentTask.empty())
      backupPanel->Refresh();
  });
}

// A reference into the settings, so assigning to it changes the stored current file of that kind;
// any kind not listed falls to the backup's.
std::string& TBuMainForm::Current(TTaskKind kind) {
  switch (kind) {
    case TTaskKind::Restore: return settings_.CurrentRest;
    case TTaskKind::Verify: return settings_.CurrentVerify;
    case TTaskKind::Cleanup: return settings_.CurrentClean;
    default: return settings_.CurrentTask;
  }
}

QListWidget* TBuMainForm::Box(TTaskKind kind) {
  // lbTools is indexed by the kind's value minus one, the same offset used in BuildToolList.
  return kind == TTaskKind::Backup ? lbMyBackups : lbTools[static_cast<int>(kind) - 1];
}

QWidget* TBuMainForm::BuildBackupPage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* col = new QVBoxLayout;
  col->addWidget(new QLabel(T("My backup tasks"), page));
  lbMyBackups = new QListWidget(page);
  lbMyBackups->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbMyBackups->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
  col->addWidget(lbMyBackups, 1);

  // Visible only when UpdateFindRow finds the list too long for its height.
  pnFind = new QWidget(page);
  auto* find_row = new QHBoxLayout(pnFind);
  find_row->setContentsMargins(0, 0, 0, 0);
  edFind = new QLineEdit(pnFind);
  edFind->setPlaceholderText(T("Find task"));
  find_row->addWidget(edFind, 1);
  QPushButton* find = Button("Find", pnFind, find_row);
  QPushButton* clear = Button("Clear", pnFind, find_row);
  col->addWidget(pnFind);

  auto* tasks = new QHBoxLayout;
  QPushButton* add = Button("New", page, tasks);
  QPushButton* open = Button("Open", page, tasks);
  QPushButton* edit = Button("Edit", page, tasks);
  tasks->addStretch();
  QPushButton* comment = Button("Insert comments", page, tasks);
  col->addLayout(tasks);
  auto* buttons = new QHBoxLayout;
  QPushButton* sort = Button("Sort", page, buttons);
  QPushButton* up = Button("Up", page, buttons);
  QPushButton* down = Button("Down", page, buttons);
  buttons->addStretch();
  QPushButton* remove = Button("Remove", page, buttons);
  QPushButton* remove_all = Button("Remove all", page, buttons);
  col->addLayout(buttons);
  add->setToolTip(T("Create new backup task"));
  open->setToolTip(T("Select backup task"));
  edit->setToolTip(T("Edit selected backup task"));
  sort->setToolTip(T("Sort alphabetically"));
  up->setToolTip(T("Move selected entries one up"));
  down->setToolTip(T("Move selected entries one down"));
  remove->setToolTip(T("Remove selected entry"));
  remove_all->setToolTip(T("Remove all backup tasks from list"));
  row->addLayout(col, 3);
  backupPanel = new TBackupTaskPanel(page);
  backupPanel->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
  row->addWidget(backupPanel, 2);

  connect(lbMyBackups, &QListWidget::itemClicked, this, [this] {
    const auto sel = Selection(lbMyBackups);
    // With no row selected (for example after a ctrl-click deselect), -1 clears the description.
    Describe(TTaskKind::Backup, sel.empty() ? -1 : lbMyBackups->currentRow());
    search_.FindLast = 0;
  });
  connect(lbMyBackups, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = lbMyBackups->row(item);
    const TTaskListModel& list = List(TTaskKind::Backup);
    if (row < 0 || row >= list.Count()) return;
    // A marked entry is a comment line: a double click edits its text. Cancelling or leaving it
    // empty keeps the old text.
    if (list.Entries()[row].Marked) {
      QString text = Q(list.Entries()[row].Name);
      if (!InputText(lbMyBackups->mapToGlobal(QPoint(0, 0)), T("Edit comment"), T("Description:"), text) ||
          text.isEmpty())
        return;
      // The model is changed through a full copy, then the list is refilled and the same row
      // selected again.
      auto entries = list.Entries();
      entries[row].Name = text.toStdString();
      List(TTaskKind::Backup).SetEntries(entries);
      Fill(TTaskKind::Backup);
      Select(lbMyBackups, {row}, row);
      return;
    }
    // A real task is first made current, so that EditCurrentTask works on this row.
    Describe(TTaskKind::Backup, row);
    EditCurrentTask();
  });
  connect(add, &QPushButton::clicked, this, [this] { NewBackupTask(); });
  connect(open, &QPushButton::clicked, this, [this] { OpenBackupTasks(); });
  connect(edit, &QPushButton::clicked, this, [this] { EditCurrentTask(); });
  connect(sort, &QPushButton::clicked, this, [this] { SortList(TTaskKind::Backup); });
  connect(up, &QPushButton::clicked, this, [this] { MoveEntries(TTaskKind::Backup, true); });
  connect(down, &QPushButton::clicked, this, [this] { MoveEntries(TTaskKind::Backup, false); });
  connect(comment, &QPushButton::clicked, this, [this] { InsertComment(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveEntries(TTaskKind::Backup); });
  connect(remove_all, &QPushButton::clicked, this, [this] { RemoveAll(TTaskKind::Backup); });
  connect(find, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(edFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  connect(clear, &QPushButton::clicked, this, [this] {
    edFind->clear();
    edFind->setFocus();
    search_.FindLast = 0;
  });
  return page;
}

QWidget* TBuMainForm::BuildToolList(TTaskKind kind) {
  // Indexed by the kind's value; the empty first title belongs to Backup, which never comes here.
  static const char* const kTitles[] = {"", "My restore tasks", "My verify tasks", "My cleanup tasks"};
  const int index = static_cast<int>(kind) - 1;
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* col = new QVBoxLayout;
  col->addWidget(new QLabel(T(kTitles[static_cast<int>(kind)]), page));
  auto* box = new QListWidget(page);
  box->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
  lbTools[index] = box;
  col->addWidget(box, 1);
  auto* tasks = new QHBoxLayout;
  QPushButton* add = Button("New", page, tasks);
  QPushButton* open = Button("Open", page, tasks);
  QPushButton* edit = Button("Edit", page, tasks);
  tasks->addStretch();
  col->addLayout(tasks);
  auto* buttons = new QHBoxLayout;
  QPushButton* sort = Button("Sort", page, buttons);
  QPushButton* up = Button("Up", page, buttons);
  QPushButton* down = Button("Down", page, buttons);
  QPushButton* remove = Button("Remove", page, buttons);
  QPushButton* remove_all = Button("Remove all", page, buttons);
  buttons->addStretch();
  col->addLayout(buttons);
  sort->setToolTip(T("Sort alphabetically"));
  up->setToolTip(T("Move entry one up"));
  down->setToolTip(T("Move entry one down"));
  remove->setToolTip(T("Remove selected entry"));
  row->addLayout(col, 3);
  // index 0..2 gives the panel's tool kind in the same order as the tabs.
  toolPanels[index] = new TToolTaskPanel(static_cast<TToolKind>(index), page);
  toolPanels[index]->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  row->addWidget(toolPanels[index], 2);

  connect(box, &QListWidget::itemClicked, this, [this, kind, box] {
    const int row = box->currentRow();
    // Only restore entries are checked on click: a missing file is reported, dropped from the
    // list, and the restore tab is rebuilt.
    if (kind == TTaskKind::Restore && row >= 0) {
      const std::string file = List(kind).Resolve(List(kind).Entries()[row].Name);
      if (!IsRegularFile(file)) {
        Error(box, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {file})));
        List(kind).Remove({row});
        ShowToolsPage(0);
        return;
      }
    }
    Describe(kind, row);
  });
  connect(box, &QListWidget::itemDoubleClicked, this, [this, kind, box] {
    Describe(kind, box->currentRow());
    EditToolTask(kind);
  });
  connect(add, &QPushButton::clicked, this, [this, kind] { NewToolTask(kind); });
  connect(open, &QPushButton::clicked, this, [this, kind] { OpenToolTasks(kind); });
  connect(edit, &QPushButton::clicked, this, [this, kind] { EditToolTask(kind); });
  connect(sort, &QPushButton::clicked, this, [this, kind] { SortList(kind); });
  connect(up, &QPushButton::clicked, this, [this, kind] { MoveEntries(kind, true); });
  connect(down, &QPushButton::clicked, this, [this, kind] { MoveEntries(kind, false); });
  connect(remove, &QPushButton::clicked, this, [this, kind] { RemoveEntries(kind); });
  connect(remove_all, &QPushButton::clicked, this, [this, kind] { RemoveAll(kind); });
  return page;
}

void TBuMainForm::Fill(TTaskKind kind) {
  QListWidget* box = Box(kind);
  // Signals are blocked so that clearing and refilling does not reach the click and selection
  // handlers.
  const QSignalBlocker block(box);
  box->clear();
  for (const TTaskListEntry& e : List(kind).Entries()) {
    auto* item = new QListWidgetItem(Q(e.Name), box);
    // Comment lines are shown bold on the alternate background.
    if (e.Marked) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
      item->setBackground(palette().alternateBase());
    }
  }
}

void TBuMainForm::Describe(TTaskKind kind, int index) {
  const auto& entries = List(kind).Entries();
  // A row out of range or a comment line leaves nothing current to describe.
  if (index < 0 || index >= static_cast<int>(entries.size()) || entries[index].Marked) {
    ClearDescription(kind);
    return;
  }
  const std::string file = List(kind).Resolve(entries[index].Name);
  // Set before the panel runs, so a described task is current by the time the panel returns.
  Current(kind) = file;
  if (kind == TTaskKind::Backup) {
    // A missing file describes nothing and is no longer current; one that
    // cannot be read stays current so that it can still be edited.
    if (!backupPanel->Describe(file, settings_.AutoTasks).TaskFile.empty()) return;
  } else if (toolPanels[static_cast<int>(kind) - 1]
                 ->Describe(file)
                 .Described) {
    return;
  }
  // Reached only when the panel could not describe the file.
  Current(kind).clear();
}

void TBuMainForm::ClearDescription(TTaskKind kind) {
  if (kind == TTaskKind::Backup) backupPanel->Describe({}, settings_.AutoTasks);
  else toolPanels[static_cast<int>(kind) - 1]->Describe({});
}

void TBuMainForm::Refresh(TTaskKind kind) {
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

// Rows come back in ascending order, which Move and Remove receive unchanged.
std::vector<int> TBuMainForm::Selection(QListWidget* box) const {
  std::vector<int> rows;
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TBuMainForm::Select(QListWidget* box, const std::vector<int>& rows, int current) {
  box->clearSelection();
  // Rows outside the list are skipped; a current of -1 leaves no current row.
  if (current >= 0 && current < box->count()) box->setCurrentRow(current);
  for (int r : rows)
    if (r >= 0 && r < box->count()) box->item(r)->setSelected(true);
}

bool TBuMainForm::Confirm(QWidget* near, const QString& text) {
  // The dialog opens at the top-right corner of `near`; with no widget it gets a default point.
  return ConfirmAt(near ? near->mapToGlobal(near->rect().topRight()) : QPoint(), text);
}

bool TBuMainForm::ConfirmAt(QPoint at, const QString& text) {
  // When set, Answer decides in place of the dialog; Error below calls it too but ignores its
  // result.
  if (Answer) return Answer(text);
  return MessageDialogPos("", text.toStdString(), TMsgDlgType::mtConfirmation,
                          MsgDlgButton(TMsgDlgBtn::mbYes) | MsgDlgButton(TMsgDlgBtn::mbNo),
                          TMsgDlgBtn::mbYes, at, 0) == mrYes;
}

void TBuMainForm::Error(QWidget* near, const QString& text) {
  if (Answer) {
    Answer(text);
    return;
  }
  ErrorMessageBoxAt(near ? near->mapToGlobal(near->rect().bottomLeft()) : QPoint(), "",
                    text.toStdString());
}

void TBuMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Old logs are cleared once per run, on the first show; later shows only select the current task
  // again.
  if (!shown_) {
    shown_ = true;
    DeleteOldLogsAtStart();
  }
  if (pcMain->currentIndex() == 0) SelectCurrentTask();
}

int TBuMainForm::DeleteOldLogsAtStart() {
  const TDateSelection& sel = settings_.Settings.LogSettings.LogDelSettings;
  // Only an age counted back from now: a fixed day (the stored date is the
  // day the settings were read) would take every log of the past unasked.
  if (sel.Auto != 2 || sel.Mode < duDays || sel.Mode > duYears || sel.Count <= 0) return 0;
  // An empty log directory in the settings means the program's default one.
  const std::string dir = settings_.LogDir.empty() ? GetLogDir() : settings_.LogDir;
  return DeleteOldLogs(dir, sel, Now(), settings_.DefaultLogName);
}

void TBuMainForm::closeEvent(QCloseEvent* event) {
  // Taken before the base handler runs, so that this close is known to come from a shown window.
  const bool was_visible = isVisible();
  QMainWindow::closeEvent(event);
  // The entry that starts the program at login follows the own schedules
  // and "Keep running in background".
  if (was_visible) UpdateAutostart();
  // Without a tray icon, or unless the user keeps it running there,
  // closing the window ends the program.
  if (!tray_->Available() || !settings_.SysTray) QApplication::quit();
}

void TBuMainForm::UpdateAutostart() {
  // When UpdatesAutostart is off, the login entry is left untouched.
  if (!UpdatesAutostart) return;
  TAutostartState state;
  state.Program = AppPath() + AppName();
  state.AutoActive = settings_.AutoActive;
  state.KeepRunning = settings_.SysTray;
  state.NeedsAdmin = AutostartNeedsAdmin(settings_.AutoTasks, UserMayBeRoot());
  UpdateAutostartLink(state);
}

QSize TBuMainForm::DesignedSize() const {
  // 140 average character widths by 34 lines, so the size follows the font.
  return {fontMetrics().averageCharWidth() * 140, fontMetrics().height() * 34};
}

void TBuMainForm::ShowCurrentLog() {
  std::string log;
  try {
    log = SelectedTaskLogName(false, 0, settings_.CurrentTask, {}, {}, {});
  } catch (const std::exception&) {
    // An unreadable task file: the program's log instead.
  }
  main_menu_->ShowLog(log, false);
}

void TBuMainForm::ResetProgram() {
  // The window is restored to normal first, so the default view applies to a normal window.
  if (isMinimized() || isMaximized()) showNormal();
  SetDefaultView(1 | 2);
  UpdateAutostart();
  show();
  raise();
  activateWindow();
  ShowBackupPage();
}

void TBuMainForm::SetProgressInfo(const std::string& action, const std::string& name,
                                  double progress) {
  tray_->SetProgressInfo(ProgressInfoText(action, name, progress));
}

void TBuMainForm::ClearProgressInfo() { tray_->SetProgressInfo({}); }

void TBuMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  UpdateFindRow();
}

void TBuMainForm::UpdateFindRow() {
  const int count = List(TTaskKind::Backup).Count();
  // A size hint of 0 or -1 for an empty list is raised to 1, which keeps `needed` from going to 0
  // or below.
  const int needed = count * std::max(lbMyBackups->sizeHintForRow(0), 1);
  // Before the window is laid out the list has no height to compare with.
  // The row itself takes height from the list when shown: only a list that
  // overflows without it shows it.
  const int room = lbMyBackups->viewport()->height() + (pnFind->isVisible() ? pnFind->height() : 0);
  // For example 20 entries at 18 px need 360 px; a 300 px view plus a 30 px find row gives 330, so
  // the row is shown.
  pnFind->setVisible(lbMyBackups->isVisible() && count > 0 && needed > room);
}

void TBuMainForm::ShowBackupPage() {
  sbBackup->setChecked(true);
  // Page 0 is the backup page; the list is refilled from the model on every visit.
  pcMain->setCurrentIndex(0);
  Fill(TTaskKind::Backup);
  SelectCurrentTask();
}

void TBuMainForm::ShowToolsPage(int index) {
  sbTools->setChecked(true);
  pcMain->setCurrentIndex(1);
  if (index >= 0 && index != pcTools->currentIndex()) {
    pcTools->setCurrentIndex(index);  // refreshes through currentChanged
    return;
  }
  // Reached when the tab is already the right one, which currentChanged would not report.
  ShowSubPage(pcTools->currentIndex());
}

void TBuMainForm::ShowSubPage(int index) {
  // Tab index plus one gives the kind: tab 0 is Restore.
  const TTaskKind kind = static_cast<TTaskKind>(index + 1);
  TTaskListModel& list = List(kind);
  list.Normalise();
  Fill(kind);
  if (list.Count() == 0) {
    ClearDescription(kind);
    return;
  }
  // A current file missing from the list falls back to the first row.
  const int at = std::max(list.IndexOfFile(Current(kind)), 0);
  Select(Box(kind), {at}, at);
  Describe(kind, at);
}

bool TBuMainForm::SelectCurrentTask() {
  TTaskListModel& list = List(TTaskKind::Backup);
  lbMyBackups->clearSelection();
  UpdateFindRow();
  // If the current task is not in the list, the first row that is not a comment is chosen; for
  // [comment, A, B] that is A, at index 1.
  int at = list.IndexOfFile(settings_.CurrentTask);
  if (at < 0) {
    const auto& e = list.Entries();
    for (int i = 0; i < list.Count() && at < 0; ++i)
      if (!e[i].Marked) at = i;
  }
  if (at < 0) {
    ClearDescription(TTaskKind::Backup);
    return false;
  }
  Select(lbMyBackups, {at}, at);
  Describe(TTaskKind::Backup, at);
  return true;
}

bool TBuMainForm::AddExistingTask(const std::string& file) {
  // Only an existing regular file is added, and only then does it become current.
  if (!IsRegularFile(file)) return false;
  List(TTaskKind::Backup).Place(file, -1);
  settings_.CurrentTask = file;
  return true;
}

void TBuMainForm::SortList(TTaskKind kind) {
  QListWidget* box = Box(kind);
  if (List(kind).Count() == 0) return;
  if (!Confirm(box, T("Sort tasks alphabetically?"))) return;
  const int keep = box->currentRow();
  // Sort returns the new row of the kept entry; the backup list shows no selection for -1, while
  // tool lists fall back to row 0.
  const int now = List(kind).Sort(keep);
  Fill(kind);
  if (kind == TTaskKind::Backup) Select(box, now >= 0 ? std::vector<int>{now} : std::vector<int>{}, now);
  else Select(box, {std::max(now, 0)}, std::max(now, 0));
}

void TBuMainForm::MoveEntries(TTaskKind kind, bool up) {
  QListWidget* box = Box(kind);
  // Move returns the new rows of the moved entries, and the first of them becomes current.
  const std::vector<int> moved = List(kind).Move(Selection(box), up);
  Fill(kind);
  Select(box, moved, moved.empty() ? -1 : moved.front());
}

void TBuMainForm::RemoveEntries(TTaskKind kind) {
  QListWidget* box = Box(kind);
  const std::vector<int> sel = Selection(box);
  if (sel.empty()) return;
  if (!Confirm(box, T("Remove selected items from list?"))) return;
  // Remove returns the file that should now be current, which the refreshed page then selects.
  Current(kind) = List(kind).Remove(sel);
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::RemoveAll(TTaskKind kind) {
  QListWidget* box = Box(kind);
  QString text = T("Remove all items from list?");
  // Emptying the backup list asks a second question in the same dialog.
  if (kind == TTaskKind::Backup) text += "\r\n" + T("Are you sure you wish to do this?");
  if (!Confirm(box, text)) return;
  List(kind).SetEntries({});
  Current(kind).clear();
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::InsertComment() {
  // Comment lines start with "==> " unless the user deletes it.
  QString text = "==> ";
  const QPoint at = lbMyBackups->mapToGlobal(QPoint(0, 0));
  if (!InputText(at, T("Insert comment line"), T("Description:"), text) || text.isEmpty()) return;
  const int row = lbMyBackups->currentRow();
  // With no current row, the comment goes in at the top.
  List(TTaskKind::Backup).InsertComment(text.toStdString(), row < 0 ? 0 : row);
  Fill(TTaskKind::Backup);
  SelectCurrentTask();
}

void TBuMainForm::FindNext() {
  std::string message;
  // A negative result comes with the message to show.
  const int found = search_.Next(List(TTaskKind::Backup), edFind->text().toStdString(), message);
  if (found < 0) {
    Error(edFind, Q(message));
    return;
  }
  const TTaskListEntry& e = List(TTaskKind::Backup).Entries()[found];
  // A comment line found by the search is only selected, since there is nothing to describe.
  if (e.Marked) {
    Select(lbMyBackups, {found}, found);
    ClearDescription(TTaskKind::Backup);
    return;
  }
  // Making the found task current lets SelectCurrentTask locate it through IndexOfFile.
  settings_.CurrentTask = List(TTaskKind::Backup).Resolve(e.Name);
  SelectCurrentTask();
}

// Copies the models back into the settings, the reverse of the constructor's SetEntries calls.
void TBuMainForm::StoreLists() {
  settings_.BackupList = List(TTaskKind::Backup).Entries();
  settings_.RestoreList = List(TTaskKind::Restore).Entries();
  settings_.VerifyList = List(TTaskKind::Verify).Entries();
  settings_.CleanupList = List(TTaskKind::Cleanup).Entries();
}

}  // namespace sv
