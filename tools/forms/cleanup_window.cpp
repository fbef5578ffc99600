// The clean-up tool's window.
#include "tools/forms/cleanup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "backup/tasks/forms/rest_bak_dialog.h"
#include "foundation/translate.h"
#include "tools/forms/age_selector.h"
#include "tools/verify_task.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Converts between the free-space spin box, which is in MiB, and the task's SpaceSize, which is in
// bytes.
constexpr int64_t kMiB = 1024 * 1024;
}  // namespace

TCleanupWindow::TCleanupWindow(TCleanupDialog& core, QWidget* parent)
    : TToolWindowOf(core, parent, "cuj", "Load cleanup task", "Save cleanup task", "Cleanup tasks (*.%s)",
                  "Show and delete selected files") {
  QVBoxLayout* layout = ControlsLayout();

  auto* dir_group = new QGroupBox(Q(_("Clean up ")));
  auto* dg = new QGridLayout(dir_group);
  dir_ = new QComboBox;
  dir_->setEditable(true);
  dir_button_ = BrowseButton();
  subject_ = new QComboBox;
  subject_->addItems({Q(_("Files")), Q(_("Root directories")), Q(_("Only security backups"))});
  dg->addWidget(MakeFtpSourceKinds(ftp_source_), 0, 0, 1, 3);
  dg->addWidget(MakeFtpSourcePages(dir_, ftp_source_), 1, 0, 1, 2);
  dg->addWidget(dir_button_, 1, 2);
  dg->addWidget(new QLabel(Q(_("Delete"))), 2, 0);
  dg->addWidget(subject_, 2, 1, Qt::AlignLeft);
  dg->setColumnStretch(1, 1);
  layout->addWidget(dir_group);

  auto* row1 = new QHBoxLayout;
  age_group_ = new QGroupBox(Q(_("Age of files")));
  auto* ag = new QGridLayout(age_group_);
  age_mode_ = new QComboBox;
  // The four kinds shown here are mapped to the task's age modes 0 to 6 by ReadControls and back
  // again by ShowTask.
  age_mode_->addItems({Q(_("All")), Q(_("All older than")), Q(_("All before")),
                       Q(_("All since"))});
  count_ = new QSpinBox;
  count_->setRange(0, 999);
  unit_ = new QComboBox;
  unit_->addItems({Q(_("days")), Q(_("weeks")), Q(_("months")), Q(_("years"))});
  date_ = new QDateEdit;
  date_->setCalendarPopup(true);
  // Clean-up dates cannot lie in the future.
  date_->setMaximumDate(QDate::currentDate());
  ag->addWidget(age_mode_, 0, 0, 1, 2);
  ag->addWidget(count_, 1, 0);
  ag->addWidget(unit_, 1, 1);
  ag->addWidget(date_, 2, 0, 1, 2, Qt::AlignLeft);
  row1->addWidget(age_group_, 1);
  types_group_ = new QGroupBox(Q(_("Types selection")));
  auto* tg = new QVBoxLayout(types_group_);
  types_mode_ = new QComboBox;
  types_mode_->addItems({Q(_("All")), Q(_("Only these")), Q(_("All except"))});
  types_ = new QLineEdit;
  types_->setToolTip(Q(_("Types to be deleted")));
  tg->addWidget(types_mode_);
  tg->addWidget(types_);
  row1->addWidget(types_group_, 1);
  copies_group_ = new QGroupBox;
  auto* cg = new QGridLayout(copies_group_);
  bak_label_ = new QLabel;
  sync_label_ = new QLabel;
  cg->addWidget(new QLabel(Q(_("from backup:"))), 0, 0, Qt::AlignTop);
  cg->addWidget(bak_label_, 0, 1, Qt::AlignTop);
  cg->addWidget(new QLabel(Q(_("from synchronization:"))), 1, 0, Qt::AlignTop);
  cg->addWidget(sync_label_, 1, 1, Qt::AlignTop);
  sec_button_ = SecCopiesButton(std::string());
  cg->addWidget(sec_button_, 2, 1, Qt::AlignRight);
  cg->setColumnStretch(1, 1);
  row1->addWidget(copies_group_, 1);
  layout->addLayout(row1);

  auto* row2 = new QHBoxLayout;
  sync_group_ = new QGroupBox(Q(_("Synchronize")));
  auto* syg = new QGridLayout(sync_group_);
  sync_ = new QComboBox;
  sync_->addItems({Q(_("Off")), Q(_("With source directory")), Q(_("With selected directory"))});
  sync_dir_ = new QComboBox;
  sync_dir_->setEditable(true);
  auto* sync_button = BrowseButton();
  free_space_ = new QCheckBox(Q(_("Delete oldest files up to a free space of")));
  space_mib_ = new QSpinBox;
  // The value can reach 2^30 MiB. ReadControls widens it to int64 before multiplying, so the byte
  // count (up to 2^50) does not overflow.
  space_mib_->setRange(1, 1 << 30);
  space_mib_->setSuffix(" MiB");
  syg->addWidget(sync_, 0, 0, 1, 2);
  syg->addWidget(sync_dir_, 1, 0);
  syg->addWidget(sync_button, 1, 1);
  syg->addWidget(free_space_, 2, 0, 1, 2);
  syg->addWidget(space_mib_, 3, 0, Qt::AlignLeft);
  syg->setColumnStretch(0, 1);
  row2->addWidget(sync_group_, 1);
  sec_group_ = new QGroupBox(Q(_("Option for deleting security copies")));
  auto* seg = new QGridLayout(sec_group_);
  sec_on_ = new QCheckBox(Q(_("Delete security copies older than")));
  sec_count_ = new QSpinBox;
  sec_count_->setRange(1, 999);
  sec_unit_ = new QComboBox;
  sec_unit_->addItems({Q(_("weeks")), Q(_("months")), Q(_("years"))});
  auto* sec_note = new QLabel(Q(_("Only applicable on backups with security copies using the "
                                  "placeholder for the backup date")));
  sec_note->setWordWrap(true);
  seg->addWidget(sec_on_, 0, 0, 1, 2);
  seg->addWidget(sec_count_, 1, 0);
  seg->addWidget(sec_unit_, 1, 1);
  seg->addWidget(sec_note, 2, 0, 1, 2);
  row2->addWidget(sec_group_, 1);
  auto* option_group = new QGroupBox(Q(_("Options")));
  auto* og = new QVBoxLayout(option_group);
  recycler_ = new QCheckBox(Q(_("Use Recycle Bin")));
  retain_empty_ = new QCheckBox(Q(_("Retain empty directories")));
  retain_root_ = new QCheckBox(Q(_("Retain empty root directories")));
  unpack_ = new QCheckBox(Q(_("Examine compressed single files")));
  consider_enc_ = new QCheckBox(Q(_("Consider enc files")));
  for (QCheckBox* b : {recycler_, retain_empty_, retain_root_, unpack_, consider_enc_})
    og->addWidget(b);
  row2->addWidget(option_group, 1);
  layout->addLayout(row2);
  filter_group_ = MakeFilterGroup(_("Filter for filenames"), filter_);
  layout->addWidget(filter_group_);

  connect(dir_button_, &QToolButton::clicked, this, &TCleanupWindow::PickDir);
  connect(sec_button_, &QPushButton::clicked, this, &TCleanupWindow::EditSecCopies);
  connect(ftp_source_.Local, &QRadioButton::clicked, this, [this] { SourceKindClicked(false); });
  connect(ftp_source_.Ftp, &QRadioButton::clicked, this, [this] { SourceKindClicked(true); });
  connect(sync_button, &QToolButton::clicked, this, [this] {
    PickFolderInto(this, sync_dir_, _("Select directory"));
  });
  // A rule of the task applied to the values as shown, then shown again.
  const auto apply = [this](void (*rule)(TCleanupTask&, int), int value) {
    if (filling_) return;
    ReadControls();
    rule(core_.Task, value);
    ShowTask();
  };
  // A subject change can reset other task fields, so it goes through the task rule rather than
  // only updating the view.
  connect(subject_, &QComboBox::currentIndexChanged, this,
          [apply](int s) { apply(ApplyCleanupSubject, s); });
  connect(sync_, &QComboBox::currentIndexChanged, this,
          [apply](int mode) { apply(ApplyCleanupSync, mode); });
  // The lambdas capture nothing, so they convert to apply's function-pointer type. The bool is
  // carried as an int and turned back with v != 0.
  connect(sec_on_, &QCheckBox::toggled, this, [apply](bool on) {
    apply([](TCleanupTask& t, int v) { ApplySecOptionSwitch(t, v != 0); }, on);
  });
  connect(retain_empty_, &QCheckBox::toggled, this, [apply](bool on) {
    apply([](TCleanupTask& t, int v) { ApplyRetainEmptyDirs(t, v != 0); }, on);
  });
  // These two combos only change which controls are enabled. The task is read from them later by
  // ReadControls.
  for (QComboBox* c : {age_mode_, types_mode_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateView(); });
  connect(free_space_, &QCheckBox::toggled, this, [this] { UpdateView(); });
  WatchChanges(Controls());
  // The task is shown first, so that RefreshState works on filled controls.
  ShowTask();
  RefreshState();
}

