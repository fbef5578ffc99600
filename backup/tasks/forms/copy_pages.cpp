// The pages "Copy settings", "Copy time out", "Copy priority" and
// "Transfer speed" of the option list.
#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/option_page.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

namespace {

// Buffer sizes in KiB.
constexpr int kMinBufferKiB = 64;
// The FTP upper limit is lower; SetBufferLimit swaps between the two maxima by destination.
constexpr int kMaxFtpBufferKiB = 16384;
// 524288 KiB is 512 MiB.
constexpr int kMaxBufferKiB = 524288;
// Copy priorities of the radio buttons, in their order.
constexpr std::array<int32_t, 5> kPriorities{3, 1, 2, 4, 5};

// Makes an unparented spin box with range, step, group separators and right alignment; it gets a
// parent once added to a layout.
QSpinBox* Spin(const char* name, int min, int max, int step = 1) {
  auto* s = new QSpinBox;
  s->setObjectName(name);
  s->setRange(min, max);
  s->setSingleStep(step);
  s->setGroupSeparatorShown(true);
  s->setAlignment(Qt::AlignRight);
  return s;
}

}  // namespace

TCopySettingsPage::TCopySettingsPage(TOtherOptionsPage& owner)
    : TMiscOptionPage(owner, "tsCopySettings") {
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  lbBuffer = new QLabel;
  lbBuffer->setObjectName("lbBuffer");
  reBuffer = Spin("reBuffer", kMinBufferKiB, kMaxBufferKiB, 64);
  // Only a start value; ShowPage replaces it from the task.
  reBuffer->setValue(4096);
  reBuffer->setSuffix(" KiB");
  lbBuffer->setBuddy(reBuffer);
  row->addWidget(lbBuffer);
  row->addWidget(reBuffer);
  bbBufReset = new QPushButton(Tr("Reset to default value"));
  bbBufReset->setObjectName("bbBufReset");
  row->addWidget(bbBufReset);
  row->addStretch(1);
  v->addLayout(row);
  cbWriteCache = new QCheckBox(Tr("Use Windows write cache"));
  cbWriteCache->setObjectName("cbWriteCache");
  cbNoAttributes = new QCheckBox(Tr("Do not copy file attributes"));
  cbNoAttributes->setObjectName("cbNoAttributes");
  v->addWidget(cbWriteCache);
  v->addWidget(cbNoAttributes);
  v->addStretch(1);

  // Every edit on the page reports through OptionsChange.
  connect(reBuffer, &QSpinBox::valueChanged, this, [this] { OptionsChange(); });
  connect(cbWriteCache, &QCheckBox::clicked, this, [this] { OptionsChange(); });
  connect(cbNoAttributes, &QCheckBox::clicked, this, [this] { OptionsChange(); });
  connect(bbBufReset, &QPushButton::clicked, this, [this] {
    // The program defaults are in bytes, hence the division by 1024; e.g. a BufferSize of 8388608
    // shows as 8192 KiB. SetBufferLimit runs first so the maximum matches the destination before
    // the value is set, because QSpinBox clamps setValue to its current range.
    const TSvCopySettings& defaults = TSuiteGlobals::Current().ProgramSettings.CopySettings;
    SetBufferLimit();
    reBuffer->setValue((Task().BuFtp ? defaults.FTPBufferSize : defaults.BufferSize) / 1024);
    OptionsChange();
  });
}

// Label text and maximum both follow Task().BuFtp; call it before setting a value.
void TCopySettingsPage::SetBufferLimit() {
  const bool ftp = Task().BuFtp;
  lbBuffer->setText(ftp ? Tr("Size of FTP buffer:") : Tr("Size of Windows buffer:"));
  reBuffer->setMaximum(ftp ? kMaxFtpBufferKiB : kMaxBufferKiB);
}

void TCopySettingsPage::ShowPage(const TOptionStates& st) {
  const TBackupTaskData& t = Task();
  SetBufferLimit();
  // Bytes become whole KiB, dropping the remainder, and are capped at the maximum: 100000 bytes
  // shows 97 KiB, and 33554432 bytes on FTP shows 16384 instead of 32768.
  reBuffer->setValue(std::min(t.TaskBufferSize / 1024, reBuffer->maximum()));
  // The box is the inverse of NoWriteCache.
  cbWriteCache->setChecked(!t.NoWriteCache);
  ShowState(cbWriteCache, st.WriteCache);
  cbNoAttributes->setChecked(t.CopyNoAttributes);
  ShowState(cbNoAttributes, st.NoAttributes);
}

bool TCopySettingsPage::ApplyPage() {
  TBackupTaskData& t = Task();
  // Written back as KiB times 1024, so a stored 100000 bytes becomes 99328 after an apply, and a
  // value capped on display is stored at the cap.
  t.TaskBufferSize = reBuffer->value() * 1024;
  t.NoWriteCache = !cbWriteCache->isChecked();
  t.CopyNoAttributes = cbNoAttributes->isChecked();
  return true;
}

