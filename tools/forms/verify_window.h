// TVerifyWindow: the verify tool's window on TVerifyDialog: where the backup
// lies and how it was written, what it is compared with, the age and name
// selection, the two options of single files, the fixed password, and the
// run with its messages and progress below.
#pragma once

#include "tools/forms/age_selector.h"
#include "tools/forms/location_controls.h"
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

class TVerifyWindow : public TToolWindowOf<TVerifyDialog> {
 public:
  // `core` is borrowed and must outlive the window.
  TVerifyWindow(TVerifyDialog& core, QWidget* parent = nullptr);

  // Fills the controls from the core (after a preset or Init).
  void ShowTask() override;
  void ReadControls() override;

  QComboBox* SourceCombo() const { return loc_.Source; }
  QComboBox* DestCombo() const { return loc_.Dest; }
  QRadioButton* ModeRadio(int mode) const { return loc_.Modes[mode]; }
  QRadioButton* OriginRadio() const { return loc_.Origin; }
  QRadioButton* SelectRadio() const { return loc_.Select; }
  TAgeSelector* Age() const { return age_; }
  QCheckBox* UnCompressBox() const { return uncompress_; }
  QCheckBox* NoDecryptBox() const { return no_decrypt_; }
  const TFilterControls& Filter() const { return filter_; }

 private:
  void ModeClicked(int mode);
  void UpdateModeControls();
  void PickSource();
  void SourceKindClicked(bool ftp);
  void EditPassword();
  void EditDriveIdent();
  void EditSecCopies();
  void ShowSecCopies();

  TLocationControls loc_;
  QPushButton* drive_button_;
  TAgeSelector* age_;
  QCheckBox* uncompress_;
  QCheckBox* no_decrypt_;
  QGroupBox* sec_group_;
  QLabel* bak_label_;
  QLabel* sync_label_;
  QPushButton* sec_button_;
  QPushButton* password_;
  TFilterControls filter_;
};

}  // namespace sv
