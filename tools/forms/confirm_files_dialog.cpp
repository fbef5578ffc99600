// The confirmation list's window.
#include "tools/forms/confirm_files_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/forms/external_viewer_dialog.h"
#include "ui/show_msg_dialog.h"

namespace sv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// File rows store their index into the list. Folder items in the tree store their index into the
// model's nodes.
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kNodeRole = Qt::UserRole + 2;

// The model's folder states map as follows: 1 is fully selected, 2 is partly selected, and any
// other value is unselected.
Qt::CheckState StateOf(int folder_state) {
  return folder_state == 1 ? Qt::Checked : folder_state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

TConfirmFilesDialog::TConfirmFilesDialog(QWidget* parent, const TConfirmRequest& request,
                                         TFileTransferList& list, const std::string& ini_name)
    : QDialog(parent), list_(list), request_(request),
      model_(std::make_unique<TConfirmList>(list, request)), ini_name_(ini_name) {
  // The viewer and comparison programs are read only when the ini file exists. Otherwise programs_
  // keeps its defaults.
  if (!ini_name_.empty() && XlFileExists(ini_name_))
    programs_ = ReadExternalPrograms(TUnicodeIniFile::CreateForRead(ini_name_));
  const bool clean = request.Mode == cmCleanupFiles || request.Mode == cmCleanUpDirs;
  QString caption;
  QString dir_label, dest_label, question;
  if (request.Mode == cmCleanupFiles) {
    caption = Q(Format(_("Delete %s"), {_("files")}));
    // A caller's DestText replaces the default prompt for files.
    dest_label = Q(request.DestText.empty() ? _("Select files:") : request.DestText);
    question = Q(Format(_("Should all selected %s be deleted?"), {_("files")}));
  } else if (request.Mode == cmCleanUpDirs) {
    caption = Q(Format(_("Delete %s"), {_("directories")}));
    dest_label = Q(_("Select directories:"));
    question = Q(Format(_("Should all selected %s be deleted?"), {_("directories")}));
  } else {
    caption = Q(_("Restore files"));
    dest_label = Q(request.DestText);
    question = Q(_("Should all selected files be restored?"));
  }
  dir_label = Q(clean ? _("Root directory:")
                      : request.Mode == cmRestoreZip ? _("From zip archive:") : _("From directory:"));
  // A non-empty title is appended to the caption in square brackets.
  if (!request.Title.empty()) caption += " [" + Q(request.Title) + " ]";
  setWindowTitle(caption);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(dir_label), 0, 0);
  std::string base = request.Base;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  auto* base_label = new QLabel(Q(base));
  base_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(base_label, 0, 1);
  top->addWidget(new QLabel(dest_label), 1, 0, 1, 2);
  top->setColumnStretch(1, 1);
  layout->addLayout(top);

  auto* splitter = new QSplitter;
  tree_ = new QTreeWidget;
  tree_->setHeaderHidden(true);
  files_ = new QTreeWidget;
  files_->setRootIsDecorated(false);
  files_->setHeaderLabels({Q(_("Name")), Q(_("Date")),
                           model_->DirMode() ? QString() : Q(_("Size"))});
  files_->header()->setSectionsClickable(true);
  files_->header()->setStretchLastSection(false);
  files_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  files_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  files_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // Rows get a context menu only when the request allows one.
  files_->setContextMenuPolicy(request.Context == cmNone ? Qt::NoContextMenu : Qt::CustomContextMenu);
  splitter->addWidget(tree_);
  splitter->addWidget(files_);
  splitter->setStretchFactor(1, 1);
  // In directory mode there is no folder tree, and all rows are shown in one flat list.
  tree_->setVisible(!model_->DirMode());
  files_->setColumnHidden(2, model_->DirMode());
  const int chars = fontMetrics().averageCharWidth();
  tree_->setMinimumSize(chars * 32, fontMetrics().height() * 14);
  files_->setMinimumSize(chars * (model_->DirMode() ? 60 : 70), fontMetrics().height() * 14);
  layout->addWidget(splitter, 1);

  auto* bottom = new QHBoxLayout;
  auto* search_box = new QGroupBox(Q(_("Search")));
  auto* search_layout = new QGridLayout(search_box);
  search_ = new QLineEdit;
  search_layout->addWidget(search_, 0, 0, 1, 2);
  search_dirs_ = new QRadioButton(Q(_("Directory")));
  auto* search_files = new QRadioButton(Q(_("File")));
  search_files->setChecked(true);
  // Directory search relies on the tree, so it is disabled when the tree is hidden.
  search_dirs_->setEnabled(!model_->DirMode());
  search_layout->addWidget(search_dirs_, 1, 0);
  search_layout->addWidget(search_files, 1, 1);
  auto* find = new QPushButton(Q(_("Find next")));
  search_layout->addWidget(find, 2, 0, 1, 2);
  bottom->addWidget(search_box);

  auto* buttons = new QGridLayout;
  auto* sel_all = new QPushButton(Q(_("Select all")));
  auto* sel_none = new QPushButton(Q(_("Deselect all")));
  auto* expand = new QPushButton(Q(_("Show all directories")));
  auto* collapse = new QPushButton(Q(_("Show only root directories")));
  auto* settings = new QPushButton(Q(_("Settings for file preview and comparison")));
  expand->setEnabled(!model_->DirMode());
  collapse->setEnabled(!model_->DirMode());
  buttons->addWidget(sel_all, 0, 0);
  buttons->addWidget(sel_none, 0, 1);
  buttons->addWidget(expand, 1, 0);
  buttons->addWidget(collapse, 1, 1);
  buttons->addWidget(settings, 2, 0, 1, 2);
  count_ = new QLabel;
  buttons->addWidget(count_, 3, 0, 1, 2);
  bottom->addLayout(buttons, 1);
  layout->addLayout(bottom);

  QStringList notes;
  for (const std::string& n : request.Notes)
    if (!n.empty()) notes << Q(n);
  if (!notes.isEmpty()) {
    auto* note = new QLabel(notes.join("\n"));
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  auto* answer = new QHBoxLayout;
  auto* question_label = new QLabel(question);
  QFont bold = question_label->font();
  bold.setBold(true);
  question_label->setFont(bold);
  answer->addWidget(question_label, 1);
  yes_ = new QPushButton(Q(_("Yes")));
  auto* no = new QPushButton(Q(_("No")));
  answer->addWidget(yes_);
  answer->addWidget(no);
  layout->addLayout(answer);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The filling_ check ignores the current-item changes caused by clearing and rebuilding the
    // tree.
    if (item && !filling_) ShowFolder(item->data(0, kNodeRole).toInt());
  });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (filling_) return;
    const int node = item->data(0, kNodeRole).toInt();
    // A partly checked box counts as wanted. The node is toggled only when this differs from the
    // model's own state. For example, a checked box on a node with state 2 toggles it.
    const bool want = item->checkState(0) != Qt::Unchecked;
    const int state = model_->Nodes()[static_cast<size_t>(node)].State;
    if (want != (state == 1)) model_->ToggleNode(node);
    // Toggling a node changes the states of its parents and children, so every checkbox is
    // refreshed. The rows of the shown folder are rebuilt as well.
    RefreshTree();
    ShowFolder(node_);
  });
  connect(files_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (filling_) return;
    const int entry = item->data(0, kEntryRole).toInt();
    // The entry is toggled only if the checkbox and the list disagree. Programmatic check changes
    // while filling are already skipped.
    if ((item->checkState(0) == Qt::Checked) != list_.GetSelected(entry)) ToggleEntry(entry);
  });
  connect(files_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // The model reorders the rows, so the current folder is shown again in the new order.
    model_->Sort(column);
    ShowFolder(node_);
  });
  connect(files_, &QTreeWidget::customContextMenuRequested, this, &TConfirmFilesDialog::RowMenu);
  connect(sel_all, &QPushButton::clicked, this, [this] {
    model_->SelectAll(true);
    RefreshTree();
    ShowFolder(node_);
  });
  connect(sel_none, &QPushButton::clicked, this, [this] {
    model_->SelectAll(false);
    RefreshTree();
    ShowFolder(node_);
  });
  connect(expand, &QPushButton::clicked, tree_, &QTreeWidget::expandAll);
  connect(collapse, &QPushButton::clicked, tree_, &QTreeWidget::collapseAll);
  connect(settings, &QPushButton::clicked, this, &TConfirmFilesDialog::EditPrograms);
  connect(find, &QPushButton::clicked, this, &TConfirmFilesDialog::FindNext);
  connect(search_, &QLineEdit::returnPressed, this, &TConfirmFilesDialog::FindNext);
  connect(yes_, &QPushButton::clicked, this, [this] {
    // A non-empty refusal keeps the dialog open and shows the reason instead of accepting.
    const std::string refusal = model_->RefusalText();
    if (!refusal.empty()) {
      ErrorDialog(refusal);
      return;
    }
    accept();
  });
  connect(no, &QPushButton::clicked, this, &QDialog::reject);

  // Directory mode shows the whole list as one folder, node -1.
  if (model_->DirMode()) {
    ShowFolder(-1);
  } else {
    BuildTree();
  }
  RefreshCounts();
  // "No" is the default button and has the focus, so pressing Enter does not confirm the deletion
  // or restore.
  no->setDefault(true);
  no->setFocus();
}

