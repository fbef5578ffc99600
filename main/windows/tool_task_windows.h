// The tool windows (restore, verify, clean-up) opened from the main
// window's lists: a task file loaded for editing, or a new task derived
// from a backup task. The tool keeps its last interactive values in the
// program's settings file.
#pragma once

#include <string>

#include "main/task_description.h"

class QWidget;

namespace sv {

// Shows the tool's window with `task_file` loaded until the user closes
// it. The task file shown last when it was saved or loaded ('' when none).
std::string EditToolTask(TToolKind kind, const std::string& task_file,
                         const std::string& settings_file, const std::string& task_dir,
                         QWidget* parent);
// The same with a new task for the backup task `backup_task` ('' for none).
std::string NewToolTask(TToolKind kind, const std::string& backup_task,
                        const std::string& settings_file, const std::string& task_dir,
                        QWidget* parent);

// The tool's window with `task_file` loaded and its run started at once.
void StartToolTask(TToolKind kind, const std::string& task_file, const std::string& settings_file,
                   const std::string& task_dir, QWidget* parent);

}  // namespace sv
