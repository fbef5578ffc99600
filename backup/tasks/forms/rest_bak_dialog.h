// TRestBakDialog ("Take security copies into account on restore"): which
// security copies in a backup folder a restore, verify or clean-up task
// takes into account, and under which folder prefixes and file suffixes
// the backup made them; the names can be imported from the backup task.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "foundation/bu_consts.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sv {

class TZkButton;

class TRestBakDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRestBakDialog(QWidget* parent = nullptr);

  void Prepare(TAction Action, const QString& Title, const TSecSettings& BakSec,
               const TSecSettings& SyncSec, const std::string& TaskName);
  // True on OK with Selection, DirPrefix and FileSuffix of both records
  // from the controls; Cancel leaves them as they were.
  bool Execute(TAction Action, const QString& Title, TSecSettings& BakSec, TSecSettings& SyncSec,
               const std::string& TaskName);
  // The four edits from section Global of a backup task file, as
  // ReadTaskSecSettings reads them; the choices stay.
  void ImportFrom(const std::string& TaskFile);
  // The controls into the two records.
  void Store(TSecSettings& BakSec, TSecSettings& SyncSec) const;

  // The open dialog of the import button (replaceable for tests): the file
  // chosen, '' when cancelled.
  std::function<std::string(const std::string& start_dir, const std::string& name)> AskTaskFile;

  struct TGroup {
    QGroupBox* Box;
    QGroupBox* gbDirs;
    QRadioButton* rbDirsIgnore;
    QRadioButton* rbDirsInclude;
    QGroupBox* gbFiles;
    QRadioButton* rbFilesIgnore;
    QRadioButton* rbFilesInclude;
    QLineEdit* edPrefix;
    QLineEdit* edSuffix;
  };
  TGroup gbBak;
  TGroup gbSync;
  QToolButton* btnHistory;
  QLabel* laHint;
  QPushButton* btnImport;
  TZkButton* OKBtn;
  TZkButton* CancelBtn;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TGroup BuildGroup(const char* name, const QString& title, bool history);
  void Import();
  std::string task_name_;
};

bool ShowRestBakDialog(TAction Action, const std::string& Title, TSecSettings& BakSec,
                       TSecSettings& SyncSec, const std::string& TaskName,
                       QWidget* parent = nullptr);

}  // namespace sv
