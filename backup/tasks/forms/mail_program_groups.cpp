// The groups "Mail settings" and "External programs" of the other-options
// page.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "net/forms/mail_dialog.h"
#include "net/mailer.h"
#include "ui/add_programs_dialog.h"

namespace sv {

using namespace view;

// Builds the mail and program groups side by side and installs EditMail and EditPrograms, the
// callbacks that the handlers below call instead of opening the dialogs directly.
QWidget* TOtherOptionsPage::BuildMailProgramGroups() {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);

  gbMail = new QGroupBox(Tr("Mail settings"));
  gbMail->setObjectName("gbMail");
  auto* mail = new QHBoxLayout(gbMail);
  cbMail = new QCheckBox(Tr("Send mail after backup"));
  cbMail->setObjectName("cbMail");
  btnMail = new QPushButton(Tr("Edit"));
  btnMail->setObjectName("btnMail");
  mail->addWidget(cbMail);
  mail->addStretch(1);
  mail->addWidget(btnMail);
  h->addWidget(gbMail, 1);

  gbPrograms = new QGroupBox(Tr("External programs"));
  gbPrograms->setObjectName("gbPrograms");
  auto* progs = new QHBoxLayout(gbPrograms);
  auto* boxes = new QVBoxLayout;
  cbPreC = new QCheckBox(Tr("Before backup"));
  cbPreC->setObjectName("cbPreC");
  cbPostC = new QCheckBox(Tr("After backup"));
  cbPostC->setObjectName("cbPostC");
  boxes->addWidget(cbPreC);
  boxes->addWidget(cbPostC);
  progs->addLayout(boxes);
  progs->addStretch(1);
  btnPrograms = new QPushButton(Tr("Settings"));
  btnPrograms->setObjectName("btnPrograms");
  progs->addWidget(btnPrograms, 0, Qt::AlignBottom);
  h->addWidget(gbPrograms, 1);

  EditMail = [this](TMailData& data, TMailMode& mode) {
    // A mailer is created for each edit and destroyed when the call returns.
    std::unique_ptr<TmMailer> mailer = MakeProgramMailer(AppPath());
    return EditMailSettings(mailer.get(), view_.lblTaskName->text(), data, mode, this);
  };
  EditPrograms = [this](TExternalProg& pre, TExternalProg& post, int32_t& encrypt) {
    // The dialog edits a copy of the encryption value, which is written back only on success.
    int enc = encrypt;
    // An unsaved task has no ActTaskName, so the current task folder is used; otherwise the task
    // file's folder is used.
    const std::string dir = Form().ActTaskName.empty()
                                ? TSuiteGlobals::Current().CurrentTaskDir
                                : ExtractFilePath(Form().ActTaskName);
    if (!EditExternalPrograms(dir, pre, post, enc)) return false;
    encrypt = enc;
    return true;
  };

  connect(cbMail, &QCheckBox::clicked, this, [this](bool on) { MailClicked(on); });
  connect(btnMail, &QPushButton::clicked, this, [this] {
    // With mail off, Edit only switches mail on through MailClicked, which opens the editor when
    // no mode is set.
    if (!cbMail->isChecked()) {
      cbMail->setChecked(true);
      MailClicked(true);
      return;
    }
    // With mail on, copies are edited and written back only on OK. The box follows the returned
    // mode, so choosing mmNone unticks it.
    TMailData data = Task().MailData;
    TMailMode mode = Task().MailMode;
    if (!EditMail(data, mode)) return;
    Task().MailData = data;
    Task().MailMode = mode;
    cbMail->setChecked(mode != mmNone);
    Changed();
  });
  connect(cbPreC, &QCheckBox::clicked, this, [this](bool on) { ProgramClicked(false, on); });
  connect(cbPostC, &QCheckBox::clicked, this, [this](bool on) { ProgramClicked(true, on); });
  connect(btnPrograms, &QPushButton::clicked, this, [this] { EditProgramSettings(); });
  return row;
}

// Unticking sets mmNone. Ticking keeps an existing mode without a dialog; only from mmNone does it
// open the editor with mmAlways preset.
void TOtherOptionsPage::MailClicked(bool checked) {
  TBackupTaskData& t = Task();
  if (!checked) {
    t.MailMode = mmNone;
    Changed();
    return;
  }
  if (t.MailMode != mmNone) return;
  TMailData data = t.MailData;
  TMailMode mode = mmAlways;
  if (!EditMail(data, mode)) {
    // Nothing was set up: the report stays off and the task unchanged.
    TBackupFormView::TFillGuard fill(view_);
    cbMail->setChecked(false);
    return;
  }
  t.MailData = data;
  t.MailMode = mode;
  cbMail->setChecked(mode != mmNone);
  Changed();
}

// Ticking sets epEnabled first. If the command is empty and the page is visible, the program
// dialog opens on copies of both programs; the copies are taken after the bit is set, so OK keeps
// it and Cancel clears it on the task's own program.
void TOtherOptionsPage::ProgramClicked(bool after, bool checked) {
  TBackupTaskData& t = Task();
  TExternalProg& prog = after ? t.BuPostCmd : t.BuPreCmd;
  if (checked) {
    prog.Wait |= epEnabled;
    if (prog.Command.empty() && view_.isVisible()) {
      TExternalProg pre = t.BuPreCmd, post = t.BuPostCmd;
      int32_t enc = t.CmdEnc;
      if (EditPrograms(pre, post, enc)) {
        t.BuPreCmd = pre;
        t.BuPostCmd = post;
        t.CmdEnc = enc;
      } else {
        prog.Wait &= ~epEnabled;
      }
    }
  } else {
    // Only the switch goes off: the time-out and the console, time-out and
    // administrator choices stay for the next time it is switched on.
    prog.Wait &= ~epEnabled;
  }
  // A hidden page does not report a change; it only redraws both boxes under the fill guard.
  if (view_.isVisible()) {
    Changed();
  } else {
    TBackupFormView::TFillGuard fill(view_);
    ShowProgramBoxes();
  }
}

// Both programs and the encryption value are replaced together, and only on OK.
void TOtherOptionsPage::EditProgramSettings() {
  TBackupTaskData& t = Task();
  TExternalProg pre = t.BuPreCmd, post = t.BuPostCmd;
  int32_t enc = t.CmdEnc;
  if (!EditPrograms(pre, post, enc)) return;
  t.BuPreCmd = pre;
  t.BuPostCmd = post;
  t.CmdEnc = enc;
  Changed();
}

// Each box shows the program's epEnabled bit, and its tooltip shows the command text.
void TOtherOptionsPage::ShowProgramBoxes() {
  const TBackupTaskData& t = Task();
  cbPreC->setChecked((t.BuPreCmd.Wait & epEnabled) != 0);
  cbPreC->setToolTip(Q(t.BuPreCmd.Command));
  cbPostC->setChecked((t.BuPostCmd.Wait & epEnabled) != 0);
  cbPostC->setToolTip(Q(t.BuPostCmd.Command));
}

}  // namespace sv
