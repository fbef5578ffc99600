/*
 * Provides two modal dialogs for the task editor. TShowFilesDialog browses the files of a folder
 * through a file system model, kept within the folder it was opened for and its subfolders.
 * TSelectFilesDialog moves file names of one folder between an existing list and a selected list.
 * On OK it writes the selection into a TTextFilter as a plain name list, and the exclude box sets
 * the filter's mode. Each dialog has a free function that builds, runs and discards one instance.
 */
#include "backup/tasks/forms/editor_file_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/selected_files_list.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/text_filter.h"
#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

namespace {

QString WithSlash(QString dir) {
  // Makes prefix and equality checks against root_ treat both forms alike: "/a" and "/a/" both
  // become "/a/".
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

TZkButton* GlyphButton(QDialog& dialog, const char* name, const QString& text, int glyph) {
  auto* b = new TZkButton(text, &dialog);
  b->setObjectName(name);
  // Glyph index 0 is the ok image, 1 the cancel image.
  b->SetImages(DialogGlyphs(&dialog, {"ok", "cancel"}, 16));
  b->SetImageIndex(glyph);
  b->SetLayout(TButtonLayout::blGlyphLeft);
  b->setMinimumWidth(90);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- Showing the files of a folder ---------------------------------------------------

TShowFilesDialog::TShowFilesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ShowFilesDialog");
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  lbFolder = new QLabel;
  lbFolder->setObjectName("lbFolder");
  lbFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lbFolder->setFrameShape(QFrame::StyledPanel);
  btnUp = new QPushButton(DlgText("One directory up"));
  btnUp->setObjectName("btnUp");
  btnUp->setAutoDefault(false);
  top->addWidget(lbFolder, 1);
  top->addWidget(btnUp);
  main->addLayout(top);
  model = new QFileSystemModel(this);
  // Lists all entries, hidden and system ones included, without . and ..; the model is read-only
  // so the view cannot rename or delete.
  model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  model->setReadOnly(true);
  ShellListView = new QTreeView;
  ShellListView->setObjectName("ShellListView");
  ShellListView->setModel(model);
  // A flat list with no expansion; folders are entered by double click.
  ShellListView->setRootIsDecorated(false);
  ShellListView->setItemsExpandable(false);
  ShellListView->setSortingEnabled(true);
  ShellListView->sortByColumn(0, Qt::AscendingOrder);
  ShellListView->setAutoScroll(true);
  main->addWidget(ShellListView, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  btnClose = GlyphButton(*this, "btnClose", DlgText("Close"), 1);
  btnClose->setDefault(true);
  bottom->addWidget(btnClose);
  main->addLayout(bottom);
  // Widths in characters of the font: the name takes what the other three
  // leave.
  const int ch = fontMetrics().averageCharWidth();
  const int widths[] = {32, 12, 15, 17};
  for (int i = 0; i < 4; ++i) ShellListView->setColumnWidth(i, widths[i] * ch);
  ShellListView->header()->setStretchLastSection(false);
  ShellListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The starting size follows the font: with a 7-pixel average character width, the dialog is 574
  // pixels wide.
  resize(82 * ch, 30 * fontMetrics().height());

  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnUp, &QPushButton::clicked, this, &TShowFilesDialog::OneDirectoryUp);
  // Only folders open on a double click; double-clicking a file does nothing.
  connect(ShellListView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (model->isDir(index)) OpenFolder(model->filePath(index));
  });
  AddHintKey(*this);
}

bool TShowFilesDialog::Prepare(const QString& ATitle, const QString& Dir) {
  setWindowTitle(ATitle.isEmpty() ? DlgText("Show files") : ATitle);
  // A folder that does not exist shows an error, and the dialog is not run.
  if (!QFileInfo(Dir).isDir()) {
    ErrorDialog(Format(DlgText("Directory not found:\r\n%s!").toStdString(), {S(Dir)}));
    return false;
  }
  root_ = WithSlash(Dir);
  model->setRootPath(root_);
  ShowFolder(root_);
  return true;
}

void TShowFilesDialog::Execute(const QString& ATitle, const QString& Dir) {
  if (Prepare(ATitle, Dir)) exec();
}

void TShowFilesDialog::ShowFolder(const QString& path) {
  current_ = WithSlash(path);
  ShellListView->setRootIndex(model->index(current_));
  lbFolder->setText(current_);
  ShellListView->setToolTip(DlgText("Directory:") + " " + current_);
  // Never above the folder the dialog was opened for.
  btnUp->setEnabled(current_.compare(root_, Qt::CaseInsensitive) != 0);
}

void TShowFilesDialog::OpenFolder(const QString& path) {
  // Paths outside root_ are ignored; this prefix check is case-sensitive.
  if (WithSlash(path).startsWith(root_)) ShowFolder(path);
}

void TShowFilesDialog::OneDirectoryUp() {
  // At root_ nothing happens, matching the disabled button.
  if (current_.compare(root_, Qt::CaseInsensitive) == 0) return;
  QDir up(current_);
  up.cdUp();
  // absolutePath has no trailing slash; ShowFolder adds it back.
  ShowFolder(up.absolutePath());
}

void ShowDirectoryFiles(const std::string& ATitle, const std::string& Dir, QWidget* parent) {
  TShowFilesDialog dialog(parent);
  dialog.Execute(Q(ATitle), Q(Dir));
}

// ---- Choosing single files ---------------------------------------------------------

TSelectFilesDialog::TSelectFilesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectFilesDialog");
  setWindowTitle(Tr("Files to be backed up"));
  auto* main = new QVBoxLayout(this);
  auto* dir_row = new QHBoxLayout;
  edDir = new QLineEdit;
  edDir->setObjectName("edDir");
  edDir->setReadOnly(true);
  auto* dir_label = new QLabel(Tr("Directory:"));
  dir_label->setBuddy(edDir);
  dir_row->addWidget(dir_label);
  dir_row->addWidget(edDir, 1);
  main->addLayout(dir_row);

