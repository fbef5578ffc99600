/*
 * Asks whether a changed task is to be saved and carries out the answer on TBackupForm. A "Yes"
 * runs the form's checks before writing; any refusal or failed write keeps the editor open.
 */
#include "backup/tasks/query_save_task.h"

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

int QuerySaveTask(TBackupForm& Form, const std::function<TSaveAnswer(const std::string&)>& Ask,
                  const std::function<std::string()>& AskFileName) {
  // An unchanged task is left without a question.
  if (Form.EditStatus != esChanged) return 0;
  const bool named = !Form.ActTaskName.empty();
  const std::string question =
      named ? Format(_("Save changed task to \"%s\"?"), {ExtractFileName(Form.ActTaskName)})
            : _("Save new backup task?");
  switch (Ask(question)) {
    case saCancel: return 2;
    case saNo:
      // "No" on a task with a file marks it saved so the question is not asked again; a new task
      // returns 1.
      if (!named) return 1;
      Form.SetEditStatus(esSaved);
      return 0;
    case saYes: break;
  }
  if (!Form.CheckDestination()) return 2;
  if (!Form.ConfirmRiskyOptions(_("Do you really want to save this task?"))) return 2;
  if (named) return Form.SaveTask() ? 0 : 2;
  const std::string name = AskFileName();
  // An empty name means the name dialog was cancelled.
  if (name.empty()) return 2;
  return Form.SaveAsNewTask(name) ? 0 : 2;
}

}  // namespace sv
