// The option pages of the task editor, after the page of the source
// folders. Each page lives in files of its own.
#include "backup/tasks/forms/backup_form_view.h"

#include <QTabWidget>

#include "backup/tasks/forms/method_page.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

void TBackupFormView::BuildOptionPages() {
  auto* method = new TMethodPage(*this);
  pcMain->addTab(method, Tr("Task settings"));
  OptionPages.push_back(method);
  auto* other = new TOtherOptionsPage(*this);
  pcMain->addTab(other, Tr("Other options"));
  OptionPages.push_back(other);
}

void TBackupFormView::ShowOptionPages(const TOptionStates& states) {
  for (TOptionPage* page : OptionPages) page->Show(states);
}

}  // namespace sv
