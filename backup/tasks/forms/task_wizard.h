// TWizardDialog ("Backup wizard"): a first backup task in five steps
// (start, destination, folders, method, automatic start). It fills a
// TBackupTask; the editor's new-task command makes and stores the task
// (backup/tasks/task_commands.h). The checks of each step are the core's
// (backup/tasks/backup_wizard.h); the dialogs it opens are replaceable so
// that tests drive it without a modal window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "backup/tasks/backup_wizard.h"
#include "foundation/auto_task.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;
class QToolButton;

namespace sv {

class TCheckComboBox;

class TWizardDialog : public QDialog {
  Q_OBJECT

 public:
  // `auto_slots` are the automatic-start slots a schedule may take (nullptr:
  // none offered).
  explicit TWizardDialog(std::vector<TAutoTask>* auto_slots, QWidget* parent = nullptr);

  // Presets from `task` (destination, FTP), runs modally; 6 finished (task
  // filled), 7 "Configure task", 2 cancelled.
  int Execute(TBackupTask& task);
  // The presets of Execute without running (tests and screenshots).
  void Preset(const TBackupTask& task);
  // The record as the controls stand.
  TBackupTask Result() const;

  int Step() const;
  void GoToStep(int step);
  // "Next" of the current step: its checks, then the next step. False when
  // the step stays.
  bool NextStep();
  // "Done": asks the task file's name; true (result 6) when chosen.
  bool Finish();
  void AddDirs(const std::vector<std::string>& dirs);
  void AddUserDirs();
  void SetMethod(int mode);
  int Method() const;
  void SetAutoMode(TAutoStart mode);
  void SetSchedule(bool on);

  // Dialogs (replaceable).
  std::function<void(const std::string&)> ShowError;
  std::function<bool(const std::string&)> Confirm;
  std::function<std::string(const std::string& title, const std::string& start)> SelectFolder;
  std::function<std::vector<std::string>(const std::string& title, const std::string& start)>
      SelectFolders;
  std::function<bool(std::string&)> NewPassword;
  std::function<std::string(const std::string&)> SelectSaveName;
  std::function<bool(TFtpParams&)> EditFtp;
  // The folder of user folder box i ('' none on this system).
  std::function<std::string(int)> UserFolder;

  // Controls (object names as the help pages name them).
  QStackedWidget* pcSteps;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnDone;
  QPushButton* btnCancel;
  QPushButton* btnStart;
  QPushButton* btnConfigure;
  // Destination.
  QRadioButton* rbLocal;
  QRadioButton* rbFtp;
  QLineEdit* edDest;
  QToolButton* btnSelDest;
  QToolButton* btnDestPlaceholder;
  QToolButton* btnVolume;
  QLineEdit* edFtp;
  QToolButton* btnFtp;
  QLabel* lblAdvice;
  QLabel* lblFtpText;
  // Folders.
  QListWidget* lbDirs;
  std::array<QCheckBox*, 12> cbFolders;
  QPushButton* btnAddDir;
  QPushButton* btnAddUser;
  QPushButton* btnAddProgData;
  QPushButton* btnRemove;
  // Method.
  QRadioButton* rbSeparate;
  QRadioButton* rbZipGroup;
  std::array<QRadioButton*, 8> rbMode;
  QGroupBox* gbProcess;
  QRadioButton* rbCopy;
  QRadioButton* rbCompZip;
  QRadioButton* rbCompGz;
  QLineEdit* edZipName;
  QToolButton* btnZipPlaceholder;
  QCheckBox* cbVerify;
  QCheckBox* cbEncrypt;
  // Schedule.
  QRadioButton* rbNoAuto;
  QRadioButton* rbAuto;
  QGroupBox* gbSchedule;
  QComboBox* cbAutoMode;
  QLabel* lblTime;
  QTimeEdit* teTime;
  QLabel* lblWeekdays;
  TCheckComboBox* cbWeekdays;
  QCheckBox* cbResume;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* BuildStart();
  QWidget* BuildDestination();
  QWidget* BuildFolders();
  QWidget* BuildMethod();
  QWidget* BuildSchedule();
  void UpdateButtons();
  void UpdateMethodView();
  void UpdateDestKind();
  void PickDestination();
  void InsertPlaceholder(QLineEdit* edit, QToolButton* at);
  void ToggleVolume();
  bool NeedDestination();
  void RemoveSelected();
  std::vector<std::string> Dirs() const;

  std::vector<TAutoTask>* slots_;
  TFtpParams ftp_par_;
  std::string last_path_;
  std::string fname_;
  std::string pwd_;
  int at_nr_ = -1;
  TAutoStart auto_mode_ = asNone;
  bool busy_ = false;
};

// Runs the wizard (RunBackupWizard): creates it, executes it with `task`.
int RunBackupWizard(TBackupTask& task, std::vector<TAutoTask>* auto_slots, QWidget* parent);

}  // namespace sv
