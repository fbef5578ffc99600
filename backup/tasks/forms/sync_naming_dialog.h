// TSyncSuffixDialog ("Security copies during synchronization"): how
// synchronisation keeps what it would delete at the destination (a suffix
// for files, a prefix and suffix for folders, a place they move to), with
// examples of the names a run would give, computed by the run's own
// routines. A prefix or suffix that would make a path is refused on OK.
#pragma once

#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/forms/naming_dialog_parts.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace sv {

class TSyncSuffixDialog : public TNamingDialog {
  Q_OBJECT

 public:
  explicit TSyncSuffixDialog(QWidget* parent = nullptr);

  // Shows the settings (after the corrections for FTP and drive folders,
  // made in SyncSec itself and kept on Cancel).
  void Prepare(bool IsFtp, bool SepDrives, TSecSettings& SyncSec);
  bool Execute(bool IsFtp, bool SepDrives, TSecSettings& SyncSec);
  // The settings as the controls stand (what OK stores).
  TSecSettings Edited(const TSecSettings& base) const;
  QString ExampleText() const;
  void accept() override;

  QGroupBox* gbDirs;
  QLabel* lbPrefix1;
  QLineEdit* edPrefix1;
  QLineEdit* edDirSuffix;
  QToolButton* btnDirFDate;
  QToolButton* btnDirBDate;
  QToolButton* btnDirBTime;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateView(bool clicked);
  void UpdateExample();
  TSecDirMode SelectedMode() const;

  bool sep_drives_ = false;
  TSecSettings base_;
};

bool ShowSyncSuffixDialog(bool IsFtp, bool SepDrives, TSecSettings& Settings,
                          QWidget* parent = nullptr);

// The editor's "Settings" of "During synchronization" (drive folders only
// for method 0). True when the task changed.
bool EditSyncSecSettings(TBackupTaskData& Task, QWidget* parent = nullptr);

}  // namespace sv
