/*
 * Implements the folder picker. A QFileSystemModel tree shows only folders below the current root
 * path, and an optional second model lists the entries of the selected folder. An editable combo
 * box mirrors the tree's selection, and speed buttons and a context menu act on the tree.
 * FolderChosen carries a selection change into the combo text, and ComboEdited carries an edit
 * back into the tree; FUpdating keeps each from re-triggering the other. FWanted records the
 * folder meant to be selected, so KeepWantedSelected can restore it after the model removes rows.
 * Prepare sets up each run before exec, done saves the settings on every close, and ShellDirDialog
 * keeps one shared instance as an application property.
 */
#include "ui/shell_dir_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/path_utils.h"
#include "foundation/shell_services.h"
#include "ui/dialog_support.h"
#include "ui/history_list.h"
#include "ui/select_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// Names of dynamic properties on QCoreApplication: the first holds the INI file and section set by
// SetShellDirIni, the second the instance made by ShellDirDialog.
constexpr const char* kIniProperty = "svShellDirIni";
constexpr const char* kInstanceProperty = "svShellDirDialog";

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string CurrentDirOfProcess() { return QDir::currentPath().toStdString(); }

// Whether `path` lies in or below `root`.
bool IsBelow(const std::string& path, const std::string& root) {
  // Under root "/" every absolute path counts as below it. For other roots the prefix includes the
  // delimiter, so root "/home/a" matches "/home/a" and "/home/a/x" but not "/home/ab".
  if (root == "/") return !path.empty() && path.front() == '/';
  return path == root || path.rfind(AddPathDelimiter(root), 0) == 0;
}

}  // namespace

