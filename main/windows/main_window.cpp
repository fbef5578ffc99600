#include "main/windows/main_window.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "ui/input_text_dialog.h"
#include "ui/msg_dialogs.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

bool FileThere(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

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
  setWindowTitle("Savrin");
  List(TTaskKind::Backup).SetEntries(settings.BackupList);
  List(TTaskKind::Restore).SetEntries(settings.RestoreList);
  List(TTaskKind::Verify).SetEntries(settings.VerifyList);
  List(TTaskKind::Cleanup).SetEntries(settings.CleanupList);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  auto* side = new QVBoxLayout;
  sbBackup = new QPushButton(T("Backups"), central);
  sbTools = new QPushButton(T("Tools"), central);
  for (QPushButton* b : {sbBackup, sbTools}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    side->addWidget(b);
  }
  side->addStretch();
  row->addLayout(side);

  pcMain = new QStackedWidget(central);
  pcMain->addWidget(BuildBackupPage());
  pcTools = new QTabWidget(central);
  pcTools->addTab(BuildToolList(TTaskKind::Restore), T("Restore files"));
  pcTools->addTab(BuildToolList(TTaskKind::Verify), T("Verify files"));
  pcTools->addTab(BuildToolList(TTaskKind::Cleanup), T("Delete files"));
  pcMain->addWidget(pcTools);
  row->addWidget(pcMain, 3);

  lbDescription = new QLabel(central);
  lbDescription->setWordWrap(true);
  lbDescription->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lbDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lbDescription->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  row->addWidget(lbDescription, 2);
  setCentralWidget(central);

  connect(sbBackup, &QPushButton::clicked, this, [this] { ShowBackupPage(); });
  connect(sbTools, &QPushButton::clicked, this, [this] { ShowToolsPage(-1); });
  connect(pcTools, &QTabWidget::currentChanged, this, [this](int i) { ShowSubPage(i); });
  resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 30);
  ShowBackupPage();
}

std::string& TBuMainForm::Current(TTaskKind kind) {
  switch (kind) {
    case TTaskKind::Restore: return settings_.CurrentRest;
    case TTaskKind::Verify: return settings_.CurrentVerify;
    case TTaskKind::Cleanup: return settings_.CurrentClean;
    default: return settings_.CurrentTask;
  }
}

QListWidget* TBuMainForm::Box(TTaskKind kind) {
  return kind == TTaskKind::Backup ? lbMyBackups : lbTools[static_cast<int>(kind) - 1];
}

QWidget* TBuMainForm::BuildBackupPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  col->addWidget(new QLabel(T("My backup tasks"), page));
  lbMyBackups = new QListWidget(page);
  lbMyBackups->setSelectionMode(QAbstractItemView::ExtendedSelection);
  col->addWidget(lbMyBackups, 1);

  pnFind = new QWidget(page);
  auto* find_row = new QHBoxLayout(pnFind);
  find_row->setContentsMargins(0, 0, 0, 0);
  edFind = new QLineEdit(pnFind);
  edFind->setPlaceholderText(T("Find task"));
  find_row->addWidget(edFind, 1);
  QPushButton* find = Button("Find", pnFind, find_row);
  QPushButton* clear = Button("Clear", pnFind, find_row);
  col->addWidget(pnFind);

  auto* buttons = new QHBoxLayout;
  QPushButton* sort = Button("Sort", page, buttons);
  QPushButton* up = Button("Up", page, buttons);
  QPushButton* down = Button("Down", page, buttons);
  QPushButton* comment = Button("Insert comments", page, buttons);
  QPushButton* remove = Button("Remove", page, buttons);
  QPushButton* remove_all = Button("Remove all", page, buttons);
  buttons->addStretch();
  col->addLayout(buttons);
  sort->setToolTip(T("Sort alphabetically"));
  up->setToolTip(T("Move selected entries one up"));
  down->setToolTip(T("Move selected entries one down"));
  remove->setToolTip(T("Remove selected entry"));
  remove_all->setToolTip(T("Remove all backup tasks from list"));

  connect(lbMyBackups, &QListWidget::itemClicked, this, [this] {
    const auto sel = Selection(lbMyBackups);
    Describe(TTaskKind::Backup, sel.empty() ? -1 : lbMyBackups->currentRow());
    search_.FindLast = 0;
  });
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
  static const char* const kTitles[] = {"", "My restore tasks", "My verify tasks", "My cleanup tasks"};
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  col->addWidget(new QLabel(T(kTitles[static_cast<int>(kind)]), page));
  auto* box = new QListWidget(page);
  lbTools[static_cast<int>(kind) - 1] = box;
  col->addWidget(box, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* sort = Button("Sort", page, buttons);
  QPushButton* up = Button("Up", page, buttons);
  QPushButton* down = Button("Down", page, buttons);
  QPushButton* remove = Button("Remove", page, buttons);
  QPushButton* remove_all = Button("Remove all", page, buttons);
  buttons->addStretch();
  col->addLayout(buttons);
  up->setToolTip(T("Move entry one up"));
  down->setToolTip(T("Move entry one down"));
  connect(box, &QListWidget::itemClicked, this, [this, kind, box] {
    const int row = box->currentRow();
    if (kind == TTaskKind::Restore && row >= 0) {
      const std::string file = List(kind).Resolve(List(kind).Entries()[row].Name);
      if (!FileThere(file)) {
        Error(box, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {file})));
        List(kind).Remove({row});
        ShowToolsPage(0);
        return;
      }
    }
    Describe(kind, row);
  });
  connect(sort, &QPushButton::clicked, this, [this, kind] { SortList(kind); });
  connect(up, &QPushButton::clicked, this, [this, kind] { MoveEntries(kind, true); });
  connect(down, &QPushButton::clicked, this, [this, kind] { MoveEntries(kind, false); });
  connect(remove, &QPushButton::clicked, this, [this, kind] { RemoveEntries(kind); });
  connect(remove_all, &QPushButton::clicked, this, [this, kind] { RemoveAll(kind); });
  return page;
}

