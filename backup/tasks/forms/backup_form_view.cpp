/*
 * Builds the backup task editor window and keeps it in step with the core TBackupForm. The
 * constructor lays out the destination panel, the directories tab, the option pages, the tools
 * panel and the task buttons. It then wires their signals, installs default dialog callbacks,
 * starts a mount poll and shows the task. ShowTask refills every control under TFillGuard, so that
 * filling never counts as an edit; real edits reach the core through Changed. Opening, closing and
 * the open dialog first pass through QuerySaveTask, where a result of 2 or more keeps the current
 * task in the editor. LoadFromIni and SaveToIni carry the window geometry, the splitter
 * proportions in thousandths, the destinations and the recent tasks.
 */
#include "backup/tasks/forms/backup_form_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/dialog_task_prompts.h"
#include "backup/tasks/forms/editor_confirm_dialogs.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/query_save_task.h"
#include "foundation/long_path_files.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "ui/history_combo.h"
#include "ui/history_menu.h"
#include "ui/msg_dialog_rules.h"
#include "ui/win_utils.h"

namespace sv {

using namespace view;

TBackupFormView::TBackupFormView(TBackupForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setObjectName("BackupForm");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setAcceptDrops(true);
  // The window owns these dialogs. The destructor uninstalls them only if the form, which outlives
  // the window, still points at them.
  dialog_prompts_ = std::make_unique<TDialogTaskPrompts>(this);
  // The dialogs answer unless a caller installed answers of its own.
  if (!form_.HasOwnPrompts()) form_.SetPrompts(dialog_prompts_.get());

  auto* main = new QVBoxLayout(this);
  main->addWidget(BuildDestPanel());

  pcMain = new QTabWidget;
  pcMain->setObjectName("pcMain");
  tsDirectories = new QWidget;
  tsDirectories->setObjectName("tsDirectories");
  auto* dirs_layout = new QVBoxLayout(tsDirectories);
  splitMain = new QSplitter(Qt::Vertical);
  splitMain->setObjectName("splitMain");
  splitMain->addWidget(BuildSourceList());
  pnSelections = new QWidget;
  pnSelections->setObjectName("pnSelections");
  auto* sel_layout = new QVBoxLayout(pnSelections);
  sel_layout->setContentsMargins(0, 0, 0, 0);
  pcSelection = new QTabWidget;
  pcSelection->setObjectName("pcSelection");
  pcSelection->addTab(BuildSubDirPage(), Tr("Subdirectories"));
  pcSelection->addTab(BuildFilesPage(), Tr("Files"));
  pcSelection->addTab(BuildTypesPage(), Tr("Types"));
  sel_layout->addWidget(pcSelection);
  splitMain->addWidget(pnSelections);
  splitMain->setStretchFactor(0, 2);
  splitMain->setStretchFactor(1, 3);
  dirs_layout->addWidget(splitMain);
  pcMain->addTab(tsDirectories, Tr("Directories to be backed up"));
  BuildOptionPages();

  split_tools_ = new QSplitter(Qt::Horizontal);
  split_tools_->addWidget(pcMain);
  split_tools_->addWidget(BuildToolsPanel());
  split_tools_->setStretchFactor(0, 3);
  split_tools_->setStretchFactor(1, 2);
  main->addWidget(split_tools_, 1);

  auto* buttons = new QHBoxLayout;
  btnNew = new QPushButton(Tr("New"));
  btnNew->setObjectName("btnNew");
  btnOpen = new QPushButton(Tr("Open ..."));
  btnOpen->setObjectName("btnOpen");
  btnOpen->setToolTip(Tr("Select backup task"));
  btnRecent = new QToolButton;
  btnRecent->setObjectName("btnRecent");
  btnRecent->setArrowType(Qt::DownArrow);
  btnRecent->setPopupMode(QToolButton::InstantPopup);
  btnRecent->setToolTip(Tr("Recently-opened tasks"));
  btnSave = new QPushButton(Tr("Save"));
  btnSave->setObjectName("btnSave");
  btnSaveAs = new QPushButton(Tr("Save as ..."));
  btnSaveAs->setObjectName("btnSaveAs");
  bbBack = new QPushButton(Tr("Close"));
  bbBack->setObjectName("bbBack");
  btnMenu = new QPushButton(Tr("Menu"));
  btnMenu->setObjectName("btnMenu");
  btnMenu->setToolTip(Tr("Open menu") + " (F10)");
  btnStartBackup = new QPushButton(Tr("Start"));
  btnStartBackup->setObjectName("btnStartBackup");
  btnStartBackup->setToolTip(Tr("Start backup of this task"));
  buttons->addWidget(btnNew);
  // "Open ..." and its arrow of recent tasks side by side.
  auto* open_pair = new QHBoxLayout;
  open_pair->setSpacing(0);
  open_pair->addWidget(btnOpen);
  open_pair->addWidget(btnRecent);
  buttons->addLayout(open_pair);
  for (QPushButton* b : {btnSave, btnSaveAs, btnMenu}) buttons->addWidget(b);
  buttons->addStretch(1);
  sbAuto = new QPushButton(Tr("Time schedule"));
  sbAuto->setObjectName("sbAuto");
  sbAuto->setToolTip(Tr("Time schedule for automatic backup"));
  sbAuto->setVisible(false);
  buttons->addWidget(sbAuto);
  buttons->addWidget(btnStartBackup);
  buttons->addWidget(bbBack);
  main->addLayout(buttons);

  ConnectDestPanel();
  ConnectSourceList();
  ConnectSubDirPage();
  ConnectFilesPage();
  ConnectTypesPage();
  ConnectToolsPanel();
  connect(btnNew, &QPushButton::clicked, this, &TBackupFormView::NewTaskCommand);
  connect(btnOpen, &QPushButton::clicked, this, &TBackupFormView::OpenTaskDialog);
  connect(btnSave, &QPushButton::clicked, this, [this] { SaveTaskCommand(); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { SaveTaskAsCommand(); });
  connect(btnStartBackup, &QPushButton::clicked, this, &TBackupFormView::StartBackupCommand);
  connect(sbAuto, &QPushButton::clicked, this, &TBackupFormView::TimeScheduleCommand);
  BuildMenus();
  connect(bbBack, &QPushButton::clicked, this, &QDialog::close);

  // An empty result means the dialog was cancelled, and SaveTask then returns false without
  // writing. A name the user typed without ".buj" gets the extension appended.
  AskSaveName = [this] {
    // The folder of the task's file when it exists, else the task folder.
    std::string dir = form_.ActTaskName.empty() ? std::string() : ExtractFilePath(form_.ActTaskName);
    if (dir.empty() || !XlDirectoryExists(dir))
      dir = TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;
    const QString start = Q(CombinePath(dir, ExtractFileName(form_.ActTaskName)));
    QString name = QFileDialog::getSaveFileName(
        this, Tr("Save current task"), start, Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)");
    if (!name.isEmpty() && !name.endsWith(".buj")) name += ".buj";
    return S(name);
  };
  AskSaveQuestion = [this](const std::string& question) {
    const auto answer = QMessageBox::question(
        this, windowTitle(), Q(question),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Yes gives 6, No gives 7, and Cancel or closing the box gives 2. QuerySaveTask casts this to
    // TSaveAnswer and also uses 2 when no question is installed, so a missing callback acts like
    // Cancel.
    return answer == QMessageBox::Yes ? 6 : answer == QMessageBox::No ? 7 : 2;
  };

  // Returns false only for Cancel. No still removes the entry but leaves delete_copy false, so
  // only Yes asks for the backed-up copy to go too.
  AskRemoveDirectory = [](const std::string& source, const std::string& copy,
                          bool& delete_copy) {
    const int answer = ConfirmRemoveDirectory(kCenterOnMainForm, source, copy);
    delete_copy = answer == mrYes;
    return answer != mrCancel;
  };
  InfoMessage = [this](const std::string& text) {
    QMessageBox::information(this, windowTitle(), Q(text));
  };

  // Removable media come and go while the editor is open.
  mount_timer_ = new QTimer(this);
  // CheckMounts runs every 2000 ms and once right away, so the first state is known before the
  // window shows. The timer stops only when a close is accepted.
  mount_timer_->setInterval(2000);
  connect(mount_timer_, &QTimer::timeout, this, &TBackupFormView::CheckMounts);
  mount_timer_->start();
  CheckMounts();

  setWindowTitle(Q(MakeWindowCaption(_("Configure backup task"))));
  resize(1100, 760);
  ShowTask();
}

TBackupFormView::~TBackupFormView() {
  // The form outlives the window, so it must keep no callback into it. A caller's own prompts stay
  // installed; only this window's dialogs are removed.
  form_.OnTaskFileUsed = nullptr;
  if (&form_.Prompts() == dialog_prompts_.get()) form_.SetPrompts(nullptr);
}

TExtensionList* TBackupFormView::CurrentEntry() {
  // Returns null while no entry is selected (current_ is -1) and when the index no longer fits the
  // form's list, for example after entries were removed.
  if (current_ < 0 || current_ >= form_.DirCount()) return nullptr;
  return &form_.Dir(current_);
}

void TBackupFormView::Changed() {
  // Signals raised while ShowTask or another filler sets controls would otherwise mark an
  // unchanged task as changed.
  if (filling_) return;
  form_.SetEditStatus(esChanged);
  UpdateOptionStates();
  UpdateTaskCaption();
}

void TBackupFormView::UpdateOptionStates() {
  const TOptionStates st = form_.OptionStates();
  bbDriveId->setEnabled(st.DriveIdButton.Enabled);
  bbDriveId->setVisible(st.DriveIdButton.Visible);
  ShowOptionPages(st);
}

void TBackupFormView::UpdateTaskCaption() {
  // For example, a saved task "C:\T\daily.buj" with SyncMode 1 and unsaved edits shows "Backup
  // task: daily (S) *", and its tooltip shows the full path.
  const std::string name = form_.ActTaskName;
  std::string label, hint;
  switch (form_.ACaptType) {
    case ctNewTask:
      label = _("New task: ") + RemoveExt(ExtractFileName(name));
      hint = _("New task: ") + name;
      break;
    case ctBuTask:
      label = _("Backup task") + ": " + RemoveExt(ExtractFileName(name));
      hint = _("Backup task") + ": " + name;
      break;
    default: label = hint = _("New backup task"); break;
  }
  if (form_.Task.SyncMode > 0) label += " (S)";
  if (form_.EditStatus == esChanged) label += " *";
  lblTaskName->setText(Q(label));
  lblTaskName->setToolTip(Q(hint));
  // Save stays usable for an unnamed task even without edits, so a new task can always be given a
  // file.
  btnSave->setEnabled(form_.EditStatus == esChanged || form_.ActTaskName.empty());
}

void TBackupFormView::ShowTask() {
  {
    TFillGuard fill(*this);
    // Filling may go through the core, so the status is restored afterwards. Showing the task must
    // not change whether it counts as changed.
    const TEditStatus status = form_.EditStatus;
    UpdateDestinationView();
    RebuildDirList();
    int first = -1;
    // The first available entry becomes current; if none is available, current_ is -1 and the list
    // shows no selection.
    for (int i = 0; i < form_.DirCount() && first < 0; ++i)
      if (form_.Dir(i).IsAvailable) first = i;
    current_ = first;
    SelectedDirBox->setCurrentRow(first);
    ShowDirEntry(first, TSuiteGlobals::Current().ProgramSettings.StartSettings.ScanOnStart);
    UpdateSummary();
    UpdateReplaceMenuItems();
    form_.SetEditStatus(status);
  }
  // These run after the guard ends, with the restored edit status.
  UpdateOptionStates();
  UpdateTaskCaption();
}

bool TBackupFormView::OpenTask(const std::string& file_name) {
  const bool ok = form_.LoadTask(file_name);
  // When loading fails, the editor shows a fresh empty task instead, and the caller still gets
  // false.
  if (!ok) form_.NewEmptyTask();
  UpdateDirAvailability();
  ShowTask();
  return ok;
}

void TBackupFormView::NewTask() {
  form_.NewEmptyTask();
  form_.ACaptType = ctNew;
  ShowTask();
}

bool TBackupFormView::SaveTask() {
  // An unnamed task takes the Save as path. With no AskSaveName installed, the name is empty and
  // nothing is saved.
  if (form_.ActTaskName.empty()) {
    const std::string name = AskSaveName ? AskSaveName() : std::string();
    return !name.empty() && SaveTaskAs(name);
  }
  const bool ok = form_.SaveTask();
  UpdateTaskCaption();
  return ok;
}

bool TBackupFormView::SaveTaskAs(const std::string& file_name) {
  const bool ok = form_.SaveAsNewTask(file_name);
  // The caption type becomes a saved task only when writing succeeded; the caption is refreshed
  // either way.
  if (ok) form_.ACaptType = ctBuTask;
  UpdateTaskCaption();
  return ok;
}

int TBackupFormView::QuerySaveTask() {
  // This is taken before the question, because answering Yes may give an unnamed task its first
  // file name.
  const bool unnamed = form_.ActTaskName.empty();
  const int r = sv::QuerySaveTask(
      form_,
      [this](const std::string& q) {
        // The question switches to the first main tab, so the task it is about is in view.
        pcMain->setCurrentIndex(0);
        return static_cast<TSaveAnswer>(AskSaveQuestion ? AskSaveQuestion(q) : 2);
      },
      [this] { return AskSaveName ? AskSaveName() : std::string(); });
  // After a successful save under a name, the caption no longer treats the task as new.
  if (!form_.ActTaskName.empty() && form_.ACaptType != ctBuTask && form_.EditStatus == esSaved)
    form_.ACaptType = ctBuTask;
  // A new task stored under its first name joins the main window's list.
  if (unnamed && !form_.ActTaskName.empty() && form_.EditStatus == esSaved)
    Host().AddBackupTask(form_.ActTaskName);
  UpdateTaskCaption();
  return r;
}

void TBackupFormView::closeEvent(QCloseEvent* event) {
  // Results 0 and 1 let the window close; 2 or more keeps it open with the task untouched.
  if (QuerySaveTask() >= 2) {
    event->ignore();
    return;
  }
  mount_timer_->stop();
  event->accept();
}

// Escape and similar rejects go through close(), so a changed task is still offered for saving.
void TBackupFormView::reject() { close(); }

void TBackupFormView::OpenTaskDialog() {
  // A kept-open answer cancels the open dialog before it appears. Cancelling the file dialog
  // leaves the current task loaded.
  if (QuerySaveTask() >= 2) return;
  const QString name = QFileDialog::getOpenFileName(
      this, Tr("Select backup task"),
      Q(form_.ActTaskName.empty() ? std::string() : ExtractFilePath(form_.ActTaskName)),
      Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)");
  if (name.isEmpty()) return;
  OpenTask(S(name));
  // After a task is opened, the first selection tab and the first tools tab are shown.
  pcSelection->setCurrentIndex(0);
  pcTools->setCurrentIndex(0);
}

void TBackupFormView::LoadFromIni(const TMemIniFile& ini) {
  TFormPos current;
  // These defaults and the window's current size are passed to the state as fallbacks when reading
  // the stored form position.
  current.xprim = current.xmult = current.yprim = current.ymult = 50;
  current.w = width();
  current.h = height();
  state_.LoadFromIni(ini, 1100, 760, current, logicalDpiX(), form_.NewPeriod);
  BuZiel->LoadFromIni(ini, "BDestination");
  TaskList->List().LoadFromIni(ini, "RecentBuTasks");
  TaskList->Update();
  UpdateRecentMenus();
  if (!state_.LastDir.empty()) edFolder->setText(Q(state_.LastDir));
  if (!state_.UForm.UseDefault) {
    const TFormPos& p = state_.UForm.FormPos;
    resize(p.w, p.h);
    move(p.xprim, p.yprim);
    pending_proportions_ = true;
    // A hidden window's splitters do not have their final size yet, so the proportions wait for
    // showEvent unless the window is already visible.
    if (isVisible()) ApplyPanelProportions();
  }
  {
    // The first named list is shown until the user chooses another.
    TFillGuard fill(*this);
    FilterListe->clear();
    for (const TNamedTypeList& t : state_.TypeLists) FilterListe->addItem(Q(t.Name));
    // An empty set of type lists leaves no current item (-1).
    FilterListe->setCurrentIndex(FilterListe->count() > 0 ? 0 : -1);
  }
  ShowNamedTypeList();
}

void TBackupFormView::SaveToIni(TMemIniFile& ini) {
  state_.LastDir = S(edFolder->text());
  state_.LastDest = S(BuZiel->currentText());
  state_.LastLog = form_.LastLogFile;
  TFormPos& p = state_.UForm.FormPos;
  // Both the primary and the multiplied position fields take the same pixel value here.
  p.xprim = p.xmult = x();
  p.yprim = p.ymult = y();
  p.w = width();
  p.h = height();
  // The window state is stored as 2 for maximized, 1 for minimized and 0 for normal.
  state_.UForm.ws = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  const QList<int> tools = split_tools_->sizes();
  const int tw = tools.value(0) + tools.value(1);
  // The right panel's share is stored in thousandths. With tool sizes 660 and 440, tw is 1100 and
  // CWidth is 440*1000/1100 = 400. Zero total sizes store 0.
  state_.UForm.CWidth = tw > 0 ? tools.value(1) * 1000 / tw : 0;
  const QList<int> sel = splitMain->sizes();
  const int sw = sel.value(0) + sel.value(1);
  state_.UForm.SHeight = sw > 0 ? sel.value(1) * 1000 / sw : 0;
  // The last folder is marked usable only when it is not empty and still exists.
  state_.SaveToIni(ini, !state_.LastDir.empty() && XlDirectoryExists(state_.LastDir), logicalDpiX());
  BuZiel->SaveToIni(ini, "BDestination", true);
  TaskList->List().SaveToIni(ini, "RecentBuTasks", true);
}

void TBackupFormView::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers();
  // Plain Ctrl shortcuts that switch tabs and start a command. A key not handled here falls
  // through to the later checks.
  if (mods == Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_B:
        pcMain->setCurrentWidget(tsDirectories);
        pcSelection->setCurrentWidget(tsSubDir);
        SelectedDirBox->setFocus();
        return;
      case Qt::Key_D:
        pcTools->setCurrentWidget(tsDirs);
        pcSelection->setCurrentWidget(tsSubDir);
        BrowseAndAdd();
        return;
      case Qt::Key_F:
        pcSelection->setCurrentWidget(tsFiles);
        ShowFileFilters();
        return;
      case Qt::Key_T:
        pcTools->setCurrentWidget(tsDirs);
        PickDestination();
        return;
      case Qt::Key_Y:
        // Tab index 2 is the Types page. When that tab is hidden, Ctrl+Y is swallowed and does
        // nothing.
        if (pcSelection->isTabVisible(2)) {
          pcSelection->setCurrentWidget(tsTypes);
          pcTools->setCurrentWidget(tsFTypes);
        }
        return;
      default: break;
    }
  }
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    switch (event->key()) {
      case Qt::Key_A:
        pcMain->setCurrentWidget(tsDirectories);
        pcSelection->setCurrentWidget(tsSubDir);
        ApplyDirFilters(false);
        return;
      case Qt::Key_B:
        pcMain->setCurrentWidget(tsDirectories);
        pcSelection->setCurrentWidget(tsSubDir);
        ShowBackupInfo();
        return;
      case Qt::Key_D:
        pcMain->setCurrentWidget(tsDirectories);
        pcSelection->setCurrentWidget(tsSubDir);
        EditDirFilters();
        return;
      case Qt::Key_F:
        pcMain->setCurrentWidget(tsDirectories);
        pcSelection->setCurrentWidget(tsFiles);
        FilterBtn->click();
        return;
      case Qt::Key_Y:
        if (pcSelection->isTabVisible(2)) {
          pcSelection->setCurrentWidget(tsTypes);
          ExtFilterBtn->click();
        }
        return;
      default: break;
    }
  }
  // Ctrl+U is checked after the Ctrl switch, whose default case breaks out without handling it.
  if (mods == Qt::ControlModifier && event->key() == Qt::Key_U) {
    pcSelection->setCurrentWidget(tsSubDir);
    if (rbExcludeDirs->isVisible()) rbExcludeDirs->setFocus();
    return;
  }
  // F11 describes the focused control: the enabled state of a source entry, the state of a tree
  // node, or else the widget's tooltip. Empty text shows no message.
  if (mods == Qt::NoModifier && event->key() == Qt::Key_F11) {
    QWidget* w = focusWidget();
    std::string text;
    if (w == SelectedDirBox && CurrentEntry()) {
      text = CurrentEntry()->Selected ? _("Backup of directory enabled")
                                      : _("Backup of directory disabled");
    } else if (w == DirTreeView && DirTreeView->currentItem()) {
      // Tree items carry their node pointer as a quintptr in Qt::UserRole. A null pointer only
      // leaves out the state word.
      const auto* node = reinterpret_cast<const TSubDirNode*>(
          DirTreeView->currentItem()->data(0, Qt::UserRole).value<quintptr>());
      const std::string word = node ? SubDirStateText(node->State) : std::string();
      text = _("Select subdirectories") + "\r\n" + _("Subdirectory") + ": " +
             S(DirTreeView->currentItem()->text(0)) + (word.empty() ? "" : " - " + word);
    } else if (w) {
      text = S(w->toolTip());
    }
    if (!text.empty() && InfoMessage) InfoMessage(text);
    return;
  }
  if (mods == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_F1: ShowHelp(std::string()); return;
      case Qt::Key_F2: ShowHelp("sv-task.html"); return;
      case Qt::Key_F10: ShowMainMenu(); return;
      case Qt::Key_F12: ShowNavigationMenu(); return;
      default: break;
    }
  }
  if (mods == Qt::NoModifier && event->key() == Qt::Key_F5) {
    pcMain->setCurrentWidget(tsDirectories);
    // F5 forces a rescan of the current entry before the availability of all entries is checked
    // again.
    RefreshSelectedDir(true);
    UpdateDirAvailability();
    return;
  }
  // Keys not handled here, such as Escape, keep their normal dialog handling.
  QDialog::keyPressEvent(event);
}

