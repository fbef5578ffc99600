// SvMain's main window with fixture task lists: the backup list with comment
// lines as group headings, and the restore list of the Tools page.
#include "main/windows/main_window.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

void RenderMainWindow(Shot& shot) {
  TProgramSettings settings;
  settings.TaskDir = "/home/anna/Documents/SvMain/";
  settings.BackupList = {{"==> Daily", true},
                         {"Documents.buj", false},
                         {"Photos 2024.buj", false},
                         {"==> Weekly", true},
                         {"Mail (Veltmail profile).buj", false},
                         {"/media/anna/Stick/Projects to NAS.buj", false}};
  settings.CurrentTask = "/home/anna/Documents/SvMain/Photos 2024.buj";
  settings.RestoreList = {{"Documents.rsj", false}, {"Grüße an Oma.rsj", false}};
  TBuMainForm form(settings);
  form.show();
  shot.Save(form, "main-window-backups");
  form.ShowToolsPage(0);
  shot.Save(form, "main-window-restore");
}

}  // namespace sv::shots
