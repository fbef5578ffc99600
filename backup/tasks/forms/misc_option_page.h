// One page of the option list of "Other options" (TOtherOptionsPage). It is
// filled from the task when its row is chosen, its controls change freely,
// and "Apply changes" takes it over into the task; a page left without
// applying changes nothing. What is enabled or shown for the task comes
// from the option states the core's rules computed.
#pragma once

#include <QWidget>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/option_rules.h"

namespace sv {

class TBackupFormView;
class TOtherOptionsPage;

class TMiscOptionPage : public QWidget {
 public:
  TMiscOptionPage(TOtherOptionsPage& owner, const char* object_name);

  // The controls from the task.
  virtual void ShowPage(const TOptionStates& states) = 0;
  // The controls into the task; false when their values were refused (the
  // task is left as it was).
  virtual bool ApplyPage() = 0;

 protected:
  TBackupForm& Form();
  TBackupTaskData& Task();
  TBackupFormView& View();
  // A control of the page was changed by the user.
  void OptionsChange();

  TOtherOptionsPage& owner_;
};

}  // namespace sv
