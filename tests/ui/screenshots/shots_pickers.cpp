// The folder picker, the selection preview, the name-filter, time-comparison,
// password and external-programs dialogs with fixture data.
#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/ui/screenshots/renders.h"
#include "ui/add_programs_dialog.h"
#include "ui/file_preview_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/password_dialogs.h"
#include "ui/shell_dir_dialog.h"
#include "ui/time_compare_dialog.h"

namespace sv::shots {

// RenderPickers renders each dialog in its own block, with its own data and its own widget
// lifetimes.
void RenderPickers(Shot& shot) {
  {
    // The temporary folder holds six nested folders and three small files in "Reports 2020". All
    // of them are removed when the block ends.
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    for (const char* sub : {"Documents/Letters", "Documents/Reports 2020", "Music", "Photos/2019",
                            "Photos/2020 Summer", "Videos"})
      std::filesystem::create_directories(base + "/" + sub);
    std::ofstream(base + "/Documents/Reports 2020/Quarterly summary.ods") << "ods";
    std::ofstream(base + "/Documents/Reports 2020/Budget.xlsx") << "xlsx";
    std::ofstream(base + "/Documents/Reports 2020/notes.txt") << "txt";
    // Each of the two shots uses a fresh dialog: without files at 440 pixels wide, and with files
    // at 760.
    for (bool files : {false, true}) {
      TShellDirDialog dialog;
      dialog.SetHistory({base + "/Documents/Reports 2020", "/media/anna/Backup", "/srv/nas/anna"});
      // The files checkbox is set before Prepare, so the prepared dialog starts in that mode.
      dialog.cbxFiles->setChecked(files);
      dialog.Prepare("Select source directory", false, base + "/Documents/Reports 2020",
                     base + "/Documents", true, true);
      dialog.resize(files ? 760 : 440, 480);
      Show(dialog);
      // The size is set both before and after Show, so the saved image has the requested size.
      dialog.resize(files ? 760 : 440, 480);
      // The folder model loads in the background; let it reach the folder.
      QEventLoop loop;
      // A 300 ms single-shot timer ends a local event loop, and events are handled in the
      // meantime. Nothing checks whether loading actually finished.
      QTimer::singleShot(300, &loop, &QEventLoop::quit);
      loop.exec();
      shot.Save(dialog, files ? "folder-picker-files" : "folder-picker");
    }
  }
  {
    // Each '*' line is followed by as many file lines as its number says (3, 2 and 0). File lines
    // split name, date and size with '|', and the '#' lines carry 0.
    std::vector<TPreviewLine> lines = {
        {"*Documents", 3},
        {" Quarterly summary.ods|2020-03-14 09:30|12.5 KB", 0},
        {" Budget 2020.xlsx|2020-02-01 17:12|48.0 KB", 0},
        {" notes.txt|2020-03-15 10:00|1.2 KB", 0},
        {"*Documents/Letters", 2},
        {" Grüße an Jürgen.odt|2019-12-20 08:15|20.1 KB", 0},
        {" Landlord.odt|2019-11-02 14:40|18.7 KB", 0},
        {"*Documents/Empty", 0},
        {"#Documents/.cache", 0},
        {"#Documents/node_modules", 0},
    };
    TShowFilePreview dialog;
    dialog.Prepare("Backup selection preview", "/home/anna/Documents",
                   "5 files with 100.5 KB will be backed up", 0, lines);
    dialog.rbAll->setChecked(true);
    // BuildRows runs after rbAll is checked, so the rows are built in that mode.
    dialog.BuildRows();
    dialog.edSearch->setText("jürgen");
    dialog.resize(620, 440);
    Show(dialog);
    dialog.resize(620, 440);
    // The search runs from row 0 after the final resize. The search text is lower case, while the
    // file name in the Letters folder writes "Jürgen" with a capital letter.
    dialog.SearchFrom(0);
    shot.Save(dialog, "file-preview");
  }
  {
    TTextFilter filter(true, true);
    // Three patterns separated by '|' are set, and the filter then works in include mode.
    filter.SetFilter("*.doc|*.odt|*.pdf");
    filter.SetMode(fmInclude);
    TFilterDialog dialog;
    dialog.Prepare(QPoint(100, 100), "File filter", "Files to back up", true, true, filter);
    Show(dialog);
    shot.Save(dialog, "filter-dialog");
  }
  {
    TTimeCompareDialog dialog;
    dialog.Prepare(QPoint(100, 100), false, true, false, 2, 2, true);
    Show(dialog);
    shot.Save(dialog, "time-compare");
    TTimeCompareDialog tolerance;
    // This dialog passes 0, 3600 and false where the first one passes 2, 2 and true.
    tolerance.Prepare(QPoint(100, 100), false, false, false, 0, 3600, false);
    Show(tolerance);
    shot.Save(tolerance, "time-tolerance");
  }
  {
    TPasswordDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Restore", "Password of the archive\n\"Documents.zip\":", true,
                   true, 3);
    dialog.edtPwd->setText("secret");
    Show(dialog);
    shot.Save(dialog, "password");
    TNewPwdDialog fresh;
    fresh.Prepare(QPoint(100, 100), "Task password", "Tr0ub4dor&3", true, true, 8);
    Show(fresh);
    shot.Save(fresh, "new-password");
    TCryptPwdDialog crypt;
    crypt.Prepare("Encryption", "Password for the encrypted backup files:", 8);
    crypt.edtPwd->setText("correct horse");
    Show(crypt);
    shot.Save(crypt, "crypt-password");
  }
  {
    TAddProgramsDialog dialog;
    // The placeholder selector always returns an empty QString.
    dialog.SetPlaceholderSelector([](QPoint, bool) { return QString(); });
    // The first program's last flag value adds 30 to epEnabled, while the second program combines
    // its flags with '|'.
    dialog.Prepare("/home/anna", {"/usr/local/bin/mount-nas.sh --wait", 3, epEnabled + 30}, 1,
                   {"\"/opt/Report Tool/send-report.sh\" %status%", epSkipWhenCancelled | epIgnoreExitCode,
                    epEnabled | epShowConsole});
    Show(dialog);
    shot.Save(dialog, "external-programs");
  }
}

}  // namespace sv::shots
