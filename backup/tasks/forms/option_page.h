// TOptionPage: one page of the task editor's options. A page shows the
// task held by the core and the option states the core's rules computed;
// a widget that changes the task writes into the core's task and calls
// Changed, which applies the rules to the task and shows every page again.
// No page decides by itself what is enabled, shown or forced.
#pragma once

#include <QWidget>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/option_rules.h"

namespace sv {

class TBackupFormView;

class TOptionPage : public QWidget {
 public:
  explicit TOptionPage(TBackupFormView& view, QWidget* parent = nullptr);

  // Fills the widgets from the task and mirrors the states (the widgets'
  // signals change nothing meanwhile).
  void Show(const TOptionStates& states);

 protected:
  virtual void Fill(const TOptionStates& states) = 0;
  TBackupForm& Form();
  TBackupTaskData& Task();
  // The task was changed through a widget of this page.
  void Changed();
  bool Filling() const;

  TBackupFormView& view_;
};

// Mirrors one rule state on a widget.
void ShowState(QWidget* widget, const TOptionState& state);

}  // namespace sv
