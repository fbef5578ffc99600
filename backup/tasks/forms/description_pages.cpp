// The pages "Task description" and "Task security" of the option list.
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "backup/tasks/comma_text.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

// A memo without line wrapping; each text change reports through OptionsChange.
TDescriptionPage::TDescriptionPage(TOtherOptionsPage& owner)
    : TMiscOptionPage(owner, "tsDescription") {
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(Tr("Description of task:")));
  meDesc = new QPlainTextEdit;
  meDesc->setObjectName("meDesc");
  meDesc->setLineWrapMode(QPlainTextEdit::NoWrap);
  v->addWidget(meDesc, 1);
  connect(meDesc, &QPlainTextEdit::textChanged, this, [this] { OptionsChange(); });
}

void TDescriptionPage::ShowPage(const TOptionStates&) {
  QStringList lines;
  // TaskNote is stored as comma text, and each of its entries becomes one memo line.
  for (const std::string& line : CommaTextToList(Task().TaskNote)) lines << Q(line);
  meDesc->setPlainText(lines.join('\n'));
}

bool TDescriptionPage::ApplyPage() {
  std::vector<std::string> lines;
  // Splitting keeps empty lines, so "a\n\nb\n" gives "a", "", "b", ""; the loop below drops only
  // the last, keeping the blank line inside.
  for (const QString& line : meDesc->toPlainText().split('\n')) lines.push_back(S(line));
  // The trailing empty lines of the memo are no part of the description.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  Task().TaskNote = ListToCommaText(lines);
  // The caption is rebuilt once the new note is stored.
  View().UpdateTaskCaption();
  return true;
}

TSecurityPage::TSecurityPage(TOtherOptionsPage& owner) : TMiscOptionPage(owner, "tsSecurity") {
  auto* v = new QVBoxLayout(this);
  auto* hint = new QLabel(Tr("A password protects the task file against being overwritten."));
  hint->setWordWrap(true);
  v->addWidget(hint);
  auto* form = new QFormLayout;
  edTaskPwd = new QLineEdit;
  edTaskPwd->setObjectName("edTaskPwd");
  edConfPwd = new QLineEdit;
  edConfPwd->setObjectName("edConfPwd");
  for (QLineEdit* e : {edTaskPwd, edConfPwd}) {
    e->setEchoMode(QLineEdit::Password);
    connect(e, &QLineEdit::textEdited, this, [this] { OptionsChange(); });
  }
  form->addRow(Tr("Password:"), edTaskPwd);
  form->addRow(Tr("Confirm password:"), edConfPwd);
  v->addLayout(form);
  v->addStretch(1);
}

void TSecurityPage::ShowPage(const TOptionStates&) {
  // Both boxes get the stored password, so an untouched page passes the match check in ApplyPage.
  edTaskPwd->setText(Q(Task().TaskPwd));
  edConfPwd->setText(Q(Task().TaskPwd));
}

bool TSecurityPage::ApplyPage() {
  const std::string pwd = S(edTaskPwd->text());
  // On a mismatch nothing is stored and the page refuses to apply.
  if (pwd != S(edConfPwd->text())) {
    Form().Prompts().ShowError(_("Passwords do not match!"));
    edTaskPwd->setFocus();
    return false;
  }
  const std::string& current = Task().TaskPwd;
  // Setting a first password, or keeping the same one, needs no prompt; any change of an existing
  // one, clearing included, asks for the current password.
  if (!current.empty() && pwd != current) {
    std::string typed;
    const bool ok = Form().Prompts().QueryPassword(
        _("Password protection of task file"),
        _("Type the current password to confirm the change!"), typed);
    // A cancelled prompt or a wrong password leaves TaskPwd unchanged and refuses the apply.
    if (!ok || typed != current) {
      Form().Prompts().ShowError(_("Unauthorized attempt to change the password!"));
      return false;
    }
  }
  Task().TaskPwd = pwd;
  return true;
}

}  // namespace sv
