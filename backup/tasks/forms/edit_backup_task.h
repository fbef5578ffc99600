// The task editor as a modal window: opens a task file (or a new task of
// that name), keeps the editor's state in the program's settings file.
#pragma once

#include <string>

#include "net/ftp_params.h"

namespace sv {

class TEditorHost;
class TTaskPrompts;

// Shows the editor until the user closes it. `settings_file` is read for the
// editor's state before and updated after ('' keeps no state). The file
// name of the task last saved, or '' when none was.
// `host` (may be null) gives the editor the main window's automatic starts
// and task list.
std::string EditBackupTask(const std::string& task_file, const std::string& settings_file,
                           TEditorHost* host = nullptr);

// A new task (the main window's "New"): the wizard preset with the
// destination, or an empty task, then the editor. The task file when one
// exists afterwards; '' when the wizard was cancelled or nothing was saved.
std::string NewBackupTask(const std::string& dir, bool ftp, const TFtpParams& ftp_par,
                          const std::string& settings_file, TEditorHost* host = nullptr);

}  // namespace sv