// Time-out 0 to 3600 seconds in steps of 10, with 0 shown as the special text; the count ranges 1
// to 1000.
TTimeoutPage::TTimeoutPage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsTimeout") {
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  reTimeout = Spin("reTimeout", 0, 3600, 10);
  reTimeout->setSuffix(" s");
  reTimeout->setSpecialValueText(Tr("No time-out detection"));
  reTimeoutMax = Spin("reTimeoutMax", 1, 1000);
  form->addRow(Tr("Time out for copying:"), reTimeout);
  form->addRow(Tr("Maximum number of time outs:"), reTimeoutMax);
  v->addLayout(form);
  v->addStretch(1);
  // The count matters only with a time-out, also while it is being typed.
  connect(reTimeout, &QSpinBox::valueChanged, this, [this](int value) {
    reTimeoutMax->setEnabled(value != 0);
    OptionsChange();
  });
  connect(reTimeoutMax, &QSpinBox::valueChanged, this, [this] { OptionsChange(); });
}

void TTimeoutPage::ShowPage(const TOptionStates&) {
  reTimeout->setValue(Task().CopyTimeout);
  reTimeoutMax->setValue(Task().TimeOutMax);
  // Set directly because QSpinBox emits valueChanged only when the value changes, so the handler
  // may not run here.
  reTimeoutMax->setEnabled(reTimeout->value() != 0);
}

bool TTimeoutPage::ApplyPage() {
  // The count is stored even while its box is disabled.
  Task().CopyTimeout = reTimeout->value();
  Task().TimeOutMax = reTimeoutMax->value();
  return true;
}

// The radio buttons follow kPriorities index by index, so names, buttons and numbers must stay in
// the same order.
TPriorityPage::TPriorityPage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsPriority") {
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox(Tr("Priority of copy process"));
  group->setObjectName("rgPriority");
  auto* g = new QVBoxLayout(group);
  const char* names[] = {"Normal", "Very low", "Low", "High", "Very high"};
  // names is indexed by the same i, so it needs at least as many entries as rbPriority.
  for (size_t i = 0; i < rbPriority.size(); ++i) {
    rbPriority[i] = new QRadioButton(Tr(names[i]));
    rbPriority[i]->setObjectName(QString("rbPriority%1").arg(i));
    g->addWidget(rbPriority[i]);
    // The buttons share the group box as parent, so Qt's auto-exclusivity keeps one checked at a
    // time.
    connect(rbPriority[i], &QRadioButton::clicked, this, [this] { OptionsChange(); });
  }
  v->addWidget(group);
  cbReduceCpu = new QCheckBox(Tr("Reduce CPU usage"));
  cbReduceCpu->setObjectName("cbReduceCpu");
  v->addWidget(cbReduceCpu);
  v->addStretch(1);
  connect(cbReduceCpu, &QCheckBox::clicked, this, [this] { OptionsChange(); });
}

void TPriorityPage::ShowPage(const TOptionStates&) {
  // A priority the list does not offer shows as "Normal".
  size_t index = 0;
  // Starts at 1 because index 0 is the fallback: a TaskPriority of 4 selects index 3, while an
  // unlisted 7 leaves index 0.
  for (size_t i = 1; i < kPriorities.size(); ++i)
    if (kPriorities[i] == Task().TaskPriority) index = i;
  rbPriority[index]->setChecked(true);
  // The box is the inverse of FullSpeed.
  cbReduceCpu->setChecked(!Task().FullSpeed);
}

bool TPriorityPage::ApplyPage() {
  // Takes the value of the checked button; with none checked TaskPriority keeps its old value.
  for (size_t i = 0; i < kPriorities.size(); ++i)
    if (rbPriority[i]->isChecked()) Task().TaskPriority = kPriorities[i];
  Task().FullSpeed = !cbReduceCpu->isChecked();
  return true;
}

TSpeedPage::TSpeedPage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsSpeed") {
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  // 0 to 500000 in steps of 100, with 0 shown as "Maximum".
  reSpeed = Spin("reSpeed", 0, 500000, 100);
  reSpeed->setSuffix(" kByte/s");
  reSpeed->setSpecialValueText(Tr("Maximum"));
  form->addRow(Tr("Maximum transfer speed:"), reSpeed);
  v->addLayout(form);
  auto* hint = new QLabel(Tr("0 = maximum speed"));
  hint->setWordWrap(true);
  v->addWidget(hint);
  v->addStretch(1);
  connect(reSpeed, &QSpinBox::valueChanged, this, [this] { OptionsChange(); });
}

void TSpeedPage::ShowPage(const TOptionStates&) { reSpeed->setValue(Task().MaxRate); }

bool TSpeedPage::ApplyPage() {
  // Stored as the number in the box, in the unit of its suffix.
  Task().MaxRate = reSpeed->value();
  return true;
}

}  // namespace sv
