// The controls the log dialog and the editor's log pages share: the four
// level buttons with the warning / print / summary boxes, and the choice
// between the default log file and a task's own one.
#pragma once

#include <array>
#include <functional>

#include <QString>

#include "backup/tasks/log_options.h"

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace sv {

// "Off", "Short", "Long", "Verbose" as rbLevel0..3 in `group`.
void AddLogLevelButtons(QGroupBox& group, std::array<QRadioButton*, 4>& rbLevel);

struct TLogOptionBoxes {
  QCheckBox* cbWarning;
  QCheckBox* cbPrint;
  QCheckBox* cbErrSummary;
};
// The three option boxes (the warning box gets its text from the level).
TLogOptionBoxes AddLogOptionBoxes(QBoxLayout& into, const QString& print_text);

// Puts a level's view on the controls.
void ShowLogLevelView(const TLogLevelView& v, const std::array<QRadioButton*, 4>& rbLevel,
                      QGroupBox& options, const TLogOptionBoxes& boxes);

struct TLogFileControls {
  QRadioButton* rbDefLog;
  QRadioButton* rbTaskLog;
  QLineEdit* edLogname;
  QToolButton* btLogPh;
  QToolButton* btLogReset;
  QCheckBox* cbDelLog;
};
// The default / own log choice, the name with its placeholder and reset
// buttons and "Delete previous log entries"; `inserted` runs after a
// placeholder went into the name.
TLogFileControls AddLogFileControls(QBoxLayout& into, std::function<void()> inserted);

// Enables what belongs to an own log file.
void EnableOwnLog(const TLogFileControls& c, bool own);

}  // namespace sv
