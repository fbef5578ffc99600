// The choice of the default backup task, used by the main window and the
// scheduling dialogs.
#pragma once

#include <string>

class QWidget;

namespace sv {

// An open dialog ("Select default backup task") starting at the folder of
// `task_file` (else the task folder) with its file name. True with the
// chosen file in `task_file`.
bool GetDefaultTask(std::string& task_file, QWidget* parent = nullptr);

}  // namespace sv