void TCleanupWindow::ShowTask() {
  // The guard keeps filling_ set while the controls are filled. This keeps the apply handlers from
  // reading half-filled controls back into the task.
  TFillGuard guard(filling_);
  const TCleanupTask& t = core_.Task;
  FillHistoryCombo(dir_, core_.SourceHistory, t.Directory);
  FillHistoryCombo(sync_dir_, core_.DestHistory, t.SyncDir);
  subject_->setCurrentIndex(t.Subject);
  // Task age modes outside 0 to 6 are shown as "All". Modes 1 to 4 are "older than", with unit =
  // mode - 1; mode 5 is "before" (index 2) and mode 6 is "since" (index 3). For example, mode 3
  // shows "older than" with months.
  const int age = t.AgeMode < 0 || t.AgeMode > 6 ? 0 : t.AgeMode;
  age_mode_->setCurrentIndex(age == 0 ? 0 : age <= 4 ? 1 : age - 3);
  if (age >= 1 && age <= 4) unit_->setCurrentIndex(age - 1);
  count_->setValue(t.TimeCount);
  // A task date of 0 or less shows today's date.
  date_->setDate(t.Date > 0 ? ToQDate(t.Date) : QDate::currentDate());
  types_mode_->setCurrentIndex(t.TypesMode);
  types_->setText(Q(t.TypeList));
  sync_->setCurrentIndex(t.SyncMode);
  free_space_->setChecked(t.FreeSpace);
  // Bytes are rounded down to whole MiB, with a minimum of 1 to match the spin box range. For
  // example, 1.5 MiB shows as 1, and 0 shows as 1.
  space_mib_->setValue(static_cast<int>(std::max<int64_t>(1, t.SpaceSize / kMiB)));
  sec_on_->setChecked(SecOptionOn(t.SecOptions));
  sec_count_->setValue(SecOptionCount(t.SecOptions));
  sec_unit_->setCurrentIndex(SecOptionUnit(t.SecOptions));
  recycler_->setChecked(t.UseRecycler);
  // The retain boxes are the inverse of the task's EmptyDirs and EmptyRoot flags, which mean that
  // empty folders are deleted.
  retain_empty_->setChecked(!t.EmptyDirs);
  retain_root_->setChecked(!t.EmptyRoot);
  unpack_->setChecked(t.Unpack);
  consider_enc_->setChecked(t.ConsiderEnc);
  ShowFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText);
  ShowSecCopies();
  ftp_source_.Show(t.FtpBackup, t.FtpPar);
  dir_button_->setToolTip(Q(t.FtpBackup ? _("Select FTP server directory to be cleaned up")
                                        : _("Select directory to be cleaned up")));
  // UpdateView runs last because it reads the controls that were just filled.
  UpdateView();
}