TShellDirDialog::TShellDirDialog(QWidget* parent)
    : QDialog(parent),
      ShellTreeView(new QTreeView(this)),
      cbxSelectedDir(new QComboBox(this)),
      Label1(new QLabel(DlgText("Directory:"), this)),
      panRoot(new QWidget(this)),
      cbxFiles(new QCheckBox(DlgText("Show files"), this)),
      ShellListView(new QTreeView(this)),
      PanelLeft(new QWidget(this)),
      PanelRight(new QWidget(this)),
      PopupMenu(new QMenu(this)),
      Splitter(new QSplitter(this)),
      laVolHint(new QLabel(this)),
      btbOK(new TZkButton(DlgText("OK"), this)),
      btbCancel(new TZkButton(DlgText("Cancel"), this)),
      TreeModel(new QFileSystemModel(this)),
      ListModel(new QFileSystemModel(this)) {
  setObjectName("ShellDirDialog");
  setWindowTitle(DlgText("Select directory"));
  ShellTreeView->setObjectName("ShellTreeView");
  cbxSelectedDir->setObjectName("cbxSelectedDir");
  panRoot->setObjectName("panRoot");
  cbxFiles->setObjectName("cbxFiles");
  ShellListView->setObjectName("ShellListView");
  PanelLeft->setObjectName("PanelLeft");
  PanelRight->setObjectName("PanelRight");
  Splitter->setObjectName("Splitter");
  laVolHint->setObjectName("laVolHint");
  btbOK->setObjectName("btbOK");
  btbCancel->setObjectName("btbCancel");

  auto* glyphs = DialogGlyphs(
      this, {"ok", "cancel", "network", "computer", "desktop", "documents", "home", "up",
             "folder-new", "delete", "refresh"},
      24);
  // One row per speed button. Group 1 holds the four root buttons that SetRoot presses down, group
  // 0 the command buttons; a missing hint falls back to the caption for the tooltip.
  const struct {
    TZkSpeedButton** button;
    const char *name, *caption, *hint;
    int glyph;
    int group;
  } speed[] = {
      {&spbDesktop, "spbDesktop", "Desktop", nullptr, 4, 1},
      {&spbMyFiles, "spbMyFiles", "Documents", nullptr, 5, 1},
      {&spbComputer, "spbComputer", "Computer", nullptr, 3, 1},
      {&spbNetwork, "spbNetwork", "Network", nullptr, 2, 1},
      {&spbHome, "spbHome", nullptr, "Go to default folder", 6, 0},
      {&spbUp, "spbUp", nullptr, "One folder up", 7, 0},
      {&spbNew, "spbNew", nullptr, "Create new folder", 8, 0},
  };
  auto* roots = new QHBoxLayout(panRoot);
  roots->setContentsMargins(0, 0, 0, 0);
  for (const auto& s : speed) {
    auto* b = new TZkSpeedButton(panRoot);
    b->setObjectName(s.name);
    if (s.caption) b->SetCaption(DlgText(s.caption));
    b->setToolTip(DlgText(s.hint ? s.hint : s.caption));
    b->SetImages(glyphs);
    b->SetImageIndex(s.glyph);
    b->SetGroupIndex(s.group);
    b->SetFlat(true);
    if (s.group == 0) b->SetLayout(TButtonLayout::blGlyphLeft);
    *s.button = b;
    // The stretch goes in just before spbHome, which pushes the home, up and new-folder buttons to
    // the right of the root buttons.
    if (s.button == &spbHome) roots->addStretch();
    roots->addWidget(b);
  }

  // The tree holds folders only; the list beside it the folder's entries.
  TreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  TreeModel->setReadOnly(true);
  // Connected before the view takes the model, so these run ahead of the
  // selection model, which moves the current row away from removed rows.
  connect(TreeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this] { FModelRemoving = true; });
  connect(TreeModel, &QAbstractItemModel::rowsRemoved, this, [this] {
    FModelRemoving = false;
    KeepWantedSelected();
  });
  ShellTreeView->setModel(TreeModel);
  // Only the name column stays visible in the tree; every other model column is hidden.
  for (int c = 1; c < TreeModel->columnCount(); ++c) ShellTreeView->hideColumn(c);
  ShellTreeView->header()->hide();
  ShellTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  ListModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
  ListModel->setReadOnly(true);
  ShellListView->setModel(ListModel);
  ShellListView->setRootIsDecorated(false);
  ShellListView->setSortingEnabled(true);
  ShellListView->sortByColumn(0, Qt::AscendingOrder);

  itmCreate = PopupMenu->addAction(glyphs->Icon(8), DlgText("Create folder"));
  itmDelete = PopupMenu->addAction(glyphs->Icon(9), DlgText("Delete folder"));
  PopupMenu->addSeparator();
  itmUpdate = PopupMenu->addAction(glyphs->Icon(10), DlgText("Update"));
  cancel1 = PopupMenu->addAction(DlgText("Cancel"));

  cbxSelectedDir->setEditable(true);
  cbxSelectedDir->setInsertPolicy(QComboBox::NoInsert);
  cbxSelectedDir->setMaxVisibleItems(15);
  cbxSelectedDir->setToolTip(DlgText("Directory"));
  Label1->setBuddy(cbxSelectedDir);

  auto* left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(ShellTreeView);
  auto* right = new QVBoxLayout(PanelRight);
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(ShellListView);
  Splitter->addWidget(PanelLeft);
  Splitter->addWidget(PanelRight);
  Splitter->setChildrenCollapsible(false);
  PanelLeft->setMinimumWidth(240);
  // The file list starts hidden; ShowFileList shows it when Prepare asks for it and the check box
  // is on.
  PanelRight->hide();

  for (TZkButton* b : {btbOK, btbCancel}) {
    b->SetImages(glyphs);
    b->SetLayout(TButtonLayout::blGlyphLeft);
    b->setMinimumWidth(90);
    // With auto-default off, a focused button does not take Return; keyPressEvent handles Return
    // itself.
    b->setAutoDefault(false);
  }
  btbOK->SetImageIndex(0);
  btbCancel->SetImageIndex(1);
  btbOK->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(laVolHint, 1);
  bottom->addWidget(cbxFiles);
  bottom->addWidget(btbOK);
  bottom->addWidget(btbCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(panRoot);
  layout->addWidget(Splitter, 1);
  layout->addWidget(Label1);
  layout->addWidget(cbxSelectedDir);
  layout->addLayout(bottom);
  resize(420, 480);
  SetFormPosition(*this, kCenterOnScreen);

  connect(btbOK, &QPushButton::clicked, this, &TShellDirDialog::AcceptWithHistory);
  connect(btbCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(spbDesktop, &TZkSpeedButton::clicked, this, [this] { SetRoot(TDirRoot::drDesktop); });
  connect(spbMyFiles, &TZkSpeedButton::clicked, this, [this] { SetRoot(TDirRoot::drDocuments); });
  connect(spbComputer, &TZkSpeedButton::clicked, this, [this] { SetRoot(TDirRoot::drComputer); });
  connect(spbNetwork, &TZkSpeedButton::clicked, this, [this] { SetRoot(TDirRoot::drNetwork); });
  connect(spbUp, &TZkSpeedButton::clicked, this, &TShellDirDialog::GoUp);
  connect(spbHome, &TZkSpeedButton::clicked, this, &TShellDirDialog::GoToDefault);
  // The New button and the menu item share this handler. It creates the folder only when
  // InputStringDlg returns true.
  const auto create = [this] {
    QString name;
    if (InputStringDlg(ControlBottomLeft(*spbNew), Q(CurrentPath()), DlgText("New subdirectory:"),
                       name))
      CreateFolderNamed(name);
  };
  connect(spbNew, &TZkSpeedButton::clicked, this, create);
  connect(itmCreate, &QAction::triggered, this, create);
  connect(itmDelete, &QAction::triggered, this, [this] {
    const std::string path = CurrentPath();
    if (path.empty()) return;
    // Only answers 0 and 1 delete anything, and answer 1 (the second option) sends the folder to
    // the trash. Any other answer leaves the folder alone.
    const int answer = SelectOption(DlgText("Delete directory"), DlgFormat("Delete \"%s\"", Q(path)),
                                    3, QString(), 0, 0, QString(),
                                    {DlgText("Definitely"), DlgText("To recycle bin")});
    if (answer == 0 || answer == 1) DeleteCurrentFolder(answer == 1);
  });
  connect(itmUpdate, &QAction::triggered, this, &TShellDirDialog::Refresh);
  connect(ShellTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Reloads the tree before the menu opens, so the commands act on what is on disk now.
    Refresh();
    PopupMenu->popup(ShellTreeView->viewport()->mapToGlobal(p));
  });
  // Listings arrive one folder at a time and can shift rows, so each loaded directory re-centres
  // the current folder.
  connect(TreeModel, &QFileSystemModel::directoryLoaded, this, [this] {
    const QModelIndex current = ShellTreeView->currentIndex();
    if (current.isValid()) ShellTreeView->scrollTo(current, QAbstractItemView::PositionAtCenter);
  });
  // The selection model exists only once the view has a model, so this connection must come after
  // setModel.
  connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TShellDirDialog::FolderChosen);
  connect(cbxSelectedDir, &QComboBox::editTextChanged, this, &TShellDirDialog::ComboEdited);
  // Choosing a history entry takes the same path as typing it.
  connect(cbxSelectedDir, &QComboBox::activated, this,
          [this](int index) { ComboEdited(cbxSelectedDir->itemText(index)); });
  connect(cbxFiles, &QCheckBox::toggled, this, [this](bool on) {
    // Toggles that happen before the dialog is shown, such as those from LoadFromIni, only store
    // the state; Prepare applies it through ShowFileList.
    if (isVisible()) ShowFileList(on);
  });
  AddHintKey(*this);
}

