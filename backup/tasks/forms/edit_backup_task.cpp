/*
 * Runs the task editor modally, for a new task from the wizard or for a named task file. The
 * editor's state is loaded from the settings file before the editor is shown and written back
 * after it closes; a write failure is shown as an error. Both entry points return a task file name
 * or an empty string.
 */
#include "backup/tasks/forms/edit_backup_task.h"

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/task_commands.h"
#include "foundation/long_path_files.h"
#include "foundation/ini_file.h"

namespace sv {

namespace {

void StoreEditorState(TBackupFormView& view, const std::string& settings_file) {
  // An empty settings file name means no state is kept.
  if (settings_file.empty()) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(settings_file, false);
    view.SaveToIni(ini);
    ini.Close();
  } catch (const std::exception& e) {
    view.Form().Prompts().ShowError(e.what());
  }
}

}  // namespace

std::string NewBackupTask(const std::string& dir, bool ftp, const TFtpParams& ftp_par,
                          const std::string& settings_file, TEditorHost* host) {
  TBackupForm form;
  TBackupFormView view(form);
  view.SetHost(host);
  if (!settings_file.empty()) view.LoadFromIni(TUnicodeIniFile::CreateForRead(settings_file));
  const int r = NewTaskFromWizard(form, view.Host(), view.RunWizard, dir, ftp, ftp_par);
  // Only wizard results 6 and 7 go on to the editor; any other result returns empty without
  // showing it.
  if (r != 6 && r != 7) return std::string();
  view.UpdateDirAvailability();
  view.ShowTask();
  view.exec();
  StoreEditorState(view, settings_file);
  // A new task is returned only if it has a name and its file exists after the editor closes.
  return !form.ActTaskName.empty() && XlFileExists(form.ActTaskName) ? form.ActTaskName
                                                                      : std::string();
}

std::string EditBackupTask(const std::string& task_file, const std::string& settings_file,
                           TEditorHost* host) {
  TBackupForm form;
  TBackupFormView view(form);
  view.SetHost(host);
  if (!settings_file.empty()) view.LoadFromIni(TUnicodeIniFile::CreateForRead(settings_file));
  // A named file that does not exist becomes a new empty task carrying that name, marked ctNewTask
  // rather than ctNew.
  if (!task_file.empty() && XlFileExists(task_file)) {
    view.OpenTask(task_file);
  } else {
    form.NewEmptyTask();
    form.ActTaskName = task_file;
    form.ACaptType = task_file.empty() ? ctNew : ctNewTask;
    // A task the caller names goes on top of the recent tasks even before
    // its file exists.
    view.AddRecentTask(task_file);
    view.ShowTask();
  }
  view.exec();
  StoreEditorState(view, settings_file);
  // Only a task saved during this session is returned.
  return form.EditStatus == esSaved ? form.ActTaskName : std::string();
}

}  // namespace sv
