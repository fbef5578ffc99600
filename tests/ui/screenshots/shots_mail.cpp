// The mail settings dialog of a task and the status of its test mail.
#include "net/forms/mail_dialog.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

void RenderMail(Shot& shot) {
  {
    TMailDialog dialog;
    TMailData d;
    d.SMTP = "smtp.example.org";
    d.Port = 465;
    d.SecureMode = stImplicit;
    d.Username = "anna";
    d.Password = "secret12";
    d.Sender = "Backup of Anna's laptop";
    d.ReplyTo = "anna@example.org";
    d.Recipients = "anna@example.org,#it-support@example.org,*holiday@example.org";
    d.Subject = "%taskname%: %status% (%duration%)";
    d.LogMode = mmError;
    d.ZipMode = zmYes;
    d.Attachments = "/home/anna/Documents/notes.txt,\"/home/anna/backup report.pdf\"";
    dialog.Prepare(nullptr, "Backup task: Documents", d, mmAlways);
    Show(dialog);
    shot.Save(dialog, "mail-settings");
  }
  {
    TMailTestDialog dialog;
    dialog.Prepare("Mail notifications were sent to:\r\nanna@example.org,it-support@example.org",
                   "/home/anna/.config/Savrin6/SvSmtp.log", false);
    Show(dialog);
    shot.Save(dialog, "mail-test-ok");
    dialog.Prepare("Error during mail delivery (SMTP: smtp.example.org:465)\r\n"
                   " - Could not deliver mail to holiday@example.org!",
                   "/home/anna/.config/Savrin6/SvSmtp.log", true);
    Show(dialog);
    shot.Save(dialog, "mail-test-error");
  }
}

}  // namespace sv::shots