void TShellDirDialog::SetHistory(const std::vector<std::string>& history) {
  DirList = history;
  // Keeps the first kShellDirHistoryMax entries and drops the rest.
  if (DirList.size() > static_cast<size_t>(kShellDirHistoryMax)) DirList.resize(kShellDirHistoryMax);
}

void TShellDirDialog::LoadFromIni(const std::string& IniName, const std::string& Section) {
  FIniName = IniName;
  FIniSection = Section;
  TShellDirSettings s;
  // The names are stored before loading, so SaveSettings writes to the same place even when
  // loading fails and the old history stays.
  if (!LoadShellDirSettings(IniName, Section, s)) return;
  DirList = s.History;
  // A zero width, for example one that was never saved, leaves the splitter at its default sizes.
  if (s.DirWidth > 0 && s.FileWidth > 0) Splitter->setSizes({s.DirWidth, s.FileWidth});
  cbxFiles->setChecked(s.Fileview);
  // A stored Top of 0 counts as no stored position and centres the window on the main form; a
  // negative Left keeps the current x.
  if (s.Top == 0) {
    SetFormPosition(*this, kCenterOnMainForm);
  } else {
    move(s.Left >= 0 ? s.Left : x(), s.Top);
  }
}

void TShellDirDialog::SaveSettings() {
  TShellDirSettings s;
  s.History = DirList;
  s.Top = y();
  s.Left = x();
  const QList<int> sizes = Splitter->sizes();
  // sizes.value falls back to the panels' widths when the splitter reports fewer than two sizes.
  s.DirWidth = sizes.value(0, PanelLeft->width());
  s.FileWidth = sizes.value(1, PanelRight->width());
  s.Fileview = cbxFiles->isChecked();
  SaveShellDirSettings(FIniName, FIniSection, s);
}

