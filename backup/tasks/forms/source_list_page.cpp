// The source-folder list of the task editor: adding folders and files,
// the entry texts, order and sorting, ticking, availability of the folders
// (mounts watched while the window is open), drag and drop, and showing the
// current entry on the selection pages.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "backup/tasks/dir_entry_text.h"
#include "backup/tasks/dir_masks.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/volumes.h"

namespace sv {

using namespace view;

namespace {

// The button is not auto-raised, so it keeps its frame at rest.
QToolButton* SmallButton(const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(false);
  return b;
}

}  // namespace

// Only builds the widgets. ConnectSourceList wires them, so it must run after this. InstantPopup
// makes a click on the "…" button open pmFolder directly.
QWidget* TBackupFormView::BuildSourceList() {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  SelectedDirBox = new QListWidget;
  SelectedDirBox->setObjectName("SelectedDirBox");
  SelectedDirBox->setSelectionMode(QAbstractItemView::SingleSelection);
  SelectedDirBox->setTextElideMode(Qt::ElideNone);
  SelectedDirBox->setMouseTracking(true);
  left->addWidget(SelectedDirBox, 1);
  lblSum = new QLabel;
  lblSum->setObjectName("lblSum");
  left->addWidget(lblSum);
  h->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  UpBtn = SmallButton("UpBtn", QString::fromUtf8("\u25B2"), Tr("Move directory one up"));
  DownBtn = SmallButton("DownBtn", QString::fromUtf8("\u25BC"), Tr("Move directory one down"));
  SortBtn = SmallButton("SortBtn", "A-Z", Tr("Sort alphabetically"));
  SortBtn->setCheckable(true);
  RemBtn = SmallButton("RemBtn", QString::fromUtf8("\u2716"), Tr("Remove selected directory from task"));
  btnFolderMenu = SmallButton("btnFolderMenu", QString::fromUtf8("\u2026"), Tr("Options"));
  btnFolderMenu->setPopupMode(QToolButton::InstantPopup);
  pmFolder = new QMenu(btnFolderMenu);
  pmFolder->setObjectName("pmFolder");
  pmiReplace = pmFolder->addAction(Tr("Replace selected directory ..."));
  pmiReplace->setObjectName("pmiReplace");
  pmiReplDir = pmFolder->addAction(Tr("Replace directories no longer available ..."));
  pmiReplDir->setObjectName("pmiReplDir");
  pmiRemove = pmFolder->addAction(Tr("Remove all directories no longer available"));
  pmiRemove->setObjectName("pmiRemove");
  pmiDisable = pmFolder->addAction(Tr("Disable all directories no longer available"));
  pmiDisable->setObjectName("pmiDisable");
  pmFolder->addSeparator();
  pmiBackupInfo = pmFolder->addAction(Tr("Show all files to be backed up ..."));
  pmiBackupInfo->setObjectName("pmiBackupInfo");
  btnFolderMenu->setMenu(pmFolder);
  for (QToolButton* b : {UpBtn, DownBtn, SortBtn, RemBtn, btnFolderMenu}) buttons->addWidget(b);
  buttons->addStretch(1);
  h->addLayout(buttons);
  return w;
}

void TBackupFormView::ConnectSourceList() {
  connect(SelectedDirBox, &QListWidget::itemClicked, this, &TBackupFormView::ListClicked);
  // Covers keyboard moves. The filling_ guard ignores row changes made by the code itself. The row
  // == current_ guard skips the work when ListClicked has already moved current_ to that row.
  connect(SelectedDirBox, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0 || row == current_) return;
    ListClicked(SelectedDirBox->item(row));
  });
  connect(SelectedDirBox, &QListWidget::itemChanged, this, &TBackupFormView::ListChecked);
  connect(UpBtn, &QToolButton::clicked, this, [this] { MoveCurrentDir(true); });
  connect(DownBtn, &QToolButton::clicked, this, [this] { MoveCurrentDir(false); });
  connect(SortBtn, &QToolButton::clicked, this, [this](bool on) {
    SetSortDirs(on);
    Changed();
  });
  connect(RemBtn, &QToolButton::clicked, this, &TBackupFormView::RemoveCurrentDir);
  connect(pmiBackupInfo, &QAction::triggered, this, &TBackupFormView::ShowBackupInfo);
  // With no folders the item adds one. Otherwise it asks for a replacement starting at the current
  // entry's VPath, and the same string receives the chosen folder.
  connect(pmiReplace, &QAction::triggered, this, [this] {
    if (form_.DirCount() == 0) BrowseAndAdd();
    else if (current_ >= 0) {
      std::string folder = form_.Dir(current_).VPath;
      if (form_.Prompts().SelectFolder(Format(_("Replacement for %s"), {folder}), folder, folder))
        ReplaceSourceDir(current_, folder);
    }
  });
  connect(pmiReplDir, &QAction::triggered, this, &TBackupFormView::ReplaceUnavailableDirs);
  connect(pmiRemove, &QAction::triggered, this, &TBackupFormView::RemoveUnavailableDirs);
  connect(pmiDisable, &QAction::triggered, this, &TBackupFormView::DisableUnavailableDirs);
}

