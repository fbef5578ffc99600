#include "main/settings_editor_host.h"

namespace sv {

TSettingsEditorHost::TSettingsEditorHost(TProgramSettings& settings,
                                         std::function<void(const std::string&)> task_added,
                                         std::function<void()> schedules_changed)
    : settings_(settings),
      task_added_(std::move(task_added)),
      schedules_changed_(std::move(schedules_changed)) {}

std::vector<TAutoTask>* TSettingsEditorHost::AutoTasks() {
  // The slots are always all there, also for settings never read.
  if (settings_.AutoTasks.size() < static_cast<size_t>(kMaxAutoTasks))
    settings_.AutoTasks.resize(kMaxAutoTasks);
  return &settings_.AutoTasks;
}

void TSettingsEditorHost::AutoTasksChanged() {
  if (schedules_changed_) schedules_changed_();
}

void TSettingsEditorHost::AddBackupTask(const std::string& file) {
  // The main window's list model places it (at the top).
  if (!file.empty() && task_added_) task_added_(file);
}

void TSettingsEditorHost::KeepRunningInBackground() { settings_.SysTray = true; }

}  // namespace sv
