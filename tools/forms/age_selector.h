// TAgeSelector: the "Age of files" group of the verify and restore windows:
// "All", "All before", "All since", "All older than", "All newer than",
// "Only this date", the count with its unit (days, weeks, months, years)
// and the date. Its value is the age mode of the task files (0-11: 0 all, 1
// before, 2 since, 3/5/7/9 older than N days/weeks/months/years, 4/6/8/10
// newer than, 11 only the date).
#pragma once

#include <QGroupBox>

#include "foundation/date_time.h"

class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;

namespace sv {

class TAgeSelector : public QGroupBox {
  Q_OBJECT

 public:
  explicit TAgeSelector(QWidget* parent = nullptr);

  void SetValues(int age_mode, int count, TDateTime date);
  int AgeMode() const;
  int Count() const;
  TDateTime Date() const;

 private:
  void UpdateEnabled();

  QRadioButton* all_;
  QRadioButton* before_;
  QRadioButton* since_;
  QRadioButton* older_;
  QRadioButton* newer_;
  QRadioButton* only_;
  QSpinBox* count_;
  QComboBox* unit_;
  QDateEdit* date_;
};

// A task date (whole days) and the date edit's value.
QDate ToQDate(TDateTime date);
TDateTime FromQDate(const QDate& date);

}  // namespace sv
