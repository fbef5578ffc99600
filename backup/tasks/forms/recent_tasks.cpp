// The editor's recently-used tasks: kept as the core loads and stores task
// files, shown in the main menu and under the arrow beside "Open ...", and
// opened again from there.
#include <QMenu>
#include <QMetaObject>
#include <QTabWidget>
#include <QToolButton>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "ui/history_menu.h"

namespace sv {

using namespace view;

namespace {

constexpr int kRecentTasksMax = 25;

const std::string& CurrentTaskDir() { return TSuiteGlobals::Current().CurrentTaskDir; }

}  // namespace

void TBackupFormView::BuildRecentTasks() {
  TaskList = new THistoryMenu(this);
  TaskList->List().SetMaxLen(kRecentTasksMax);
  TaskList->SetShowHotKeys(false);
  pmFiles = new QMenu(this);
  pmFiles->setObjectName("pmFiles");
  TaskList->SetMenu(itmRecent);
  TaskList->SetMenu2(pmFiles);
  btnRecent->setMenu(pmFiles);
  // The entry's menu item is rebuilt when the file opens: it must not go
  // while it is still sending its signal.
  TaskList->OnAutoItemClick = [this](QMenu*, const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, name = S(text)] { LoadFromListClick(name); }, Qt::QueuedConnection);
  };
  form_.OnTaskFileUsed = [this](const std::string& file) { AddRecentTask(file); };
  UpdateRecentMenus();
}

void TBackupFormView::UpdateRecentMenus() {
  const bool any = TaskList->List().Count() > 0;
  itmRecent->setEnabled(any);
  btnRecent->setEnabled(any);
}

void TBackupFormView::AddRecentTask(const std::string& file) {
  if (file.empty()) return;
  const std::string dir = CurrentTaskDir();
  const std::string stored = dir.empty() ? file : GetRelativePath(dir, file);
  // An entry stored in the other form (absolute, or from before the task
  // folder moved) gives way too.
  TaskList->RemString(Q(file));
  TaskList->AddString(Q(stored));
  UpdateRecentMenus();
}

void TBackupFormView::LoadFromListClick(const std::string& name) {
  const std::string file = ExpandTaskFileName(name, "buj");
  if (file.empty() || !XlFileExists(file)) {
    form_.Prompts().ShowError(Format(_("File\r\n\"%s\"\r\nnot found!"), {file}));
    TaskList->RemString(Q(name));
    UpdateRecentMenus();
    return;
  }
  if (QuerySaveTask() >= 2) return;
  OpenTask(file);
  pcTools->setCurrentWidget(tsDirs);
  pcSelection->setCurrentWidget(tsSubDir);
}

}  // namespace sv
