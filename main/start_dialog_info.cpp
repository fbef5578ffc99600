/*
 * Works out what the start dialog of a backup task shows and where the tray's start-now dialog
 * goes. The task is described first; if that fails, nothing more is looked up. The schedule comes
 * from the window's list when one is given, otherwise from the AutoTask sections of the settings
 * file.
 */
#include "main/start_dialog_info.h"

#include <algorithm>

#include "foundation/exceptions.h"
#include "foundation/ini_file.h"
#include "foundation/program_identity.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {
namespace {

void SetSchedule(TStartDialogInfo& info, const TAutoTask& task) {
  info.Schedule = true;
  info.ScheduleActive = task.IsActive();
  info.ScheduleHint = _("Time schedule for backup") + ": " + task.GetScheduleDesc();
}

}  // namespace

TStartDialogInfo BuildStartDialogInfo(const std::string& task_file,
                                      const std::vector<TAutoTask>* auto_tasks,
                                      const std::string& settings_file) {
  TStartDialogInfo info;
  info.Task = DescribeBackupTask(task_file, {});
  // A task that cannot be described gets no schedule lookup.
  if (!info.Task.Described) return info;
  if (auto_tasks) {
    for (const TAutoTask& a : *auto_tasks) {
      if (!a.TaskName.empty() && SameText(a.TaskPath, task_file)) {
        SetSchedule(info, a);
        break;
      }
    }
    return info;
  }
  if (settings_file.empty()) return info;
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(settings_file);
    // The count is capped at 16: with a TaskCount of 20, only sections AutoTask0 to AutoTask15 are
    // read.
    const int count = std::min(ini.ReadInteger("Config", "TaskCount", 0), 16);
    for (int n = 0; n < count; ++n) {
      const std::string section = "AutoTask" + std::to_string(n);
      if (!SameText(ini.ReadString(section, "Name", ""), task_file)) continue;
      TAutoTask task(task_file);
      task.TaskPath = task_file;
      task.LoadFromIni(ini, section);
      SetSchedule(info, task);
      break;
    }
  } catch (const Exception&) {
    // An unreadable settings file only leaves the schedule out.
  }
  return info;
}

std::string StartDialogTitle() {
  std::string version = CompiledProgramVersion();
  // Everything from the last dot on is cut; a version without a dot stays whole, and an empty one
  // gives the bare name.
  const size_t dot = version.rfind('.');
  if (dot != std::string::npos) version.resize(dot);
  return version.empty() ? "Savrin" : "Savrin " + version;
}

void PlaceStartNowDialog(int x, int y, int w, int h, const TScreenRect& work_area, int& left,
                         int& top) {
  // With x=500, y=400, w=300, h=200 and the work area at 0,0, the corner is 180,180; with x=100
  // the left edge becomes 10.
  left = std::max(x - 20 - w, work_area.Left + 10);
  top = std::max(y - 20 - h, work_area.Top + 10);
}

}  // namespace sv
