// Starting tasks from the main window and desktop launchers for them,
// without the window: which start the action buttons choose, the command
// lines of the sequential instance and of the parallel children, the task
// list handed to the scheduler, and the launchers (".desktop" files on the
// desktop) of restore, verify and clean-up tasks and of several backup
// tasks at once. Launchers of single backup tasks belong to the task editor
// (backup/tasks/task_commands.h).
#pragma once

#include <string>
#include <vector>

#include "main/task_list_model.h"

namespace sv {

// ---- Tool-task launchers ---------------------------------------------------------------

enum class TToolKind { kRestore, kVerify, kCleanup };

// A launcher of a tool task.
struct TToolShortcut {
  std::string LinkName;     // "Sv-Rest-" / "Sv-Ver-" / "Sv-Clean-" + task name
  std::string Description;  // "Restore: " / "Verify: " / "Cleanup: " + task name
  std::string Arguments;    // the task file in double quotes + " /r /h" / " /v /h" / " /c /h"
  std::string LinkFile;     // desktop folder + link name + ".desktop"
  std::string IconFile;     // "ReDozod.dll" in the program folder (named, not required)
  int IconIndex = 0;        // 2 restore, 3 verify, 1 clean-up
};

// The task name is the file name without folder and extension. Characters
// that the launcher's Exec line treats specially ('"', '`', '$', '\') are
// escaped inside the quotes, so the program receives the file name as it is.
TToolShortcut ToolShortcut(TToolKind kind, const std::string& task_file,
                           const std::string& desktop_dir, const std::string& program_dir);
// The question before writing it: "Replace existing desktop shortcut
// \"%s\"?" (link name) when the launcher exists, else "Create desktop
// shortcut for \"%s\"?" (task name), after the title "Restore task",
// "Verify task" or "Cleanup task" and "|".
std::string ToolShortcutQuestion(TToolKind kind, const std::string& task_file,
                                 const TToolShortcut& shortcut, bool exists);
// Writes the launcher starting `program` in `task_dir`, never elevated.
// 0 or a Windows error code (the window shows "Error creating desktop
// shortcut!" with its text).
int CreateToolShortcut(const TToolShortcut& shortcut, const std::string& program,
                       const std::string& task_dir);

// ---- Backup tasks of the list -------------------------------------------------------------

// The resolved task files of the selected entries in list order, comment
// lines left out.
std::vector<std::string> SelectedTaskFiles(const TTaskListModel& list,
                                           const std::vector<int>& selected);

// A launcher for several backup tasks: "Sv-Bu-" + the current task's name,
// "Backup: " + the names joined by ", ", the task files each in double
// quotes, separated by one blank.
struct TMultiShortcut {
  std::string LinkName;
  std::string Description;
  std::string TaskList;
};
TMultiShortcut MultiBackupShortcut(const std::string& current_task,
                                   const std::vector<std::string>& files);

// The task list for a scheduled task: each file in double quotes when it
// holds a blank or a comma, joined by ",".
std::string SchedulerTaskList(const std::vector<std::string>& files);

// ---- Starting backup tasks ------------------------------------------------------------------

enum class TBackupStart {
  kNewTask,  // no current task: create one instead
  kSingle,   // run `File` in this window
  kMissing,  // the single task's file is gone: show `Text`
  kChoose,   // ask in sequence or in parallel with `Text`
};
struct TBackupStartPlan {
  TBackupStart Kind = TBackupStart::kNewTask;
  std::string File;
  std::string Text;
};
// One selected entry without a parallel run of this window starts at once;
// several, or any while a parallel run goes on, ask first ("%u backup tasks
// selected\r\nChoose how to run the backups:").
TBackupStartPlan PlanBackupStart(const std::string& current_task, int selected_entries,
                                 bool parallel_run_active);

// The answer of the choice dialog: below 0 cancelled; the low byte 0 in
// sequence, 1 in parallel; 256 added when "Close automatically" was ticked.
enum class TStartChoice { kCancel, kSequence, kParallel };
TStartChoice DecodeStartChoice(int result, bool* close_automatically);

// The options of the sequential instance and of the parallel children, in
// this order: force, noaction, prompt:delay (closing automatically) or
// prompt:wait, ini: with this instance's settings file, hide.
std::vector<std::string> WindowStartOptions(bool close_automatically, const std::string& ini_name);
// The same as one command-line text after the program, each option after a
// blank, an option with a value in double quotes as a whole when it holds
// a blank; the program first, quoted when it holds a blank.
std::string WindowStartCommandLine(const std::string& program,
                                   const std::vector<std::string>& options);
// The files of `files` that exist, in order (a deleted task is left out).
std::vector<std::string> ExistingTaskFiles(const std::vector<std::string>& files);
// The argument vector of the sequential instance: program, options, the
// existing files; empty when none of the files exists (nothing starts).
std::vector<std::string> SequentialStartArgs(const std::string& program,
                                             const std::vector<std::string>& options,
                                             const std::vector<std::string>& files);

}  // namespace sv