void TShellDirDialog::ResetPosition() { move(50, 50); }

std::string TShellDirDialog::CurrentPath() const {
  const QModelIndex index = ShellTreeView->currentIndex();
  return index.isValid() ? TreeModel->filePath(index).toStdString() : std::string();
}

void TShellDirDialog::SetRoot(TDirRoot root, const std::string& folder) {
  FRoot = root;
  FRootPath = folder.empty() ? DirRootFolder(root) : folder;
  TZkSpeedButton* buttons[] = {spbDesktop, spbMyFiles, spbComputer, spbNetwork};
  // Indexes the array by the enum's value, so drDesktop, drDocuments, drComputer and drNetwork
  // must be 0 to 3 in this order.
  buttons[static_cast<int>(root)]->SetDown(true);
  TreeModel->setRootPath(Q(FRootPath));
  ShellTreeView->setRootIndex(TreeModel->index(Q(FRootPath)));
  // Clearing both the selection and FWanted keeps KeepWantedSelected from pulling a folder of the
  // old root back.
  ShellTreeView->setCurrentIndex(QModelIndex());
  FWanted.clear();
  UpdateOk();
}

void TShellDirDialog::SelectFolder(const std::string& folder) {
  // Trailing delimiters are stripped before the lookup; an empty result falls back to "/".
  const QModelIndex index = TreeModel->index(Q(RemovePathDelimiters(folder).empty()
                                                   ? std::string("/")
                                                   : RemovePathDelimiters(folder)));
  // A path the model cannot resolve leaves the selection unchanged.
  if (!index.isValid()) return;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ShellTreeView->expand(up);
  ShellTreeView->setCurrentIndex(index);
  // FWanted takes the model's spelling of the path, so it compares equal to CurrentPath in
  // KeepWantedSelected.
  FWanted = CurrentPath();
  ShellTreeView->expand(index);
  ShellTreeView->scrollTo(index);
}

void TShellDirDialog::KeepWantedSelected() {
  // The model's own row removal runs inside its handling of a listing; the
  // folder is put back by asking the model for it, which reads it from disk.
  // A folder that is really gone leaves the selection where the model put it.
  if (FWanted.empty() || CurrentPath() == FWanted) return;
  // When the wanted folder no longer exists, the selection the model chose becomes the wanted one.
  if (!FolderExists(FWanted)) {
    FWanted = CurrentPath();
    return;
  }
  SelectFolder(FWanted);
}

