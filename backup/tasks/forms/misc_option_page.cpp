/*
 * Lets each option page reach the task editor through its owning "Other options" page: the form,
 * the task data and the view all come from that page, and every user change is reported to it.
 */
#include "backup/tasks/forms/misc_option_page.h"

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/other_options_page.h"

namespace sv {

TMiscOptionPage::TMiscOptionPage(TOtherOptionsPage& owner, const char* object_name)
    : owner_(owner) {
  setObjectName(object_name);
}

TBackupForm& TMiscOptionPage::Form() { return owner_.View().Form(); }
TBackupTaskData& TMiscOptionPage::Task() { return owner_.View().Form().Task; }
TBackupFormView& TMiscOptionPage::View() { return owner_.View(); }
void TMiscOptionPage::OptionsChange() { owner_.OptionsChange(); }

}  // namespace sv