  auto* lists = new QGridLayout;
  lbSelected = new QListWidget;
  lbSelected->setObjectName("lbSelected");
  lbSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FileListBox = new QListWidget;
  FileListBox->setObjectName("FileListBox");
  FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btnAdd = new QPushButton(QStringLiteral("<<"));
  btnAdd->setObjectName("btnAdd");
  btnAdd->setToolTip(Tr("Add selected files"));
  btnRemove = new QPushButton(QStringLiteral(">>"));
  btnRemove->setObjectName("btnRemove");
  btnRemove->setToolTip(Tr("Remove selected files"));
  for (QPushButton* b : {btnAdd, btnRemove}) b->setAutoDefault(false);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnRemove);
  buttons->addStretch();
  lists->addWidget(new QLabel(Tr("Selected files:")), 0, 0);
  lists->addWidget(new QLabel(Tr("Existing files:")), 0, 2);
  lists->addWidget(lbSelected, 1, 0);
  lists->addLayout(buttons, 1, 1);
  lists->addWidget(FileListBox, 1, 2);
  // The two lists share the width equally beside the buttons.
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);
  main->addLayout(lists, 1);
  cbExclude = new QCheckBox(Tr("Backup all files except the selected"));
  cbExclude->setObjectName("cbExclude");
  main->addWidget(cbExclude);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  OKBtn = GlyphButton(*this, "OKBtn", DlgText("OK"), 0);
  CancelBtn = GlyphButton(*this, "CancelBtn", DlgText("Cancel"), 1);
  OKBtn->setDefault(true);
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  main->addLayout(bottom);
  resize(640, 420);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAdd, &QPushButton::clicked, this, &TSelectFilesDialog::AddSelected);
  connect(btnRemove, &QPushButton::clicked, this, &TSelectFilesDialog::RemoveSelected);
  connect(FileListBox, &QListWidget::itemDoubleClicked, this, &TSelectFilesDialog::AddSelected);
  connect(lbSelected, &QListWidget::itemDoubleClicked, this, &TSelectFilesDialog::RemoveSelected);
  AddHintKey(*this);
}

