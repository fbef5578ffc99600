// The questions and repetitions of a backup started by hand.
#include "backup/run/direct_start.h"

#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

TBuResult StartDirectBackup(TBackupRun& Run, const std::string& ATaskName) {
  TBackupForm& form = Run.Form();
  TRunInterface& ui = Run.Ui();
  // The task is loaded with iaPrompt; if it fails, the form's last prompt error is shown when
  // there is one, and the start ends with brError before any question is asked.
  if (!form.ReadTaskFile(ATaskName, true, iaPrompt)) {
    if (!form.Prompts().LastError.empty()) ui.ShowError(form.Prompts().LastError);
    return brError;
  }
  const TBackupTaskData& task = form.Task;
  if (task.DestMode == dmZipTask) {
    // The name the run will give the archive (a command-line name wins).
    const std::string zip = Run.MakeZipName(!Run.CmdZip.empty() ? Run.CmdZip : task.ZipName);
    const std::string title = _("Backup to zip archive");
    // An archive on an FTP server is not checked for here, so the user is always asked. A local
    // archive is asked about only when a file of that name is already in the destination and
    // KeepBak is off.
    if (task.BuFtp) {
      if (!ui.Confirm(title + "\r\n\"" + _("Write to zip archive: ") + zip + "\"")) return brError;
    } else if (!task.KeepBak && XlFileExists(AddPathDelimiter(task.Destination) + zip)) {
      if (!ui.Confirm(title + "\r\n" +
                      Format(_("Archive \"%s\" already exists.\r\nDo you want to replace it?"), {zip})))
        return brError;
    }
  }
  TBuResult result;
  // A brError result ends the loop like any other result but brRepeat.
  do {
    result = Run.DoBackupJob(-1, iaPrompt, ATaskName);
  } while (result == brRepeat);
  return result;
}

}  // namespace sv
