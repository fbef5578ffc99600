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

#include "backup/tasks/forms/rest_bak_dialog.h"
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
// Converts with QString::fromStdString, which reads the bytes as UTF-8; every translated text in
// this window passes through it.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Builds the controls from top to bottom into ControlsLayout() and wires them. Only then does
// ShowTask fill them from core_.Task, so every control that ShowTask or UpdateModeControls touches
// already exists. RefreshState runs last, on the filled window.
TVerifyWindow::TVerifyWindow(TVerifyDialog& core, QWidget* parent)
    : TToolWindowOf(core, parent, "vfj", "Load verify task", "Save verify task", "Verify tasks (*.%s)",
                  "Verify files") {
  QVBoxLayout* layout = ControlsLayout();

  layout->addWidget(MakeSourceGroup(_("Backup directory to be verified"), loc_));
  // Each lambda captures its own index m by value, so radios 0, 1 and 2 call ModeClicked with 0, 1
  // and 2; Modes is never indexed beyond 2 here or in ShowTask.
  for (int m = 0; m < 3; ++m)
    connect(loc_.Modes[m], &QRadioButton::clicked, this, [this, m] { ModeClicked(m); });
  layout->addWidget(MakeTargetGroup(_("Compare to"), loc_));
  drive_button_ = new QPushButton(Q(_("Drive identifier")) + "...");
  // Shares row 0 of the target grid. UpdateModeControls shows it only in modes that offer a
  // compare choice, and enables it only while Select is not checked.
  loc_.TargetGrid->addWidget(drive_button_, 0, 1, Qt::AlignLeft);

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
  sec_button_ = SecCopiesButton(_("Settings to exclude security copies created at backup and/or "
                                  "synchronization"));
  sgl->addWidget(sec_button_, 2, 1, Qt::AlignRight);
  sgl->setColumnStretch(1, 1);
  options->addWidget(sec_group_, 1);
  layout->addLayout(options);
  layout->addWidget(MakeFilterGroup(_("Filter for filenames"), filter_));

  connect(loc_.SourceButton, &QToolButton::clicked, this, &TVerifyWindow::PickSource);
  connect(loc_.FtpSource.Local, &QRadioButton::clicked, this, [this] { SourceKindClicked(false); });
  connect(loc_.FtpSource.Ftp, &QRadioButton::clicked, this, [this] { SourceKindClicked(true); });
  // Both states of Origin go through UpdateModeControls, which re-reads Select to enable or
  // disable the drive button.
  connect(loc_.Origin, &QRadioButton::toggled, this, [this] { UpdateModeControls(); });
  connect(password_, &QPushButton::clicked, this, &TVerifyWindow::EditPassword);
  connect(drive_button_, &QPushButton::clicked, this, &TVerifyWindow::EditDriveIdent);
  connect(sec_button_, &QPushButton::clicked, this, &TVerifyWindow::EditSecCopies);
  // Called after every control above exists and before the first fill.
  WatchChanges(Controls());
  ShowTask();
  RefreshState();
}

void TVerifyWindow::ShowTask() {
  // filling_ stays set for the guard's lifetime, so every programmatic setChecked and setText
  // below happens under it.
  TFillGuard guard(filling_);
  const TVerifyTask& t = core_.Task;
  FillHistoryCombo(loc_.Source, core_.SourceHistory, t.Source);
  FillHistoryCombo(loc_.Dest, core_.DestHistory, t.DestDir);
  // Out-of-range modes fall back to the first radio, e.g. VerifyMode 5 or -1 checks Modes[0],
  // which keeps the index within the three radios.
  loc_.Modes[t.VerifyMode < 0 || t.VerifyMode > 2 ? 0 : t.VerifyMode]->setChecked(true);
  (t.Origin ? loc_.Origin : loc_.Select)->setChecked(true);
  age_->SetValues(t.AgeMode, t.TimeCount, t.Date);
  uncompress_->setChecked(t.UnCompress);
  no_decrypt_->setChecked(t.NoDecrypt);
  ShowFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText);
  ShowSecCopies();
  drive_button_->setToolTip(Q(Format(_("Drive identifier = %s"), {t.DriveIdent})));
  // Only whether a password is set is shown: a non-empty DefPwd turns the caption into "Password
  // *...", and the password itself never appears.
  password_->setText(Q(t.DefPwd.empty() ? _("Password") : _("Password") + " *") + "...");
  loc_.ShowFtp(t.VfFtp, t.FtpPar);
  // Runs last, so visibility follows the mode radio and the FTP flag that were just set.
  UpdateModeControls();
}

