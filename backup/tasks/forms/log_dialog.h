// TLogDialog ("Settings for log"): the log level of one kind of run with
// its options and, for a backup task, the task's own log file. The
// settings travel as a log mode (bits, see backup/tasks/log_options.h) and
// a log name; on OK the mode is rebuilt from the controls alone, so bits
// the dialog does not show are not kept.
#pragma once

#include <array>
#include <string>

#include <QPoint>

#include "backup/tasks/forms/log_controls.h"
#include "backup/tasks/log_options.h"
#include "ui/text_input_dialogs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sv {

class TLogDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TLogDialog(QWidget* parent = nullptr);

  // Fills the dialog as Execute does without running it.
  void Prepare(QPoint APos, TLogKind LogKind, bool FileSelect, int32_t LogMode,
               const std::string& LogName);
  // The mode and name the controls stand for (what OK gives back).
  int32_t ResultMode() const;
  std::string ResultName() const;
  // True on OK with the mode and (with FileSelect) the name written back.
  bool Execute(QPoint APos, TLogKind LogKind, bool FileSelect, int32_t& LogMode,
               std::string& LogName);

  std::array<QRadioButton*, 4> rbLevel;
  QGroupBox* gbOptions;
  QCheckBox* cbWarning;
  QCheckBox* cbPrint;
  QCheckBox* cbErrSummary;
  QGroupBox* gbLogFile;
  QRadioButton* rbDefLog;
  QRadioButton* rbTaskLog;
  QLineEdit* edLogname;
  QToolButton* btLogPh;
  QToolButton* btLogReset;
  QCheckBox* cbDelLog;
  QLabel* laDirLabel;
  QLabel* laLogDir;
  QPushButton* bbPrefs;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowLevel(int32_t mode, bool checks_from_mode);
  void ShowName(const std::string& name, bool delete_log);
  void SetOwnLog(bool own);
  void ShowFolderLine();
  TLogFileControls FileControls() const;

  TLogKind lk_ = lkBackup;
  bool file_select_ = true;
};

// The log settings with the log-file group; true on OK.
bool ShowLogDialog(QPoint APos, TLogKind LogKind, int32_t& LogMode, std::string& LogName);
// Only the log level and its options; the name is never touched.
bool ShowLogModeDialog(QPoint APos, TLogKind LogKind, int32_t& LogMode);

}  // namespace sv