void TBackupFormView::ApplyPanelProportions() {
  pending_proportions_ = false;
  // A stored proportion beyond the bounds gives way to the design one.
  const int total = split_tools_->width();
  const int cw = PanelProportion(state_.UForm.CWidth, 400, 200, 800);
  // For example, with a stored value of 400 and a splitter 1000 pixels wide, the sizes become 600
  // and 400.
  split_tools_->setSizes({total - total * cw / 1000, total * cw / 1000});
  const int sh = PanelProportion(state_.UForm.SHeight, 600, 250, 750);
  const int th = splitMain->height();
  // The lower selection panel gets its share of the height in the same way.
  splitMain->setSizes({th - th * sh / 1000, th * sh / 1000});
}

void TBackupFormView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The box keeps the task's choice; it is only offered when the program
  // can print.
  for (TOptionPage* p : OptionPages)
    if (auto* other = dynamic_cast<TOtherOptionsPage*>(p))
      other->cbPrint->setEnabled(Host().OffersPrinting());
  // Host() is asked again on every showing, so a host set after construction still takes effect
  // here.
  sbAuto->setVisible(Host().OffersSchedules());
  // Stored proportions are applied at most once, on the first showing after LoadFromIni.
  if (pending_proportions_) ApplyPanelProportions();
}

void TBackupFormView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Item texts are recomputed on every resize, after the base class has applied the new size.
  UpdateItemTexts();
}

}  // namespace sv
