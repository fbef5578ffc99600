// What the task editor's commands use of the program around it: the
// automatic-start slots of the main window, its list of backup tasks and
// the program file that shortcuts start. The main window installs its own;
// the editor alone (or a test) uses this base, which has no slots.
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"
#include "foundation/bu_consts.h"
#include "foundation/program_identity.h"

namespace sv {

class TEditorHost {
 public:
  virtual ~TEditorHost() = default;
  // The automatic-start slots; nullptr when there are none to edit.
  virtual std::vector<TAutoTask>* AutoTasks() { return nullptr; }
  // The editor changed slots (the main window stores and shows them).
  virtual void AutoTasksChanged() {}
  // A task file was stored under a new name: it goes to the top of the
  // main window's list of backup tasks.
  virtual void AddBackupTask(const std::string& /*file*/) {}
  // A slot was filled: the program must stay in the background to start it.
  virtual void KeepRunningInBackground() {}
  // "Verify backup ...": the verify window for the backup of the saved
  // task file (its location, method and drive identifier as the file says).
  // Only offered when the program around the editor has the verify tool.
  virtual bool OffersVerify() const { return false; }
  virtual void VerifyBackup(const std::string& /*task_file*/) {}
  // "Time schedule": the main window's own schedules. AddSchedule fills a
  // free slot for the task (asking first when `ask`); true when one was
  // filled. ShowSchedule shows slot `index` (0-based) on the main window.
  virtual bool OffersSchedules() const { return false; }
  virtual bool AddSchedule(const std::string& /*task_file*/, bool /*ask*/) { return false; }
  virtual void ShowSchedule(int /*index*/) {}
  // Whether the program prints (a printer is set): only then can a task
  // print its log after the backup.
  virtual bool OffersPrinting() const {
    return !TSuiteGlobals::Current().ProgramSettings.PrinterSettings.PrtName.empty();
  }
  // The program the editor's shortcuts start.
  virtual std::string ProgramFile() { return AppPath() + "SvMain"; }
};

}  // namespace sv
