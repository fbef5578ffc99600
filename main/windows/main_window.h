// SvMain's main window: the user's four task lists, "My backup tasks" on
// the page "Data backups" and the restore, verify and clean-up lists on the
// sub-pages of "Tools", each with the buttons that create, open, edit,
// sort, move, remove and search its entries, and beside each list the
// description of its current task. The lists themselves (what is stored,
// placed, moved) are TTaskListModel; the descriptions TBackupTaskPanel and
// TToolTaskPanel; this window shows them and asks the questions.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "main/end_actions.h"
#include "main/program_settings.h"
#include "main/single_instance.h"
#include "main/task_list_model.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace sv {

// A message box or message dialog of the program is open.
bool MessageDialogOpen();

class TBackupTaskPanel;
class TRunInhibitor;
class ScopedRunProgressListener;
class TSessionEnd;
class TWindowRunInterface;
class TWindowRunTasks;
struct LogindEvent;
class TMainTray;
class TMainMenuController;
class TMountWatch;
class TToolTaskPanel;

class TBuMainForm : public QMainWindow {
 public:
  // Shows and edits the lists of `settings` (borrowed).
  explicit TBuMainForm(TProgramSettings& settings, QWidget* parent = nullptr);
  ~TBuMainForm() override;

  // The list of a kind and its current task (an absolute name or '').
  TTaskListModel& List(TTaskKind kind) { return lists_[static_cast<int>(kind)]; }
  std::string& Current(TTaskKind kind);
  TProgramSettings& Settings() { return settings_; }

  // Shows the backup page and selects the current backup task.
  void ShowBackupPage();
  // The "Backups" button: the backup page; with no task to select, a new
  // task when the task folder holds none, else the file dialog.
  void sbBackupClick();
  // Tools page: -1 keeps the sub-page, 0 restore, 1 verify, 2 clean-up.
  void ShowToolsPage(int index);
  // Selects and describes the current backup task; false when none.
  bool SelectCurrentTask();
  // Puts an existing backup task at the top (unless present) and makes it
  // current; false for '' or a missing file.
  bool AddExistingTask(const std::string& file);
  // What a second start handed over.
  void ReceiveHandOver(const THandOver& msg);

  // ---- New, open, edit (the task editor and the tool windows) ---------------
  void NewBackupTask();
  void OpenBackupTasks();
  // The current backup task in the editor (New when there is none).
  void EditCurrentTask();
  void NewToolTask(TTaskKind kind);
  void OpenToolTasks(TTaskKind kind);
  void EditToolTask(TTaskKind kind);
  // A tool task file by name (hand-over, command line): opened in its
  // window and put into its list; false when the file is missing.
  bool OpenToolTaskFile(TTaskKind kind, const std::string& file);
  // The current tool task of a kind run in its window (a verify task after
  // a question). Tests set StartToolHook instead of the window.
  void StartToolTask(TTaskKind kind);
  std::function<void(TTaskKind kind, const std::string& task)> StartToolHook;

  // ---- Starting the selected backup tasks ------------------------------------
  // "Start selected backup tasks": a single selected task runs in this
  // window (its file missing: an error) unless a parallel run of the window
  // is going; otherwise, after the choice of how, the tasks run one after
  // another in a second instance of the program started on the command line
  // with them, which performs no end action, or side by side in the
  // window's parallel runner (RunTasks), one child each, while the window
  // stays usable. Comment lines and missing files are left out.
  void StartSelectedBackups();
  // The command line of that second instance for `files`.
  std::string SequenceCommandLine(const std::vector<std::string>& files, bool close_status) const;
  // The options each child of the parallel runner gets before its task.
  std::vector<std::string> ParallelOptions(bool close_status) const;
  // The parallel runner has children running (or about to start).
  bool ParallelRunGoing() const;
  // The parallel runner of this window: kept while its thread runs, so that
  // later parallel starts add to it; replaced at the next start once it has
  // finished. Its children go on by themselves when the window closes.
  std::unique_ptr<TWindowRunTasks> RunTasks;
  // Tests answer these instead: the choice for `count` tasks (-1 cancel,
  // 0 in sequence, 1 in parallel; +256 the status window closes
  // automatically), the run of one task in the window, the start of the
  // second instance.
  std::function<int(int count)> ChooseStartMode;
  std::function<TBuResult(const std::string& task)> RunBackupHook;
  std::function<void(const std::string& command_line)> StartProcessHook;

