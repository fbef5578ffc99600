// The task editor's option pages: the method page with one zip archive,
// encryption and a volume size, and with separate files in a differential
// backup.
#include <QTabWidget>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/method_page.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

void RenderTaskOptions(Shot& shot) {
  TBackupForm form;
  form.NewEmptyTask();
  form.ActTaskName = "/home/anna/Tasks/Documents.buj";
  form.ACaptType = ctBuTask;
  form.Task.Destination = "/media/anna/Backup/%date%";
  form.Task.DestMode = 4;
  form.Task.ZipName = "Documents-%date%";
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
  view.hide();
}

}  // namespace sv::shots
