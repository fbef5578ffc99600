// The windows of the tools: verify, restore and clean-up with fixture
// tasks (one of them after a run, with its messages), the confirmation
// list of a restore and of a clean-up of folders, and the external
// programs dialog.
#include "foundation/date_time.h"
#include "tests/ui/screenshots/renders.h"
#include "tools/cleanup_dialog.h"
#include "tools/file_transfer_list.h"
#include "tools/forms/cleanup_window.h"
#include "tools/forms/confirm_files_dialog.h"
#include "tools/forms/external_viewer_dialog.h"
#include "tools/forms/restore_window.h"
#include "tools/forms/tool_run_panel.h"
#include "tools/forms/verify_window.h"
#include "tools/restore_dialog.h"
#include "tools/verify_dialog.h"

namespace sv::shots {

namespace {

// A restore's candidates: two folders with files in plain, compressed and
// encrypted form.
void FillRestoreList(TFileTransferList& list) {
  // One fixed time; the entries below subtract from it (t - 20, t - 300 and so on), so each file
  // is older than its folder and the files differ in age.
  const TDateTime t = EncodeDate(2024, 3, 14) + 0.4;
  // Folders go in through AddAndSelectItem and files through AddItem; a folder's entries follow
  // it, so the list reads as a tree in the order of adding.
  list.AddAndSelectItem("/media/anna/Backup/Documents", ftRoot, "/media/anna/Backup/Documents", "",
                        t, 0);
  list.AddAndSelectItem("./", ftDir, "/media/anna/Backup/Documents", "/home/anna/Documents", t, 0);
  list.AddItem("Tax return 2023.pdf", ftFile, "/media/anna/Backup/Documents/Tax return 2023.pdf",
               "/home/anna/Documents/Tax return 2023.pdf", t, 0, 0, 482113, 482113, false, false,
               false, true);
  // The two size arguments differ here and for the encrypted photo, unlike the plain files, where
  // both sizes are equal.
  list.AddItem("notes.txt.gz", ftFile, "/media/anna/Backup/Documents/notes.txt.gz",
               "/home/anna/Documents/notes.txt", t - 20, 0, 0, 10240, 2380, true, false, false,
               true);
  // A name with non-ASCII letters, and the only file whose last flag is false.
  list.AddItem("Grüße an Oma.odt", ftFile, "/media/anna/Backup/Documents/Grüße an Oma.odt",
               "/home/anna/Documents/Grüße an Oma.odt", t - 300, 0, 0, 20480, 20480, false,
               false, false, false);
  list.AddAndSelectItem("./Photos", ftDir, "/media/anna/Backup/Documents/Photos",
                        "/home/anna/Documents/Photos", t, 0);
  list.AddItem("IMG_0012.jpg.enc", ftFile, "/media/anna/Backup/Documents/Photos/IMG_0012.jpg.enc",
               "/home/anna/Documents/Photos/IMG_0012.jpg", t - 400, 0, 0, 3145728, 3145760, false,
               false, true, true);
  list.AddAndSelectItem("./Photos/2023 Holiday", ftDir,
                        "/media/anna/Backup/Documents/Photos/2023 Holiday",
                        "/home/anna/Documents/Photos/2023 Holiday", t, 0);
  list.AddItem("beach.jpg", ftFile, "/media/anna/Backup/Documents/Photos/2023 Holiday/beach.jpg",
               "/home/anna/Documents/Photos/2023 Holiday/beach.jpg", t - 500, 0, 0, 2097152,
               2097152, false, false, false, true);
}

}  // namespace

void RenderTools(Shot& shot) {
  {
    // The window is built on this dialog object, so its fields are filled before the window is
    // constructed.
    TVerifyDialog core;
    core.SourceHistory = {"/media/anna/Backup/Documents", "/media/anna/Backup/Photos"};
    core.DestHistory = {"/home/anna/Documents"};
    core.Task.Source = "/media/anna/Backup/Documents";
    core.Task.DestDir = "/home/anna/Documents";
    core.Task.Origin = false;
    core.Task.AgeMode = 5;
    core.Task.TimeCount = 2;
    core.Task.FilterMode = fmExclude;
    core.Task.FilterText = "*.tmp|*.bak";
    core.Task.BakSec.DirPrefix = "$bak-";
    core.Task.BakSec.FileSuffix = "bak%bdate%";
    TVerifyWindow w(core);
    Show(w);
    shot.Save(w, "tool-verify");
    // After a run: the messages and progress below the task.
    for (const char* line :
         {"Verify backed-up files", "Directory: /media/anna/Backup/Documents",
          "Compare: Tax return 2023.pdf", "*** Files are different: notes.txt",
          "412 files verified, 1 difference"})
      w.RunPanel()->PostStatus(line);
    // A full bar; Show is called again so the posted lines and progress are laid out before the
    // second picture.
    w.RunPanel()->PostProgress(100, 100);
    Show(w);
    shot.Save(w, "tool-verify-after-run");
  }
  {
    TRestoreDialog core;
    core.SourceHistory = {"/media/anna/Backup/Documents.zip"};
    core.DestHistory = {"/home/anna/Restored"};
    core.Task.Source = "/media/anna/Backup/Documents";
    core.Task.DestDir = "/home/anna/Restored";
    core.Task.Origin = false;
    core.Task.Overwrite = roOlder;
    core.Task.SecurityCopies = true;
    core.Task.BakSec.Selection.Include(ssDirs);
    core.Task.BakSec.DirPrefix = "$bak-";
    TRestoreWindow w(core);
    Show(w);
    shot.Save(w, "tool-restore");
  }
  {
    TCleanupDialog core;
    core.SourceHistory = {"/media/anna/Backup"};
    core.Task.Directory = "/media/anna/Backup";
    core.Task.AgeMode = 3;
    core.Task.TimeCount = 6;
    core.Task.TypesMode = 1;
    core.Task.TypeList = "tmp,bak";
    TCleanupWindow w(core);
    Show(w);
    shot.Save(w, "tool-cleanup");
    // The window is already built, so the changed subject and options only appear after ShowTask
    // reloads the task.
    core.Task.Subject = csSecCopies;
    // Three settings packed into the single SecOptions value.
    core.Task.SecOptions = PackSecOptions(3, 1, true);
    w.ShowTask();
    Show(w);
    shot.Save(w, "tool-cleanup-security-copies");
  }
  {
    TFileTransferList list;
    FillRestoreList(list);
    // Deselects one entry, so the confirmation list holds selected and unselected items side by
    // side.
    list.SetSelected(3, false);
    TConfirmRequest request;
    request.Mode = cmRestore;
    request.Context = cmAll;
    request.Title = "Documents";
    request.Base = "/media/anna/Backup/Documents/";
    request.DestText = "to: /home/anna/Documents";
    request.Notes = {"Overwrite: existing files when older", "Age: all files"};
    // No parent, and the last argument is an empty string.
    TConfirmFilesDialog dialog(nullptr, request, list, std::string());
    Show(dialog);
    shot.Save(dialog, "tool-confirm-restore");
  }
  {
    TFileTransferList list;
    // The two older folders, one and two days before t, are selected; the newest is added
    // unselected, as a clean-up that keeps it.
    const TDateTime t = EncodeDate(2021, 6, 1);
    list.AddAndSelectItem("2021-05-30 Documents", ftDir, "/media/anna/Backup/2021-05-30 Documents",
                          "", t - 2, 0);
    list.AddAndSelectItem("2021-05-31 Documents", ftDir, "/media/anna/Backup/2021-05-31 Documents",
                          "", t - 1, 0);
    list.AddItem("2021-06-01 Documents", ftDir, "/media/anna/Backup/2021-06-01 Documents", "", t, 0);
    TConfirmRequest request;
    request.Mode = cmCleanUpDirs;
    request.Base = "/media/anna/Backup";
    request.Notes = {"All older than 6 months"};
    TConfirmFilesDialog dialog(nullptr, request, list, std::string());
    Show(dialog);
    shot.Save(dialog, "tool-confirm-cleanup-dirs");
  }
  {
    TExternalViewerDialog dialog;
    // Only the second of the three program paths is set; the other two stay empty.
    dialog.SetValues({"", "/usr/bin/meld", ""});
    Show(dialog);
    shot.Save(dialog, "tool-external-programs");
  }
}

}  // namespace sv::shots
