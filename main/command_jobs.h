// The jobs SvMain performs for its command line: backups one after the other
// or side by side in child processes of the program itself ("/xinst:<n>"),
// the automatic start with the catch-up of a backup that a crash or power
// loss interrupted, showing a log, and the end action afterwards. The
// program's exit code is the exit state of the job:
//   0 success, 1 task not found, 2 destination path not found, 3 source
//   directory not found, 4 errors during backup, 5 aborted by the user or
//   due to an error, 6 invalid task configuration.
// Of several tasks (in sequence or in parallel) the worst state wins: the
// highest number, a child that died or could not be started counting as 5.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "main/command_line.h"
#include "main/program_settings.h"

namespace sv {

// The exit states (kExitOK ... kExitInvalidTask) are in foundation/bu_consts.h.

// The text of an exit state with "!" appended; "" for 0, "Unexpected
// error!" for values outside 1..6.
std::string ExitStateText(int state);
// A child's exit code as an exit state: 0..6 as they are, anything else (a
// signal, which reads as 128 + its number, or an unexpected code) as an abort.
int ChildExitState(uint32_t code);
// The worse of two exit states (see the file comment).
int WorseExitState(int a, int b);

// One backup run of a task file, as the backup run offers it. The command
// line's run values (zip name, mode, period, ...) are handed over once by
// Prepare before the first run.
class TBackupJobRunner {
 public:
  virtual ~TBackupJobRunner() = default;
  virtual void Prepare(const TCommandLine& /*cl*/) {}
  // The end action that follows the runs (brShutdown, brLogOff, brStandby,
  // brHibernate; brOK for none): each run announces it in its log and
  // returns it when it ends without a result window.
  virtual void SetEndAction(TBuResult /*action*/) {}
  // Runs the task file `path`. Nr: own schedule 1..16, 0 for a named task.
  // Returns the run's result and its exit state in `exit_state`.
  virtual TBuResult RunBackupJob(int Nr, TInteraction interaction, const std::string& path,
                                 TThreadPriority priority, int& exit_state) = 0;
  // The user asked to cancel (SIGINT, SIGTERM): the jobs start nothing more
  // and ask running children to cancel too.
  virtual bool Cancelled() const { return false; }
};

// Where the jobs talk to the user. The headless one prints to standard
// error and answers the catch-up question with yes: a backup that did not
// complete is run again rather than lost.
class TJobPrompts {
 public:
  virtual ~TJobPrompts() = default;
  virtual void Message(const std::string& text);
  virtual bool ConfirmCatchUp(const std::string& text);
  // The text of a log file for /showlog.
  virtual void ShowLog(const std::string& file_name, const std::string& text);
  // /edit: the task editor on a task file, keeping its state in the
  // settings file. False when there is no editor (no display).
  virtual bool EditTask(const std::string& task_file, const std::string& settings_file);
  // A start without a job: the main window on the user's task lists until
  // it closes; returns the exit code, or -1 when there is no main window
  // (no display).
  virtual int RunMainWindow(TProgramSettings& /*settings*/) { return -1; }
  // A command-line run of tasks of `kind` ('B' backup, 'C' clean-up, 'R'
  // restore, 'V' verify) begins: the tray icon of the kind with the
  // notification that lists `task_list` under `label`, animated while a
  // quiet run works. JobTrayEnd when the run ended (`remove`: the icon goes).
  virtual void JobTrayStart(char /*kind*/, const std::string& /*label*/,
                            const std::string& /*task_list*/, bool /*animate*/) {}
  virtual void JobTrayEnd(bool /*remove*/) {}
  // The command line's error mask ("erractions"), for the main window's
  // end actions; set before RunMainWindow.
  int ErrActions = 0;
  // False after "noupdate": the main window skips its weekly update check.
  bool UpdateCheck = true;
};

// What the jobs know of the program around them.
struct TJobContext {
  std::string ProgramPath;   // this program's executable (for parallel children)
  std::string IniName;       // the settings file in use
  std::string SettingsDir;   // with trailing '/': the run lock file lies here
  std::string CmdLogDir;     // logdir: as the children get it; '' when not given
  bool BatchLogon = false;   // no display: quiet runs by default
  int StartOptions = 0;      // of the early scan (soStartNow: run at once)
};

// The children of a parallel run: each runs "<program> <options> /xinst:<n>
// <task>" through ProcessRunner::Current(). Run starts all of them, waits
// for all (calling ProcessMessages in between) and returns their exit
// states in task order; a child that cannot be started or that a signal
// killed gives 5 and a message. `cancelled` is polled while they run (a
// terminal's Ctrl+C reaches the children themselves; they end cleanly and
// report 5).
class TRunTasks {
 public:
  TRunTasks(std::string program, std::vector<std::string> options);
  // Adds a task file unless it is in the list already.
  void AddTask(const std::string& name);
  const std::vector<std::string>& Tasks() const { return tasks_; }
  // The argument vector of child n (from 1) for `task`.
  std::vector<std::string> ChildArgs(int n, const std::string& task) const;
  std::vector<int> Run(TJobPrompts& prompts, const std::function<bool()>& cancelled = nullptr);

