/*
 * Builds the log widgets shared by several log views and hands them back as raw pointers in plain
 * structs. The widgets get their parent once the layouts they were added to are installed on a
 * widget. ShowLogLevelView and EnableOwnLog only update those controls and never read them back,
 * so storing the choices stays with the caller.
 */
#include "backup/tasks/forms/log_controls.h"

#include <string>
#include <string_view>

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "backup/tasks/forms/view_support.h"
#include "foundation/bu_consts.h"

namespace sv {

using namespace view;

void AddLogLevelButtons(QGroupBox& group, std::array<QRadioButton*, 4>& rbLevel) {
  // Installs a new layout on the group, so the group must not have one yet; Qt refuses a second
  // layout.
  auto* levels = new QHBoxLayout(&group);
  const char* names[] = {"Off", "Short", "Long", "Verbose"};
  for (int i = 0; i < 4; ++i) {
    rbLevel[i] = new QRadioButton(Tr(names[i]));
    rbLevel[i]->setObjectName(QString("rbLevel%1").arg(i));
    levels->addWidget(rbLevel[i]);
  }
  levels->addStretch(1);
}

TLogOptionBoxes AddLogOptionBoxes(QBoxLayout& into, const QString& print_text) {
  TLogOptionBoxes b;
  // Left without text: ShowLogLevelView sets it, since its wording depends on the level.
  b.cbWarning = new QCheckBox;
  b.cbWarning->setObjectName("cbWarning");
  b.cbPrint = new QCheckBox(print_text);
  b.cbPrint->setObjectName("cbPrint");
  b.cbErrSummary = new QCheckBox(Tr("Error summary"));
  b.cbErrSummary->setObjectName("cbErrSummary");
  for (QCheckBox* box : {b.cbWarning, b.cbPrint, b.cbErrSummary}) into.addWidget(box);
  return b;
}

void ShowLogLevelView(const TLogLevelView& v, const std::array<QRadioButton*, 4>& rbLevel,
                      QGroupBox& options, const TLogOptionBoxes& boxes) {
  // v.Level indexes the four buttons directly and has to be 0..3.
  rbLevel[v.Level]->setChecked(true);
  options.setVisible(v.OptionsVisible);
  boxes.cbPrint->setChecked(v.PrintChecked);
  boxes.cbWarning->setText(v.WarningIsSkipped ? Tr("Show skipped files in log")
                                              : Tr("Show warnings and detailed error messages"));
  boxes.cbWarning->setVisible(v.WarningVisible);
  boxes.cbWarning->setChecked(v.WarningChecked);
  boxes.cbErrSummary->setVisible(v.SummaryVisible);
  boxes.cbErrSummary->setChecked(v.SummaryChecked);
}

TLogFileControls AddLogFileControls(QBoxLayout& into, std::function<void()> inserted) {
  TLogFileControls c;
  c.rbDefLog = new QRadioButton(Tr("Use default log file"));
  c.rbDefLog->setObjectName("rbDefLog");
  c.rbTaskLog = new QRadioButton(Tr("Use following log file for current task"));
  c.rbTaskLog->setObjectName("rbTaskLog");
  into.addWidget(c.rbDefLog);
  into.addWidget(c.rbTaskLog);
  auto* name_row = new QHBoxLayout;
  c.edLogname = new QLineEdit;
  c.edLogname->setObjectName("edLogname");
  c.edLogname->setToolTip(Tr("Name of log file"));
  c.btLogPh = new QToolButton;
  c.btLogPh->setObjectName("btLogPh");
  c.btLogPh->setText("%");
  c.btLogPh->setToolTip(Tr("Insert placeholder"));
  c.btLogPh->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(c.btLogPh);
  QLineEdit* edit = c.edLogname;
  // Each placeholder becomes a menu action that inserts its text at the edit's cursor and then
  // runs `inserted`. The edit is the connection's context, so the connection ends with it.
  for (std::string_view p : LogPlaceholders) {
    QAction* a = menu->addAction(Q(std::string(p)));
    QObject::connect(a, &QAction::triggered, edit, [edit, p, inserted] {
      edit->insert(Q(std::string(p)));
      inserted();
    });
  }
  c.btLogPh->setMenu(menu);
  c.btLogReset = new QToolButton;
  c.btLogReset->setObjectName("btLogReset");
  c.btLogReset->setText("T");
  c.btLogReset->setToolTip(Tr("Set to name of task"));
  name_row->addWidget(c.edLogname, 1);
  name_row->addWidget(c.btLogPh);
  name_row->addWidget(c.btLogReset);
  into.addLayout(name_row);
  c.cbDelLog = new QCheckBox(Tr("Delete previous log entries"));
  c.cbDelLog->setObjectName("cbDelLog");
  into.addWidget(c.cbDelLog);
  return c;
}

// The radio buttons and the reset button keep their state; only the name, the placeholder menu and
// the delete box follow the choice.
void EnableOwnLog(const TLogFileControls& c, bool own) {
  c.edLogname->setEnabled(own);
  c.btLogPh->setEnabled(own);
  c.cbDelLog->setEnabled(own);
}

}  // namespace sv
