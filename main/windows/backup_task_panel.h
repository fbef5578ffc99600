// The panel beside "My backup tasks": what the current backup task does,
// read from its file each time it is described (main/task_description.h),
// with the state of its destination found in a worker thread so that an
// absent share or an unplugged disk never holds up the window. The note
// (double click) and the log settings (click on the log line) are edited
// here and written into the task file at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QPoint>

#include "backup/tasks/log_options.h"
#include "main/destination_state.h"
#include "main/task_description.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class TBackupTaskPanel : public QGroupBox {
 public:
  explicit TBackupTaskPanel(QWidget* parent = nullptr);
  ~TBackupTaskPanel() override;

  // Describes `task_file` (absolute; '' or a missing file: nothing) with
  // the program's own schedules.
  const TBackupTaskDescription& Describe(const std::string& task_file,
                                         const std::vector<TAutoTask>& auto_tasks);
  // The same task again (a volume came or went).
  void Refresh();
  const TBackupTaskDescription& Description() const { return desc_; }
  // The destination state line and its state (-1 while it is looked for).
  QString StateText() const { return state_text_; }
  int State() const { return state_; }
  // A click on the log line (also the main menu's "Edit log settings ..."):
  // the task's log settings in the log dialog, written into the task file
  // at once; nothing without a described task or with its log off (-1).
  void EditLog();
  // The log dialog (tests answer it instead): position, kind, mode, name.
  std::function<bool(QPoint at, TLogKind kind, int32_t& mode, std::string& name)> AskLogSettings;

  // ---- Controls (public for tests and the screenshot program) ---------------
  QLabel* laBackupName;
  QPlainTextEdit* meBackupDesc;
  // What the task does besides copying: compression and encryption,
  // security copies, mail, external programs, another account.
  QLabel* laFeatures;
  QLineEdit* edBuDest;
  QLabel* pbInfo;
  QLabel* laBuMethod;
  QLabel* laBuSync;
  QLabel* paTaskLog;
  QLabel* laLastBuTime;
  QListWidget* lbTimeSched;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowState(int state, const QString& text);
  void EditNote();

  TBackupTaskDescription desc_;
  std::vector<TAutoTask> auto_tasks_;
  int state_ = -1;
  QString state_text_;
  TDestinationStateQuery query_;
};

}  // namespace sv
