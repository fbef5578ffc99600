// The pages "Filename processing" and "Junction points" of the option list.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/option_page.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/task_limits.h"

namespace sv {

using namespace view;

namespace {

// Makes a translated radio button with an object name; Check below does the same for a check box.
QRadioButton* Radio(const char* name, const char* text) {
  auto* b = new QRadioButton(Tr(text));
  b->setObjectName(name);
  return b;
}

QCheckBox* Check(const char* name, const char* text) {
  auto* b = new QCheckBox(Tr(text));
  b->setObjectName(name);
  return b;
}

}  // namespace

TFileNamePage::TFileNamePage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsFileNames") {
  auto* v = new QVBoxLayout(this);
  gbReplMode = new QGroupBox(Tr("Illegal characters in filenames"));
  gbReplMode->setObjectName("gbReplMode");
  auto* repl = new QVBoxLayout(gbReplMode);
  rbNoRepl = Radio("rbNoRepl", "Do not replace");
  repl->addWidget(rbNoRepl);
  auto* with = new QHBoxLayout;
  rbRepl = Radio("rbRepl", "Replace with");
  edReplChar = new QLineEdit("-");
  edReplChar->setObjectName("edReplChar");
  edReplChar->setMaxLength(1);
  // The field takes one character, but is given room for two wide glyphs plus 16 pixels for the
  // frame and margins.
  edReplChar->setMaximumWidth(edReplChar->fontMetrics().horizontalAdvance("WW") + 16);
  with->addWidget(rbRepl);
  with->addWidget(edReplChar);
  with->addStretch(1);
  repl->addLayout(with);
  v->addWidget(gbReplMode);

  gbCase = new QGroupBox(Tr("Change case of filenames"));
  gbCase->setObjectName("gbCase");
  auto* cases = new QHBoxLayout(gbCase);
  // The order must follow the TTextChange values, because ShowPage and ApplyPage index this array
  // by tcNone, tcLower and tcUpper.
  rbCase = {Radio("rbCaseNone", "No"), Radio("rbCaseLower", "To lower case"),
            Radio("rbCaseUpper", "To UPPER CASE")};
  for (QRadioButton* b : rbCase) {
    cases->addWidget(b);
    connect(b, &QRadioButton::clicked, this, [this] { OptionsChange(); });
  }
  cases->addStretch(1);
  v->addWidget(gbCase);
  v->addStretch(1);

  // These two handlers enable the replacement field only while "Replace with" is chosen, as
  // ShowPage does when it reads the task.
  connect(rbNoRepl, &QRadioButton::clicked, this, [this] {
    edReplChar->setEnabled(false);
    OptionsChange();
  });
  connect(rbRepl, &QRadioButton::clicked, this, [this] {
    edReplChar->setEnabled(true);
    OptionsChange();
  });
  connect(edReplChar, &QLineEdit::textEdited, this, [this] { OptionsChange(); });
}

void TFileNamePage::ShowPage(const TOptionStates& st) {
  const TBackupTaskData& t = Task();
  // An FTP task keeps the case mode in FtpPar, other tasks in FnMode; ApplyPage writes back to the
  // same field.
  const TTextChange mode = t.BuFtp ? t.FtpPar.CaseMode : t.FnMode;
  // Any mode other than tcLower or tcUpper shows as "No".
  rbCase[mode == tcLower || mode == tcUpper ? mode : tcNone]->setChecked(true);
  const bool repl = t.ReplMode == cpSimple;
  rbRepl->setChecked(repl);
  rbNoRepl->setChecked(!repl);
  // ReplChar is a single code point, so the field shows exactly one character.
  edReplChar->setText(QString::fromUcs4(&t.ReplChar, 1));
  edReplChar->setEnabled(repl);
  // The rules decide whether the replacement group is enabled or shown for this task.
  ShowState(gbReplMode, st.ReplModeGroup);
}

