// TSuffixDialog ("Security copies during backups"): how the older version
// of a file that a backup replaces is kept (a suffix in its name, a folder
// it moves to, a numbered history, an age limit), with an example of the
// name a run would give it, computed by the run's own naming routines.
// The rules of what is stored are those of security_copy_settings.h; a
// prefix or suffix that would make a path is refused on OK.
#pragma once

#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/forms/naming_dialog_parts.h"
#include "backup/tasks/security_copy_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace sv {

class TSuffixDialog : public TNamingDialog {
  Q_OBJECT

 public:
  explicit TSuffixDialog(QWidget* parent = nullptr);

  // Shows the settings (after the corrections for Options and SepDrives,
  // which are made in BakSec itself and kept on Cancel).
  void Prepare(TBakOptions Options, bool SepDrives, TSecSettings& BakSec);
  // Prepare, run; on OK the edited settings into BakSec. True on OK.
  bool Execute(TBakOptions Options, bool SepDrives, TSecSettings& BakSec);
  // The settings as the controls stand (what OK stores), from `base`.
  TSecSettings Edited(const TSecSettings& base) const;
  // The example line for the controls as they stand.
  QString ExampleText() const;
  // Closes with OK only for a suffix and prefix the run can use.
  void accept() override;

  QCheckBox* cbUseBuDate;
  QGroupBox* gbAge;
  QSpinBox* edAge;
  QGroupBox* gbHistory;
  QLabel* lbMaxCounter;
  QSpinBox* edMaxCounter;
  QLabel* lbMinCounter;
  QSpinBox* edMinCounter;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LocationClicked();
  void UseBuDateClicked(bool on);
  void SuffixChanged();
  void CounterChanged();
  void UpdateExample();
  TSecDirMode SelectedMode() const;

  TBakOptions options_ = boDefault;
  bool sep_drives_ = false;
  TSecSettings base_;
};

bool ShowSuffixDialog(TBakOptions Options, bool SepDrives, TSecSettings& Settings,
                      QWidget* parent = nullptr);

// The editor's "Settings" of "During backup": the dialog for the task's
// kind of destination (FTP, the one zip archive of method 4, else files;
// drive folders only for method 0). True when the task changed.
bool EditBakSecSettings(TBackupTaskData& Task, QWidget* parent = nullptr);

}  // namespace sv
