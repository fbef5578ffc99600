// The texts of SvMain's tray icon: the progress text a run adds to the
// icon's tip, the start options a click on the icon of a batch start shows,
// and the entries of the tray's "Start backups" menu.
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"

namespace sv {

// " - " + action (both left out without an action) + CR LF + name + " - " +
// the whole percent + "%".
std::string ProgressInfoText(const std::string& action, const std::string& name, double progress);

// "Startoptions: " + the start options as four hexadecimal digits.
std::string StartOptionsText(int start_options);

// One entry of the "Start backups" menu: tag 0 runs every by-request
// schedule due today, tag n schedule n.
struct TTrayScheduleEntry {
  std::string Caption;
  int Tag = 0;
};
// "All \"By request\"" first, then "%x - %s" (the number 1 to 16 in hex and
// the task name) for each own schedule that has a task; nothing when none
// has.
std::vector<TTrayScheduleEntry> StartBackupsMenu(const std::vector<TAutoTask>& auto_tasks);

// The overview of the own schedules a click on the tray icon shows: one
// line per schedule that has a task ("3: Photos - Today at 20:30"), or
// "No backup schedules configured" when none has.
std::string ScheduleOverviewText(const std::vector<TAutoTask>& auto_tasks);

}  // namespace sv
