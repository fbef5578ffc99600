// The texts of the tray notifications that a start from the command line
// shows, and the taskbar progress a run reports, as plain rules.
#pragma once

#include <string>

namespace sv {

// The balloon text of a command-line start: the program title, a line
// break, the label and ": ", then one line "- <task>" per task of the
// comma-separated list (double quotes group). A list "#n" names own
// schedule n ("Automatic backup n: "); "#", "#0" all of them. Tasks are
// listed while the text stays below 245 characters; the first one that
// does not fit ends the text with " ff.".
std::string GetTasksNotificationText(const std::string& program_title, const std::string& label,
                                     const std::string& task_list);

// Progress states of the taskbar button (the values the progress window
// passes).
enum TTaskBarState { tbNoProgress = 0, tbIndeterminate = 1, tbNormal = 2, tbError = 4, tbPaused = 8 };

// What a launcher that shows progress on the program's icon (the
// "com.canonical.Unity.LauncherEntry" update that docks and task managers
// read) is told for a state and a value.
struct TLauncherProgress {
  bool Visible = false;  // progress-visible
  double Progress = 0;   // progress, 0..1
  bool Urgent = false;   // urgent: a failed run
  bool operator==(const TLauncherProgress&) const = default;
};
TLauncherProgress LauncherProgressFor(int state, double last_progress);
// Position of MaxValue as 0..1 (0 for a MaxValue of 0 or less; at most 1).
double LauncherProgressValue(long long position, long long max_value);

}  // namespace sv