void TBuMainForm::Fill(TTaskKind kind) {
  QListWidget* box = Box(kind);
  const QSignalBlocker block(box);
  box->clear();
  for (const TTaskListEntry& e : List(kind).Entries()) {
    auto* item = new QListWidgetItem(Q(e.Name), box);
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
  if (index < 0 || index >= static_cast<int>(entries.size()) || entries[index].Marked) {
    lbDescription->clear();
    return;
  }
  const std::string file = List(kind).Resolve(entries[index].Name);
  Current(kind) = file;
  lbDescription->setText(FileThere(file) ? Q(file) : QString());
}

std::vector<int> TBuMainForm::Selection(QListWidget* box) const {
  std::vector<int> rows;
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TBuMainForm::Select(QListWidget* box, const std::vector<int>& rows, int current) {
  box->clearSelection();
  if (current >= 0 && current < box->count()) box->setCurrentRow(current);
  for (int r : rows)
    if (r >= 0 && r < box->count()) box->item(r)->setSelected(true);
}

bool TBuMainForm::Confirm(QWidget* near, const QString& text) {
  const QPoint at = near ? near->mapToGlobal(near->rect().topRight()) : QPoint();
  return MessageDialogPos("", text.toStdString(), TMsgDlgType::mtConfirmation,
                          MsgDlgButton(TMsgDlgBtn::mbYes) | MsgDlgButton(TMsgDlgBtn::mbNo),
                          TMsgDlgBtn::mbYes, at, 0) == mrYes;
}

void TBuMainForm::Error(QWidget* near, const QString& text) {
  ErrorMessageBoxAt(near ? near->mapToGlobal(near->rect().bottomLeft()) : QPoint(), "",
                    text.toStdString());
}

void TBuMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (pcMain->currentIndex() == 0) SelectCurrentTask();
}

void TBuMainForm::ShowBackupPage() {
  sbBackup->setChecked(true);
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
  ShowSubPage(pcTools->currentIndex());
}

void TBuMainForm::ShowSubPage(int index) {
  const TTaskKind kind = static_cast<TTaskKind>(index + 1);
  TTaskListModel& list = List(kind);
  list.Normalise();
  Fill(kind);
  if (list.Count() == 0) {
    lbDescription->clear();
    return;
  }
  const int at = std::max(list.IndexOfFile(Current(kind)), 0);
  Select(Box(kind), {at}, at);
  Describe(kind, at);
}

bool TBuMainForm::SelectCurrentTask() {
  TTaskListModel& list = List(TTaskKind::Backup);
  lbMyBackups->clearSelection();
  const int needed = list.Count() * std::max(lbMyBackups->sizeHintForRow(0), 1);
  // Before the window is laid out the list has no height to compare with.
  pnFind->setVisible(lbMyBackups->isVisible() && list.Count() > 0 &&
                     needed > lbMyBackups->viewport()->height());
  int at = list.IndexOfFile(settings_.CurrentTask);
  if (at < 0) {
    const auto& e = list.Entries();
    for (int i = 0; i < list.Count() && at < 0; ++i)
      if (!e[i].Marked) at = i;
  }
  if (at < 0) {
    lbDescription->clear();
    return false;
  }
  Select(lbMyBackups, {at}, at);
  Describe(TTaskKind::Backup, at);
  return true;
}

bool TBuMainForm::AddExistingTask(const std::string& file) {
  if (!FileThere(file)) return false;
  List(TTaskKind::Backup).Place(file, -1);
  settings_.CurrentTask = file;
  return true;
}

void TBuMainForm::ReceiveHandOver(const THandOver& msg) {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  if (msg.Mode == THandOverMode::ShowWindow || msg.TaskFile.empty()) return;
  if (msg.Mode == THandOverMode::Select) {
    if (AddExistingTask(msg.TaskFile)) ShowBackupPage();
    return;
  }
  // Opening a task: tool tasks go into their list and page; the dialogs
  // and the task editor open from there.
  const std::string& f = msg.TaskFile;
  const TTaskKind kind = EndsText(".rsj", f)   ? TTaskKind::Restore
                         : EndsText(".vfj", f) ? TTaskKind::Verify
                         : EndsText(".cuj", f) ? TTaskKind::Cleanup
                                               : TTaskKind::Backup;
  if (!FileThere(f)) {
    Error(this, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {f})));
    return;
  }
  List(kind).Place(f, 0);
  Current(kind) = f;
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::SortList(TTaskKind kind) {
  QListWidget* box = Box(kind);
  if (List(kind).Count() == 0) return;
  if (!Confirm(box, T("Sort tasks alphabetically?"))) return;
  const int keep = box->currentRow();
  const int now = List(kind).Sort(keep);
  Fill(kind);
  if (kind == TTaskKind::Backup) Select(box, now >= 0 ? std::vector<int>{now} : std::vector<int>{}, now);
  else Select(box, {std::max(now, 0)}, std::max(now, 0));
}