bool TFileNamePage::ApplyPage() {
  TBackupTaskData& t = Task();
  // Starts from the task's character, so an empty field or "Do not replace" leaves ReplChar as it
  // was.
  char32_t repl_char = t.ReplChar;
  if (rbRepl->isChecked()) {
    // An empty field keeps the character the task has.
    const QList<uint> typed = edReplChar->text().toUcs4();
    if (!typed.isEmpty()) repl_char = typed.first();
    // A character that SafeReplacementChar would change is refused; nothing has been written to
    // the task yet, so returning false leaves the task unchanged.
    if (SafeReplacementChar(repl_char) != repl_char) {
      Form().Prompts().ShowError(_("This character is not allowed in file names!"));
      edReplChar->setFocus();
      return false;
    }
  }
  // If neither "lower" nor "UPPER" is checked, tcNone is written.
  TTextChange mode = tcNone;
  if (rbCase[tcLower]->isChecked()) mode = tcLower;
  if (rbCase[tcUpper]->isChecked()) mode = tcUpper;
  // The server's names for an FTP task, the copies' names otherwise.
  (t.BuFtp ? t.FtpPar.CaseMode : t.FnMode) = mode;
  t.ReplMode = rbNoRepl->isChecked() ? cpNot : cpSimple;
  t.ReplChar = repl_char;
  return true;
}

TJunctionPage::TJunctionPage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsJunctions") {
  auto* v = new QVBoxLayout(this);
  cbIgnoreJunctions = Check("cbIgnoreJunctions", "Ignore junctions");
  cbUseJunctions = Check("cbUseJunctions", "Include files from junctions");
  cbFollowJunction = Check("cbFollowJunction", "Use junction paths");
  v->addWidget(cbIgnoreJunctions);
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(20, 0, 0, 0);
  inner->addWidget(cbUseJunctions);
  inner->addWidget(cbFollowJunction);
  v->addLayout(inner);
  v->addStretch(1);

  // Ignoring junctions clears and disables "Include files", clears "Use junction paths", and has
  // the rules judge that box again.
  connect(cbIgnoreJunctions, &QCheckBox::clicked, this, [this](bool ignore) {
    cbUseJunctions->setEnabled(!ignore);
    cbUseJunctions->setChecked(false);
    cbFollowJunction->setChecked(false);
    ShowFollowState();
    OptionsChange();
  });
  connect(cbUseJunctions, &QCheckBox::clicked, this, [this] {
    ShowFollowState();
    OptionsChange();
  });
  connect(cbFollowJunction, &QCheckBox::clicked, this, [this] { OptionsChange(); });
}

void TJunctionPage::ShowFollowState() {
  // The task as the page would make it, judged by the rules.
  TBackupTaskData t = Task();
  t.UseJunctions = !cbIgnoreJunctions->isChecked() && cbUseJunctions->isChecked();
  // An FTP task is judged with a remote target type; other tasks use the form's target type.
  const TOptionStates st = ComputeOptionStates(MakeOptionRuleInput(
      t, t.BuFtp ? fsRemote : Form().TargetType, Form().SourceType, Form().DirCount(), true,
      false, Form().Environment.IsAdmin));
  ShowState(cbFollowJunction, st.FollowJunctions);
  // A box the rules disable is also cleared, so it cannot show a choice that ApplyPage would drop.
  if (!st.FollowJunctions.Enabled) cbFollowJunction->setChecked(false);
}

// The given states are not used; the state of "Use junction paths" is computed from this page's
// own boxes by ShowFollowState.
void TJunctionPage::ShowPage(const TOptionStates&) {
  const TBackupTaskData& t = Task();
  cbIgnoreJunctions->setChecked(t.IgnoreJunctions);
  cbUseJunctions->setEnabled(!t.IgnoreJunctions);
  // A task that ignores junctions shows "Include files" unchecked, whatever UseJunctions holds.
  cbUseJunctions->setChecked(!t.IgnoreJunctions && t.UseJunctions);
  cbFollowJunction->setChecked(t.FollowJunctions);
  ShowFollowState();
}

bool TJunctionPage::ApplyPage() {
  TBackupTaskData& t = Task();
  t.IgnoreJunctions = cbIgnoreJunctions->isChecked();
  t.UseJunctions = !t.IgnoreJunctions && cbUseJunctions->isChecked();
  // A disabled "Use junction paths" is stored as false even if it is checked.
  t.FollowJunctions = cbFollowJunction->isEnabled() && cbFollowJunction->isChecked();
  // Runs after the junction fields are written, so the view's subdirectory selection is built from
  // the new values; this page never refuses its input.
  View().ShowSubDirSelection();
  return true;
}

}  // namespace sv