TConfirmFilesDialog::~TConfirmFilesDialog() = default;

std::string TConfirmFilesDialog::TopNodeName(int node) const {
  // A root's top folder is named after the root the scan started at (the
  // nearest ftRoot entry before it), else after the base folder.
  const int entry = model_->Nodes()[static_cast<size_t>(node)].Entry;
  std::string root = request_.Base;
  // The search runs backwards from the node's entry. If no ftRoot is found, the base folder is
  // used.
  for (int i = entry; i >= 0; --i)
    if (list_.GetFileType(i) == ftRoot) {
      root = list_.GetFileTransferInfo(i).FSource;
      break;
    }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string name = ExtractFileName(root);
  // When the path has no name part, the whole path is shown instead.
  return name.empty() ? root : name;
}

void TConfirmFilesDialog::BuildTree() {
  filling_ = true;
  tree_->clear();
  const auto& nodes = model_->Nodes();
  // Each node's parent item must already exist when the node is built. This relies on every node's
  // Parent having a lower index than the node itself.
  std::vector<QTreeWidgetItem*> items(nodes.size(), nullptr);
  for (size_t n = 0; n < nodes.size(); ++n) {
    const int parent = nodes[n].Parent;
    auto* item = parent < 0 ? new QTreeWidgetItem(tree_)
                            : new QTreeWidgetItem(items[static_cast<size_t>(parent)]);
    item->setText(0, Q(parent < 0 ? TopNodeName(static_cast<int>(n)) : nodes[n].Name));
    item->setData(0, kNodeRole, static_cast<int>(n));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, StateOf(nodes[n].State));
    items[n] = item;
  }
  // Only the top level is expanded. Deeper folders stay collapsed until "Show all directories" is
  // used.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setExpanded(true);
  filling_ = false;
  if (tree_->topLevelItemCount() > 0) {
    tree_->setCurrentItem(tree_->topLevelItem(0));
    // Node 0 is the first node built, so it belongs to the first top-level item.
    ShowFolder(0);
  }
}

