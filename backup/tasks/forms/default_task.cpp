/*
 * Asks the user for a backup task file in a file dialog and, on acceptance, hands the chosen path
 * back through the caller's string.
 */
#include "backup/tasks/forms/default_task.h"

#include <QFileDialog>

#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/task_commands.h"
#include "foundation/path_utils.h"

namespace sv {

using namespace view;

bool GetDefaultTask(std::string& task_file, QWidget* parent) {
  // The start folder and the preselected name both come from the current value of task_file.
  const TDefaultTaskStart start = DefaultTaskStart(task_file);
  QFileDialog dialog(parent, Tr("Select default backup task"), Q(start.Folder),
                     Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)");
  dialog.setObjectName("DefaultTaskDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("buj");
  if (!start.FileName.empty()) dialog.selectFile(Q(start.FileName));
  // A cancel or an empty selection returns false and leaves task_file as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  task_file = S(dialog.selectedFiles().first());
  return true;
}

}  // namespace sv
