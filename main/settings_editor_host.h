// The task editor's view of the main program (TEditorHost) over its
// program settings: the own schedules the editor's "Save as" and the
// wizard change, "Keep running in background" for a schedule the wizard
// filled, and the backup list a new task file joins.
#pragma once

#include <functional>
#include <string>

#include "backup/tasks/editor_host.h"
#include "main/program_settings.h"

namespace sv {

class TSettingsEditorHost : public TEditorHost {
 public:
  // `settings` must outlive the host. `task_added` (may be empty) is told
  // of a task file saved under a new name; `schedules_changed` of changed
  // schedules (the caller stores and shows them).
  TSettingsEditorHost(TProgramSettings& settings,
                      std::function<void(const std::string&)> task_added = {},
                      std::function<void()> schedules_changed = {});

  // The verify window for a backup task ('' = not offered).
  std::function<void(const std::string&)> Verify;
  // The main window's "add schedule" for a task (asking first when told);
  // true when a slot was filled. And the schedule page showing a slot.
  std::function<bool(const std::string&, bool)> AddScheduleFor;
  std::function<void(int)> ShowScheduleSlot;

  std::vector<TAutoTask>* AutoTasks() override;
  void AutoTasksChanged() override;
  void AddBackupTask(const std::string& file) override;
  void KeepRunningInBackground() override;
  bool OffersVerify() const override { return static_cast<bool>(Verify); }
  void VerifyBackup(const std::string& task_file) override {
    if (Verify) Verify(task_file);
  }
  bool OffersSchedules() const override { return static_cast<bool>(AddScheduleFor); }
  bool AddSchedule(const std::string& task_file, bool ask) override {
    return AddScheduleFor && AddScheduleFor(task_file, ask);
  }
  void ShowSchedule(int index) override {
    if (ShowScheduleSlot) ShowScheduleSlot(index);
  }

 private:
  TProgramSettings& settings_;
  std::function<void(const std::string&)> task_added_;
  std::function<void()> schedules_changed_;
};

}  // namespace sv