void TBackupFormView::FillDirItem(int index) {
  QListWidgetItem* item = SelectedDirBox->item(index);
  if (!item) return;
  TExtensionList& e = form_.Dir(index);
  const QFontMetrics fm(SelectedDirBox->font());
  // The room left for text is the viewport width minus two line heights. MakeDirItemText gets a
  // predicate that says whether a candidate text fits that width.
  const int room = SelectedDirBox->viewport()->width() - fm.height() * 2;
  const std::string text = MakeDirItemText(e, form_.Task.NoVolCheck, false,
                                           [&fm, room](const std::string& s) {
                                             return fm.horizontalAdvance(Q(s)) <= room;
                                           });
  // filling_ is saved and restored rather than cleared, so a call nested in RebuildDirList keeps
  // the outer guard. While it is set, the itemChanged from setCheckState does not reach
  // ListChecked.
  const bool was = filling_;
  filling_ = true;
  item->setText(Q(text));
  item->setToolTip(e.IsAvailable ? Q(MakeDirItemText(e, form_.Task.NoVolCheck, true))
                                 : Tr("not available"));
  // An unavailable entry loses ItemIsEnabled, so it shows greyed and cannot be ticked or picked.
  item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                 (e.IsAvailable ? Qt::ItemIsEnabled : Qt::NoItemFlags));
  item->setCheckState(e.Selected ? Qt::Checked : Qt::Unchecked);
  filling_ = was;
}

void TBackupFormView::RebuildDirList() {
  const bool was = filling_;
  filling_ = true;
  SelectedDirBox->clear();
  for (int i = 0; i < form_.DirCount(); ++i) {
    SelectedDirBox->addItem(QString());
    FillDirItem(i);
  }
  // The row is restored while filling_ is set, so currentRowChanged does not start ListClicked.
  if (current_ >= 0 && current_ < form_.DirCount()) SelectedDirBox->setCurrentRow(current_);
  filling_ = was;
}

void TBackupFormView::UpdateItemTexts() {
  // Does nothing before the list exists or while its row count differs from the form's entries.
  if (!SelectedDirBox || SelectedDirBox->count() != form_.DirCount()) return;
  for (int i = 0; i < form_.DirCount(); ++i) FillDirItem(i);
}

// An index out of range clears the current entry and the selection pages. A valid index is
// selected quietly and shown without a forced scan.
void TBackupFormView::SetCurrent(int index) {
  if (index < 0 || index >= form_.DirCount()) {
    current_ = -1;
    ShowDirEntry(-1, false);
    return;
  }
  current_ = index;
  {
    const bool was = filling_;
    filling_ = true;
    SelectedDirBox->setCurrentRow(index);
    filling_ = was;
  }
  ShowDirEntry(index, false);
  SyncShellTree();
}

void TBackupFormView::ListClicked(QListWidgetItem* item) {
  if (filling_ || scanning_ || !item) return;
  const int index = SelectedDirBox->row(item);
  if (index < 0) return;
  TExtensionList& e = form_.Dir(index);
  // Availability is tested again on each click, and the row text is redrawn when it has changed.
  const bool now = EntryAvailable(e);
  if (now != e.IsAvailable) {
    e.IsAvailable = now;
    FillDirItem(index);
  }
  if (index == current_) {
    SyncShellTree();
    return;
  }
  // A click on an unavailable entry puts the highlight back on the current row and keeps the shown
  // entry.
  if (!e.IsAvailable) {
    const bool was = filling_;
    filling_ = true;
    SelectedDirBox->setCurrentRow(current_);
    filling_ = was;
    return;
  }
  current_ = index;
  // Showing a folder counts its types (unless it is too large to count on
  // every click).
  ShowDirEntry(index, !(e.TCount > 5000));
  pcSelection->setCurrentWidget(tsSubDir);
  pcTools->setCurrentWidget(tsDirs);
  SyncShellTree();
  UpdateReplaceMenuItems();
}

