#include "backup/tasks/forms/edit_backup_task.h"

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "foundation/long_path_files.h"
#include "foundation/ini_file.h"

namespace sv {

std::string EditBackupTask(const std::string& task_file, const std::string& settings_file) {
  TBackupForm form;
  TBackupFormView view(form);
  if (!settings_file.empty()) view.LoadFromIni(TUnicodeIniFile::CreateForRead(settings_file));
  if (!task_file.empty() && XlFileExists(task_file)) {
    view.OpenTask(task_file);
  } else {
    form.NewEmptyTask();
    form.ActTaskName = task_file;
    form.ACaptType = task_file.empty() ? ctNew : ctNewTask;
    view.ShowTask();
  }
  view.exec();
  if (!settings_file.empty()) {
    try {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(settings_file, false);
      view.SaveToIni(ini);
      ini.Close();
    } catch (const std::exception& e) {
      form.Prompts().ShowError(e.what());
    }
  }
  return form.EditStatus == esSaved ? form.ActTaskName : std::string();
}

}  // namespace sv
