#include "backup/tasks/forms/option_page.h"

#include "backup/tasks/forms/backup_form_view.h"

namespace sv {

TOptionPage::TOptionPage(TBackupFormView& view, QWidget* parent) : QWidget(parent), view_(view) {}

void TOptionPage::Show(const TOptionStates& states) {
  TBackupFormView::TFillGuard fill(view_);
  Fill(states);
}

TBackupForm& TOptionPage::Form() { return view_.Form(); }
TBackupTaskData& TOptionPage::Task() { return view_.Form().Task; }
bool TOptionPage::Filling() const { return view_.Filling(); }

void TOptionPage::Changed() {
  if (view_.Filling()) return;
  // The rules may force other options on or off: the task takes them
  // before anything is shown or stored.
  Form().ApplyOptionRules();
  view_.Changed();
}

void ShowState(QWidget* widget, const TOptionState& state) {
  widget->setEnabled(state.Enabled);
  widget->setVisible(state.Visible);
}

}  // namespace sv
