/*
 * Opens the restore, verify or clean-up tool window as a modal dialog. The three public calls all
 * go through Open, which picks the tool's core, window and preset for the kind and hands them to
 * RunTool. RunTool first loads the core's values from the settings file. It then either presets a
 * new task or loads a task file, runs the window and writes the values back. The name of the
 * loaded task file goes back to the caller.
 */
#include "main/windows/tool_task_windows.h"

#include <QTimer>

#include "foundation/exceptions.h"
#include "tools/cleanup_dialog.h"
#include "tools/forms/cleanup_window.h"
#include "tools/forms/restore_window.h"
#include "tools/forms/verify_window.h"
#include "tools/restore_dialog.h"
#include "tools/verify_dialog.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace {

// One tool: its core with the program's values, preset or loaded, shown
// modally; the values go back into the settings file afterwards.
template <class TCore, class TWindow>
std::string RunTool(const std::string& settings_file, const std::string& task_dir,
                    const std::string& task_file, void (TCore::*preset)(const std::string&),
                    const std::string& backup_task, bool start, QWidget* parent) {
  TCore core;
  core.Init(settings_file);
  // Only a new task is preset; a loaded task file supplies its own values.
  if (task_file.empty()) (core.*preset)(backup_task);
  TWindow window(core, parent);
  window.TaskFolder = task_dir;
  // A task file that fails to load ends the call before the window opens and before the settings
  // are saved, and it returns an empty name.
  if (!task_file.empty() && !window.LoadTaskFile(task_file)) return {};
  // A start from the main window runs the task in its window at once.
  if (start) QTimer::singleShot(0, &window, [&window] { window.StartRun(); });
  window.exec();
  // Without a settings file nothing is saved; a failed save is reported in a dialog and not passed
  // on.
  if (!settings_file.empty()) {
    try {
      core.SaveToIni();
    } catch (const Exception& e) {
      ErrorDialog(e.what());
    }
  }
  return core.LoadedTask ? core.JobName : std::string();
}

std::string Open(TToolKind kind, const std::string& task_file, const std::string& backup_task,
                 const std::string& settings_file, const std::string& task_dir, bool start,
                 QWidget* parent) {
  // Each kind has its own preset for a new task: RestoreDir, VerifyNew or CleanupDir.
  switch (kind) {
    case TToolKind::Restore:
      return RunTool<TRestoreDialog, TRestoreWindow>(settings_file, task_dir, task_file,
                                                     &TRestoreDialog::RestoreDir, backup_task, start, parent);
    case TToolKind::Verify:
      return RunTool<TVerifyDialog, TVerifyWindow>(settings_file, task_dir, task_file,
                                                   &TVerifyDialog::VerifyNew, backup_task, start, parent);
    case TToolKind::Cleanup:
      return RunTool<TCleanupDialog, TCleanupWindow>(settings_file, task_dir, task_file,
                                                     &TCleanupDialog::CleanupDir, backup_task, start, parent);
  }
  // Reached only for a kind value outside the three cases.
  return {};
}

}  // namespace

std::string EditToolTask(TToolKind kind, const std::string& task_file,
                         const std::string& settings_file, const std::string& task_dir,
                         QWidget* parent) {
  // An empty name opens no window.
  if (task_file.empty()) return {};
  return Open(kind, task_file, {}, settings_file, task_dir, false, parent);
}

std::string NewToolTask(TToolKind kind, const std::string& backup_task,
                        const std::string& settings_file, const std::string& task_dir,
                        QWidget* parent) {
  return Open(kind, {}, backup_task, settings_file, task_dir, false, parent);
}

void StartToolTask(TToolKind kind, const std::string& task_file, const std::string& settings_file,
                   const std::string& task_dir, QWidget* parent) {
  // The name that is returned is dropped, and an empty task file does nothing.
  if (!task_file.empty()) Open(kind, task_file, {}, settings_file, task_dir, true, parent);
}

}  // namespace sv
