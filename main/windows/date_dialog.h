// TSelectDateDialog: a fixed day or a count of days, weeks, months or years
// back from now (a TDateSelection). The relative page shows the resulting
// day ("< 2024-06-01"); the rule is the core's (main/date_selection.h).
#pragma once

#include <QString>

#include "foundation/bu_consts.h"
#include "ui/text_input_dialogs.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace sv {

class TSelectDateDialog : public TOkCancelDialog {
 public:
  explicit TSelectDateDialog(QWidget* parent = nullptr);

  // Fills the controls from `sel`; places the dialog at `pos` (kept on
  // screen) with `title` as its caption.
  void Prepare(QPoint pos, const QString& title, const TDateSelection& sel);
  // The selection as the controls say (whole days for the fixed date).
  TDateSelection Collect(const TDateSelection& sel) const;
  // Runs the dialog; on OK `sel` takes what was chosen and the result is
  // true. Cancel leaves `sel` unchanged.
  bool Execute(QPoint pos, const QString& title, TDateSelection& sel);

  QRadioButton* rbFixed;
  QRadioButton* rbRelative;
  QStackedWidget* pcDate;
  QDateEdit* dpDate;
  QSpinBox* reCount;
  QComboBox* cbTimeUnit;
  QLabel* laDate;

 private:
  void ShowPage(bool relative);
  void UpdateLabel();
};

// Creates the dialog, runs it, frees it.
bool SelectDate(QPoint pos, const QString& title, TDateSelection& sel, QWidget* parent = nullptr);

}  // namespace sv
