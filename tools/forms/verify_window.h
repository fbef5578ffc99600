// TVerifyWindow: the verify tool's window on TVerifyDialog: where the backup
// lies and how it was written, what it is compared with, the age and name
// selection, the two options of single files, the fixed password, and the
// run with its messages and progress below.
#pragma once

#include "tools/forms/age_selector.h"
#include "tools/forms/tool_window.h"
#include "tools/verify_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sv {

class TVerifyWindow : public TToolWindow {
  Q_OBJECT

 public:
  // `core` is borrowed and must outlive the window.
  TVerifyWindow(TVerifyDialog& core, QWidget* parent = nullptr);

  TVerifyDialog& Core() { return core_; }
  // Fills the controls from the core (after a preset or Init).
  void ShowTask() override;
  void ReadControls() override;

  QComboBox* SourceCombo() const { return source_; }
  QComboBox* DestCombo() const { return dest_; }
  QRadioButton* ModeRadio(int mode) const { return modes_[mode]; }
  QRadioButton* OriginRadio() const { return origin_; }
  QRadioButton* SelectRadio() const { return select_; }
  TAgeSelector* Age() const { return age_; }
  QCheckBox* UnCompressBox() const { return uncompress_; }
  QCheckBox* NoDecryptBox() const { return no_decrypt_; }
  const TFilterControls& Filter() const { return filter_; }

 protected:
  bool CoreLoad(const std::string& f) override { return core_.LoadTask(f); }
  bool CoreSave(const std::string& f) override { return core_.SaveTask(f); }
  int CoreQuerySaveChanges() override;
  void CoreRestoreOptions() override { core_.RestoreOptions(); }
  std::string CoreJobName() const override { return core_.JobName; }
  std::string CoreLastError() const override { return core_.LastError; }
  TEditStatus CoreEditStatus() const override { return core_.EditStatus; }
  void CoreSetEditStatus(TEditStatus s) override { core_.SetEditStatus(s); }
  std::string CoreCaption() const override { return core_.Caption(); }
  TBuResult CoreRun(TToolRunContext& ctx) override { return core_.RunInteractive(ctx); }

 private:
  void ModeClicked(int mode);
  void UpdateModeControls();
  void PickSource();
  void EditPassword();
  void EditDriveIdent();

  TVerifyDialog& core_;
  QComboBox* source_;
  QRadioButton* modes_[3];
  QRadioButton* origin_;
  QRadioButton* select_;
  QComboBox* dest_;
  QToolButton* dest_button_;
  QPushButton* drive_button_;
  TAgeSelector* age_;
  QCheckBox* uncompress_;
  QCheckBox* no_decrypt_;
  QGroupBox* sec_group_;
  QLabel* bak_label_;
  QLabel* sync_label_;
  QPushButton* password_;
  TFilterControls filter_;
};

}  // namespace sv
