// The "Other options" page of the task editor: the list of option pages
// ("Miscellaneous") beside the page of the chosen row. A page is filled
// from the task when its row is chosen, changed freely, and taken over into
// the task by "Apply changes"; choosing another row discards its changes.
#pragma once

#include <array>
#include <functional>

#include "foundation/external_prog.h"
#include "net/mail_data.h"

#include "backup/tasks/forms/option_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace sv {

class TMiscOptionPage;

class TOtherOptionsPage : public TOptionPage {
 public:
  explicit TOtherOptionsPage(TBackupFormView& view, QWidget* parent = nullptr);

  // Rows of the option list.
  enum : int {
    opDescription,
    opSecurity,
    opLogFile,
    opLogSettings,
    opFileNames,
    opJunctions,
    opCopySettings,
    opTimeout,
    opPriority,
    opSpeed,
    opTimestamp,
    opSkipDirs,
    opScanDirs,
    opStatusDisplay,
    opRemovable,
    opCount
  };

  TBackupFormView& View() { return view_; }
  // The row shown (-1 before the first).
  int ShownPage() const { return shown_; }
  // The page of a row; null for the log pages, which this class holds.
  TMiscOptionPage* MiscPage(int index) const { return misc_.at(index); }

  // Selects a row and shows its page filled from the task.
  void ShowOptionsPage(int index);
  // "Apply changes": the shown page into the task. False when the page's
  // values were refused (the button stays enabled).
  bool ApplyOptionsPage();
  // The log level and options of a log mode on "Log settings".
  void ShowLogOptions(int mode);

  // Synchronisation of the destination: 0 off, 1 all files, 2 selected
  // files retaining others, 3 selected files deleting others. A mode that
  // deletes asks first while this page is shown.
  void SetSyncMode(int mode);

  // "Send mail after backup" clicked (also by "Edit" on an unchecked box).
  void MailClicked(bool checked);
  // "Before backup" / "After backup" of the external programs clicked.
  void ProgramClicked(bool after, bool checked);
  // "Settings" of the external programs.
  void EditProgramSettings();
  // A control of the shown option page changed: "Apply changes" is enabled
  // while the editor is visible.
  void OptionsChange();

  // The mail settings dialog of the task (replaceable for tests); true on OK.
  std::function<bool(TMailData&, TMailMode&)> EditMail;
  // The external-programs dialog (replaceable for tests); true on OK.
  std::function<bool(TExternalProg& pre, TExternalProg& post, int32_t& encrypt)> EditPrograms;

  QGroupBox* gbSync;
  QComboBox* cbSync;
  QRadioButton* rbSyncBefore;
  QRadioButton* rbSyncAfter;
  QCheckBox* cbSyncRecycle;
  QGroupBox* gbSecure;
  QCheckBox* KeepBakCB;
  QCheckBox* KeepSyncCB;
  QPushButton* BakNameBtn;   // "Settings" of "During backup"
  QPushButton* SyncNameBtn;  // "Settings" of "During synchronization"
  QGroupBox* gbMail;
  QCheckBox* cbMail;
  QPushButton* btnMail;
  QGroupBox* gbPrograms;
  QCheckBox* cbPreC;
  QCheckBox* cbPostC;
  QPushButton* btnPrograms;
  QListWidget* lbOptions;
  QStackedWidget* pcOptions;
  QPushButton* btnApply;
  // "Log file".
  QWidget* tsLogFile;
  QRadioButton* rbDefLog;
  QRadioButton* rbTaskLog;
  QLineEdit* edLogname;
  QToolButton* btLogPh;
  QToolButton* btLogReset;
  QCheckBox* cbDelLog;
  QLabel* lbLogDir;
  // "Show log", with the log menu beside it (the editor attaches both).
  QToolButton* ProtBtn;
  // "Log settings".
  QWidget* tsLogSettings;
  QGroupBox* rgMode;
  std::array<QRadioButton*, 4> rbLevel;
  QGroupBox* gbLogOptions;
  QCheckBox* cbWarning;
  QCheckBox* cbPrint;
  QCheckBox* cbErrSummary;
  QPushButton* bbLogReset;

 protected:
  void Fill(const TOptionStates& st) override;

 private:
  QWidget* BuildSyncGroups();
  QWidget* BuildMailProgramGroups();
  void ShowProgramBoxes();
  void SyncChanged(int index);
  QWidget* BuildLogFilePage();
  QWidget* BuildLogSettingsPage();
  void ShowLogFilePage();
  void ApplyLogFilePage();
  void ApplyLogSettingsPage();
  void SetLogKind(bool own);
  void ShowLevel(int level, bool checks_from_mode, int mode);
  int shown_ = -1;
  std::array<QWidget*, opCount> pages_{};
  std::array<TMiscOptionPage*, opCount> misc_{};
  // The states the rules gave last.
  TOptionStates states_;
};

}  // namespace sv
