// TRestoreWindow: the restore tool's window on TRestoreDialog: where the
// backup lies and how it was written, where its files go, how existing
// files are treated, what is restored besides the data, the age and name
// selection, security copies, and the run with its messages and progress.
// The options a mode or source does not allow are disabled and cleared by
// the core's rules.
#pragma once

#include "tools/forms/age_selector.h"
#include "tools/forms/location_controls.h"
#include "tools/forms/tool_window.h"
#include "tools/restore_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class QSpinBox;

namespace sv {

class TRestoreWindow : public TToolWindowOf<TRestoreDialog> {
 public:
  // `core` is borrowed and must outlive the window.
  TRestoreWindow(TRestoreDialog& core, QWidget* parent = nullptr);

  void ShowTask() override;
  void ReadControls() override;

  QComboBox* SourceCombo() const { return loc_.Source; }
  QComboBox* DestCombo() const { return loc_.Dest; }
  QRadioButton* ModeRadio(int mode) const { return loc_.Modes[mode]; }
  QRadioButton* OriginRadio() const { return loc_.Origin; }
  QRadioButton* SelectRadio() const { return loc_.Select; }
  QRadioButton* OverwriteRadio(int i) const { return overwrite_[i]; }
  QSpinBox* ToleranceSpin() const { return tolerance_; }
  TAgeSelector* Age() const { return age_; }
  QCheckBox* Box(const char* name) const;
  const TFilterControls& Filter() const { return filter_; }

 private:
  void ModeClicked(int mode);
  void UpdateOptions();
  void PickSource();
  void SourceKindClicked(bool ftp);
  void EditSecCopies();
  void ShowSecLines(bool enabled);

  TLocationControls loc_;
  QRadioButton* overwrite_[3];
  QSpinBox* tolerance_;
  QCheckBox* ignore_dst_;
  QCheckBox* creation_;
  QCheckBox* permissions_;
  QCheckBox* summary_;
  QCheckBox* junctions_;
  QCheckBox* streams_;
  QCheckBox* gz_;
  QCheckBox* zip_;
  QCheckBox* no_decrypt_;
  QCheckBox* empty_dirs_;
  QCheckBox* arch_bit_;
  QCheckBox* sync_;
  QGroupBox* sec_group_;
  QLabel* bak_label_;
  QLabel* sync_label_;
  QPushButton* sec_button_;
  TAgeSelector* age_;
  TFilterControls filter_;
};

}  // namespace sv
