// The new-task wizard's five steps with a filled-in task, the editor's main
// menu and navigation menu, and the desktop-shortcut dialog.
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/shortcut_dialog.h"
#include "backup/tasks/forms/task_wizard.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

namespace {

// Pops the menu up at the origin and processes events so it is laid out and shown before the
// picture is taken, then hides it so the next menu opens on its own.
void SaveMenu(Shot& shot, QMenu& menu, const QString& name) {
  menu.popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  shot.Save(menu, name);
  menu.hide();
}

}  // namespace

void RenderTaskWizard(Shot& shot) {
  // Sixteen automatic-task slots with only the first one filled; the wizard gets a pointer to
  // them, so they must outlive it.
  std::vector<TAutoTask> auto_slots(16);
  auto_slots[0].TaskPath = "/home/anna/Tasks/Daily.buj";
  TWizardDialog wizard(&auto_slots);
  TBackupTask preset;
  preset.TargetDir = "/media/anna/Backup/Documents";
  // Gives a folder for indices 0 to 6 and an empty string for any higher index.
  wizard.UserFolder = [](int i) {
    static const char* folders[] = {"/home/anna/Documents", "/home/anna/.config", "/home/anna/Music",
                                    "/home/anna/Pictures",  "/home/anna/Videos",  "/home/anna/Desktop",
                                    "/home/anna/Downloads"};
    return i < 7 ? std::string(folders[i]) : std::string();
  };
  wizard.Preset(preset);
  wizard.resize(640, 480);
  wizard.show();
  shot.Save(wizard, "wizard-start");
  // Each step is entered before its picture is saved, so every picture shows the state built up by
  // the earlier steps.
  wizard.GoToStep(1);
  shot.Save(wizard, "wizard-destination");
  wizard.GoToStep(2);
  // The third folder has blanks and a long name, so the picture shows how the list copes with a
  // wide entry.
  wizard.AddDirs({"/home/anna/Documents", "/home/anna/Pictures", "/srv/projects/Savrin with a long name/Reports 2020"});
  shot.Save(wizard, "wizard-folders");
  wizard.GoToStep(3);
  wizard.SetMethod(4);
  wizard.edZipName->setText("Documents-%date%");
  wizard.cbVerify->setChecked(true);
  shot.Save(wizard, "wizard-method");
  wizard.SetMethod(0);
  wizard.GoToStep(4);
  wizard.SetSchedule(true);
  shot.Save(wizard, "wizard-schedule");
  wizard.hide();

  TBackupForm form;
  form.NewEmptyTask();
  TBackupFormView view(form);
  view.resize(1100, 720);
  view.show();
  SaveMenu(shot, *view.pmMain, "task-editor-menu");
  // findChild returns nullptr when no submenu has that object name, and then that picture is
  // skipped; the same holds for the settings submenu below.
  if (auto* help = view.pmMain->findChild<QMenu*>("itmHelp")) SaveMenu(shot, *help, "task-editor-menu-help");
  SaveMenu(shot, *view.pmHelper, "task-editor-navigation");
  if (auto* settings = view.pmHelper->findChild<QMenu*>("phiTaskSettings"))
    SaveMenu(shot, *settings, "task-editor-navigation-settings");
  view.hide();

  TShortcutChoice choice;
  choice.Name = "Sv-Bu-Documents";
  choice.Description = "Backup: Documents";
  // The task list and the names are passed already quoted and comma-separated, as the dialog shows
  // them.
  TShortcutDialog dialog("Create Desktop shortcut to start backups",
                         "\"/home/anna/Tasks/Documents.buj\"", "\"1: Daily\",\"4: Documents\"", choice);
  dialog.show();
  shot.Save(dialog, "shortcut-dialog");
}

}  // namespace sv::shots