void TBackupFormView::ListChecked(QListWidgetItem* item) {
  if (filling_ || !item) return;
  const int index = SelectedDirBox->row(item);
  if (index < 0 || index >= form_.DirCount()) return;
  TExtensionList& e = form_.Dir(index);
  const bool on = item->checkState() == Qt::Checked;
  // itemChanged also fires for text and flag changes, so only a real change of the tick counts as
  // an edit.
  if (on == e.Selected) return;
  e.Selected = on;
  Changed();
  UpdateSummary();
}

bool TBackupFormView::EntryAvailable(TExtensionList& e) {
  std::string rel, drive, resolved;
  // A non-zero result from resolving the folder means unavailable. Otherwise the resolved path is
  // tested, or SPath when nothing was resolved, and the listing result code is discarded.
  if (form_.ResolveSourceDir(e.SPath, e.VName, rel, drive, resolved, false) != 0) return false;
  int result = 0;
  return XlCanListDirectory(resolved.empty() ? e.SPath : resolved, result);
}

void TBackupFormView::UpdateDirAvailability() {
  bool changed_single = false;
  for (int i = 0; i < form_.DirCount(); ++i) {
    TExtensionList& e = form_.Dir(i);
    const bool now = EntryAvailable(e);
    // Only a task with exactly one folder has the shown entry switched when that folder comes or
    // goes.
    if (now != e.IsAvailable && form_.DirCount() == 1) changed_single = true;
    e.IsAvailable = now;
  }
  UpdateItemTexts();
  UpdateReplaceMenuItems();
  if (changed_single) {
    if (form_.Dir(0).IsAvailable) SetCurrent(0);
    else ShowDirEntry(-1, false);
  }
}

// Compares the whole mount table text with the last text seen. The first read only stores a
// baseline. If the file cannot be read, the empty text counts as no change once a baseline exists.
void TBackupFormView::CheckMounts() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream s;
  s << in.rdbuf();
  if (s.str() == mounts_) return;
  const bool first = mounts_.empty();
  mounts_ = s.str();
  if (!first) UpdateDirAvailability();
}

void TBackupFormView::UpdateReplaceMenuItems() {
  bool any_available = false, any_missing = false;
  for (int i = 0; i < form_.DirCount(); ++i)
    (form_.Dir(i).IsAvailable ? any_available : any_missing) = true;
  // With no folders, Replace acts as Add, so it stays enabled. The three actions for missing
  // folders need at least one unavailable entry.
  pmiReplace->setEnabled(any_available || form_.DirCount() == 0);
  pmiReplDir->setEnabled(any_missing);
  pmiRemove->setEnabled(any_missing);
  pmiDisable->setEnabled(any_missing);
  RemBtn->setEnabled(current_ >= 0);
  // Enabled whenever there are two or more entries, whatever the position. MoveCurrentDir ignores
  // moves past either end.
  UpBtn->setEnabled(form_.DirCount() > 1);
  DownBtn->setEnabled(form_.DirCount() > 1);
}

// Returns 1 to go on, either because there is no overlap or because the user confirmed, and 0 when
// the user refused. The message shows the 1-based entry number.
int TBackupFormView::FindOverlapAsked(const std::string& path, bool files_only, int skip) {
  const int i = form_.FindOverlappingDir(path, !files_only, skip);
  if (i < 0) return 1;
  const std::string q =
      Format(_("Overlapping directories:\r\n%s\r\noverlaps existing entry %u:\r\n%s\r\n=> Add "
               "directory anyway?"),
             {path, i + 1, form_.Dir(i).SPath});
  return form_.Prompts().Confirm(q) ? 1 : 0;
}