void TSelectFilesDialog::Prepare(QPoint APos, const QString& Dir, const TTextFilter& Filter) {
  edDir->setText(Dir);
  FileListBox->clear();
  // Lists only files, hidden and system ones included, sorted by name; a missing folder gives an
  // empty list.
  const QStringList files =
      QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  FileListBox->addItems(files);
  lbSelected->clear();
  // The filter's current text is split into names for the selected list; those names need not
  // exist in Dir.
  for (const std::string& name : SplitSelectedFiles(Filter.Filter())) lbSelected->addItem(Q(name));
  cbExclude->setChecked(Filter.Mode() == fmExclude);
  // A negative coordinate, as SelectFiles passes with (-1,-1), centres the dialog on the main
  // form.
  SetFormPosition(*this, APos.x() < 0 || APos.y() < 0 ? kCenterOnMainForm : APos);
}

std::vector<std::string> TSelectFilesDialog::SelectedNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < lbSelected->count(); ++i) names.push_back(S(lbSelected->item(i)->text()));
  return names;
}

void TSelectFilesDialog::AddSelected() {
  // The current selection and the highlighted existing files go to AddSelectedFiles, and the list
  // is rebuilt from names afterwards. Of the names it refuses, only the first is reported.
  std::vector<std::string> names = SelectedNames(), add;
  for (int i = 0; i < FileListBox->count(); ++i)
    if (FileListBox->item(i)->isSelected()) add.push_back(S(FileListBox->item(i)->text()));
  const std::vector<std::string> refused = AddSelectedFiles(names, add);
  lbSelected->clear();
  for (const std::string& n : names) lbSelected->addItem(Q(n));
  if (!refused.empty())
    ErrorDialog(Format(_("A filename with \"|\" cannot be selected: %s"), {refused.front()}));
}

void TSelectFilesDialog::RemoveSelected() {
  // Runs backwards so that removing an item does not shift the indexes still to be visited;
  // takeItem hands over the item, hence the delete.
  for (int i = lbSelected->count() - 1; i >= 0; --i)
    if (lbSelected->item(i)->isSelected()) delete lbSelected->takeItem(i);
}

bool TSelectFilesDialog::Execute(QPoint APos, const QString& Dir, TTextFilter& Filter) {
  Prepare(APos, Dir, Filter);
  if (exec() != QDialog::Accepted) return false;
  // The list is of names, never an expression; a name the mask list cannot
  // take leaves the filter as it was.
  const bool was_regular = Filter.Regular();
  const std::string was_text = Filter.Filter();
  try {
    // Regular is switched off before the text is set, so the joined names are read as a mask list
    // and not as an expression.
    Filter.SetRegular(false);
    Filter.SetFilter(JoinSelectedFiles(SelectedNames()));
  } catch (const EFilterError& e) {
    Filter.SetRegular(was_regular);
    // Restoring the old text may throw as well; that failure is ignored, and the first error is
    // the one shown.
    try {
      Filter.SetFilter(was_text);
    } catch (const EFilterError&) {
    }
    ErrorDialog(e.what());
    return false;
  }
  // The mode is changed only after the filter text has been accepted.
  Filter.SetMode(cbExclude->isChecked() ? fmExclude : fmInclude);
  return true;
}

bool SelectFilesAt(QPoint APos, const std::string& Dir, TTextFilter& Filter, QWidget* parent) {
  TSelectFilesDialog dialog(parent);
  return dialog.Execute(APos, Q(Dir), Filter);
}

bool SelectFiles(const std::string& Dir, TTextFilter& Filter, QWidget* parent) {
  // (-1,-1) is the position that Prepare turns into centring on the main form.
  return SelectFilesAt(QPoint(-1, -1), Dir, Filter, parent);
}

}  // namespace sv
