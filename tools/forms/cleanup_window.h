// TCleanupWindow: the clean-up tool's window on TCleanupDialog: the folder
// to clean, what is deleted (files, root folders, security copies), the
// types, age and name selection, synchronisation with the source or another
// folder, the free-space target, how deleted data goes, and the run with
// its confirmation list, messages and progress. What a subject shows is
// CleanupSubjectView's.
#pragma once

#include "tools/cleanup_dialog.h"
#include "tools/forms/location_controls.h"
#include "tools/forms/tool_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace sv {

class TCleanupWindow : public TToolWindowOf<TCleanupDialog> {
 public:
  // `core` is borrowed and must outlive the window.
  TCleanupWindow(TCleanupDialog& core, QWidget* parent = nullptr);

  void ShowTask() override;
  void ReadControls() override;

  QComboBox* DirCombo() const { return dir_; }
  QComboBox* SubjectCombo() const { return subject_; }
  // All, all older than (count and unit), all before, all since (date).
  QComboBox* AgeCombo() const { return age_mode_; }
  QComboBox* UnitCombo() const { return unit_; }
  QSpinBox* CountSpin() const { return count_; }
  QDateEdit* DateEdit() const { return date_; }
  QComboBox* TypesCombo() const { return types_mode_; }
  QLineEdit* TypesEdit() const { return types_; }
  QComboBox* SyncCombo() const { return sync_; }
  QComboBox* SyncDirCombo() const { return sync_dir_; }
  QCheckBox* FreeSpaceBox() const { return free_space_; }
  QSpinBox* FreeSpaceMiB() const { return space_mib_; }
  QCheckBox* RecyclerBox() const { return recycler_; }
  QCheckBox* RetainEmptyBox() const { return retain_empty_; }
  QCheckBox* RetainRootBox() const { return retain_root_; }
  QCheckBox* UnpackBox() const { return unpack_; }
  QCheckBox* ConsiderEncBox() const { return consider_enc_; }
  const TFilterControls& Filter() const { return filter_; }

 private:
  void UpdateView();
  void PickDir();
  void SourceKindClicked(bool ftp);
  void EditSecCopies();
  void ShowSecCopies();

  QComboBox* dir_;
  QToolButton* dir_button_;
  TFtpSourceControls ftp_source_;
  QComboBox* subject_;
  QGroupBox* age_group_;
  QComboBox* age_mode_;
  QSpinBox* count_;
  QComboBox* unit_;
  QDateEdit* date_;
  QGroupBox* types_group_;
  QComboBox* types_mode_;
  QLineEdit* types_;
  QGroupBox* sync_group_;
  QComboBox* sync_;
  QComboBox* sync_dir_;
  QCheckBox* free_space_;
  QSpinBox* space_mib_;
  QGroupBox* sec_group_;
  QCheckBox* sec_on_;
  // "Preserve security copies" / "Delete security copies".
  QGroupBox* copies_group_;
  QLabel* bak_label_;
  QLabel* sync_label_;
  QPushButton* sec_button_;
  QSpinBox* sec_count_;
  QComboBox* sec_unit_;
  QCheckBox* recycler_;
  QCheckBox* retain_empty_;
  QCheckBox* retain_root_;
  QCheckBox* unpack_;
  QCheckBox* consider_enc_;
  QGroupBox* filter_group_;
  TFilterControls filter_;
};

}  // namespace sv
