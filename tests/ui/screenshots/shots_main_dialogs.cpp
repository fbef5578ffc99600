// SvMain's own dialogs: the date dialog (both pages), the list of utility
// programs and the icons of the tray animation.
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "foundation/date_time.h"
#include "main/date_selection.h"
#include "main/windows/date_dialog.h"
#include "main/windows/preferences_dialog.h"
#include "main/windows/tray_notifications.h"
#include "main/windows/utility_programs_dialog.h"
#include "tests/ui/screenshots/renders.h"
#include "ui/win_utils.h"

namespace sv::shots {

void RenderMainDialogs(Shot& shot) {
  {
    TPrefsContext ctx;
    ctx.DefaultTaskDir = "/home/anna/Documents/SvMain/";
    ctx.SettingsDir = "/home/anna/.config/SvMain6/";
    ctx.DefaultIniDir = ctx.SettingsDir;
    ctx.DefaultTempDir = "/tmp/savrin-1000/Sv/";
    ctx.EventLogRegistered = true;
    ctx.PrintersGiven = true;
    ctx.Printers = {"Laser (Office)", "PDF"};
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
    const char* names[kPrefsPageCount] = {"view", "start", "shutdown", "copy", "security-copies",
                                          "log", "printer", "directories", "other"};
    Show(d);
    for (int i = 0; i < kPrefsPageCount; ++i) {
      d.ShowPage(i);
      Show(d);
      shot.Save(d, QString("preferences-") + names[i]);
    }
  }
  {
    TSelectDateDialog d;
    d.Prepare(QPoint(100, 100), "Delete Log files older than",
              TDateSelection{duWeeks, 2, 1, EncodeDate(2024, 1, 15)});
    Show(d);
    shot.Save(d, "date-dialog-relative");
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
    auto panel = Panel("Tray icons");
    auto* row = new QHBoxLayout(panel.get());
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