void TConfirmFilesDialog::RefreshTree() {
  filling_ = true;
  const auto& nodes = model_->Nodes();
  // The iterator visits every item, including those under collapsed folders, so hidden checkboxes
  // also stay in step with the model.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const int n = (*it)->data(0, kNodeRole).toInt();
    (*it)->setCheckState(0, StateOf(nodes[static_cast<size_t>(n)].State));
  }
  filling_ = false;
  RefreshCounts();
}

void TConfirmFilesDialog::RefreshCounts() {
  std::string text = model_->CountText();
  // The size is added only in file mode and only when at least one entry is selected.
  if (!model_->DirMode() && model_->SelectedCount() > 0)
    text += " (" + FormatSizeText(model_->SelectedSize()) + ")";
  count_->setText(Q(text));
}

void TConfirmFilesDialog::ShowFolder(int node) {
  node_ = node;
  filling_ = true;
  files_->clear();
  const bool clean = request_.Mode == cmCleanupFiles || request_.Mode == cmCleanUpDirs;
  for (int entry : model_->Rows(node)) {
    const TFileTransferInfo& info = list_.GetFileTransferInfo(entry);
    auto* item = new QTreeWidgetItem(files_);
    item->setText(0, Q(list_.Strings(entry)));
    item->setData(0, kEntryRole, entry);
    // Error rows show only their message. They have no date, size or checkbox, so they cannot be
    // selected.
    if (info.FType == ftError) continue;
    item->setText(1, info.FTimeStamp > 0 ? Q(FormatDateTime("c", info.FTimeStamp)) : "???");
    if (!model_->DirMode()) {
      // Clean-up shows the stored size, which is the size on disk that gets deleted. Restore shows
      // the content size.
      item->setText(2, Q(FormatSizeText(clean ? info.FSize : info.USize)));
      item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, info.IsSelected ? Qt::Checked : Qt::Unchecked);
  }
  files_->header()->setSortIndicatorShown(true);
  // The header arrow follows the model's sort column and direction.
  files_->header()->setSortIndicator(model_->SortColumn(), model_->SortReversed()
                                                               ? Qt::DescendingOrder
                                                               : Qt::AscendingOrder);
  filling_ = false;
}

