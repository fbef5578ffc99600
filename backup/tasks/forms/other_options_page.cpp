/*
 * Builds the "Other options" page: synchronisation, mail and program groups above a list of option
 * rows, whose pages sit in a stacked widget next to an "Apply changes" button. Choosing a row
 * fills its page from the task under a fill guard, and edits on that page enable Apply through
 * OptionsChange. Apply writes the page into the task, marks the task changed and runs the rules
 * through Changed. Fill keeps the latest rule states for pages shown later and shows the current
 * page again unless it holds edits not yet applied.
 */
#include "backup/tasks/forms/other_options_page.h"

#include <QGroupBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <algorithm>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

TOtherOptionsPage::TOtherOptionsPage(TBackupFormView& view, QWidget* parent)
    : TOptionPage(view, parent) {
  setObjectName("tsOther");
  auto* main = new QVBoxLayout(this);
  main->addWidget(BuildSyncGroups());
  main->addWidget(BuildMailProgramGroups());
  auto* gbOther = new QGroupBox(Tr("Miscellaneous"));
  gbOther->setObjectName("gbOther");
  auto* row = new QHBoxLayout(gbOther);
  lbOptions = new QListWidget;
  lbOptions->setObjectName("lbOptions");
  for (const char* name :
       {"Task description", "Task security", "Log file", "Log settings", "Filename processing",
        "Junction points", "Copy settings", "Copy time out", "Copy priority", "Transfer speed",
        "Timestamp file", "Skip directories", "Scan directories", "Status display",
        "Removable media"})
    lbOptions->addItem(Tr(name));
  lbOptions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  lbOptions->setMaximumWidth(lbOptions->sizeHintForColumn(0) + 40);
  row->addWidget(lbOptions);
  auto* right = new QVBoxLayout;
  pcOptions = new QStackedWidget;
  pcOptions->setObjectName("pcOptions");
  auto* none = new QWidget;
  // This empty widget is the stack's first entry, so the stack shows nothing until a row is
  // chosen.
  pcOptions->addWidget(none);
  misc_[opDescription] = new TDescriptionPage(*this);
  misc_[opSecurity] = new TSecurityPage(*this);
  misc_[opFileNames] = new TFileNamePage(*this);
  misc_[opJunctions] = new TJunctionPage(*this);
  misc_[opCopySettings] = new TCopySettingsPage(*this);
  misc_[opTimeout] = new TTimeoutPage(*this);
  misc_[opPriority] = new TPriorityPage(*this);
  misc_[opSpeed] = new TSpeedPage(*this);
  misc_[opTimestamp] =
      new TSwitchPage(*this, "tsTimestamp", "cbTimestamp",
                      "Create timestamp file in destination directory at all backup modes",
                      &TBackupTaskData::WriteTsFile);
  misc_[opSkipDirs] = new TSwitchPage(*this, "tsSkipDirs", "cbSkipDir",
                                      "Skip directories on unavailable drives",
                                      &TBackupTaskData::SkipDir);
  misc_[opScanDirs] = new TSwitchPage(*this, "tsScanDirs", "cbScanDirs",
                                      "Scan directories before backup",
                                      &TBackupTaskData::ScanDirs);
  misc_[opStatusDisplay] = new TStatusDisplayPage(*this);
  // Whether a source folder is there depends on how its volume is named.
  misc_[opRemovable] = new TSwitchPage(
      *this, "tsRemovable", "cbNoVolCheck", "Do not use volume names for source directories",
      &TBackupTaskData::NoVolCheck, [this] { view_.UpdateDirAvailability(); });
  // The two log rows have no misc page, so misc_ stays null for them; ShowOptionsPage and
  // ApplyOptionsPage use that null to pick the log handling.
  for (int i = 0; i < opCount; ++i) pages_[i] = misc_[i];
  pages_[opLogFile] = BuildLogFilePage();
  pages_[opLogSettings] = BuildLogSettingsPage();
  for (QWidget* page : pages_) pcOptions->addWidget(page);
  right->addWidget(pcOptions, 1);
  auto* apply_row = new QHBoxLayout;
  apply_row->addStretch(1);
  btnApply = new QPushButton(Tr("Apply changes"));
  btnApply->setObjectName("btnApply");
  // Only OptionsChange enables the button, and showing or applying a page disables it again.
  btnApply->setEnabled(false);
  apply_row->addWidget(btnApply);
  right->addLayout(apply_row);
  row->addLayout(right, 1);
  main->addWidget(gbOther, 1);

  // setCurrentRow inside ShowOptionsPage emits this signal too; the Filling check and the
  // comparison with shown_ keep that from showing the page a second time.
  connect(lbOptions, &QListWidget::currentRowChanged, this, [this](int index) {
    if (!Filling() && index != shown_) ShowOptionsPage(index);
  });
  connect(btnApply, &QPushButton::clicked, this, [this] { ApplyOptionsPage(); });
}

