// The verify tool's window.
#include "tools/forms/verify_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/unicode.h"
#include "tools/tool_task_common.h"
#include "ui/win_utils.h"
#include "foundation/translate.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
bool IsZipPath(const std::string& path) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".zip");
}
}  // namespace

TVerifyWindow::TVerifyWindow(TVerifyDialog& core, QWidget* parent)
    : TToolWindow(parent, "vfj", "Load verify task", "Save verify task", "Verify tasks (*.%s)",
                  "Verify files"),
      core_(core) {
  QVBoxLayout* layout = ControlsLayout();

  auto* source_group = new QGroupBox(Q(_("Backup directory to be verified")));
  auto* sg = new QGridLayout(source_group);
  source_ = new QComboBox;
  source_->setEditable(true);
  source_->setToolTip(Q(_("Directories")));
  auto* source_button = BrowseButton();
  source_button->setToolTip(Q(_("Select backup directory")));
  sg->addWidget(source_, 0, 0, 1, 3);
  sg->addWidget(source_button, 0, 3);
  const char* mode_names[] = {"Separated files", "Zip archives per directory", "Single zip archive"};
  for (int m = 0; m < 3; ++m) {
    modes_[m] = new QRadioButton(Q(_(mode_names[m])));
    sg->addWidget(modes_[m], 1, m);
    connect(modes_[m], &QRadioButton::clicked, this, [this, m] { ModeClicked(m); });
  }
  sg->setColumnStretch(2, 1);
  layout->addWidget(source_group);

  auto* dest_group = new QGroupBox(Q(_("Compare to")));
  auto* dg = new QGridLayout(dest_group);
  origin_ = new QRadioButton(Q(_("Source directory")));
  select_ = new QRadioButton(Q(_("Selected directory")));
  dest_ = new QComboBox;
  dest_->setEditable(true);
  dest_button_ = BrowseButton();
  dest_button_->setToolTip(Q(_("Select directory to which to restore files")));
  drive_button_ = new QPushButton(Q(_("Drive identifier")) + "...");
  dg->addWidget(origin_, 0, 0);
  dg->addWidget(drive_button_, 0, 1, Qt::AlignLeft);
  dg->addWidget(select_, 1, 0);
  dg->addWidget(dest_, 1, 1);
  dg->addWidget(dest_button_, 1, 2);
  dg->setColumnStretch(1, 1);
  layout->addWidget(dest_group);

  age_ = new TAgeSelector;
  layout->addWidget(age_);

  auto* options = new QHBoxLayout;
  auto* option_box = new QGroupBox(Q(_("Options")));
  auto* ob = new QVBoxLayout(option_box);
  uncompress_ = new QCheckBox(Q(_("Examine compressed single files")));
  no_decrypt_ = new QCheckBox(Q(_("No decryption of *.enc files")));
  password_ = new QPushButton(Q(_("Password")) + "...");
  password_->setToolTip(Q(_("Use fixed password")));
  ob->addWidget(uncompress_);
  ob->addWidget(no_decrypt_);
  ob->addWidget(password_, 0, Qt::AlignLeft);
  options->addWidget(option_box, 1);
  sec_group_ = new QGroupBox(Q(_("Exclude security copies")));
  auto* sgl = new QGridLayout(sec_group_);
  bak_label_ = new QLabel;
  sync_label_ = new QLabel;
  sgl->addWidget(new QLabel(Q(_("from backup:"))), 0, 0, Qt::AlignTop);
  sgl->addWidget(bak_label_, 0, 1);
  sgl->addWidget(new QLabel(Q(_("from synchronization:"))), 1, 0, Qt::AlignTop);
  sgl->addWidget(sync_label_, 1, 1);
  sgl->setColumnStretch(1, 1);
  options->addWidget(sec_group_, 1);
  layout->addLayout(options);
  layout->addWidget(MakeFilterGroup(_("Filter for filenames"), filter_));

  connect(source_button, &QToolButton::clicked, this, &TVerifyWindow::PickSource);
  connect(dest_button_, &QToolButton::clicked, this, [this] {
    PickFolderInto(this, dest_, _("Select directory to which to restore files"));
  });
  connect(origin_, &QRadioButton::toggled, this, [this] { UpdateModeControls(); });
  connect(password_, &QPushButton::clicked, this, &TVerifyWindow::EditPassword);
  connect(drive_button_, &QPushButton::clicked, this, &TVerifyWindow::EditDriveIdent);
  WatchChanges(Controls());
  ShowTask();
  RefreshState();
}

