/*
 * Builds the tray icon's texts from run progress, start options and the list of own schedules; the
 * functions keep no state between calls.
 */
#include "main/tray_texts.h"

#include <cmath>
#include <cstdio>

#include "foundation/translate.h"
#include "main/program_settings.h"

namespace sv {

std::string ProgressInfoText(const std::string& action, const std::string& name, double progress) {
  std::string text;
  if (!action.empty()) text = " - " + action;
  text += "\r\n";
  if (!name.empty()) text += name;
  // The percentage is rounded half away from zero: "Copying", "Docs" and 42.5 give " -
  // Copying\r\nDocs - 43%".
  return text + " - " + std::to_string(static_cast<long long>(std::lround(progress))) + "%";
}

std::string StartOptionsText(int start_options) {
  char hex[8];
  // Only the low 16 bits are shown, padded to four digits: 0x1A gives "001A".
  std::snprintf(hex, sizeof hex, "%.4X", static_cast<unsigned>(start_options) & 0xFFFF);
  return _("Startoptions: ") + hex;
}

std::vector<TTrayScheduleEntry> StartBackupsMenu(const std::vector<TAutoTask>& auto_tasks) {
  std::vector<TTrayScheduleEntry> entries;
  for (size_t i = 0; i < auto_tasks.size() && i < kMaxAutoTasks; ++i) {
    if (auto_tasks[i].TaskPath.empty()) continue;
    char number[4];
    // Lowercase hex of position plus one, so the tenth schedule shows "a"; skipped schedules still
    // keep their numbers as tags.
    std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(i + 1));
    entries.push_back({std::string(number) + " - " + auto_tasks[i].TaskName, static_cast<int>(i + 1)});
  }
  // The "All" entry is added only when at least one schedule has a task.
  if (!entries.empty()) entries.insert(entries.begin(), {_("All \"By request\""), 0});
  return entries;
}

std::string ScheduleOverviewText(const std::vector<TAutoTask>& auto_tasks) {
  std::string text;
  for (size_t i = 0; i < auto_tasks.size() && i < kMaxAutoTasks; ++i) {
    const TAutoTask& a = auto_tasks[i];
    if (a.TaskPath.empty()) continue;
    if (!text.empty()) text += "\r\n";
    // The numbers here are decimal, unlike the hexadecimal ones in the menu.
    text += std::to_string(i + 1) + ": " + a.TaskName + " - " +
            (a.IsActive() ? a.GetScheduleDesc() : _("Deactivated"));
  }
  return text.empty() ? _("No backup schedules configured") : text;
}

}  // namespace sv