  // ---- Deleting task files from disk -----------------------------------------
  // The file dialog, then DeleteTaskFiles.
  void pmiDeleteClick();
  // Refused while a run holds the lock file, per file for backup tasks an
  // own schedule runs; every other file after its question. Returns the
  // files deleted.
  std::vector<std::string> DeleteTaskFiles(const std::vector<std::string>& chosen);

  // When the settings delete old logs automatically (an age in days,
  // weeks, months or years), the logs older than that go: done once, when
  // the window is first shown. Returns the number deleted.
  int DeleteOldLogsAtStart();

  // The lists and current tasks back into the settings.
  void StoreLists();

  // ---- Tray ---------------------------------------------------------------------
  // The icon in the notification area (null methods when the desktop has
  // none): its menu takes entries of other parts of the program.
  TMainTray& Tray() { return *tray_; }
  // A run's progress in the tray tip (Action, file name, percent);
  // ClearProgressInfo when the run ends.
  void SetProgressInfo(const std::string& action, const std::string& name, double progress);
  void ClearProgressInfo();
  // The tray's "Show" > "Log file": the log of the current backup task
  // (the program's log when it has none), in the main menu's viewer.
  void ShowCurrentLog();
  // The tray's "Reset program": the window at 50, 50 with its designed size,
  // that placement stored, the autostart entry brought up to date, then the
  // window shown on the backup page.
  void ResetProgram();
  // The size the window is designed for (the default view).
  QSize DesignedSize() const;
  // SetDefaultView: flag 1 the main window at 50, 50 and the task editor and
  // the tool windows at their default place; flag 2 the main window's
  // designed size and the editor's. Open windows move, stored places
  // (the window's placement, the editor's in the settings file) follow.
  void SetDefaultView(int flags);
  // The main window, the task editor or a tool window is shown.
  bool ProgramWindowShown() const;
  // The tray's right button over shown windows: unless a message dialog is
  // open, asks at `at` whether to reset the window positions (flag 1), then
  // restores a minimised editor and brings the program to the front.
  void AskDefaultPositionAt(QPoint at);
  TMainMenuController& MainMenu() { return *main_menu_; }

  // ---- End actions and the end of the session ----------------------------
  // What runs, the tray and the program's end ask of the machine.
  TEndActions& EndActions() { return end_actions_; }
  TSessionEnd& SessionEnd() { return *session_end_; }
  // The tray's items without backup: the program ends and then performs
  // `mode` (power off, hybrid sleep, restart, log off).
  void ShutdownWithoutBackup(TDownMode mode);
  // Standby or hibernation at once.
  void DoSuspend(TSuspendMode mode);
  // The logoff schedules, then `mode` when they did not fail and the error
  // mask does not name their state; true when the program is to end.
  bool BackupThenDown(TDownMode mode);
  // The logoff schedules, then the suspend under the same rule.
  bool BackupThenSuspend(TSuspendMode mode);
  // Runs the own schedules that run at logoff, one after the other in the
  // progress window; `exit_state` receives the worst state. Tests set
  // RunLogoffTasksHook instead.
  TBuResult RunLogoffTasks(int* exit_state);
  std::function<TBuResult(int* exit_state)> RunLogoffTasksHook;
  // A run in this window: holds the run inhibitor meanwhile, so that logind
  // announces a shutdown or sleep, which the run answers (OnLogindEvent);
  // the run's own end action follows through EndActions().
  TBuResult RunInWindow(TWindowRunInterface& ui, const std::function<TBuResult()>& run,
                        int* exit_state = nullptr);
  // An announcement of logind, on the window thread: cancels the running
  // backup before a shutdown, pauses it (lock let go) before a sleep and
  // resumes it afterwards.
  void OnLogindEvent(const LogindEvent& event);
  // Ends the program (the pending down mode follows at exit) once no run
  // or run sequence of the window is going on: quitting inside a run's
  // event loop would leave the run's thread without its window. Tests set
  // EndProgramHook instead.
  void EndProgram();
  std::function<void()> EndProgramHook;
  // Held while the window runs a sequence of tasks (its dialogs included).
  class TBusy {
   public:
    explicit TBusy(TBuMainForm& form) : form_(form) { ++form_.busy_; }
    ~TBusy() { --form_.busy_; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TBuMainForm& form_;
  };
  // The session is asked to end (SIGTERM, the session manager): true when
  // it may end now; otherwise the running backup or the logoff schedules
  // come first and the program then ends and performs the request.
  bool QueryEndSession();
  // Closing the visible window updates the autostart entry (the program
  // sets it; tests leave the user's autostart folder alone).
  bool UpdatesAutostart = false;

