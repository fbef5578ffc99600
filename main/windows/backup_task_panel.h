// The panel beside "My backup tasks": what the current backup task does,
// read from its file each time it is described (main/task_description.h),
// with the state of its destination found in a worker thread so that an
// absent share or an unplugged disk never holds up the window. The note
// (double click) and the log settings (click on the log line) are edited
// here and written into the task file at once.
#pragma once

#include <string>
#include <vector>

#include <QGroupBox>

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
  // A click on the log line: the task's log settings, written at once.
  void EditLog();

  TBackupTaskDescription desc_;
  std::vector<TAutoTask> auto_tasks_;
  int state_ = -1;
  QString state_text_;
  TDestinationStateQuery query_;
};

}  // namespace sv
