// The small windows of SvMain's start and of the tray: the start dialog
// that asks what to do with a backup task (run it, edit it, select it in
// the running program), the start-now dialog of the tray's "Start backups"
// (run, then standby or hibernate), and the splash screen.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "foundation/auto_task.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sv {

// Modal results of the start dialog.
inline constexpr int kStartBackup = 1, kStartCancel = 2, kStartEdit = 6, kStartPanel = 7;
// Modal results of the start-now dialog.
inline constexpr int kStartNowBackup = 1, kStartNowCancel = 2, kStartNowStandby = 6,
                     kStartNowHibernate = 7;

class TStartDialog : public QDialog {
 public:
  explicit TStartDialog(QWidget* parent = nullptr);

  // Fills the dialog for `task_file`; false (after the error message)
  // when the file does not exist. `auto_tasks` are the main window's own
  // schedules, null before it exists: then the running instance's
  // `settings_file` is read.
  bool Prepare(const std::string& title, const std::string& task_file,
               const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file);
  // Prepare, then modally: kStartBackup, kStartEdit, kStartPanel or
  // kStartCancel.
  int Execute(const std::string& title, const std::string& task_file,
              const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file);

  QLineEdit* edTask;
  QLabel* laFeatures;
  QLabel* laSchedule;
  QPlainTextEdit* meNote;
  QLineEdit* edDest;
  QLabel* laMethod;
  QLabel* laMode;
  QLabel* laLast;
  QPushButton* StartBtn;
  QPushButton* EditBtn;
  QPushButton* PanelBtn;
  QPushButton* CancelBtn;
};

class TStartImmDialog : public QDialog {
 public:
  explicit TStartImmDialog(QWidget* parent = nullptr);
  // Caption and place (its bottom-right corner above and left of `pos`,
  // the mouse); then modally: one of the kStartNow results.
  void Prepare(const QPoint& pos, const std::string& task_name);
  int Execute(const QPoint& pos, const std::string& task_name);

  QPushButton* bbBackup;
  QPushButton* bbStandby;
  QPushButton* bbHibernate;
  QPushButton* bbCancel;
};

// The splash screen: logo, version, copyright line and what is starting.
class TStartScreen : public QWidget {
 public:
  explicit TStartScreen(QWidget* parent = nullptr);
  void ShowMsg(const std::string& version, const std::string& copyright, const std::string& hint);

 private:
  QLabel* version_;
  QLabel* copyright_;
  QLabel* hint_;
};

// The wrappers: each dialog made, run and freed.
int ShowStartDialog(const std::string& title, const std::string& task_file,
                    const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file);
int ShowStartNowDialog(const QPoint& pos, const std::string& task_name);

}  // namespace sv