void TCleanupWindow::ShowSecCopies() {
  bak_label_->setText(Q(SecCopyLabel(core_.Task.BakSec)));
  sync_label_->setText(Q(SecCopyLabel(core_.Task.SyncSec)));
}

void TCleanupWindow::EditSecCopies() {
  TCleanupTask& t = core_.Task;
  // The dialog edits BakSec and SyncSec in place. When it returns false, nothing further is done
  // and the window is not marked as changed.
  if (!ShowRestBakDialog(taCleanup, copies_group_->title().toStdString(), t.BakSec, t.SyncSec,
                         core_.BuJobName, this))
    return;
  // The age of a copy is read after the date in its name.
  SetBDateSeparator(t.BakSec);
  SetBDateSeparator(t.SyncSec);
  ShowSecCopies();
  Changed();
}

void TCleanupWindow::PickDir() {
  // For a local folder, only the combo text changes. The task picks it up at the next
  // ReadControls.
  if (!core_.Task.FtpBackup) {
    PickFolderInto(this, dir_, _("Select backup directory"));
    return;
  }
  // For an FTP source, the settings are edited on a copy. The task's FtpPar is replaced only if
  // the settings dialog is accepted.
  TFtpParams par = core_.Task.FtpPar;
  if (!EditFtpSettings(par)) return;
  core_.Task.FtpPar = par;
  // The window is shown again so the source pages display the new server settings.
  ShowTask();
  Changed();
}

