/*
 * Builds and runs a five-page modal wizard that collects a new backup task: start page,
 * destination (local path or FTP), source folders, backup method and automatic start, held in one
 * QStackedWidget whose current index is the step. Next runs the core's check for the current page
 * before moving on. Done asks for a task file name and closes the dialog with 6, which Execute
 * turns into a TBackupTask through Result; "Configure task" closes it with 7. Every dialog the
 * wizard opens goes through a std::function member that the constructor fills with a default, so
 * callers can replace it. Preset and SetSchedule raise busy_ while they set radio buttons, so that
 * those changes do not open the FTP dialog or claim a schedule slot.
 */
#include "backup/tasks/forms/task_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTreeView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/task_checks.h"
#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/shell_services.h"
#include "ui/check_boxes.h"
#include "ui/password_dialogs.h"
#include "ui/shell_dir_dialog.h"
#include "ui/show_msg_dialog.h"

namespace sv {

using namespace view;

namespace {

// Captions of the twelve user-folder check boxes; index i here is also the index passed to
// UserFolder, so this order must match the cases of DefaultUserFolder.
constexpr const char* kFolderCaptions[12] = {
    "Documents", "Application Data", "Music",     "Pictures", "Videos", "Desktop",
    "Downloads", "Saved Games",      "Favorites", "Contacts", "Links",  "Searches"};

// Indexes 0–3 are the separate-file modes and 4–7 the zip modes, and each index is the TargetMode
// that Result stores. Entries 3 and 5 share a caption because they sit in different columns.
constexpr const char* kModeCaptions[8] = {
    "Separate directories for drives", "Full original directory structure",
    "One directory without full path", "Separated by root directory",
    "All files into one zip archive",  "Separated by root directory",
    "Separated by drive and subdirectory", "Separated by subdirectory"};

// BuildSchedule adds these as combo rows in this order, and the combo's row index is cast straight
// to TAutoStart, so the order must follow that enum.
constexpr const char* kAutoModes[8] = {
    "Never",         "Always on logon", "Daily on logon", "Daily at selected time",
    "Always on logoff", "On first logon", "On first logoff", "By request"};

// Each day has a long and a short name; BuildSchedule joins them with '|' into one entry of the
// weekday combo.
constexpr const char* kDays[7][2] = {{"Monday", "Mo"},   {"Tuesday", "Tu"},  {"Wednesday", "We"},
                                     {"Thursday", "Th"}, {"Friday", "Fr"},   {"Saturday", "Sa"},
                                     {"Sunday", "Su"}};

// Cases 7, 9, 10 and 11 (Saved Games, Contacts, Links, Searches) fall to the default. Preset
// therefore disables those check boxes, and AddUserDirs never gets a path for them.
std::string DefaultUserFolder(int i) {
  switch (i) {
    case 0: return GetKnownFolder(TKnownFolder::kfDocuments);
    case 1: return GetKnownFolder(TKnownFolder::kfRoamingAppData);
    case 2: return GetKnownFolder(TKnownFolder::kfMusic);
    case 3: return GetKnownFolder(TKnownFolder::kfPictures);
    case 4: return GetKnownFolder(TKnownFolder::kfVideos);
    case 5: return GetKnownFolder(TKnownFolder::kfDesktop);
    case 6: return GetKnownFolder(TKnownFolder::kfDownloads);
    case 8: return GetKnownFolder(TKnownFolder::kfFavorites);
    default: return std::string();  // no such folder on this system
  }
}

QLabel* WrapLabel(const QString& text) {
  auto* l = new QLabel(text);
  l->setWordWrap(true);
  return l;
}

// Builds an unparented tool button; it becomes owned once a layout places it in a page.
QToolButton* ToolButton(const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

}  // namespace

// The pages must be built before the connect calls below, because btnStart and btnConfigure only
// exist once BuildStart has run. Preset comes last because it touches controls on every page.
TWizardDialog::TWizardDialog(std::vector<TAutoTask>* auto_slots, QWidget* parent)
    : QDialog(parent), slots_(auto_slots) {
  setObjectName("WizardDialog");
  setWindowTitle(Tr("Backup wizard"));
  auto* main = new QVBoxLayout(this);
  pcSteps = new QStackedWidget;
  pcSteps->setObjectName("pcSteps");
  pcSteps->addWidget(BuildStart());
  pcSteps->addWidget(BuildDestination());
  pcSteps->addWidget(BuildFolders());
  pcSteps->addWidget(BuildMethod());
  pcSteps->addWidget(BuildSchedule());
  main->addWidget(pcSteps, 1);

  auto* buttons = new QHBoxLayout;
  btnBack = new QPushButton(Tr("< Back"));
  btnBack->setObjectName("btnBack");
  btnNext = new QPushButton(Tr("Next >"));
  btnNext->setObjectName("btnNext");
  btnDone = new QPushButton(Tr("Done"));
  btnDone->setObjectName("btnDone");
  btnCancel = new QPushButton(Tr("Cancel"));
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  for (QPushButton* b : {btnBack, btnNext, btnDone, btnCancel}) buttons->addWidget(b);
  main->addLayout(buttons);
  btnNext->setDefault(true);

  connect(btnBack, &QPushButton::clicked, this, [this] { GoToStep(Step() - 1); });
  connect(btnNext, &QPushButton::clicked, this, [this] { NextStep(); });
  connect(btnDone, &QPushButton::clicked, this, [this] { Finish(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The start page has its own buttons: Start goes to the destination step, and Configure closes
  // the wizard with 7, which Execute passes on unchanged.
  connect(btnStart, &QPushButton::clicked, this, [this] { GoToStep(1); });
  connect(btnConfigure, &QPushButton::clicked, this, [this] { done(7); });

  // Default dialogs. Tests or callers may overwrite any of these members after construction.
  ShowError = [](const std::string& text) { ErrorDialog(text); };
  Confirm = [](const std::string& text) { return ConfirmDialog(text); };
  // Returns an empty string when the shell dialog is cancelled; callers treat an empty result as
  // "nothing chosen".
  SelectFolder = [](const std::string& title, const std::string& start) {
    std::string dir = start;
    const std::string docs = TSuiteGlobals::Current().DocumentsDir;
    return SelectShellDir(Q(title), true, false, dir, docs) ? dir : std::string();
  };
  SelectFolders = [this](const std::string& title, const std::string& start) {
    // Several folders at once: the dialog's own views, with a selection of
    // more than one row.
    QFileDialog dialog(this, Q(title), Q(start));
    dialog.setObjectName("SelectFoldersDialog");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Only the non-native dialog exposes its list and tree views as children, which is needed to
    // switch them to multi-row selection below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, Tr("Select"));
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
      if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    std::vector<std::string> dirs;
    // A cancelled dialog yields an empty vector, so AddDirs adds nothing and the folder button
    // handler returns early.
    if (dialog.exec() != QDialog::Accepted) return dirs;
    for (const QString& d : dialog.selectedFiles()) dirs.push_back(S(d));
    return dirs;
  };
  NewPassword = [](std::string& pwd) {
    return sv::NewPassword(Tr("File encryption"), pwd, true, false,
                           TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength);
  };
  SelectSaveName = [this](const std::string& start) {
    QString name = QFileDialog::getSaveFileName(
        this, Tr("Save current task"), Q(start),
        Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)");
    // A name typed without an extension gets ".buj", so "MyTask" becomes "MyTask.buj"; a name with
    // any suffix, even a different one, is kept as typed.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".buj";
    return S(name);
  };
  // The default refuses every FTP edit. Unless a caller replaces it, choosing the FTP radio with
  // an empty FTP field switches back to local at once.
  EditFtp = [](TFtpParams&) { return false; };
  UserFolder = DefaultUserFolder;

  // Resets every control to its first-run state from an empty task, so the dialog is consistent
  // even when shown without Execute.
  Preset(TBackupTask());
}

QWidget* TWizardDialog::BuildStart() {
  auto* page = new QWidget;
  page->setObjectName("tsStart");
  auto* l = new QVBoxLayout(page);
  auto* title = new QLabel(Q(ProgramTitle()));
  title->setObjectName("lblTitle");
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  title->setFont(f);
  l->addWidget(title);
  l->addWidget(WrapLabel(Tr("This wizard makes a backup task in a few steps. A task needs:")));
  auto* grid = new QGridLayout;
  // Each row is a bold heading and its wrapped explanation; column 1 stretches so the explanations
  // take the free width.
  const char* rows[3][2] = {
      {"Where:", "the destination: a folder on another drive, a removable medium, a network "
                 "share or an FTP server"},
      {"What:", "the folders to be backed up"},
      {"How:", "the backup method: separate files, compressed or not, or zip archives"}};
  for (int i = 0; i < 3; ++i) {
    auto* head = new QLabel(Tr(rows[i][0]));
    head->setStyleSheet("font-weight: bold");
    grid->addWidget(head, i, 0, Qt::AlignTop);
    grid->addWidget(WrapLabel(Tr(rows[i][1])), i, 1);
  }
  grid->setColumnStretch(1, 1);
  l->addLayout(grid);
  l->addStretch(1);
  auto* buttons = new QHBoxLayout;
  btnStart = new QPushButton(Tr("Start wizard"));
  btnStart->setObjectName("btnStart");
  btnConfigure = new QPushButton(Tr("Configure task"));
  btnConfigure->setObjectName("btnConfigure");
  btnConfigure->setToolTip(Tr("Open the task editor without the wizard"));
  buttons->addWidget(btnStart);
  buttons->addWidget(btnConfigure);
  buttons->addStretch(1);
  l->addLayout(buttons);
  l->addStretch(1);
  return page;
}

QWidget* TWizardDialog::BuildDestination() {
  auto* page = new QWidget;
  page->setObjectName("tsDestination");
  auto* l = new QVBoxLayout(page);
  l->addWidget(WrapLabel(Tr("Where should the backup be stored?")));
  rbLocal = new QRadioButton(Tr("Local drive or Windows network"));
  rbLocal->setObjectName("rbLocal");
  rbFtp = new QRadioButton(Tr("FTP server"));
  rbFtp->setObjectName("rbFtp");
  l->addWidget(rbLocal);
  auto* row = new QHBoxLayout;
  edDest = new QLineEdit;
  edDest->setObjectName("edDest");
  edDest->setToolTip(Tr("Backup destination"));
  btnSelDest = ToolButton("btnSelDest", "...", Tr("Select destination directory"));
  btnDestPlaceholder =
      ToolButton("btnDestPlaceholder", "%",
                 Tr("Insert placeholder for date and/or time into name of the destination "
                    "directory"));
  btnVolume = ToolButton("btnVolume", Tr("Volume"), Tr("Use volume name instead of drive letter"));
  row->addWidget(edDest, 1);
  row->addWidget(btnSelDest);
  row->addWidget(btnDestPlaceholder);
  row->addWidget(btnVolume);
  l->addLayout(row);
  lblAdvice = WrapLabel(
      Tr("Choose a folder on another drive than the files to be backed up, best on an external "
         "drive or a network share. A new, empty folder is recommended."));
  lblAdvice->setObjectName("lblAdvice");
  l->addWidget(lblAdvice);
  l->addSpacing(8);
  l->addWidget(rbFtp);
  auto* ftp_row = new QHBoxLayout;
  edFtp = new QLineEdit;
  edFtp->setObjectName("edFtp");
  edFtp->setReadOnly(true);
  btnFtp = ToolButton("btnFtp", "...", Tr("FTP settings"));
  ftp_row->addWidget(edFtp, 1);
  ftp_row->addWidget(btnFtp);
  l->addLayout(ftp_row);
  lblFtpText = WrapLabel(Tr("The files are copied to a folder on the FTP server."));
  lblFtpText->setObjectName("lblFtpText");
  l->addWidget(lblFtpText);
  l->addStretch(1);

  connect(rbLocal, &QRadioButton::toggled, this, [this] { UpdateDestKind(); });
  // Opens FTP settings only on a real user switch to FTP while the field is empty. It skips this
  // during Preset (busy_) and before the dialog is shown. A cancelled or refused edit puts the
  // choice back on local.
  connect(rbFtp, &QRadioButton::toggled, this, [this](bool on) {
    UpdateDestKind();
    if (!on || busy_ || !isVisible() || !edFtp->text().isEmpty()) return;
    TFtpParams p = ftp_par_;
    if (EditFtp && EditFtp(p)) {
      ftp_par_ = p;
      edFtp->setText(Q(FtpParamsToUrl(ftp_par_)));
    } else {
      rbLocal->setChecked(true);
    }
  });
  // Edits a copy, so a cancelled edit leaves ftp_par_ and the shown URL unchanged.
  connect(btnFtp, &QToolButton::clicked, this, [this] {
    TFtpParams p = ftp_par_;
    if (EditFtp && EditFtp(p)) {
      ftp_par_ = p;
      edFtp->setText(Q(FtpParamsToUrl(ftp_par_)));
    }
  });
  connect(btnSelDest, &QToolButton::clicked, this, &TWizardDialog::PickDestination);
  // Both buttons work on the destination text, so they first make sure there is one, opening the
  // folder picker if it is empty.
  connect(btnDestPlaceholder, &QToolButton::clicked, this, [this] {
    if (NeedDestination()) InsertPlaceholder(edDest, btnDestPlaceholder);
  });
  connect(btnVolume, &QToolButton::clicked, this, [this] {
    if (NeedDestination()) ToggleVolume();
  });
  return page;
}

QWidget* TWizardDialog::BuildFolders() {
  auto* page = new QWidget;
  page->setObjectName("tsFolders");
  auto* l = new QVBoxLayout(page);
  l->addWidget(new QLabel(Tr("Directories to be backed up:")));
  lbDirs = new QListWidget;
  lbDirs->setObjectName("lbDirs");
  lbDirs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->addWidget(lbDirs, 1);
  auto* row = new QHBoxLayout;
  btnAddDir = new QPushButton(Tr("Select and add another directory"));
  btnAddDir->setObjectName("btnAddDir");
  btnRemove = new QPushButton(Tr("Remove"));
  btnRemove->setObjectName("btnRemove");
  row->addWidget(btnAddDir);
  row->addStretch(1);
  row->addWidget(btnRemove);
  l->addLayout(row);
  auto* box = new QGroupBox(Tr("User directories"));
  auto* grid = new QGridLayout(box);
  // Lays the boxes out as two columns of six: i % 6 is the row and i / 6 the column, so i = 7
  // lands in row 1, column 1.
  for (int i = 0; i < 12; ++i) {
    cbFolders[static_cast<size_t>(i)] = new QCheckBox(Tr(kFolderCaptions[i]));
    cbFolders[static_cast<size_t>(i)]->setObjectName(QString("cbFolder%1").arg(i));
    grid->addWidget(cbFolders[static_cast<size_t>(i)], i % 6, i / 6);
  }
  btnAddUser = new QPushButton(Tr("Add selected user directories"));
  btnAddUser->setObjectName("btnAddUser");
  // The add button spans both columns below the six rows.
  grid->addWidget(btnAddUser, 6, 0, 1, 2, Qt::AlignLeft);
  l->addWidget(box);
  btnAddProgData = new QPushButton(Tr("Select and add \"Program Data\" subdirectory"));
  btnAddProgData->setObjectName("btnAddProgData");
  l->addWidget(btnAddProgData, 0, Qt::AlignLeft);

  connect(btnAddDir, &QPushButton::clicked, this, [this] {
    // Starts at the Documents folder the first time, and later near the last folder added.
    std::string start = last_path_.empty() ? TSuiteGlobals::Current().DocumentsDir
                                           : GetExistingDir(last_path_, "");
    const auto dirs = SelectFolders(_("Select directory to be backed up"), start);
    if (dirs.empty()) return;
    // Only the first selected folder is remembered as the next start.
    last_path_ = dirs.front();
    AddDirs(dirs);
  });
  connect(btnAddProgData, &QPushButton::clicked, this, [this] {
    AddDirs(SelectFolders(_("Select directory to be backed up"), GetProgramDataFolder()));
  });
  connect(btnAddUser, &QPushButton::clicked, this, &TWizardDialog::AddUserDirs);
  connect(btnRemove, &QPushButton::clicked, this, &TWizardDialog::RemoveSelected);
  return page;
}

QWidget* TWizardDialog::BuildMethod() {
  auto* page = new QWidget;
  page->setObjectName("tsMethod");
  auto* l = new QVBoxLayout(page);
  // Three exclusive groups. The method pair, the separate modes (ids 0–3) and the zip modes (ids
  // 4–7) each keep their own checked button, so one mode per column stays selected while the other
  // column is disabled.
  auto* methods = new QButtonGroup(page);
  auto* single_modes = new QButtonGroup(page);
  auto* zip_modes = new QButtonGroup(page);
  for (int i = 0; i < 8; ++i) {
    QString text = Tr(kModeCaptions[i]);
    if (i == 0) text += " " + Tr("(recommended)");
    rbMode[static_cast<size_t>(i)] = new QRadioButton(text);
    rbMode[static_cast<size_t>(i)]->setObjectName(QString("rbMode%1").arg(i));
    (i < 4 ? single_modes : zip_modes)->addButton(rbMode[static_cast<size_t>(i)], i);
  }
  rbSeparate = new QRadioButton(Tr("As separate files"));
  rbSeparate->setObjectName("rbSeparate");
  rbZipGroup = new QRadioButton(Tr("Into zip archive(s)"));
  rbZipGroup->setObjectName("rbZipGroup");
  methods->addButton(rbSeparate);
  methods->addButton(rbZipGroup);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(rbSeparate);
  for (int i = 0; i < 4; ++i) left->addWidget(rbMode[static_cast<size_t>(i)]);
  gbProcess = new QGroupBox(Tr("File processing"));
  gbProcess->setObjectName("gbProcess");
  auto* pl = new QVBoxLayout(gbProcess);
  rbCopy = new QRadioButton(Tr("Copy without compression"));
  rbCopy->setObjectName("rbCopy");
  rbCompZip = new QRadioButton(Tr("Compress as zip"));
  rbCompZip->setObjectName("rbCompZip");
  rbCompGz = new QRadioButton(Tr("Compress as gz"));
  rbCompGz->setObjectName("rbCompGz");
  for (QRadioButton* r : {rbCopy, rbCompZip, rbCompGz}) pl->addWidget(r);
  left->addWidget(gbProcess);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(rbZipGroup);
  for (int i = 4; i < 8; ++i) right->addWidget(rbMode[static_cast<size_t>(i)]);
  right->addWidget(new QLabel(Tr("Name of zip archive:")));
  auto* zip_row = new QHBoxLayout;
  edZipName = new QLineEdit;
  edZipName->setObjectName("edZipName");
  btnZipPlaceholder = ToolButton("btnZipPlaceholder", "%", Tr("Insert placeholder"));
  zip_row->addWidget(edZipName, 1);
  zip_row->addWidget(btnZipPlaceholder);
  right->addLayout(zip_row);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addSpacing(12);
  columns->addLayout(right, 1);
  l->addLayout(columns);
  cbVerify = new QCheckBox(Tr("Verify files after backup"));
  cbVerify->setObjectName("cbVerify");
  cbEncrypt = new QCheckBox(Tr("Encrypt files"));
  cbEncrypt->setObjectName("cbEncrypt");
  l->addWidget(cbVerify);
  l->addWidget(cbEncrypt);
  l->addStretch(1);

  connect(rbSeparate, &QRadioButton::toggled, this, [this] { UpdateMethodView(); });
  // Only the zip column triggers an update on a mode change, because mode 5 changes the archive
  // name field; the separate-file modes change nothing shown.
  connect(zip_modes, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) UpdateMethodView();
  });
  connect(btnZipPlaceholder, &QToolButton::clicked, this,
          [this] { InsertPlaceholder(edZipName, btnZipPlaceholder); });
  return page;
}

QWidget* TWizardDialog::BuildSchedule() {
  auto* page = new QWidget;
  page->setObjectName("tsSchedule");
  auto* l = new QVBoxLayout(page);
  l->addWidget(new QLabel(Tr("Start this task automatically")));
  rbNoAuto = new QRadioButton(Tr("No"));
  rbNoAuto->setObjectName("rbNoAuto");
  rbAuto = new QRadioButton(Tr("Using following time schedule"));
  rbAuto->setObjectName("rbAuto");
  l->addWidget(rbNoAuto);
  l->addWidget(rbAuto);
  gbSchedule = new QGroupBox;
  gbSchedule->setObjectName("gbSchedule");
  auto* grid = new QGridLayout(gbSchedule);
  cbAutoMode = new QComboBox;
  cbAutoMode->setObjectName("cbAutoMode");
  for (const char* m : kAutoModes) cbAutoMode->addItem(" " + Tr(m));
  grid->addWidget(cbAutoMode, 0, 0, 1, 2);
  lblTime = new QLabel(Tr("Start backup at"));
  teTime = new QTimeEdit;
  teTime->setObjectName("teTime");
  teTime->setDisplayFormat("HH:mm");
  grid->addWidget(lblTime, 1, 0);
  grid->addWidget(teTime, 1, 1, Qt::AlignLeft);
  lblWeekdays = new QLabel(Tr("on these days of the week"));
  cbWeekdays = new TCheckComboBox;
  cbWeekdays->setObjectName("cbWeekdays");
  for (const auto& d : kDays) cbWeekdays->AddChecked(Tr(d[0]) + "|" + Tr(d[1]), true);
  cbWeekdays->SetHintPrefix(Tr("Selected days: "));
  cbWeekdays->SetDefaultIndex(0);
  grid->addWidget(lblWeekdays, 2, 0);
  grid->addWidget(cbWeekdays, 2, 1);
  cbResume = new QCheckBox(Tr("Run on next logon if scheduled start was missed"));
  cbResume->setObjectName("cbResume");
  grid->addWidget(cbResume, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  l->addWidget(gbSchedule);
  l->addStretch(1);

  // Ignored while busy_, because SetSchedule itself checks these radios and would otherwise call
  // itself again.
  connect(rbAuto, &QRadioButton::toggled, this, [this](bool on) {
    if (!busy_) SetSchedule(on);
  });
  // activated fires only on user choice, not on the setCurrentIndex calls in SetSchedule and
  // SetAutoMode.
  connect(cbAutoMode, &QComboBox::activated, this,
          [this](int i) { SetAutoMode(static_cast<TAutoStart>(i)); });
  return page;
}

// busy_ stays raised for the whole reset so that checking rbFtp or rbAuto below does not start the
// FTP dialog or claim a schedule slot.
void TWizardDialog::Preset(const TBackupTask& task) {
  busy_ = true;
  GoToStep(0);
  edFtp->clear();
  lbDirs->clear();
  for (size_t i = 0; i < cbFolders.size(); ++i) {
    const bool known = !UserFolder(static_cast<int>(i)).empty();
    cbFolders[i]->setEnabled(known);
    // Only available folders are ticked, and among those only the first five (Documents to Videos)
    // by default.
    cbFolders[i]->setChecked(known && i < 5);
    if (!known) cbFolders[i]->setToolTip(Tr("Not available on this system"));
  }
  // Mode 0 and mode 4 are in different button groups, so both stay checked: each column has a
  // preselected mode whichever method the user picks.
  rbSeparate->setChecked(true);
  rbMode[0]->setChecked(true);
  switch (DefaultFileProcessing(TSuiteGlobals::Current().ProgramSettings.CopySettings.CompMode)) {
    case fpCopy: rbCopy->setChecked(true); break;
    case fpGz: rbCompGz->setChecked(true); break;
    case fpZip: rbCompZip->setChecked(true); break;
  }
  rbMode[4]->setChecked(true);
  edZipName->clear();
  cbVerify->setChecked(false);
  cbEncrypt->setChecked(false);
  rbNoAuto->setChecked(true);
  SetSchedule(false);
  const QTime now = QTime::currentTime();
  teTime->setTime(QTime(now.hour(), now.minute()));
  cbWeekdays->SetSelected(127);
  edDest->setText(Q(task.TargetDir));
  ftp_par_ = task.FtpSettings;
  // The FTP host and login come from the task, but the remote folder always starts as "Backup".
  ftp_par_.Directory = "Backup";
  if (!ftp_par_.Host.empty()) edFtp->setText(Q(FtpParamsToUrl(ftp_par_)));
  (task.FtpTarget ? rbFtp : rbLocal)->setChecked(true);
  last_path_.clear();
  pwd_.clear();
  fname_.clear();
  UpdateDestKind();
  UpdateMethodView();
  busy_ = false;
}

// Any result other than 6 or 7, including a plain reject, is reported as 2; only 6 overwrites
// `task`.
int TWizardDialog::Execute(TBackupTask& task) {
  Preset(task);
  const int r = exec();
  if (r == 6) {
    task = Result();
    return 6;
  }
  return r == 7 ? 7 : 2;
}

// Builds a fresh record from the controls only; fields of the task passed to Preset other than
// those read here are not carried over.
TBackupTask TWizardDialog::Result() const {
  TBackupTask t;
  t.NewTaskName = fname_;
  t.TargetDir = S(edDest->text());
  t.FtpTarget = rbFtp->isChecked();
  // FTP settings are stored only for an FTP target, so a local task keeps the default FtpSettings.
  if (t.FtpTarget) t.FtpSettings = ftp_par_;
  const std::vector<std::string> dirs = Dirs();
  SetWizardDirs(t, dirs);
  const int mode = Method();
  t.TargetMode = mode;
  // Modes 4, 6 and 7 take the typed archive name. Mode 5 names its archives itself, and
  // separate-file modes (0–3) have no archive.
  if (mode > 3 && mode != 5) t.ZipName = S(edZipName->text());
  const TFileProcessing processing =
      rbCompZip->isChecked() ? fpZip : rbCompGz->isChecked() ? fpGz : fpCopy;
  t.Options = WizardOptions(mode, processing, cbVerify->isChecked(), cbEncrypt->isChecked());
  t.EncPwd = pwd_;
  t.AutoNr = at_nr_;
  t.AutoMode = auto_mode_;
  const QTime time = teTime->time();
  // Stores the time as a fraction of a day: 18:30 is 1110 minutes, and 1110 / 1440 ≈ 0.771.
  t.AutoTime = (time.hour() * 60 + time.minute()) / 1440.0;
  t.AutoDays = cbWeekdays->Selected();
  t.Resume = cbResume->isChecked();
  return t;
}

int TWizardDialog::Step() const { return pcSteps->currentIndex(); }

void TWizardDialog::GoToStep(int step) {
  // Out-of-range steps are ignored, so Back on step 0 and further steps past 4 do nothing.
  if (step < 0 || step >= pcSteps->count()) return;
  pcSteps->setCurrentIndex(step);
  UpdateButtons();
}

void TWizardDialog::UpdateButtons() {
  const int step = Step();
  // Back is disabled on the destination step, so the start page is not reachable again; it is
  // hidden on the start page, which has its own buttons. Next shows on steps 1–3, Done only on
  // step 4.
  btnBack->setEnabled(step > 1);
  btnBack->setVisible(step > 0);
  btnNext->setVisible(step > 0 && step < 4);
  btnDone->setVisible(step == 4);
  // The default button follows the visible one so that Enter always moves forward.
  if (step == 4) btnDone->setDefault(true);
  else btnNext->setDefault(true);
}

std::vector<std::string> TWizardDialog::Dirs() const {
  std::vector<std::string> dirs;
  for (int i = 0; i < lbDirs->count(); ++i) dirs.push_back(S(lbDirs->item(i)->text()));
  return dirs;
}

// Each branch runs its step's check and advances by exactly one step only when the check passes.
// Step 4 has no Next and returns false.
bool TWizardDialog::NextStep() {
  const int step = Step();
  if (step == 0) {
    GoToStep(1);
    return true;
  }
  if (step == 1) {
    const TWizardDestCheck c =
        CheckWizardDestination(S(edDest->text()), rbFtp->isChecked(), ftp_par_);
    if (c == wdEmpty) {
      ShowError(_("Please select a destination directory for your backup!"));
      return false;
    }
    // A root destination is allowed only after the user confirms.
    if (c == wdRoot &&
        !Confirm(_("Root folder selected as backup destination!\r\n"
                   "This can result in loss of data in certain circumstances.\r\n"
                   "A new, empty folder is recommended for the backup.\r\nContinue anyway?"))) {
      return false;
    }
    GoToStep(2);
    return true;
  }
  if (step == 2) {
    const std::string error = CheckWizardFolders(Dirs(), S(edDest->text()), rbFtp->isChecked());
    if (!error.empty()) {
      ShowError(error);
      return false;
    }
    GoToStep(3);
    return true;
  }
  if (step == 3) {
    const TWizardMethodCheck c = CheckWizardMethod(Dirs(), S(edDest->text()), rbFtp->isChecked(),
                                                   Method(), S(edZipName->text()));
    if (!c.Error.empty()) {
      ShowError(c.Error);
      // When the check offers a fallback method, the wizard selects it but still stays on this
      // step, so the user sees the change before pressing Next again.
      if (c.Fallback >= 0) SetMethod(c.Fallback);
      return false;
    }
    // The step changes before the password prompt. pwd_ is cleared on every pass, so going back
    // and forth asks again, and turning encryption off drops an earlier password.
    GoToStep(4);
    pwd_.clear();
    if (cbEncrypt->isChecked()) {
      std::string pwd;
      // Cancelled: encrypted without a fixed password (asked at each run).
      if (NewPassword && NewPassword(pwd)) pwd_ = pwd;
    }
    return true;
  }
  return false;
}

bool TWizardDialog::Finish() {
  // The save dialog starts in the configured task directory.
  const std::string& dir = TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;
  const std::string name = SelectSaveName ? SelectSaveName(dir) : std::string();
  if (name.empty()) return false;  // the wizard stays open
  fname_ = name;
  // 6 is the code that Execute treats as finished, and it fills the task from Result only then.
  done(6);
  return true;
}

void TWizardDialog::AddDirs(const std::vector<std::string>& dirs) {
  for (const std::string& d : dirs) {
    if (d.empty()) continue;
    // A one-character path is kept as it is; longer ones go through RemovePathDelimiter before the
    // duplicate check, so the check compares that form.
    const std::string dir = d.size() > 1 ? RemovePathDelimiter(d) : d;
    // Duplicates are skipped by exact, case-sensitive text match.
    if (!lbDirs->findItems(Q(dir), Qt::MatchExactly).isEmpty()) continue;
    auto* item = new QListWidgetItem(Q(dir), lbDirs);
    // Also shown as a tooltip so F11 can display it in a message.
    item->setToolTip(Q(dir));  // the whole path of an entry wider than the list
  }
}

// An unavailable folder reports an error and the loop goes on, so the other ticked folders are
// still added.
void TWizardDialog::AddUserDirs() {
  for (size_t i = 0; i < cbFolders.size(); ++i) {
    if (!cbFolders[i]->isChecked()) continue;
    const std::string dir = UserFolder(static_cast<int>(i));
    if (dir.empty()) {
      ShowError(Format(_("Directory for \"%s\" not found!"), {S(cbFolders[i]->text())}));
      continue;
    }
    AddDirs({dir});
  }
}

void TWizardDialog::RemoveSelected() {
  const QList<QListWidgetItem*> items = lbDirs->selectedItems();
  if (items.isEmpty() || !Confirm(_("Remove selected directories from list?"))) return;
  // Deleting a QListWidgetItem also removes it from its list, so no separate take call is needed.
  for (QListWidgetItem* item : items) delete item;
}

// Scans only the column of the chosen method. If no mode there is checked, it returns that
// column's first mode (0 or 4).
int TWizardDialog::Method() const {
  const int first = rbSeparate->isChecked() ? 0 : 4;
  for (int i = first; i < first + 4; ++i)
    if (rbMode[static_cast<size_t>(i)]->isChecked()) return i;
  return first;
}

void TWizardDialog::SetMethod(int mode) {
  if (mode < 0 || mode > 7) return;
  (mode < 4 ? rbSeparate : rbZipGroup)->setChecked(true);
  rbMode[static_cast<size_t>(mode)]->setChecked(true);
  UpdateMethodView();
}

void TWizardDialog::UpdateMethodView() {
  const bool single = rbSeparate->isChecked();
  // Only the column of the chosen method is enabled, and file processing applies only to separate
  // files.
  for (int i = 0; i < 8; ++i) rbMode[static_cast<size_t>(i)]->setEnabled((i < 4) == single);
  gbProcess->setEnabled(single);
  const bool root = rbMode[5]->isChecked();
  const bool name_on = !single && !root;
  // Mode 5 shows a fixed text in the disabled name field. Leaving it clears a name that starts
  // with '<', while a name typed by the user without one stays.
  if (!single && root) {
    edZipName->setText(Tr(kRootDirZipText));
  } else if (edZipName->text().startsWith('<')) {
    edZipName->clear();
  }
  edZipName->setEnabled(name_on);
  btnZipPlaceholder->setEnabled(name_on);
}

void TWizardDialog::UpdateDestKind() {
  const bool ftp = rbFtp->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edDest), static_cast<QWidget*>(btnSelDest),
                     static_cast<QWidget*>(btnDestPlaceholder), static_cast<QWidget*>(btnVolume)})
    w->setEnabled(!ftp);
  lblAdvice->setVisible(!ftp);
  edFtp->setEnabled(ftp);
  btnFtp->setEnabled(ftp);
  lblFtpText->setVisible(ftp);
}

bool TWizardDialog::NeedDestination() {
  // Returns true when a destination is present, either already or after the picker. Whitespace
  // alone counts as empty.
  if (!Trim(S(edDest->text())).empty()) return true;
  ShowError(_("Please select a destination directory for your backup!"));
  PickDestination();
  return !Trim(S(edDest->text())).empty();
}

void TWizardDialog::PickDestination() {
  const std::string text = S(edDest->text());
  // Text from the first placeholder on is dropped, because a dated folder name cannot be browsed
  // to.
  std::string start = CutAtPlaceholder(text);
  const std::string label = ExtractVolumeLabel(start);
  std::string resolved = label.empty() ? start : ResolveVolumePathText(start, true);
  // A volume label that cannot be resolved gives no start folder. Otherwise the start is the
  // nearest existing folder, with Documents as the fallback.
  if (!label.empty() && resolved.empty()) start.clear();
  else start = GetExistingDir(resolved, TSuiteGlobals::Current().DocumentsDir);
  std::string folder = SelectFolder(_("Select destination directory"), start);
  if (folder.empty()) return;
  // When the old destination used a volume name and the new folder is on that same drive, it is
  // turned back into the volume form so the task keeps working if the drive letter changes.
  if (!label.empty() && !resolved.empty() && GetPathDrive(folder) == GetPathDrive(resolved)) {
    const std::string vol = ToggleVolumePath(folder);
    if (!vol.empty()) folder = vol;
  }
  // A whole drive is no place for a backup of its own: a folder in it is.
  if (IsFileSystemRoot(RemovePathDelimiter(ResolveVolumePathText(folder, false))))
    folder = AddPathDelimiter(folder) + "Backup";
  edDest->setText(Q(folder));
}

void TWizardDialog::InsertPlaceholder(QLineEdit* edit, QToolButton* at) {
  QMenu menu(this);
  for (std::string_view w : DatePlaceholders) menu.addAction(Q(std::string(w)));
  for (std::string_view w : {std::string_view("%time%"), std::string_view("%hour%"),
                             std::string_view("%minute%")})
    menu.addAction(Q(std::string(w)));
  // The menu opens under the button; closing it without a choice leaves the text unchanged.
  QAction* chosen = menu.exec(at->mapToGlobal(at->rect().bottomLeft()));
  if (!chosen) return;
  // A cursor at 0 usually means the field was never edited, so the placeholder is appended rather
  // than put in front of the name.
  if (edit->cursorPosition() == 0) edit->end(false);
  edit->insert(chosen->text());
}

void TWizardDialog::ToggleVolume() {
  // An empty result means no conversion was possible, and the text is left as it is.
  const std::string t = ToggleVolumePath(S(edDest->text()));
  if (!t.empty()) edDest->setText(Q(t));
}

// Saves and restores busy_ instead of clearing it, so a call from Preset leaves Preset's guard in
// place.
void TWizardDialog::SetSchedule(bool on) {
  const bool was = busy_;
  busy_ = true;
  if (on) {
    // Without a slot list, or with every slot taken, at_nr_ is -1 and the schedule falls back to
    // off after an error message.
    at_nr_ = slots_ ? FirstFreeAutoSlot(*slots_) : -1;
    if (at_nr_ < 0) {
      ShowError(_("The maximum number of 16 backup schedules is exceeded!"));
      on = false;
    }
  }
  if (!on) {
    rbNoAuto->setChecked(true);
    at_nr_ = -1;
    gbSchedule->setEnabled(false);
    // Off means asNone in both the combo and auto_mode_; on starts with a daily run at the current
    // time.
    cbAutoMode->setCurrentIndex(asNone);
    SetAutoMode(asNone);
  } else {
    rbAuto->setChecked(true);
    gbSchedule->setEnabled(true);
    cbAutoMode->setCurrentIndex(asDailyAt);
    SetAutoMode(asDailyAt);
  }
  busy_ = was;
}

void TWizardDialog::SetAutoMode(TAutoStart mode) {
  auto_mode_ = mode;
  // Brings the combo in line when the mode is set from code; the index check avoids a needless set
  // when the user chose it.
  if (cbAutoMode->currentIndex() != mode) cbAutoMode->setCurrentIndex(mode);
  // Only the daily-at and logoff modes show a time. For logoff it is an earliest start, preset to
  // 08:00; daily-at starts at the current minute.
  const bool timed = mode == asDailyAt || mode == asLogoff;
  lblTime->setVisible(timed);
  teTime->setVisible(timed);
  if (mode == asDailyAt) {
    lblTime->setText(Tr("Start backup at"));
    const QTime now = QTime::currentTime();
    teTime->setTime(QTime(now.hour(), now.minute()));
  } else if (mode == asLogoff) {
    lblTime->setText(Tr("Start backup not before"));
    teTime->setTime(QTime(8, 0));
  }
  const bool days =
      mode == asDailyAt || mode == asWeekly || mode == asWeekDay || mode == asByRequest;
  lblWeekdays->setVisible(days);
  cbWeekdays->setVisible(days);
  // 127 is seven set bits, as many as the days in kDays; 1 is the lowest bit alone. Daily and
  // by-request start with every day, the other day-based modes with one.
  if (days) cbWeekdays->SetSelected(mode == asDailyAt || mode == asByRequest ? 127 : 1);
  // The resume option is shown and ticked for day-based modes except by request; in all other
  // modes it is hidden and unticked.
  const bool resume = days && mode != asByRequest;
  cbResume->setVisible(resume);
  cbResume->setChecked(resume);
}

void TWizardDialog::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-intro.html");
    return;
  }
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F11) {
    // F11 shows the focused control's tooltip in a message; a control without a tooltip gets
    // nothing, and the key is still consumed.
    if (QWidget* w = focusWidget(); w && !w->toolTip().isEmpty()) InfoDialog(S(w->toolTip()));
    return;
  }
  QDialog::keyPressEvent(event);
}

// The wizard lives only for this call; its result code is that of Execute.
int RunBackupWizard(TBackupTask& task, std::vector<TAutoTask>* auto_slots, QWidget* parent) {
  TWizardDialog wizard(auto_slots, parent);
  return wizard.Execute(task);
}

}  // namespace sv
