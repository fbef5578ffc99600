/*
 * Builds and runs the file-comparison settings dialog: a top panel with four mode radio buttons
 * and a centre panel with the tolerance edit and the one-hour checkbox. Prepare loads the values,
 * hides the mode panel (or only the size-based modes), resizes the dialog and places it. Execute
 * calls Prepare, runs the dialog modally and writes the values back only on OK. The two free
 * functions create a parentless dialog for each call and let it go when they return.
 */
#include "ui/time_compare_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/number_edits.h"
#include "ui/range_field.h"
#include "ui/win_utils.h"

namespace sv {

// Any mode outside 1..3 becomes 0, so the result can index the four-button array in Prepare; for
// example 7 or -1 both select rbNewer.
int NormalizeCompareMode(int mode) { return mode >= 1 && mode <= 3 ? mode : 0; }

// Clamps in 64 bits before narrowing, so an edit value of 10000000000 gives 7200 rather than a
// wrapped int, and 0 gives 1.
int ClampTimeDiff(int64_t seconds) {
  return static_cast<int>(std::clamp<int64_t>(seconds, kTimeDiffMin, kTimeDiffMax));
}

TTimeCompareDialog::TTimeCompareDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      pnTop(new QWidget(this)),
      gbMode(new QGroupBox(DlgText("Compare mode"), pnTop)),
      rbNewer(new QRadioButton(DlgText("Backup only files with newer timestamps"), gbMode)),
      rbExact(new QRadioButton(DlgText("Backup all files with differing timestamps"), gbMode)),
      rbTimeSize(new QRadioButton(
          DlgText("Backup all files with differing timestamps or differing sizes"), gbMode)),
      rbSizeOnly(new QRadioButton(
          DlgText("Backup all files with differing sizes, ignore timsteamps"), gbMode)),
      pnCenter(new QWidget(this)),
      cbDstIgnore(new QCheckBox(DlgText("Ignore 1 hour winter/summer time difference"), pnCenter)) {
  setObjectName("TimeCompareDialog");
  setWindowTitle(DlgText("Settings for file comparison"));
  pnTop->setObjectName("pnTop");
  pnCenter->setObjectName("pnCenter");
  rbNewer->setObjectName("rbNewer");
  rbExact->setObjectName("rbExact");
  rbTimeSize->setObjectName("rbTimeSize");
  rbSizeOnly->setObjectName("rbSizeOnly");
  cbDstIgnore->setObjectName("cbDstIgnore");
  auto* modes = new QVBoxLayout(gbMode);
  for (QRadioButton* b : {rbNewer, rbExact, rbTimeSize, rbSizeOnly}) modes->addWidget(b);
  auto* top = new QVBoxLayout(pnTop);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(gbMode);

  auto* group = new QGroupBox(DlgText("Timestamp comparison"), pnCenter);
  auto* label = new QLabel(DlgText("Time comparison tolerance in s:"), group);
  const TRangeField field =
      MakeRangeField(group, "reTimeDiff", kTimeDiffMin, kTimeDiffMax, kTimeDiffInitial);
  // Only the edit is kept as a member; the Holder is what goes into the layout.
  reTimeDiff = field.Edit;
  reTimeDiff->setToolTip(DlgText("Number of seconds"));
  label->setBuddy(reTimeDiff);
  // The checkbox is created under pnCenter and moved into the group box here so that the group's
  // layout can hold it.
  cbDstIgnore->setParent(group);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(field.Holder);
  row->addStretch();
  auto* inner = new QVBoxLayout(group);
  inner->addLayout(row);
  inner->addWidget(cbDstIgnore);
  auto* center = new QVBoxLayout(pnCenter);
  center->setContentsMargins(0, 0, 0, 0);
  center->addWidget(group);
  // The panels are added before AddButtonRow, so the OK/Cancel row ends up below them.
  layout()->addWidget(pnTop);
  layout()->addWidget(pnCenter);
  AddButtonRow();
  // With a fixed size constraint the dialog always takes its size hint, so hiding pnTop or two
  // radio buttons in Prepare shrinks it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  AddHintKey(*this);
}

// Reads through ClampTimeDiff, so an empty field or a typed 0 still returns 1.
int TTimeCompareDialog::Tolerance() const { return ClampTimeDiff(reTimeDiff->Value()); }

int TTimeCompareDialog::SelectedMode() const {
  // The first checked button in the order Exact, TimeSize, SizeOnly decides; with none of them
  // checked the mode is 0.
  return rbExact->isChecked() ? 1 : rbTimeSize->isChecked() ? 2 : rbSizeOnly->isChecked() ? 3 : 0;
}

void TTimeCompareDialog::Prepare(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp,
                                 int AMode, int ADiff, bool ADlSt) {
  reTimeDiff->SetValue(ADiff);
  cbDstIgnore->setChecked(ADlSt);
  pnTop->setVisible(IsBackup);
  rbTimeSize->setVisible(IsBackup && !NoSzComp);
  rbSizeOnly->setVisible(IsBackup && !NoSzComp);
  // Without a backup the hidden rbNewer is still checked, so SelectedMode returns 0.
  if (!IsBackup) AMode = 0;
  QRadioButton* buttons[] = {rbNewer, rbExact, rbTimeSize, rbSizeOnly};
  // The four buttons share the parent gbMode and are auto-exclusive, so checking one unchecks the
  // previous choice.
  buttons[NormalizeCompareMode(AMode)]->setChecked(true);
  // The size is updated before SetFormPosition so that placement and the on-screen fit use the
  // height after panels are hidden.
  adjustSize();
  SetFormPosition(*this, APos, BottomPos);
}

bool TTimeCompareDialog::Execute(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp,
                                 int& AMode, int& ADiff, bool& ADlSt) {
  Prepare(APos, BottomPos, IsBackup, NoSzComp, AMode, ADiff, ADlSt);
  // This write goes to the caller's variable as well, so outside a backup AMode is 0 even after
  // Cancel.
  if (!IsBackup) AMode = 0;
  // On Cancel the function returns here, before ADiff and ADlSt are written.
  if (exec() != QDialog::Accepted) return false;
  ADiff = Tolerance();
  ADlSt = cbDstIgnore->isChecked();
  AMode = SelectedMode();
  return true;
}

bool TTimeCompareDialog::Execute(QPoint APos, int& ADiff, bool& ADlSt) {
  int mode = 0;
  return Execute(APos, false, false, false, mode, ADiff, ADlSt);
}

bool ShowFileCompareDialog(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp, int& AMode,
                           int& ADiff, bool& ADlSt) {
  // The dialog has no parent, so kCenterOnMainForm would centre it on its screen.
  TTimeCompareDialog dialog;
  return dialog.Execute(APos, BottomPos, IsBackup, NoSzComp, AMode, ADiff, ADlSt);
}

bool ShowTimeToleranceDialog(QPoint APos, int& ADiff, bool& ADlSt) {
  TTimeCompareDialog dialog;
  return dialog.Execute(APos, ADiff, ADlSt);
}

}  // namespace sv