void TVerifyWindow::ReadControls() {
  TVerifyTask& t = core_.Task;
  t.Source = ComboText(loc_.Source);
  t.DestDir = ComboText(loc_.Dest);
  t.VerifyMode = loc_.Mode();
  // Origin is stored only when the mode offers a compare choice; in other modes it is false even
  // if the radio is still checked.
  t.Origin = loc_.Origin->isChecked() && VerifyModeOptions(t.VerifyMode).CompareChoice;
  t.AgeMode = age_->AgeMode();
  t.TimeCount = age_->Count();
  t.Date = age_->Date();
  t.UnCompress = uncompress_->isChecked();
  // NoDecrypt is kept only in modes with single-file options, while UnCompress is stored as the
  // box stands.
  t.NoDecrypt = no_decrypt_->isChecked() && VerifyModeOptions(t.VerifyMode).SingleFileOptions;
  std::string error;
  // The error text from ReadFilter is not used here.
  ReadFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText, error);
}

// Reads the controls first, so edits made since the last fill survive SetVerifyMode, then redraws
// from the task. In modes 1 and 2 a source that does not end in .zip opens the picker at once,
// e.g. switching to mode 1 while the source is a plain folder.
void TVerifyWindow::ModeClicked(int mode) {
  ReadControls();
  core_.SetVerifyMode(mode);
  ShowTask();
  Changed();
  if (mode > 0 && !HasExt(core_.Task.Source, ".zip")) PickSource();
}

void TVerifyWindow::UpdateModeControls() {
  // Uses the radio that is checked now, not core_.Task.VerifyMode, so the layout follows a click
  // before ReadControls stores it.
  const TVerifyModeOptions o = VerifyModeOptions(loc_.Mode());
  loc_.ShowTargetChoice(o.CompareChoice);
  drive_button_->setVisible(o.CompareChoice);
  drive_button_->setEnabled(!loc_.Select->isChecked());
  uncompress_->setVisible(o.SingleFileOptions);
  no_decrypt_->setVisible(o.SingleFileOptions);
  // The security-copy group is hidden for an FTP source, even in modes with single-file options.
  sec_group_->setVisible(o.SingleFileOptions && !core_.Task.VfFtp);
}

void TVerifyWindow::SourceKindClicked(bool ftp) {
  ReadControls();
  TVerifyTask& t = core_.Task;
  if (ftp) {
    // The server's settings come first; without them the folder stays.
    TFtpParams par = t.FtpPar;
    // Works on a copy of FtpPar. Only an accepted dialog writes FtpPar back, sets VfFtp and resets
    // the mode to 0. After a cancel, ShowTask redraws from the unchanged task.
    if (EditFtpSettings(par)) {
      t.FtpPar = par;
      t.VfFtp = true;
      core_.SetVerifyMode(0);
    }
  } else {
    t.VfFtp = false;
  }
  ShowTask();
  Changed();
}

void TVerifyWindow::PickSource() {
  // With an FTP source, the source button edits the server settings instead of opening a file
  // picker.
  if (core_.Task.VfFtp) {
    TFtpParams par = core_.Task.FtpPar;
    if (!EditFtpSettings(par)) return;
    core_.Task.FtpPar = par;
    ShowTask();
    Changed();
    return;
  }
  const std::string current = ComboText(loc_.Source);
  // Mode 0 starts at the typed folder. The zip modes start at ZipBase when it is set, else at the
  // folder part of the typed text.
  const std::string start = loc_.Mode() == 0 ? current
                            : !core_.Task.ZipBase.empty() ? core_.Task.ZipBase
                                                          : ExtractFilePath(current);
  const QString chosen = loc_.PickSource(this, _("Select directory for verification"),
                                         _("Select zip archive in root folder for verification"),
                                         _("Select zip archive for verification"), start);
  if (chosen.isEmpty()) return;
  // Only mode 1 remembers the chosen archive's folder in ZipBase; mode 2 leaves it as it is.
  if (loc_.Mode() == 1) core_.Task.ZipBase = ExtractFilePath(chosen.toStdString());
  AddToToolHistory(core_.SourceHistory, chosen.toStdString());
  // PutSource changes only the source combo, so the other controls keep their unsaved values.
  loc_.PutSource(chosen);
  Changed();
}

void TVerifyWindow::EditSecCopies() {
  TVerifyTask& t = core_.Task;
  // A dismissed dialog returns false, and then nothing is redrawn or marked changed.
  if (!ShowRestBakDialog(taVerify, sec_group_->title().toStdString(), t.BakSec, t.SyncSec,
                         core_.BuJobName, this))
    return;
  ShowSecCopies();
  Changed();
}

void TVerifyWindow::ShowSecCopies() {
  bak_label_->setText(Q(SecCopyLabel(core_.Task.BakSec)));
  sync_label_->setText(Q(SecCopyLabel(core_.Task.SyncSec)));
}

void TVerifyWindow::EditPassword() {
  QString pwd;
  // pwd starts empty, so the stored password is never prefilled. Accepting an empty entry clears
  // DefPwd and drops the "*" from the button.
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
  // The tooltip reads core_.Task.DriveIdent back after SetDriveIdent, not the text that was
  // entered.
  core_.SetDriveIdent(ident.toStdString());
  drive_button_->setToolTip(Q(Format(_("Drive identifier = %s"), {core_.Task.DriveIdent})));
  Changed();
}

}  // namespace sv