void TShellDirDialog::GoToDir(const std::string& Folder) {
  const TStartFolder start = ResolveStartFolder(
      Folder, FDefaultDir, [](const std::string& d) { return FolderExists(d); },
      GetDocumentsFolder(), CurrentDirOfProcess());
  SetRoot(start.Root);
  // An empty start folder leaves the new root without a selection.
  if (start.Folder.empty()) return;
  const std::string local = LocalFolderPath(start.Folder);
  // A folder outside the root switches to the computer root "/", which every absolute path lies
  // below.
  if (!IsBelow(local, FRootPath)) SetRoot(TDirRoot::drComputer);
  SelectFolder(local);
}

void TShellDirDialog::FolderChosen() {
  const std::string path = CurrentPath();
  // While rows are being removed, the selection model moves the current row to a neighbour. That
  // move must not overwrite FWanted, so rowsRemoved can put the wanted folder back.
  if (!FModelRemoving) FWanted = path;
  // ComboEdited sets FUpdating while it selects a folder, so the text the user is typing is not
  // replaced.
  if (!FUpdating && !path.empty()) {
    FUpdating = true;
    cbxSelectedDir->setEditText(Q(path));
    FUpdating = false;
  }
  if (PanelRight->isVisible() && !path.empty())
    ShellListView->setRootIndex(ListModel->setRootPath(Q(path)));
  laVolHint->setText(Q(VolumeHint(path)));
  UpdateOk();
}

void TShellDirDialog::ComboEdited(const QString& text) {
  if (FUpdating) return;
  const std::string folder = text.toStdString();
  // Text that is not an existing folder, such as a half-typed path, leaves the tree where it is;
  // only the OK state is updated.
  if (FolderExists(folder)) {
    FUpdating = true;
    const std::string local = LocalFolderPath(folder);
    if (!IsBelow(local, FRootPath)) SetRoot(TDirRoot::drComputer);
    SelectFolder(local);
    FUpdating = false;
  }
  UpdateOk();
}

void TShellDirDialog::UpdateOk() {
  // OK depends on the combo text, not on the tree's selection, so a typed folder is enough.
  btbOK->setEnabled(FolderExists(cbxSelectedDir->currentText().toStdString()));
}

void TShellDirDialog::ShowFileList(bool Show) {
  // The width is read before the panel appears. Example: with a left width of 240 and a window of
  // 420, showing the list widens the window to 520, and hiding it shrinks the window to 260 or the
  // minimum size hint.
  const int left_width = PanelLeft->width();
  PanelRight->setVisible(Show);
  if (Show) {
    const std::string folder = LocalFolderPath(cbxSelectedDir->currentText().toStdString());
    // The tree is moved to the combo's folder first, because the list is rooted at the tree's
    // current path.
    if (FolderExists(folder)) SelectFolder(folder);
    const std::string path = CurrentPath();
    if (!path.empty()) ShellListView->setRootIndex(ListModel->setRootPath(Q(path)));
    if (width() < left_width * 2) resize(left_width * 2 + 40, height());
  } else {
    resize(std::max(minimumSizeHint().width(), left_width + 20), height());
  }
  laVolHint->setText(Q(VolumeHint(CurrentPath())));
  UpdateOk();
}

void TShellDirDialog::GoUp() {
  const std::string path = CurrentPath();
  // With no selection, the parent is taken as the root path itself.
  const std::string parent = path.empty() ? FRootPath : GetParentDir(path);
  // At the root, with no selection, or when the parent lies outside the root, the root switches to
  // "/" so going up can continue. Example: at root "/home/u/Desktop" the parent is "/home/u",
  // which is selected under "/".
  if (path.empty() || RemovePathDelimiters(path) == RemovePathDelimiters(FRootPath) ||
      !IsBelow(RemovePathDelimiters(parent), FRootPath)) {
    SetRoot(TDirRoot::drComputer);
  }
  // An empty parent selects "/".
  SelectFolder(parent.empty() ? "/" : parent);
  ShellTreeView->setFocus();
}