void TConfirmFilesDialog::ToggleEntry(int entry) {
  model_->ToggleRow(entry);
  // In tree mode, a file's selection changes its folder's state and the states of the folders
  // above it.
  if (!model_->DirMode()) RefreshTree();
  RefreshCounts();
  ShowFolder(node_);
}

void TConfirmFilesDialog::FindNext() {
  const std::string text = search_->text().toStdString();
  if (text.empty()) return;
  if (search_dirs_->isChecked()) {
    // If nothing matches, no tree item has the returned node, and the current folder stays as it
    // is.
    const int node = model_->FindDir(text);
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if ((*it)->data(0, kNodeRole).toInt() == node) tree_->setCurrentItem(*it);
    return;
  }
  int node = -1;
  // FindFile returns the entry and passes back, through node, the folder that holds it.
  const int entry = model_->FindFile(text, node);
  if (entry < 0) return;
  if (!model_->DirMode()) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if ((*it)->data(0, kNodeRole).toInt() == node) tree_->setCurrentItem(*it);
  }
  // The folder is shown explicitly, because setCurrentItem emits no signal when the item is
  // already current. Directory mode has only the flat list, node -1.
  ShowFolder(model_->DirMode() ? -1 : node);
  // The found row is made current so it is visible to the user.
  for (int i = 0; i < files_->topLevelItemCount(); ++i)
    if (files_->topLevelItem(i)->data(0, kEntryRole).toInt() == entry)
      files_->setCurrentItem(files_->topLevelItem(i));
}

void TConfirmFilesDialog::RowMenu(const QPoint& pos) {
  QTreeWidgetItem* item = files_->itemAt(pos);
  if (!item) return;
  const TFileTransferInfo& info = list_.GetFileTransferInfo(item->data(0, kEntryRole).toInt());
  // Stored files that are packed or encrypted need an extracted copy first;
  // the programs are offered for files stored as they are.
  const bool plain = info.FType == ftFile && !info.Compressed && !info.ZipCompressed &&
                     !info.Encrypted && !info.FromZip;
  QMenu menu(this);
  QAction* view = menu.addAction(Q(_("Show file")));
  view->setEnabled(plain);
  QAction* compare = nullptr;
  if (request_.Context == cmAll) {
    compare = menu.addAction(Q(_("Compare file")));
    // Comparison also needs a destination path and an existing comparison program.
    compare->setEnabled(plain && !info.FDest.empty() && XlFileExists(programs_.CompProg));
  }
  QAction* chosen = menu.exec(files_->viewport()->mapToGlobal(pos));
  int error = 0;
  if (chosen == view) error = StartExternalViewer(programs_.ViewProg, info.FSource);
  else if (chosen && chosen == compare) error = StartFileComparison(programs_, info.FSource, info.FDest);
  // The number shown is the error code returned by the start call.
  if (error != 0) ErrorDialog(_("The program could not be started") + " (" + std::to_string(error) + ")");
}

void TConfirmFilesDialog::EditPrograms() {
  // Changes are saved only if the dialog is accepted and an ini file is named. Otherwise the new
  // programs last only while this dialog is open.
  if (!ShowExternalViewerDialog(this, programs_) || ini_name_.empty()) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name_, false);
    WriteExternalPrograms(ini, programs_);
    ini.Close();
  } catch (const std::exception& e) {
    // If writing fails, the error is shown, but programs_ keeps the new settings for this dialog.
    ErrorDialog(e.what());
  }
}

bool ShowConfirmFiles(QWidget* parent, const TConfirmRequest& request, TFileTransferList& list,
                      const std::string& ini_name) {
  // The dialog opens only if at least one entry qualifies: an ftDir entry in directory clean-up,
  // and otherwise an ftFile or ftLink entry.
  bool any = false;
  for (int i = 0; i < list.Count() && !any; ++i)
    any = request.Mode == cmCleanUpDirs ? list.GetFileType(i) == ftDir
                                        : IsFileEntry(list.GetFileType(i));
  if (!any) {
    InfoDialog(request.Mode == cmCleanUpDirs ? _("No matching directories found!")
                                             : _("No matching files found!"));
    return false;
  }
  TConfirmFilesDialog dialog(parent, request, list, ini_name);
  // The result is true only when "Yes" was pressed and the model gave no refusal.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace sv
