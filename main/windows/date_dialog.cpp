/*
 * Runs a dialog that picks either a fixed day or a count of days, weeks, months or years back from
 * now. A pair of radio buttons switches a stacked widget between a date edit (page 0) and a count
 * with a unit (page 1). Prepare fills the controls from a TDateSelection, Collect reads them back
 * into a copy, and Execute joins both around exec(). The unit's combo index plus one is the
 * selection's Mode, so Mode 0 always means the fixed page.
 */
#include "main/windows/date_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/date_time.h"
#include "foundation/translate.h"
#include "main/date_selection.h"
#include "ui/dialog_support.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

QString T(const char* text) { return QString::fromStdString(_(text)); }

QDate ToQDate(TDateTime dt) {
  int y, m, d;
  // DecodeDate keeps only year, month and day, so any time of day in dt is lost.
  DecodeDate(dt, y, m, d);
  return QDate(y, m, d);
}

// EncodeDate gives midnight of the chosen day, which is the whole-day value Collect stores.
TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

}  // namespace

TSelectDateDialog::TSelectDateDialog(QWidget* parent) : TOkCancelDialog(parent) {
  setObjectName("SelectDateDialog");
  auto* box = static_cast<QVBoxLayout*>(layout());
  auto* modes = new QHBoxLayout;
  rbFixed = new QRadioButton(T("Fixed date"), this);
  rbRelative = new QRadioButton(T("Relative date"), this);
  rbFixed->setObjectName("rbFixed");
  rbRelative->setObjectName("rbRelative");
  modes->addWidget(rbFixed);
  modes->addWidget(rbRelative);
  modes->addStretch();
  box->addLayout(modes);

  pcDate = new QStackedWidget(this);
  auto* tsFixed = new QWidget(pcDate);
  tsFixed->setObjectName("tsFixed");
  auto* fixed_row = new QHBoxLayout(tsFixed);
  fixed_row->addWidget(new QLabel(T("Select date:"), tsFixed));
  dpDate = new QDateEdit(tsFixed);
  dpDate->setObjectName("dpDate");
  dpDate->setCalendarPopup(true);
  dpDate->setDisplayFormat("yyyy-MM-dd");
  dpDate->setToolTip(T("Select date"));
  fixed_row->addWidget(dpDate);
  fixed_row->addStretch();
  pcDate->addWidget(tsFixed);

  auto* tsRelative = new QWidget(pcDate);
  tsRelative->setObjectName("tsRelative");
  auto* rel_row = new QHBoxLayout(tsRelative);
  reCount = new QSpinBox(tsRelative);
  reCount->setObjectName("reCount");
  // A count of zero is impossible here: Prepare's setValue of 0 is clamped up to 1.
  reCount->setRange(1, 999);
  cbTimeUnit = new QComboBox(tsRelative);
  cbTimeUnit->setObjectName("cbTimeUnit");
  cbTimeUnit->addItems({T("day(s)"), T("week(s)"), T("month(s)"), T("year(s)")});
  laDate = new QLabel(tsRelative);
  laDate->setObjectName("laDate");
  rel_row->addWidget(reCount);
  rel_row->addWidget(cbTimeUnit);
  rel_row->addSpacing(12);
  rel_row->addWidget(laDate);
  rel_row->addStretch();
  pcDate->addWidget(tsRelative);
  box->addWidget(pcDate);
  AddButtonRow();
  AddHintKey(*this);

  // Only the button that turns on acts, so one toggle pair gives one page switch.
  connect(rbFixed, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ShowPage(false);
  });
  connect(rbRelative, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ShowPage(true);
  });
  connect(reCount, &QSpinBox::valueChanged, this, [this] { UpdateLabel(); });
  connect(cbTimeUnit, &QComboBox::currentIndexChanged, this, [this] { UpdateLabel(); });
}

void TSelectDateDialog::ShowPage(bool relative) {
  pcDate->setCurrentIndex(relative ? 1 : 0);
  if (relative) UpdateLabel();
}

void TSelectDateDialog::UpdateLabel() {
  // Index 0..3 becomes the unit 1..4 that RelativeDate and Mode use. For example, weeks with a
  // count of 3 calls RelativeDate(Now(), 2, 3), and the label shows "< " followed by that day as
  // yyyy-mm-dd.
  const int unit = cbTimeUnit->currentIndex() + 1;
  reCount->setToolTip(T("Number of ") + cbTimeUnit->currentText());
  const TDateTime day = RelativeDate(Now(), unit, reCount->value());
  laDate->setText("< " + QString::fromStdString(FormatDateTime("yyyy-mm-dd", day)));
}

void TSelectDateDialog::Prepare(QPoint pos, const QString& title, const TDateSelection& sel) {
  setWindowTitle(title);
  // A Mode outside 1..4 leaves the combo on its current unit.
  if (sel.Mode > 0 && sel.Mode <= 4) cbTimeUnit->setCurrentIndex(sel.Mode - 1);
  reCount->setValue(sel.Count);
  // A stored date of 1 or less is replaced by today, so the date edit never opens on that value.
  dpDate->setDate(ToQDate(sel.Date > 1 ? sel.Date : Today()));
  // setChecked emits toggled only when the check changes, so ShowPage is called directly to set
  // the page in every case.
  if (sel.Mode == 0) {
    rbFixed->setChecked(true);
    ShowPage(false);
  } else {
    rbRelative->setChecked(true);
    ShowPage(true);
  }
  // The label is brought up to date even on the fixed page, so it is right when the user switches
  // pages.
  UpdateLabel();
  adjustSize();
  SetFormPosition(*this, pos);
}

TDateSelection TSelectDateDialog::Collect(const TDateSelection& sel) const {
  // Starting from the given selection keeps any field the dialog does not show.
  TDateSelection out = sel;
  out.Mode = pcDate->currentIndex() == 0 ? 0 : cbTimeUnit->currentIndex() + 1;
  out.Count = reCount->value();
  out.Date = FromQDate(dpDate->date());
  return out;
}

bool TSelectDateDialog::Execute(QPoint pos, const QString& title, TDateSelection& sel) {
  Prepare(pos, title, sel);
  if (exec() != QDialog::Accepted) return false;
  sel = Collect(sel);
  return true;
}

bool SelectDate(QPoint pos, const QString& title, TDateSelection& sel, QWidget* parent) {
  TSelectDateDialog dialog(parent);
  return dialog.Execute(pos, title, sel);
}

}  // namespace sv
