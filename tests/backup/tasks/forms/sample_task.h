// A task file for the editor tests (one source folder and a destination,
// with whatever else a test sets before it is written) and the editor
// opened on one of its pages.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QTabWidget>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/extension_list.h"
#include "backup/tasks/forms/backup_form_view.h"

namespace sv::test {

// Writes a new task backing up `source` to `dest` into `file`; `adjust`
// changes the task's settings first. True when the file was written.
inline bool WriteSampleTask(const std::string& file, const std::string& source,
                            const std::string& dest,
                            const std::function<void(TBackupTaskData&)>& adjust = {}) {
  TBackupForm core;
  core.NewEmptyTask();
  core.Task.Destination = dest;
  if (adjust) adjust(core.Task);
  auto e = std::make_unique<TExtensionList>(core.NewPeriod, sdmNormal);
  e->VPath = e->SPath = source;
  core.AddDir(std::move(e));
  return core.WriteTaskFile(file);
}

// Shows `view` with `task` open on the page named `page_name`; null when
// the task does not open or there is no such page.
template <class Page>
Page* OpenTaskOnPage(TBackupFormView& view, const std::string& task, const char* page_name) {
  view.show();
  if (!view.OpenTask(task)) return nullptr;
  auto* page = view.findChild<Page*>(page_name);
  if (page) view.pcMain->setCurrentWidget(page);
  return page;
}

}  // namespace sv::test
