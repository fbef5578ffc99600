// The mail settings dialog of a task and the status of its test mail.
#include <QDir>
#include <QTemporaryDir>

#include "net/forms/mail_dialog.h"
#include "net/forms/select_profile_dialog.h"
#include "net/mail_profiles.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

// RenderMail builds three dialogs, each in its own block, so each dialog and its data are
// destroyed before the next one is built. Each is filled through Prepare, shown, then saved under
// a fixed name.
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
    // Recipients is one comma-separated string. Two of its three entries start with '#' or '*', so
    // the rendered list includes addresses with those prefixes.
    d.Recipients = "anna@example.org,#it-support@example.org,*holiday@example.org";
    d.Subject = "%taskname%: %status% (%duration%)";
    d.LogMode = mmError;
    d.ZipMode = zmYes;
    // The second attachment path contains a space, so it is wrapped in double quotes inside the
    // comma-separated list.
    d.Attachments = "/home/anna/Documents/notes.txt,\"/home/anna/backup report.pdf\"";
    // The last argument, mmAlways, is passed alongside d.LogMode, which holds mmError, so the
    // dialog receives both values.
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
    // The same dialog object is prepared a second time, with true as the last argument and an
    // error text. The lines of the text are separated by "\r\n".
    dialog.Prepare("Error during mail delivery (SMTP: smtp.example.org:465)\r\n"
                   " - Could not deliver mail to holiday@example.org!",
                   "/home/anna/.config/Savrin6/SvSmtp.log", true);
    Show(dialog);
    shot.Save(dialog, "mail-test-error");
  }
  {
    // Three profiles of a mail client in a scratch folder.
    QTemporaryDir dir;
    // The path of a QTemporaryDir has no trailing slash, so one is appended before the relative
    // names are joined. The folder and everything created in it is removed when dir leaves this
    // block.
    const std::string root = dir.path().toStdString() + "/";
    for (const char* p : {"Profiles/k3x9.default-release", "Profiles/w81q.work", "Profiles/a7pz.archive"})
      QDir().mkpath(QString::fromStdString(root + p));
    // If profiles.ini cannot be opened, nothing is written and the block still goes on to render
    // the dialog.
    if (FILE* f = std::fopen((root + "profiles.ini").c_str(), "w")) {
      std::fputs("[Profile0]\nName=default-release\nPath=Profiles/k3x9.default-release\nDefault=1\n"
                 "[Profile1]\nName=Work\nPath=Profiles/w81q.work\n"
                 "[Profile2]\nName=Archive 2019\nPath=Profiles/a7pz.archive\n",
                 f);
      std::fclose(f);
    }
    TProfileList list;
    list.ReadUserProfiles(root);
    TSelectProfileDialog dialog;
    std::string chosen;
    // chosen starts empty, and the dialog is saved without anything picked.
    dialog.Prepare(list, chosen);
    Show(dialog);
    shot.Save(dialog, "mail-profiles");
  }
}

}  // namespace sv::shots
