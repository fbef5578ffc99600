// The task editor as a modal window: opens a task file (or a new task of
// that name), keeps the editor's state in the program's settings file.
#pragma once

#include <string>

namespace sv {

class TTaskPrompts;

// Shows the editor until the user closes it. `settings_file` is read for the
// editor's state before and updated after ('' keeps no state). The file
// name of the task last saved, or '' when none was.
std::string EditBackupTask(const std::string& task_file, const std::string& settings_file);

}  // namespace sv
