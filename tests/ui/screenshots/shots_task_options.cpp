// The task editor's option pages: the method page with one zip archive,
// encryption and a volume size, and with separate files in a differential
// backup, and the log pages of the option list.
#include <QTabWidget>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/log_dialog.h"
#include "backup/tasks/forms/method_page.h"
#include "backup/tasks/forms/other_options_page.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

// RenderTaskOptions builds one backup task, and changes to form.Task are followed by
// ApplyOptionRules and ShowTask before each set of shots. It saves the method page twice, the two
// log pages, each named page of the option list, and two log dialogs.
void RenderTaskOptions(Shot& shot) {
  TBackupForm form;
  form.NewEmptyTask();
  form.ActTaskName = "/home/anna/Tasks/Documents.buj";
  form.ACaptType = ctBuTask;
  form.Task.Destination = "/media/anna/Backup/%date%";
  form.Task.DestMode = 4;
  form.Task.ZipName = "Documents-%date%";
  // 650 * 1024 * 1024 = 681,574,400, which fits in an int.
  form.Task.MaxZipSize = 650 * 1024 * 1024;
  form.Task.Encrypt = true;
  form.Task.KeyLength = kl256;
  auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
  e->VPath = e->SPath = "/home/anna/Documents";
  form.AddDir(std::move(e));
  form.ApplyOptionRules();
  form.SetEditStatus(esSaved);

  TBackupFormView view(form);
  view.resize(1100, 720);
  view.show();
  // The page is looked up by its object name, and findChild returns null if no child has that name
  // and type.
  auto* page = view.findChild<TMethodPage*>("tsSettings");
  view.pcMain->setCurrentWidget(page);
  view.ShowTask();
  shot.Save(view, "task-editor-method-zip");

  form.Task.DestMode = 0;
  form.Task.Encrypt = false;
  form.Task.ClearDest = true;
  form.Task.UseArch = true;
  form.Task.Compress = true;
  form.Task.CompressAsZip = true;
  form.ApplyOptionRules();
  view.ShowTask();
  shot.Save(view, "task-editor-method-files");

  form.Task.TaskLogName = "%taskname%-%date%.log";
  // The same combined value is passed to the backup log dialog further down.
  form.Task.TaskProtMode = 2 | 0x04 | 0x80 | 0x100;
  auto* other = view.findChild<TOtherOptionsPage*>("tsOther");
  view.pcMain->setCurrentWidget(other);
  other->ShowOptionsPage(TOtherOptionsPage::opLogFile);
  shot.Save(view, "task-editor-log-file");
  other->ShowOptionsPage(TOtherOptionsPage::opLogSettings);
  shot.Save(view, "task-editor-log-settings");

  // The other pages of the option list, with a task that uses them.
  form.Task.TaskNote = "\"Documents of the office\",\"kept for ten years\"";
  form.Task.TaskPwd = "secret";
  form.Task.ReplMode = cpSimple;
  form.Task.ReplChar = U'_';
  form.Task.FnMode = tcLower;
  form.Task.IgnoreJunctions = false;
  form.Task.UseJunctions = true;
  form.Task.TaskBufferSize = 1024 * 1024;
  form.Task.TaskPriority = 2;
  form.Task.MaxRate = 20000;
  form.Task.DisplayOff = true;
  form.Task.MailMode = mmError;
  form.Task.BuPreCmd = {"/usr/local/bin/mount-backup", 1, epEnabled | 30};
  form.Task.BuPostCmd = {"\"/home/anna/bin/after backup.sh\"", 1, epEnabled};
  form.ApplyOptionRules();
  view.ShowTask();
  // The array has 15 entries. Indexes 2 and 3 are null, so the loop skips those pages, and any
  // index not covered by a name is also skipped.
  const char* names[] = {"description", "security", nullptr, nullptr, "file-names", "junctions",
                         "copy-settings", "copy-timeout", "copy-priority", "transfer-speed",
                         "timestamp", "skip-dirs", "scan-dirs", "status-display",
                         "removable-media"};
  for (int i = 0; i < TOtherOptionsPage::opCount; ++i) {
    if (!names[i]) continue;
    other->ShowOptionsPage(i);
    shot.Save(view, QString("task-editor-option-") + names[i]);
  }
  view.hide();

  TLogDialog dialog;
  // This dialog is saved without a call to Show.
  dialog.Prepare(QPoint(40, 40), lkBackup, true, 2 | 0x04 | 0x80 | 0x100, "%taskname%.log");
  shot.Save(dialog, "log-dialog-backup");
  TLogDialog mode_only;
  // The cleanup dialog gets false, 1 and an empty log name, where the backup dialog gets true, the
  // combined flags and a name pattern.
  mode_only.Prepare(QPoint(40, 40), lkCleanup, false, 1, "");
  shot.Save(mode_only, "log-dialog-cleanup-mode");
}

}  // namespace sv::shots