void TBuMainForm::MoveEntries(TTaskKind kind, bool up) {
  QListWidget* box = Box(kind);
  const std::vector<int> moved = List(kind).Move(Selection(box), up);
  Fill(kind);
  Select(box, moved, moved.empty() ? -1 : moved.front());
}

void TBuMainForm::RemoveEntries(TTaskKind kind) {
  QListWidget* box = Box(kind);
  const std::vector<int> sel = Selection(box);
  if (sel.empty()) return;
  if (!Confirm(box, T("Remove selected items from list?"))) return;
  Current(kind) = List(kind).Remove(sel);
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::RemoveAll(TTaskKind kind) {
  QListWidget* box = Box(kind);
  QString text = T("Remove all items from list?");
  if (kind == TTaskKind::Backup) text += "\r\n" + T("Are you sure you wish to do this?");
  if (!Confirm(box, text)) return;
  List(kind).SetEntries({});
  Current(kind).clear();
  if (kind == TTaskKind::Backup) ShowBackupPage();
  else ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::InsertComment() {
  QString text = "==> ";
  const QPoint at = lbMyBackups->mapToGlobal(QPoint(0, 0));
  if (!InputText(at, T("Insert comment line"), T("Description:"), text) || text.isEmpty()) return;
  const int row = lbMyBackups->currentRow();
  List(TTaskKind::Backup).InsertComment(text.toStdString(), row < 0 ? 0 : row);
  Fill(TTaskKind::Backup);
  SelectCurrentTask();
}

void TBuMainForm::FindNext() {
  std::string message;
  const int found = search_.Next(List(TTaskKind::Backup), edFind->text().toStdString(), message);
  if (found < 0) {
    Error(edFind, Q(message));
    return;
  }
  const TTaskListEntry& e = List(TTaskKind::Backup).Entries()[found];
  if (e.Marked) {
    Select(lbMyBackups, {found}, found);
    lbDescription->clear();
    return;
  }
  settings_.CurrentTask = List(TTaskKind::Backup).Resolve(e.Name);
  SelectCurrentTask();
}

void TBuMainForm::StoreLists() {
  settings_.BackupList = List(TTaskKind::Backup).Entries();
  settings_.RestoreList = List(TTaskKind::Restore).Entries();
  settings_.VerifyList = List(TTaskKind::Verify).Entries();
  settings_.CleanupList = List(TTaskKind::Cleanup).Entries();
}

}  // namespace sv
