// The age group of the verify and restore windows.
#include "tools/forms/age_selector.h"

#include <cmath>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>

#include "foundation/translate.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Day 0 of the task dates (30 Dec 1899).
const QDate kEpoch(1899, 12, 30);
}  // namespace

// Only whole days are kept: std::floor drops the time of day, so 45000.75 and 45000.0 both give
// day 45000 after the epoch. A value such as -0.5 floors to -1, which is 29 Dec 1899.
QDate ToQDate(TDateTime date) { return kEpoch.addDays(static_cast<qint64>(std::floor(date))); }

// The result is a whole number of days with no time part. kEpoch itself gives 0, and a date before
// it gives a negative value.
TDateTime FromQDate(const QDate& date) { return static_cast<TDateTime>(kEpoch.daysTo(date)); }

TAgeSelector::TAgeSelector(QWidget* parent) : QGroupBox(Q(_("Age of files")), parent) {
  auto* grid = new QGridLayout(this);
  all_ = new QRadioButton(Q(_("All")));
  older_ = new QRadioButton(Q(_("All older than")));
  newer_ = new QRadioButton(Q(_("All newer than")));
  before_ = new QRadioButton(Q(_("All before")));
  since_ = new QRadioButton(Q(_("All since")));
  only_ = new QRadioButton(Q(_("Only this date")));
  count_ = new QSpinBox;
  // The count is shared by "older than" and "newer than". Its unit comes from unit_.
  count_->setRange(0, 9999);
  count_->setToolTip(Q(_("Enter number of ")) + Q(_("days")));
  unit_ = new QComboBox;
  unit_->addItems({Q(_("days")), Q(_("weeks")), Q(_("months")), Q(_("years"))});
  date_ = new QDateEdit;
  date_->setCalendarPopup(true);
  // The date may lie up to a year in the future.
  date_->setMaximumDate(QDate::currentDate().addDays(365));
  date_->setDate(QDate::currentDate());
  grid->addWidget(all_, 0, 0);
  grid->addWidget(older_, 1, 0);
  grid->addWidget(newer_, 2, 0);
  grid->addWidget(count_, 1, 1, 2, 1, Qt::AlignVCenter);
  grid->addWidget(unit_, 1, 2, 2, 1, Qt::AlignVCenter);
  grid->addWidget(before_, 0, 3);
  grid->addWidget(since_, 1, 3);
  grid->addWidget(only_, 2, 3);
  grid->addWidget(date_, 1, 4, 2, 1, Qt::AlignVCenter);
  grid->setColumnStretch(5, 1);
  all_->setChecked(true);
  for (QRadioButton* r : {all_, older_, newer_, before_, since_, only_})
    connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  connect(unit_, &QComboBox::currentIndexChanged, this, [this](int unit) {
    count_->setToolTip(Q(_("Enter number of ")) + unit_->itemText(unit));
  });
  UpdateEnabled();
}

void TAgeSelector::UpdateEnabled() {
  const bool period = older_->isChecked() || newer_->isChecked();
  count_->setEnabled(period);
  unit_->setEnabled(period);
  date_->setEnabled(before_->isChecked() || since_->isChecked() || only_->isChecked());
}

void TAgeSelector::SetValues(int age_mode, int count, TDateTime date) {
  count_->setValue(count);
  date_->setDate(date > 0 ? ToQDate(date) : QDate::currentDate());
  // Modes 3 to 10 come in pairs per unit, with the odd mode meaning "older than". For example,
  // mode 8 gives unit (8-3)/2 = 2, which is months, and because 8 is even it selects "newer than".
  if (age_mode >= 3 && age_mode <= 10) {
    unit_->setCurrentIndex((age_mode - 3) / 2);
    (age_mode % 2 == 1 ? older_ : newer_)->setChecked(true);
  } else {
    // Any other value, including out-of-range ones such as 12 or -1, falls back to "All".
    QRadioButton* r = age_mode == 1 ? before_ : age_mode == 2 ? since_ : age_mode == 11 ? only_ : all_;
    r->setChecked(true);
  }
  // Called directly because setChecked on a button that is already checked emits no toggled
  // signal.
  UpdateEnabled();
}

int TAgeSelector::AgeMode() const {
  // This is the inverse of SetValues. For example, "older than" with months (unit index 2) gives 3
  // + 4 = 7.
  if (older_->isChecked()) return 3 + 2 * unit_->currentIndex();
  if (newer_->isChecked()) return 4 + 2 * unit_->currentIndex();
  if (before_->isChecked()) return 1;
  if (since_->isChecked()) return 2;
  if (only_->isChecked()) return 11;
  return 0;
}

int TAgeSelector::Count() const { return count_->value(); }

TDateTime TAgeSelector::Date() const { return FromQDate(date_->date()); }

}  // namespace sv