void TCleanupWindow::SourceKindClicked(bool ftp) {
  // The controls are read first so that edits made elsewhere are not lost when ShowTask fills the
  // window again.
  ReadControls();
  TCleanupTask& t = core_.Task;
  if (ftp) {
    // The server's settings come first; without them the folder stays.
    TFtpParams par = t.FtpPar;
    if (EditFtpSettings(par)) {
      t.FtpPar = par;
      t.FtpBackup = true;
    }
  } else {
    // Switching back to a local folder needs no settings and takes effect at once.
    t.FtpBackup = false;
  }
  ShowTask();
  Changed();
}

void TCleanupWindow::ReadControls() {
  TCleanupTask& t = core_.Task;
  t.Directory = ComboText(dir_);
  t.SyncDir = ComboText(sync_dir_);
  t.Subject = subject_->currentIndex();
  const int kind = age_mode_->currentIndex();
  // This is the inverse of ShowTask's mapping. Kind 1 gives 1 + unit (1 to 4), and kinds 2 and 3
  // give 5 and 6. For example, "older than" with weeks gives 2.
  t.AgeMode = kind == 0 ? 0 : kind == 1 ? 1 + unit_->currentIndex() : kind + 3;
  t.TimeCount = count_->value();
  t.Date = FromQDate(date_->date());
  t.TypesMode = types_mode_->currentIndex();
  t.TypeList = types_->text().toStdString();
  // An empty type list always stores type mode 0 ("All"), whatever mode the combo shows.
  if (t.TypeList.empty()) t.TypesMode = 0;
  t.SyncMode = sync_->currentIndex();
  t.FreeSpace = free_space_->isChecked();
  // The value is widened before multiplying, so 2^30 MiB becomes 2^50 bytes without int overflow.
  t.SpaceSize = static_cast<int64_t>(space_mib_->value()) * kMiB;
  t.SecOptions = PackSecOptions(sec_count_->value(), sec_unit_->currentIndex(), sec_on_->isChecked());
  t.UseRecycler = recycler_->isChecked();
  t.EmptyDirs = !retain_empty_->isChecked();
  t.EmptyRoot = !retain_root_->isChecked();
  t.Unpack = unpack_->isChecked();
  t.ConsiderEnc = consider_enc_->isChecked();
  std::string error;
  // The error text from ReadFilter is not used here.
  ReadFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText, error);
}

void TCleanupWindow::UpdateView() {
  // A copy of the task, with the current subject and security options, decides what is shown. This
  // lets the view follow unsaved choices without writing them into the task.
  TCleanupTask probe = core_.Task;
  probe.Subject = subject_->currentIndex();
  probe.SecOptions = PackSecOptions(sec_count_->value(), sec_unit_->currentIndex(), sec_on_->isChecked());
  const TCleanupSubjectView v = CleanupSubjectView(probe);
  age_group_->setTitle(Q(v.AgeCaption));
  age_group_->setVisible(v.ShowAgeGroup);
  filter_group_->setTitle(Q(v.FilterCaption));
  // The start caption can contain CRLF line breaks. They are replaced by spaces so the button
  // shows one line.
  StartButton()->setText(Q(v.StartCaption).replace("\r\n", " "));
  types_group_->setVisible(v.ShowTypes);
  retain_empty_->setVisible(v.ShowTypes);
  sync_group_->setVisible(v.ShowSyncPage);
  sec_group_->setVisible(v.ShowSecOptionPage);
  copies_group_->setTitle(Q(v.SecGroupCaption));
  copies_group_->setVisible(v.ShowSecGroup);
  sec_button_->setToolTip(
      Q(probe.Subject == csSecCopies
            ? _("Settings to select security copies created at backup and/or synchronization")
            : _("Settings to exclude security copies created at backup and/or synchronization")));
  recycler_->setVisible(v.ShowRecycleAndFreeSpace);
  // The free-space target is shown only when the subject shows both the recycle option and the
  // synchronisation page.
  const bool free_space = v.ShowRecycleAndFreeSpace && v.ShowSyncPage;
  free_space_->setVisible(free_space);
  space_mib_->setVisible(free_space);
  const int kind = age_mode_->currentIndex();
  // Kind 1 ("older than") uses the count and unit. Kinds 2 and 3 ("before" and "since") use the
  // date.
  count_->setEnabled(kind == 1);
  unit_->setEnabled(kind == 1);
  date_->setEnabled(kind >= 2);
  types_->setEnabled(types_mode_->currentIndex() != 0);
  // The second folder is used only when the mode is to synchronise with a selected directory.
  sync_dir_->setEnabled(sync_->currentIndex() == sySelect);
  space_mib_->setEnabled(free_space_->isChecked());
  // Empty root folders can only be handled separately when empty folders in general are not
  // retained.
  retain_root_->setEnabled(!retain_empty_->isChecked());
}

}  // namespace sv