int TBackupFormView::AddSourceDir(const std::string& given, bool files_only) {
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string spath = ExpandPathPlaceholders(path);
  const int kind = GetPathKind(spath);
  std::string label;
  // Only for kind 3 is a volume label read, and a failed read leaves it empty.
  if (kind == 3 && !ReadVolumeLabel(spath, label)) label.clear();
  if (!form_.CheckMethodAgainstSources(spath, label, -1)) return -1;
  if (FindOverlapAsked(spath, files_only, -1) == 0) return -1;
  auto entry = std::make_unique<TExtensionList>(form_.NewPeriod, files_only ? sdmFiles : sdmNormal);
  entry->VPath = path;
  entry->SPath = spath;
  entry->VName = label;
  // A folder on a medium that is not there now is added as not available;
  // one that cannot be found on a medium that is there is refused.
  entry->IsAvailable = kind != 0;
  // The new entry goes directly after the current one, or first when there is none.
  const int at = current_ < 0 ? 0 : current_ + 1;
  // An entry with kind 0 is added as unavailable without a scan. An available entry whose scan
  // fails is refused with an error and -1.
  if (entry->IsAvailable && !ScanEntry(*entry)) {
    form_.Prompts().ShowError(Format(_("Directory \"%s\" not found!"), {spath}));
    return -1;
  }
  const bool available = entry->IsAvailable;
  form_.SelectedDirBox.insert(form_.SelectedDirBox.begin() + at, TSourceDir{std::move(entry), -1});
  if (sort_dirs_) SetSortDirs(true);
  int index = at;
  // After an optional sort, the new entry is found again by SPath, and the last match wins.
  for (int i = 0; i < form_.DirCount(); ++i)
    if (form_.Dir(i).SPath == spath) index = i;
  RebuildDirList();
  // An unavailable new entry does not become current, so SetCurrent redisplays the entry that was
  // current before.
  if (available) current_ = index;
  Changed();
  SetCurrent(current_);
  UpdateReplaceMenuItems();
  UpdateSummary();
  return index;
}

// Adds the first file's folder as a files-only entry, then includes just the given names. For
// example, a.txt and b.doc give the literal include filter "a.txt|b.doc". The "*" task mask is
// added once, and the subfolder list is reset before the rescan.
bool TBackupFormView::AddSourceFiles(const std::vector<std::string>& files) {
  if (files.empty()) return false;
  const std::string folder = ExtractFilePath(files.front());
  const int index = AddSourceDir(folder, true);
  if (index < 0) return false;
  TExtensionList& e = form_.Dir(index);
  std::string pattern;
  for (const std::string& f : files) {
    if (!pattern.empty()) pattern += "|";
    pattern += ExtractFileName(f);
  }
  e.FFilter->SetRegular(false);
  e.FFilter->SetFilter(pattern);
  e.FFilter->SetMode(fmInclude);
  auto& masks = form_.Task.MaskExprs;
  if (std::find(masks.begin(), masks.end(), "*") == masks.end()) masks.push_back("*");
  e.SubDirList.Clear();
  e.DirMask = {"*"};
  ApplyDirMasks(e, true);
  ScanEntry(e);
  ShowDirEntry(index, false);
  UpdateItemTexts();
  Changed();
  return true;
}

void TBackupFormView::MoveCurrentDir(bool up) {
  if (form_.DirCount() < 2 || current_ < 0) return;
  const int other = up ? current_ - 1 : current_ + 1;
  if (other < 0 || other >= form_.DirCount()) return;
  // Moving an entry by hand turns alphabetical sorting off, and current_ follows the moved entry.
  SetSortDirs(false);
  std::swap(form_.SelectedDirBox[current_], form_.SelectedDirBox[other]);
  current_ = other;
  RebuildDirList();
  Changed();
}

// The button is synced even when sorting is switched off. The sort is stable by VPath, and the
// current entry is found again by SPath.
void TBackupFormView::SetSortDirs(bool on) {
  sort_dirs_ = on;
  SortBtn->setChecked(on);
  if (!on || form_.DirCount() < 2) return;
  const std::string keep = current_ >= 0 ? form_.Dir(current_).SPath : std::string();
  std::stable_sort(form_.SelectedDirBox.begin(), form_.SelectedDirBox.end(),
                   [](const TSourceDir& a, const TSourceDir& b) {
                     return a.Entry->VPath < b.Entry->VPath;
                   });
  for (int i = 0; i < form_.DirCount(); ++i)
    if (form_.Dir(i).SPath == keep) current_ = i;
  RebuildDirList();
}