void TShellDirDialog::GoToDefault() {
  if (FolderExists(FDefaultDir)) {
    const std::string local = LocalFolderPath(FDefaultDir);
    // Under the network root, the default folder is selected under the computer root. Under the
    // other roots it becomes the new root path, and the root button stays the same.
    if (FRoot == TDirRoot::drNetwork) {
      SetRoot(TDirRoot::drComputer);
      SelectFolder(local);
    } else {
      SetRoot(FRoot, RemovePathDelimiters(local));
    }
    return;
  }
  ErrorDialogAt(ControlBottomLeft(*spbHome),
                DlgFormat("Directory not found:\r\n%s!", Q(FDefaultDir)).toStdString());
  // A default folder that does not exist is dropped from the history after the error message.
  RemoveFromHistory(DirList, FDefaultDir);
}

bool TShellDirDialog::CreateFolderNamed(const QString& name) {
  // With nothing selected, the new folder is made directly in the root path.
  const std::string parent = CurrentPath().empty() ? FRootPath : CurrentPath();
  const std::string made = CreateSubFolder(parent, name.toStdString());
  if (made.empty()) {
    ErrorDialogAt(ControlBottomLeft(*spbNew),
                  DlgFormat("Could not create directory:\r\n%s!",
                            Q(AddPathDelimiter(parent) + name.toStdString()))
                      .toStdString());
    return false;
  }
  if (!IsBelow(made, FRootPath)) SetRoot(TDirRoot::drComputer);
  SelectFolder(made);
  return true;
}

bool TShellDirDialog::DeleteCurrentFolder(bool to_trash) {
  const std::string path = CurrentPath();
  if (path.empty()) return false;
  // Going up first moves the selection off the folder, so after deletion the parent stays
  // selected.
  GoUp();
  const TDeleteFolderResult result =
      to_trash ? DeleteFolderToTrash(path) : DeleteFolderDefinitely(path);
  const QPoint at = ControlBottomLeft(*ShellTreeView);
  if (!result.Ok) {
    ErrorDialogAt(at, DlgFormat("Error deleting directory:\r\n%s!", Q(path)).toStdString());
  } else if (to_trash) {
    InfoDialogAt(at, DlgFormat("%s moved to Recycle Bin!", Q(path)).toStdString());
  } else {
    // The message reports the folder and file counts that DeleteFolderDefinitely returns.
    InfoDialogAt(at, Format(dgettext("dialogs-svg", "%u directories with %u files deleted!"),
                            {FormatArg(result.Folders), FormatArg(result.Files)}));
  }
  // Reloads even after a failure, so the tree shows whatever is left on disk.
  Refresh();
  return result.Ok;
}

void TShellDirDialog::Refresh() {
  // The model watches the folders it shows; asking it to load the root
  // again picks up what changed behind an unwatched mount.
  const std::string current = CurrentPath();
  // Clearing the root path and then setting it again makes the model load the root anew.
  TreeModel->setRootPath(QString());
  TreeModel->setRootPath(Q(FRootPath));
  ShellTreeView->setRootIndex(TreeModel->index(Q(FRootPath)));
  // Reselects the previous folder; if it is gone, SelectFolder finds no index and changes nothing.
  if (!current.empty()) SelectFolder(current);
}

void TShellDirDialog::AcceptWithHistory() {
  const std::string text = cbxSelectedDir->currentText().toStdString();
  if (!FolderExists(text)) return;
  // The text goes into the history as typed, capped at kShellDirHistoryMax entries.
  AddToHistoryList(DirList, text, kShellDirHistoryMax);
  accept();
}

void TShellDirDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    Refresh();
    return;
  }
  // Return and Enter are always consumed here. When the text is not an existing folder nothing
  // happens, and the default OK button is never triggered.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter takes the typed folder without adding it to the history.
    if (FolderExists(cbxSelectedDir->currentText().toStdString())) accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TShellDirDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QModelIndex current = ShellTreeView->currentIndex();
  // The dialog is reused, so each time it is shown it centres the current folder again.
  if (current.isValid()) ShellTreeView->scrollTo(current, QAbstractItemView::PositionAtCenter);
  ShellTreeView->setFocus();
}

void TShellDirDialog::done(int result) {
  // Settings are saved on every close, OK or Cancel, before the dialog finishes.
  SaveSettings();
  QDialog::done(result);
}