  // When set, questions (true: Yes) and messages (the answer is ignored)
  // go here instead of dialogs: tests drive the window without a user.
  std::function<bool(const QString& text)> Answer;

  // ---- Controls (public for tests and the screenshot program) ---------------
  QPushButton* sbBackup;
  QPushButton* sbTools;
  QStackedWidget* pcMain;
  QTabWidget* pcTools;
  QListWidget* lbMyBackups;
  std::array<QListWidget*, 3> lbTools;  // restore, verify, clean-up
  TBackupTaskPanel* backupPanel;
  std::array<TToolTaskPanel*, 3> toolPanels;
  QLineEdit* edFind;
  QWidget* pnFind;

 protected:
  // The search row depends on the list's laid-out height.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // With a tray and "Keep running in background" the window only hides.
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildBackupPage();
  QWidget* BuildToolList(TTaskKind kind);
  void WatchVolumes();
  void InstallKeys();
  // F11: the focused control's hint (with an edit's text, a list's entry).
  void ShowFocusedHint();
  // Ctrl+X: "Keep running in background" asked (Yes, No, Cancel).
  void AskKeepRunning();
  QListWidget* Box(TTaskKind kind);
  void Fill(TTaskKind kind);
  void Describe(TTaskKind kind, int index);
  void ClearDescription(TTaskKind kind);
  void Refresh(TTaskKind kind);
  std::vector<int> Selection(QListWidget* box) const;
  void Select(QListWidget* box, const std::vector<int>& rows, int current);
  bool Confirm(QWidget* near, const QString& text);
  bool ConfirmAt(QPoint at, const QString& text);
  void Error(QWidget* near, const QString& text);
  void UpdateFindRow();
  void SortList(TTaskKind kind);
  void MoveEntries(TTaskKind kind, bool up);
  void RemoveEntries(TTaskKind kind);
  void RemoveAll(TTaskKind kind);
  void InsertComment();
  void FindNext();
  void ShowSubPage(int index);
  // Opens a handed-over task file in its window, once the hand-over itself
  // has been answered.
  void OpenTaskFile(const std::string& file);
  QStringList ChooseTaskFiles(const QString& title, const QString& dir, const QStringList& filters,
                              int selected_filter, bool must_exist);

  class EditorHost;

  TProgramSettings& settings_;
  std::array<TTaskListModel, 4> lists_;
  TTaskSearch search_;
  std::unique_ptr<TMountWatch> mounts_;
  std::unique_ptr<TMainTray> tray_;
  TMainMenuController* main_menu_ = nullptr;  // lives as long as the window
  void UpdateAutostart();
  // Every windowed run's progress goes into the tray tip.
  std::unique_ptr<ScopedRunProgressListener> progress_listener_;
  bool opening_ = false;  // a task editor or tool window is open
  bool shown_ = false;    // the first show has been handled
  TEndActions end_actions_;
  std::unique_ptr<TSessionEnd> session_end_;
  TWindowRunInterface* run_ui_ = nullptr;  // the run going on in this window
  TRunInhibitor* run_lock_ = nullptr;
  int busy_ = 0;              // TBusy scopes and runs going on
  bool idle_turn_ = false;    // the logoff schedules of a session end run
  void QuitWhenIdle();
  void IdleTurn();
};

}  // namespace sv