void TBackupFormView::ShowDirEntry(int index, bool force_scan) {
  // With no valid entry, the tree and pages are cleared and the selection pages are disabled.
  if (index < 0 || index >= form_.DirCount()) {
    dir_tree_.Clear();
    ShowSubDirSelection();
    ShowFileFilters();
    ShowTypeLists();
    UpdateSummary();
    pcSelection->setEnabled(false);
    return;
  }
  pcSelection->setEnabled(true);
  TFillGuard fill(*this);
  // Showing an entry must not count as editing, so the edit status is saved here and restored at
  // the end.
  const TEditStatus status = form_.EditStatus;
  TExtensionList& e = form_.Dir(index);
  // Only selected, available entries are scanned, and a successful scan clears the pending
  // DoUpdate.
  if ((force_scan || e.DoUpdate) && e.Selected && e.IsAvailable) {
    if (ScanEntry(e)) e.DoUpdate = false;
  }
  ShowSubDirSelection();
  ShowFileFilters();
  ShowTypeLists();
  // Tab 2 is shown only for a normal entry and is hidden for a files-only one.
  pcSelection->setTabVisible(2, e.SubDirMode == sdmNormal);
  UpdateSummary();
  FillDirItem(index);
  form_.SetEditStatus(status);
}

void TBackupFormView::RefreshSelectedDir(bool force_scan) {
  if (form_.DirCount() == 0) return;
  if (current_ < 0) {
    // Without a current entry, the first available one is used, because the loop stops once
    // current_ is set.
    for (int i = 0; i < form_.DirCount() && current_ < 0; ++i)
      if (form_.Dir(i).IsAvailable) current_ = i;
  }
  if (current_ >= 0) ShowDirEntry(current_, force_scan);
}

void TBackupFormView::AfterSelectionChange() {
  TExtensionList* e = CurrentEntry();
  if (!e) return;
  FillDirItem(current_);
  Changed();
  // Large folders are not rescanned on every change. They are marked DoUpdate and left to the
  // update buttons.
  if (!no_auto_update_) ShowDirEntry(current_, true);
  else {
    e->DoUpdate = true;
    ShowDirEntry(current_, false);
  }
}

void TBackupFormView::UpdateSummary() {
  int64_t files = 0, bytes = 0;
  for (int i = 0; i < form_.DirCount(); ++i) {
    const TExtensionList& e = form_.Dir(i);
    if (!e.Selected) continue;
    // Negative counts or sizes are treated as 0. Only ticked entries go into the total.
    files += std::max<int32_t>(e.ICount, 0);
    bytes += std::max<int64_t>(e.IBytes, 0);
  }
  lblSum->setText(Q(FilesTotalingText(files, bytes)));
  const TExtensionList* e = CurrentEntry();
  const QString own = e ? Q(FilesTotalingText(e->ICount, e->IBytes)) : QString();
  lblDirTotal->setText(own);
  lblFilesTotal->setText(own);
  IncludeSumme->setText(own);
  ExcludeSumme->setText(e ? Q(FilesTotalingText(e->ECount, e->EBytes)) : QString());
  // A current entry with more than 5000 files turns off automatic rescans and enables the three
  // manual update buttons.
  no_auto_update_ = e && e->TCount > 5000;
  btnUpdate->setEnabled(no_auto_update_);
  btnFilesUpdate->setEnabled(no_auto_update_);
  btnTypesUpdate->setEnabled(no_auto_update_);
}

void TBackupFormView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TBackupFormView::dropEvent(QDropEvent* event) {
  DropUrls(event->mimeData()->urls());
  event->acceptProposedAction();
  activateWindow();
}

// Non-local URLs are skipped. Each folder is added as its own entry, while all dropped files go
// together into one files-only entry under the first file's folder.
void TBackupFormView::DropUrls(const QList<QUrl>& urls) {
  std::vector<std::string> files;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) AddSourceDir(S(path), false);
    else if (info.exists()) files.push_back(S(path));
  }
  if (!files.empty()) AddSourceFiles(files);
}

}  // namespace sv
