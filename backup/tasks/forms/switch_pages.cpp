// The pages of the option list that hold one or two switches of the task:
// "Timestamp file", "Skip directories", "Scan directories", "Status
// display" and "Removable media".
#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

// Pages of the option list that each hold switches of the task. TSwitchPage binds one checkbox to
// a bool member of TBackupTaskData through a member pointer, so a single class serves several
// pages. ShowPage copies the field into the box, and ApplyPage writes it back and runs the
// optional applied callback. TStatusDisplayPage does the same by hand for two fields. Clicks only
// call OptionsChange; the task itself changes only in ApplyPage.
TSwitchPage::TSwitchPage(TOtherOptionsPage& owner, const char* object_name, const char* box_name,
                         const char* caption, bool TBackupTaskData::*field,
                         std::function<void()> applied)
    : TMiscOptionPage(owner, object_name), field_(field), applied_(std::move(applied)) {
  auto* v = new QVBoxLayout(this);
  cbSwitch = new QCheckBox(Tr(caption));
  cbSwitch->setObjectName(box_name);
  v->addWidget(cbSwitch);
  v->addStretch(1);
  connect(cbSwitch, &QCheckBox::clicked, this, [this] { OptionsChange(); });
}

void TSwitchPage::ShowPage(const TOptionStates&) { cbSwitch->setChecked(Task().*field_); }

// ApplyPage cannot fail; the callback runs after the field is written, so it sees the new value.
bool TSwitchPage::ApplyPage() {
  Task().*field_ = cbSwitch->isChecked();
  if (applied_) applied_();
  return true;
}

TStatusDisplayPage::TStatusDisplayPage(TOtherOptionsPage& owner)
    : TMiscOptionPage(owner, "tsStatusDisplay") {
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox(Tr("Power options"));
  auto* g = new QVBoxLayout(group);
  cbDisplayOff = new QCheckBox(Tr("Allow the display to be switched off during backup"));
  cbDisplayOff->setObjectName("cbDisplayOff");
  cbShowErrors = new QCheckBox(Tr("Show list of errors during backup"));
  cbShowErrors->setObjectName("cbShowErrors");
  g->addWidget(cbDisplayOff);
  g->addWidget(cbShowErrors);
  v->addWidget(group);
  v->addStretch(1);
  for (QCheckBox* b : {cbDisplayOff, cbShowErrors})
    connect(b, &QCheckBox::clicked, this, [this] { OptionsChange(); });
}

void TStatusDisplayPage::ShowPage(const TOptionStates&) {
  cbDisplayOff->setChecked(Task().DisplayOff);
  cbShowErrors->setChecked(Task().ShowErrors);
}

bool TStatusDisplayPage::ApplyPage() {
  // Bit 0x80 of TaskProtMode is set only when the errors list goes from off to on; unticking the
  // box leaves the bit set.
  TBackupTaskData& t = Task();
  t.DisplayOff = cbDisplayOff->isChecked();
  // The list of errors is built from the error summary.
  if (cbShowErrors->isChecked() && !t.ShowErrors) t.TaskProtMode |= 0x80;
  t.ShowErrors = cbShowErrors->isChecked();
  return true;
}

}  // namespace sv