void TVerifyWindow::ShowTask() {
  TFillGuard guard(filling_);
  const TVerifyTask& t = core_.Task;
  FillHistoryCombo(source_, core_.SourceHistory, t.Source);
  FillHistoryCombo(dest_, core_.DestHistory, t.DestDir);
  modes_[t.VerifyMode < 0 || t.VerifyMode > 2 ? 0 : t.VerifyMode]->setChecked(true);
  (t.Origin ? origin_ : select_)->setChecked(true);
  age_->SetValues(t.AgeMode, t.TimeCount, t.Date);
  uncompress_->setChecked(t.UnCompress);
  no_decrypt_->setChecked(t.NoDecrypt);
  ShowFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText);
  bak_label_->setText(Q(SecCopyLabel(t.BakSec)));
  sync_label_->setText(Q(SecCopyLabel(t.SyncSec)));
  drive_button_->setToolTip(Q(Format(_("Drive identifier = %s"), {t.DriveIdent})));
  password_->setText(Q(t.DefPwd.empty() ? _("Password") : _("Password") + " *") + "...");
  UpdateModeControls();
}

void TVerifyWindow::ReadControls() {
  TVerifyTask& t = core_.Task;
  t.Source = ComboText(source_);
  t.DestDir = ComboText(dest_);
  for (int m = 0; m < 3; ++m)
    if (modes_[m]->isChecked()) t.VerifyMode = m;
  t.Origin = origin_->isChecked() && VerifyModeOptions(t.VerifyMode).CompareChoice;
  t.AgeMode = age_->AgeMode();
  t.TimeCount = age_->Count();
  t.Date = age_->Date();
  t.UnCompress = uncompress_->isChecked();
  t.NoDecrypt = no_decrypt_->isChecked() && VerifyModeOptions(t.VerifyMode).SingleFileOptions;
  std::string error;
  ReadFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText, error);
}

int TVerifyWindow::CoreQuerySaveChanges() {
  return core_.QuerySaveChanges([this](const std::string& q) { return AskSaveChanges(q); },
                                [this] { return AskSaveAsName(); });
}

void TVerifyWindow::ModeClicked(int mode) {
  ReadControls();
  core_.SetVerifyMode(mode);
  ShowTask();
  Changed();
  if (mode > 0 && !IsZipPath(core_.Task.Source)) PickSource();
}

void TVerifyWindow::UpdateModeControls() {
  int mode = 0;
  for (int m = 0; m < 3; ++m)
    if (modes_[m]->isChecked()) mode = m;
  const TVerifyModeOptions o = VerifyModeOptions(mode);
  origin_->setVisible(o.CompareChoice);
  select_->setVisible(o.CompareChoice);
  drive_button_->setVisible(o.CompareChoice);
  uncompress_->setVisible(o.SingleFileOptions);
  no_decrypt_->setVisible(o.SingleFileOptions);
  sec_group_->setVisible(o.SingleFileOptions);
  const bool selected = !o.CompareChoice || select_->isChecked();
  dest_->setEnabled(selected);
  dest_button_->setEnabled(selected);
  drive_button_->setEnabled(!selected);
}

void TVerifyWindow::PickSource() {
  int mode = 0;
  for (int m = 0; m < 3; ++m)
    if (modes_[m]->isChecked()) mode = m;
  QString chosen;
  if (mode == 0) {
    chosen = QFileDialog::getExistingDirectory(this, Q(_("Select directory for verification")),
                                               source_->currentText());
  } else {
    const std::string start = core_.Task.ZipBase.empty() ? ExtractFilePath(ComboText(source_))
                                                         : core_.Task.ZipBase;
    chosen = QFileDialog::getOpenFileName(
        this,
        Q(mode == 1 ? _("Select zip archive in root folder for verification")
                    : _("Select zip archive for verification")),
        Q(start), Q(_("Zip archives")) + " (*.zip);;" + Q(_("all")) + " (*)");
    if (!chosen.isEmpty() && mode == 1) core_.Task.ZipBase = ExtractFilePath(chosen.toStdString());
  }
  if (chosen.isEmpty()) return;
  AddToToolHistory(core_.SourceHistory, chosen.toStdString());
  source_->insertItem(0, chosen);
  source_->setCurrentIndex(0);
  Changed();
}

void TVerifyWindow::EditPassword() {
  QString pwd;
  if (!InputStringDlg(kCenterOnMainForm, Q(_("Use fixed password")), Q(_("Password")), pwd))
    return;
  core_.Task.DefPwd = pwd.toStdString();
  ShowTask();
  Changed();
}

void TVerifyWindow::EditDriveIdent() {
  QString ident = Q(core_.Task.DriveIdent);
  if (!InputStringDlg(kCenterOnMainForm, Q(_("Drive identifier")),
                      Q(_("Use ? as placeholder for drive letter")), ident))
    return;
  core_.SetDriveIdent(ident.toStdString());
  drive_button_->setToolTip(Q(Format(_("Drive identifier = %s"), {core_.Task.DriveIdent})));
  Changed();
}

}  // namespace sv
