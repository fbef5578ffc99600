// The tools panel's folder tree: the file system's folders, the path edit
// and the buttons that add folders and files to the task.
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "ui/select_list_items_dialog.h"
#include "ui/shell_dir_dialog.h"

namespace sv {

using namespace view;

// Builds the right-hand panel: a tab widget holding the folder tree page, with tsFTypes added as
// the second tab.
QWidget* TBackupFormView::BuildToolsPanel() {
  paRight = new QWidget;
  paRight->setObjectName("paRight");
  auto* v = new QVBoxLayout(paRight);
  v->setContentsMargins(0, 0, 0, 0);
  pcTools = new QTabWidget;
  pcTools->setObjectName("pcTools");
  tsDirs = new QWidget;
  tsDirs->setObjectName("tsDirs");
  auto* d = new QVBoxLayout(tsDirs);
  shell_model = new QFileSystemModel(this);
  // Shows folders only, hidden ones included, without . and ..; the model watches from the file
  // system root.
  shell_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  shell_model->setRootPath("/");
  ShellTreeView = new QTreeView;
  ShellTreeView->setObjectName("ShellTreeView");
  ShellTreeView->setModel(shell_model);
  // Only the name column stays visible; the model's other columns are hidden.
  for (int c = 1; c < shell_model->columnCount(); ++c) ShellTreeView->hideColumn(c);
  ShellTreeView->header()->hide();
  // Several folders can be selected at once and dragged.
  ShellTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ShellTreeView->setDragEnabled(true);
  ShellTreeView->setRootIndex(shell_model->index("/"));
  d->addWidget(ShellTreeView, 1);
  auto* row = new QHBoxLayout;
  edFolder = new QLineEdit;
  edFolder->setObjectName("edFolder");
  btFolder = new QToolButton;
  btFolder->setObjectName("btFolder");
  btFolder->setText("...");
  btFolder->setToolTip(Tr("Select and add directory to task"));
  btAddFile = new QToolButton;
  btAddFile->setObjectName("btAddFile");
  btAddFile->setText(Tr("Files"));
  btAddFile->setToolTip(Tr("Select and add files to task"));
  row->addWidget(edFolder, 1);
  row->addWidget(btFolder);
  row->addWidget(btAddFile);
  d->addLayout(row);
  AddBtn = new QPushButton(Tr("Add directory to task"));
  AddBtn->setObjectName("AddBtn");
  d->addWidget(AddBtn);
  pcTools->addTab(tsDirs, Tr("Directories"));
  pcTools->addTab(tsFTypes, Tr("File types"));
  v->addWidget(pcTools);
  return paRight;
}

void TBackupFormView::ConnectToolsPanel() {
  // When several rows are selected, the edit shows a count instead of a path (3 rows give "3
  // directories selected!"), and AddFromTree then reads the selection rather than the edit. With
  // no rows selected, the text is kept.
  connect(ShellTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = ShellTreeView->selectionModel()->selectedRows();
    if (rows.size() > 1) {
      edFolder->setText(QString::fromStdString(
          Format(_("%u directories selected!"), {static_cast<int>(rows.size())})));
    } else if (rows.size() == 1) {
      edFolder->setText(shell_model->filePath(rows.front()));
    }
    AddBtn->setEnabled(true);
  });
  connect(AddBtn, &QPushButton::clicked, this, &TBackupFormView::AddFromTree);
  connect(btFolder, &QToolButton::clicked, this, &TBackupFormView::BrowseAndAdd);
  connect(btAddFile, &QToolButton::clicked, this, &TBackupFormView::PickFiles);
  connect(edFolder, &QLineEdit::textChanged, this, [this](const QString& t) {
    const QFontMetrics fm(edFolder->font());
    // The tool tip shows the full text only while it is wider than the edit.
    edFolder->setToolTip(fm.horizontalAdvance(t) > edFolder->width() ? t : QString());
  });
  connect(pcTools, &QTabWidget::currentChanged, this, [this] {
    // Switching to the folder tab moves the tree to the current entry; any other tab shows the
    // named type list.
    if (pcTools->currentWidget() == tsDirs) SyncShellTree();
    else ShowNamedTypeList();
  });
}

void TBackupFormView::AddFromTree() {
  const QModelIndexList rows = ShellTreeView->selectionModel()->selectedRows();
  // With zero or one selected row, the edit's text is added, which may have been typed by hand.
  if (rows.size() <= 1) {
    const std::string text = S(edFolder->text().trimmed());
    if (!text.empty()) AddSourceDir(text, false);
  } else {
    TValuedList items;
    // Each folder starts with value 1, which is checked. After the dialog, bit 0 tells whether the
    // user kept it.
    for (const QModelIndex& i : rows) items.append({shell_model->filePath(i), 1});
    // The list dialog is placed 20 by 10 pixels past the button's bottom-right corner, in screen
    // coordinates.
    if (SelectItemsFromList(AddBtn->mapToGlobal(AddBtn->rect().bottomRight() + QPoint(20, 10)),
                            Tr("Add selected directories to task"),
                            Tr("All selected items will be added to the list of the directories "
                               "to be backed-up"),
                            items, Tr("Directories:"))) {
      for (const TValuedItem& item : items)
        if (item.Value & 1) AddSourceDir(S(item.Text), false);
    }
    ShellTreeView->clearSelection();
  }
  // Switches to the subfolder page even when nothing was added.
  pcSelection->setCurrentWidget(tsSubDir);
}

void TBackupFormView::BrowseAndAdd() {
  const std::string docs = TSuiteGlobals::Current().DocumentsDir;
  // The edit's text, with placeholders expanded, is handed to GetExistingDir together with the
  // documents folder to get the start folder.
  std::string folder = GetExistingDir(ExpandPathPlaceholders(S(edFolder->text())), docs);
  if (!SelectShellDir(Tr("Select directory to be backed up"), true, true, folder, docs)) return;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // By now the trailing slashes are gone, keeping a lone "/" ("/data//" becomes "/data"). A
  // negative result from AddSourceDir leaves the edit and the pages as they were.
  if (AddSourceDir(folder, false) >= 0) {
    edFolder->setText(Q(folder));
    pcMain->setCurrentWidget(tsDirectories);
    pcSelection->setCurrentWidget(tsSubDir);
  }
}

void TBackupFormView::PickFiles() {
  const QStringList names = QFileDialog::getOpenFileNames(
      this, Tr("Select files to be backed up"), Q(ExpandPathPlaceholders(S(edFolder->text()))),
      "*");
  std::vector<std::string> files;
  for (const QString& n : names) files.push_back(S(n));
  if (!files.empty()) AddSourceFiles(files);
}

void TBackupFormView::SyncShellTree() {
  const TExtensionList* e = CurrentEntry();
  // Does nothing when there is no current entry, when its folder is unavailable, or when the model
  // has no index for its path.
  if (!e || !e->IsAvailable) return;
  const QModelIndex i = shell_model->index(Q(e->SPath));
  if (!i.isValid()) return;
  ShellTreeView->setCurrentIndex(i);
  ShellTreeView->scrollTo(i);
  edFolder->setText(Q(e->SPath));
}

}  // namespace sv