void TOtherOptionsPage::ShowOptionsPage(int index) {
  // A row of -1, which a cleared list reports, or any row past the last one is ignored.
  if (index < 0 || index >= opCount || !pages_[index]) return;
  // While the guard lives, Filling is true, so signals from the widgets being filled neither
  // enable Apply nor call Changed.
  TBackupFormView::TFillGuard fill(view_);
  shown_ = index;
  lbOptions->setCurrentRow(index);
  pcOptions->setCurrentWidget(pages_[index]);
  if (misc_[index]) misc_[index]->ShowPage(states_);
  if (index == opLogFile) ShowLogFilePage();
  if (index == opLogSettings) ShowLogOptions(Task().TaskProtMode);
  // Apply is disabled after filling, so a freshly shown page counts as unchanged.
  btnApply->setEnabled(false);
}

bool TOtherOptionsPage::ApplyOptionsPage() {
  if (shown_ < 0) return false;
  if (misc_[shown_]) {
    // A refused page returns before Apply is disabled, so the button and the typed values stay.
    if (!misc_[shown_]->ApplyPage()) return false;
  } else if (shown_ == opLogFile) {
    ApplyLogFilePage();
  } else {
    // A row that reaches this branch can only be opLogSettings, because shown_ is always a valid
    // row and every row except the two log rows has a misc page.
    ApplyLogSettingsPage();
  }
  // Apply is disabled before Changed, because Changed shows every page again and Fill then refills
  // the shown page from the task only while Apply is disabled.
  btnApply->setEnabled(false);
  Form().SetEditStatus(esChanged);
  Changed();
  return true;
}

void TOtherOptionsPage::OptionsChange() {
  // Changes made while the editor is hidden do not enable Apply.
  if (!Filling() && view_.isVisible()) btnApply->setEnabled(true);
}

void TOtherOptionsPage::Fill(const TOptionStates& st) {
  states_ = st;
  const TBackupTaskData& t = Task();
  // Out-of-range modes are pinned to the combo's four entries, e.g. 5 shows as 3 and -1 as 0.
  cbSync->setCurrentIndex(std::clamp(t.SyncMode, 0, 3));
  ShowState(gbSync, st.SyncGroup);
  rbSyncBefore->setChecked(t.SyncBefore);
  rbSyncAfter->setChecked(!t.SyncBefore);
  ShowState(rbSyncBefore, st.SyncWhen);
  ShowState(rbSyncAfter, st.SyncWhen);
  cbSyncRecycle->setChecked(t.UseRecycler);
  ShowState(cbSyncRecycle, st.UseRecycler);
  ShowState(gbSecure, st.SecureGroup);
  KeepBakCB->setChecked(t.KeepBak);
  ShowState(KeepBakCB, st.KeepBak);
  KeepSyncCB->setChecked(t.KeepSync);
  ShowState(KeepSyncCB, st.KeepSync);
  ShowState(BakNameBtn, st.BakSettings);
  ShowState(SyncNameBtn, st.SyncSettings);
  cbMail->setChecked(t.MailMode != mmNone);
  ShowProgramBoxes();
  // The shown page keeps what the user typed until it is applied or left;
  // otherwise it shows the task as it stands.
  if (shown_ < 0 || !btnApply->isEnabled()) ShowOptionsPage(shown_ < 0 ? opLogFile : shown_);
}

}  // namespace sv
