// SvMain's own dialogs: the date dialog (both pages), the list of utility
// programs and the icons of the tray animation.
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QLabel>
#include <QRadioButton>

#include "foundation/date_time.h"
#include "main/date_selection.h"
#include "main/windows/date_dialog.h"
#include "main/windows/main_menu.h"
#include "main/windows/preferences_dialog.h"
#include "main/windows/tray_notifications.h"
#include "main/windows/update_dialogs.h"
#include "main/windows/utility_programs_dialog.h"
#include "tests/ui/screenshots/renders.h"
#include "ui/win_utils.h"

namespace sv::shots {

// RenderMainDialogs saves the menu bar and each of its menus, every preferences page, the date
// dialog, the utility list, the update and download windows and the tray icons. Each block owns
// its widgets, so they are gone before the next block starts.
void RenderMainDialogs(Shot& shot) {
  {
    // Every item with a handler, so that none is drawn disabled.
    TMainMenuHandlers h;
    // One empty lambda is copied into each no-argument handler through the pointer list. Handlers
    // that take parameters need lambdas of their own signature, which are set below.
    const TMenuHandler none = [] {};
    for (TMenuHandler* f :
         {&h.ManageBackups, &h.ConfigureSchedules, &h.UseScheduler, &h.StartSelected, &h.EditSelected,
          &h.NewTask, &h.RestoreFiles, &h.VerifyFiles, &h.CleanUp, &h.Close, &h.DeleteTaskFiles,
          &h.ShowTaskLog, &h.DeleteTaskLog, &h.EditLogSettings, &h.ShowOtherLog, &h.ShowErrorLog,
          &h.DeleteOldLogs, &h.ShowFtpLog, &h.DeleteFtpLog, &h.ShowMailLog, &h.DeleteMailLog, &h.Export,
          &h.Import, &h.EditUtilities, &h.ShowVersion, &h.ShowChangelog, &h.ShowReferences,
          &h.CheckForUpdate, &h.Homepage, &h.Download})
      *f = none;
    h.SetDefaultView = [](int) {};
    h.EditSettings = [](int) {};
    h.ShowHelp = [](const std::string&) {};
    h.StartCompanion = [](TCompanion) {};
    h.StartUtility = [](const std::string&) {};
    QMainWindow window;
    // BuildMainMenu adds the menus to the window's own menu bar and returns pointers to them in m.
    // Those pointers are used below for the utility menu and the menu loop.
    TMainMenu m = BuildMainMenu(window.menuBar(), h);
    TAppList apps;
    apps.AddApp("Disks", "/usr/bin/gnome-disks");
    apps.AddApp("Grüße an Oma (Fotos)", "/home/anna/bin/fotos.sh");
    // The two apps are added to the utility menu after its fixed entries. The callback is empty,
    // so choosing one of them does nothing.
    UpdateAppMenu(*m.Utilities, m.UtilitiesFixed, apps, [](const std::string&) {});
    window.setMinimumSize(760, 80);
    Show(window);
    shot.Save(window, "main-menu-bar");
    const struct {
      QMenu* menu;
      const char* name;
    } menus[] = {{m.Actions, "actions"}, {m.Logs, "logs"}, {m.View, "view"},
                 {m.TasksPrefs, "tasks-prefs"}, {m.Preferences, "preferences"},
                 {m.Help, "help"}, {m.Utilities, "utilities"}};
    // Each menu is sized and popped up at a fixed point, and events are processed so that it is
    // painted before Save. Hiding it afterwards keeps it out of the next menu's shot.
    for (const auto& mm : menus) {
      mm.menu->adjustSize();
      mm.menu->popup(QPoint(100, 100));
      QCoreApplication::processEvents();
      shot.Save(*mm.menu, QString("main-menu-") + mm.name);
      mm.menu->hide();
    }
  }
  {
    TPrefsContext ctx;
    ctx.DefaultTaskDir = "/home/anna/Documents/SvMain/";
    ctx.SettingsDir = "/home/anna/.config/SvMain6/";
    ctx.DefaultIniDir = ctx.SettingsDir;
    ctx.DefaultTempDir = "/tmp/savrin-1000/Sv/";
    ctx.EventLogRegistered = true;
    ctx.PrintersGiven = true;
    ctx.Printers = {"Laser (Office)", "PDF"};
    // Both folder context menu callbacks return constants: false for the per-user question and 0
    // from the setter.
    ctx.FolderMenuPerUser = [] { return false; };
    ctx.SetFolderContextMenu = [](bool) { return 0; };
    TSvSettings s = DefaultSvSettings("/home/anna/Documents/", "Drv?");
    s.LogSettings.LogDelSettings = {3, 6, 1, 0};
    s.StartSettings.ProxySettings = {true, "proxy.example.lan", "anna", "geheim", 3128};
    s.OtherSettings.DefaultTask = "/home/anna/Documents/SvMain/Täglich.buj";
    s.Directories.LogDir = "/home/anna/Sicherung/Protokolle/";
    s.PrinterSettings.PrtName = "PDF";
    TPrefsDialog d(ctx);
    d.Prepare(0, s);
    // Nine names are given in page order, so index i in the loop below names the page that
    // ShowPage(i) brings up.
    const char* names[kPrefsPageCount] = {"view", "start", "shutdown", "copy", "security-copies",
                                          "log", "printer", "directories", "other"};
    // The dialog is shown once before the loop and again after each page switch, so each new page
    // is laid out before Save.
    Show(d);
    for (int i = 0; i < kPrefsPageCount; ++i) {
      d.ShowPage(i);
      Show(d);
      shot.Save(d, QString("preferences-") + names[i]);
    }
  }
  {
    TSelectDateDialog d;
    // The same dialog gives both shots, first as prepared and then with the fixed-date radio
    // button checked.
    d.Prepare(QPoint(100, 100), "Delete Log files older than",
              TDateSelection{duWeeks, 2, 1, EncodeDate(2024, 1, 15)});
    Show(d);
    shot.Save(d, "date-dialog-relative");
    // Checking rbFixed directly switches the dialog's mode without calling Prepare again.
    d.rbFixed->setChecked(true);
    Show(d);
    shot.Save(d, "date-dialog-fixed");
  }
  {
    TAppList list;
    list.AddApp("Disks", "/usr/bin/gnome-disks");
    list.AddApp("Partition editor", "/usr/sbin/gparted");
    list.AddApp("Grüße an Oma (Fotos)", "/home/anna/bin/Fotos an Oma.sh");
    TAppListDialog d;
    d.Prepare(QPoint(100, 100), "Edit list of utility programs", list, "/usr/lib/savrin/");
    Show(d);
    shot.Save(d, "utility-programs-dialog");
  }
  {
    TUpdateDialog d;
    d.Prepare("6.5.0", true, false, true, 2);
    Show(d);
    shot.Save(d, "update-dialog");
  }
  {
    TDownloadWindow d;
    d.Prepare("Download Savrin Version 6.5.0", "https://savrin.example.org/svmain/download/sv-setup-64-6.5.0.exe",
              "/home/anna/Documents/SvMain/Setup/sv-setup-64-6.5.0.exe");
    // The progress bar is set to 42 directly, so the shot shows a partly finished download.
    d.pbDownload->setValue(42);
    Show(d);
    shot.Save(d, "update-download");
  }
  {
    // The layout and every label are parented to the panel, so they are freed together with it at
    // the end of the block.
    auto panel = Panel("Tray icons");
    auto* row = new QHBoxLayout(panel.get());
    // Four ids times seven frames (-1 through 5) give 28 icons of 32 by 32 pixels in one row, with
    // a 12 pixel gap after each id's group.
    for (QChar id : {'B', 'R', 'V', 'C'}) {
      for (int frame = -1; frame < 6; ++frame) {
        auto* l = new QLabel(panel.get());
        l->setPixmap(TTrayNotifier::TaskIcon(id, frame).pixmap(32, 32));
        row->addWidget(l);
      }
      row->addSpacing(12);
    }
    Show(*panel);
    shot.Save(*panel, "tray-icons");
  }
}

}  // namespace sv::shots
