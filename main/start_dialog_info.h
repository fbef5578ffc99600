// What the start dialog of a backup task shows (a second start, or a start
// with a task file, asks with it whether to run, edit or select the task),
// and where the start-now dialog of the tray goes: without windows, so that
// both can be tested.
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"
#include "foundation/shared_texts.h"
#include "main/task_description.h"

namespace sv {

struct TStartDialogInfo {
  TBackupTaskDescription Task;   // the task as the main window describes it
  // The own schedule that runs the task: shown with its description, lit
  // when it is active.
  bool Schedule = false;
  bool ScheduleActive = false;
  std::string ScheduleHint;      // "Time schedule for backup: " + its description
};

// The start dialog's contents for `task_file`. With the main window's own
// schedules (`auto_tasks` not null) they are asked; before any window exists
// (a second start) the running instance's settings file `settings_file` is
// read instead: the first section "AutoTask<n>" (n below 16 and below
// [Config] TaskCount) whose Name equals the task file, ignoring case.
TStartDialogInfo BuildStartDialogInfo(const std::string& task_file,
                                      const std::vector<TAutoTask>* auto_tasks,
                                      const std::string& settings_file);

// The title of the start dialog: "Savrin" and the version without its last
// component ("Savrin 6.4.11").
std::string StartDialogTitle();

// The top-left corner of the start-now dialog of size w x h opened at the
// mouse position (x, y): its bottom-right corner 20 pixels above and left of
// the mouse, but at least 10 pixels inside the work area's left and top
// edges.
void PlaceStartNowDialog(int x, int y, int w, int h, const TScreenRect& work_area, int& left,
                         int& top);

}  // namespace sv
