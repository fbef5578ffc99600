// SvMain's start with windows as the one instance of the user and settings
// file: the check against a running instance and what a second start hands
// over (after the start dialog for a backup task), and the main window of a
// start without a job, which takes the hand-overs of later starts.
#pragma once

#include <string>

#include "main/program_settings.h"
#include "main/second_start.h"
#include "main/single_instance.h"

namespace sv {

// The start dialog of a second start with a backup task: "Start backup"
// (default), "Edit", "Control Panel" or "Cancel".
TStartAnswer ShowStartDialog(const std::string& title, const std::string& task_file);

// Runs the main window on `settings` until it closes. `instance` (may be
// null) receives later starts' hand-overs; `initial` is what this start
// itself was given (a task file opened or selected at once). The task lists
// go back into the settings file on close; a down mode asked for meanwhile
// (tray, a run's end action) is performed then, unless `err_actions` (the
// command line's mask) suppresses it after a run. Once the window is shown
// the weekly update check runs when due (`update_check` false: never).
// Returns the exit code.
int RunMainWindowLoop(TProgramSettings& settings, TFirstInstance* instance, const THandOver& initial,
                      int err_actions = 0, bool update_check = true);

}  // namespace sv