void TShellDirDialog::Prepare(const QString& ATitle, bool Hidden, const std::string& Dir,
                              const std::string& DefaultDir, bool ZipAsFiles, bool ShowFiles) {
  (void)ZipAsFiles;  // zip archives are files here; the tree shows folders only
  setWindowTitle(ATitle);
  FDefaultDir = DefaultDir;
  // Hidden adds hidden and system entries to the filters of both models.
  const QDir::Filters hidden = Hidden ? QDir::Hidden | QDir::System : QDir::Filters();
  TreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | hidden);
  ListModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | hidden);
  spbHome->setVisible(!DefaultDir.empty());
  spbHome->setToolTip(DlgText("Default: ") + Q(DefaultDir));
  // FUpdating stays set while the combo is refilled and its text is set, so neither change runs
  // ComboEdited and moves the tree. It is cleared during GoToDir, so FolderChosen updates the
  // combo as usual.
  FUpdating = true;
  cbxSelectedDir->clear();
  for (const std::string& d : DirList) cbxSelectedDir->addItem(Q(d));
  FUpdating = false;
  GoToDir(Dir);
  FUpdating = true;
  cbxSelectedDir->setEditText(Q(CurrentPath()));
  FUpdating = false;
  laVolHint->setText(Q(VolumeHint(CurrentPath())));
  FShowFiles = ShowFiles;
  cbxFiles->setVisible(ShowFiles);
  // The file list appears only when the caller allows it and the check box, possibly loaded from
  // the INI file, is on.
  ShowFileList(ShowFiles && cbxFiles->isChecked());
  UpdateOk();
  KeepFormOnScreen(*this);
}

bool TShellDirDialog::Execute(const QString& ATitle, bool Hidden, std::string& Dir,
                              const std::string& DefaultDir, bool ZipAsFiles, bool ShowFiles) {
  Prepare(ATitle, Hidden, Dir, DefaultDir, ZipAsFiles, ShowFiles);
  ShellTreeView->setFocus();
  if (exec() != QDialog::Accepted) return false;
  // The result comes from the combo text, which OK and Enter have checked to be an existing
  // folder, not from the tree's selection.
  Dir = AddPathDelimiter(cbxSelectedDir->currentText().toStdString());
  return true;
}

void SetShellDirIni(const std::string& IniName, const std::string& Section) {
  // Without a QCoreApplication the call does nothing.
  if (auto* app = QCoreApplication::instance())
    app->setProperty(kIniProperty, QStringList{Q(IniName), Q(Section)});
}

TShellDirDialog& ShellDirDialog() {
  auto* app = QCoreApplication::instance();
  // While the property is unset, qobject_cast yields null and a new instance is made.
  auto* dialog = qobject_cast<TShellDirDialog*>(app->property(kInstanceProperty).value<QObject*>());
  if (!dialog) {
    dialog = new TShellDirDialog;
    app->setProperty(kInstanceProperty, QVariant::fromValue<QObject*>(dialog));
    // The dialog has no parent, so it is deleted when the application is about to quit.
    QObject::connect(app, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
    const QStringList ini = app->property(kIniProperty).toStringList();
    // The INI settings are read only when the instance is made; a later SetShellDirIni call does
    // not reload an instance that already exists.
    if (ini.size() == 2) dialog->LoadFromIni(ini[0].toStdString(), ini[1].toStdString());
  }
  return *dialog;
}

bool SelectShellDirEx(const QString& ATitle, bool Hidden, bool ShowFiles, std::string& Dir,
                      const std::string& DefaultDir, bool ZipAsFiles) {
  return ShellDirDialog().Execute(ATitle, Hidden, Dir, DefaultDir, ZipAsFiles, ShowFiles);
}

bool SelectShellDir(const QString& ATitle, bool Hidden, bool ShowFiles, std::string& Dir,
                    const std::string& DefaultDir) {
  // ZipAsFiles is passed as true; Prepare does not use it.
  return SelectShellDirEx(ATitle, Hidden, ShowFiles, Dir, DefaultDir, true);
}

}  // namespace sv