 private:
  std::string program_;
  std::vector<std::string> options_;
  std::vector<std::string> tasks_;
};

class TCommandJobs {
 public:
  // All arguments are borrowed and must outlive the object.
  TCommandJobs(TCommandLine& cl, TProgramSettings& settings, const TJobContext& ctx,
               TBackupJobRunner& runner, TJobPrompts& prompts);

  // Performs what the command line asks for and returns the exit code.
  int Run();

  // ---- Parts of the jobs (public for tests) -----------------------------------
  void SetExitCode(int code, int task_nr);
  int ExitCode() const { return exit_code_; }
  int FailedTask() const { return failed_task_; }

  // The task files of a list of names: placeholders expanded, relative names
  // taken from the current folder when they exist there, else from the task
  // folder, the extension "buj" added when missing. "#" stands for every
  // active own schedule, "#n" for schedule n (1..16), "#0" for the
  // schedules that run on request. `numbers` receives each file's schedule
  // number (0 for a named task).
  std::vector<std::string> ResolveTasks(const std::string& cmd_tasks,
                                        std::vector<int>* numbers = nullptr) const;
  // The options every parallel child gets.
  std::vector<std::string> ChildOptions() const;

  // Backups of the command line (force, or an end action requested).
  void RunBackups();
  // The parallel branch; returns the worst exit state of the children.
  int RunParallel(const std::vector<std::string>& tasks);
  // The sequential branch: runs each task, the worst state wins.
  TBuResult RunSequential(const std::string& cmd_tasks, TInteraction interaction);
  // The automatic start: failure notice of the last logoff, catch-up of an
  // interrupted backup.
  void RunAutoStart();
  // Reads the run lock file of an interrupted backup and, when the user
  // agrees (or the schedule will run it anyway), runs it. True when a
  // catch-up ran.
  bool CatchUpInterruptedBackup(bool look_at_schedules);
  void ShowLogJob();
  // Tool task files of a list: placeholders expanded, relative names taken
  // from the task folder, the extension `ext` added when missing.
  std::vector<std::string> ResolveToolTasks(const std::string& cmd_tasks,
                                            const std::string& ext) const;
  // The verify tasks of the command line, one after the other until one
  // cannot start (brError); the worst exit state wins, a task file that
  // does not exist gives 1. The last run's result (brOK when none ran).
  TBuResult RunVerifyTasks(const std::string& cmd_tasks, TInteraction interaction);
  // The clean-up tasks of the command line, the same way (extension "cuj").
  TBuResult RunCleanupTasks(const std::string& cmd_tasks, TInteraction interaction);
  // The restore tasks of the command line, in the same way.
  TBuResult RunRestoreTasks(const std::string& cmd_tasks, TInteraction interaction);

  // ---- End actions ---------------------------------------------------------------
  // A set bit of erractions suppresses the end action after the matching
  // exit state (1 state 1, 2 state 2, 4 state 3, 8 state 6, 16 state 4,
  // 32 state 5; see ErrActionsSuppress in main/end_actions.h).
  bool EndActionSuppressed(int exit_state) const;
  // The end action requested as a run result.
  TBuResult GetEndActionResult() const;
  // Sets the end action from a run's result, unless erractions suppresses it
  // for the current exit state. A shutdown result keeps the kind of shutdown
  // that was asked for (restart, hybrid, power-off, idle-off).
  void SetEndActionFromResult(TBuResult result);
  // Performs the pending end action through Power::Current(); returns 0 or
  // the Windows code of the failure (reported through the prompts).
  int PerformEndAction();
  TDownMode PendingDownMode() const { return cl_.LogOffMode; }
  TSuspendMode PendingSuspendMode() const { return cl_.SuspendMode; }

 private:
  // Runs one tool task file headless: the run's result, its exit state.
  using TToolTaskStarter = std::function<TBuResult(const std::string& file, int log_mode, int wait,
                                                   int end_action, TInteraction, int& state)>;
  // The tool tasks of a list (extension `ext`): a missing one is reported
  // (event `missing_event` in unattended runs) with exit state 1.
  TBuResult RunToolTasks(const std::string& cmd_tasks, TInteraction interaction,
                         const std::string& ext, uint32_t missing_event, int log_bit,
                         const TToolTaskStarter& start);
  TInteraction DefaultInteraction() const;
  int PerformSuspend();

  TCommandLine& cl_;
  TProgramSettings& settings_;
  TJobContext ctx_;
  TBackupJobRunner& runner_;
  TJobPrompts& prompts_;
  TDownMode requested_down_ = dmNone;
  int exit_code_ = 0;
  int failed_task_ = 0;
};

}  // namespace sv
