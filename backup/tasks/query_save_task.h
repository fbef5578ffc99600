// The question before the editor leaves a changed task (closing, opening
// another task, a new task): save it, drop the changes, or stay.
#pragma once

#include <functional>
#include <string>

#include "backup/tasks/backup_form.h"

namespace sv {

// Answers of the save question (the dialogs' modal results).
enum TSaveAnswer { saYes = 6, saNo = 7, saCancel = 2 };

// 0: leave (saved, or nothing to save, or changes dropped on a task that
// has a file); 1: leave a new task unsaved; 2: stay. `Ask` gets the
// question ("Save new backup task?" / "Save changed task to "x.buj"?");
// `AskFileName` gives the file of a new task ('' = cancelled). A save that
// fails (checks refused, file not written, name dialog cancelled) stays:
// the user's changes must not be lost with the window.
int QuerySaveTask(TBackupForm& Form, const std::function<TSaveAnswer(const std::string&)>& Ask,
                  const std::function<std::string()>& AskFileName);

}  // namespace sv
