// SvMain's main window with fixture task lists and task files: the backup
// list with comment lines as group headings and the description of the
// selected task, and the tool pages with theirs.
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>

#include "foundation/ini_file.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/main_tray.h"
#include "main/windows/main_window.h"
#include "main/windows/start_dialogs.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {
namespace {

using Keys = std::vector<std::tuple<std::string, std::string, std::string>>;

// A new ini file gets every (section, key, value) triple in order. Close ends the write before the
// main window reads the file.
void WriteTask(const std::string& file, const Keys& keys) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  for (const auto& [section, key, value] : keys) ini.WriteString(section, key, value);
  ini.Close();
}

// The destination state comes from a worker thread.
void WaitForState(TBuMainForm& form) {
  // The loop polls for at most 3000 ms, processing events every 20 ms, until State() is no longer
  // negative. After the timeout it returns anyway, and the shot is taken whatever the state is.
  QElapsedTimer t;
  t.start();
  while (form.backupPanel->State() < 0 && t.elapsed() < 3000) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

}  // namespace

// RenderMainWindow writes task files into a temporary folder and points the program settings at
// them. It then saves the main window in four states, followed by the start dialogs, the splash
// screen and the tray icons. The folder lives until the function returns, so every shot can read
// the files.
void RenderMainWindow(Shot& shot) {
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString() + "/";
  // Note holds a comma-separated list whose first entry is enclosed in '#' signs.
  WriteTask(dir + "Photos 2024.buj",
            {{"Global", "Note", "#Holiday pictures, Rome and Naples#,Weekly to the USB disk"},
             {"Global", "Destination", "/media/anna/Backup"},
             {"Global", "DestMode", "5"},
             {"Global", "ZipName", "Photos-%date%"},
             {"Global", "Compress", "1"},
             {"Global", "Encrypt", "2"},
             {"Global", "SendMail", "1"},
             {"Global", "BakFiles", "1"},
             {"Global", "LogFile", "2"},
             {"Global", "LastBackup", "2024-06-14 19:02:11"},
             {"Global", "DirCount", "1"},
             {"Dir000", "Path", "/home/anna/Pictures/2024"},
             {"Dir000", "Enabled", "1"}});
  // This task's destination is the temporary folder itself, which exists while the shots are
  // taken.
  WriteTask(dir + "Documents.buj", {{"Global", "Destination", dir}, {"Global", "DestMode", "1"}});
  WriteTask(dir + "Documents.rsj", {{"Restore", "Source", "/media/anna/Backup/Documents"},
                                    {"Restore", "DestDir", "/home/anna/Restored"},
                                    {"Restore", "Mode", "5"},
                                    {"Restore", "TimeCount", "2"},
                                    {"Restore", "FilterMode", "2"},
                                    {"Restore", "Filter", "*.tmp|*.bak"},
                                    {"Restore", "Overwrite", "1"}});
  WriteTask(dir + "Grüße an Oma.rsj", {{"Restore", "Source", "/media/anna/Backup/Oma.zip"},
                                        {"Restore", "RestoreMode", "1"},
                                        {"Restore", "Origin", "1"}});
  WriteTask(dir + "Old backups.cuj", {{"Cleanup", "Directory", "/media/anna/Backup"},
                                      {"Cleanup", "Subject", "2"},
                                      {"Cleanup", "Mode", "3"},
                                      {"Cleanup", "TimeCount", "6"}});

  TProgramSettings settings;
  settings.TaskDir = dir;
  // Entries marked true are the comment lines shown as group headings. The last two task names
  // have no file written by this function, and one of them is an absolute path outside the task
  // folder.
  settings.BackupList = {{"==> Daily", true},
                         {"Documents.buj", false},
                         {"Photos 2024.buj", false},
                         {"==> Weekly", true},
                         {"Mail (Veltmail profile).buj", false},
                         {"/media/anna/Stick/Projects to NAS.buj", false}};
  settings.CurrentTask = dir + "Photos 2024.buj";
  settings.RestoreList = {{"Documents.rsj", false}, {"Grüße an Oma.rsj", false}};
  settings.CleanupList = {{"Old backups.cuj", false}};
  // AutoTasks gets 16 slots. Only slot 1 is filled, for the current task, with asByRequest as its
  // process mode.
  settings.AutoTasks.resize(16);
  settings.AutoTasks[1] = TAutoTask(settings.CurrentTask);
  settings.AutoTasks[1].TaskPath = settings.CurrentTask;
  settings.AutoTasks[1].BuProcess = asByRequest;
  TBuMainForm form(settings);
  form.show();
  WaitForState(form);
  shot.Save(form, "main-window-backups");
  // Wider: the list takes the room.
  form.resize(form.width() * 3 / 2, form.height());
  // The wait is repeated after the resize, so the wider layout also shows the state before it is
  // saved.
  WaitForState(form);
  shot.Save(form, "main-window-backups-wide");
  // Tools page 0 gives the restore shot and page 2 gives the cleanup shot. Page 1 is not saved.
  form.ShowToolsPage(0);
  shot.Save(form, "main-window-restore");
  form.ShowToolsPage(2);
  shot.Save(form, "main-window-cleanup");

  // The start dialog of a second start, with the task's own schedule.
  {
    TStartDialog dialog;
    // The dialog gets a pointer to the same AutoTasks vector the form was built with, and that
    // vector holds the entry for this task file in slot 1.
    dialog.Prepare("Savrin 6.0.0", dir + "Photos 2024.buj", &settings.AutoTasks, "");
    Show(dialog);
    shot.Save(dialog, "start-dialog");
  }
  {
    TStartImmDialog dialog;
    dialog.Prepare(QPoint(900, 700), "Photos 2024");
    Show(dialog);
    shot.Save(dialog, "start-now-dialog");
  }
  {
    TStartScreen splash;
    // The splash screen is saved right after ShowMsg, without a call to Show.
    splash.ShowMsg("Version 6.0.0", "(c) Savrin developers", "Starting Savrin");
    shot.Save(splash, "splash-screen");
  }
  {
    // The tray icon's styles, plain and after a failed run.
    auto panel = Panel("Tray icons");
    auto* row = new QHBoxLayout(panel.get());
    // Three styles, each drawn plain and with the error flag, give six icons of 32 by 32 pixels in
    // one row.
    for (int style = 0; style < 3; ++style) {
      for (bool error : {false, true}) {
        auto* l = new QLabel(panel.get());
        l->setPixmap(TMainTray::StyleIcon(style, error).pixmap(32, 32));
        row->addWidget(l);
      }
    }
    Show(*panel);
    shot.Save(*panel, "tray-icons");
  }
}

}  // namespace sv::shots
