// The preferences dialog: every page's controls load from the settings and
// store back (OK), Cancel leaves the record alone, and the two entries
// outside the settings file (settings folder, folder context-menu entry) are
// changed only when the user changed them.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/registry.h"
#include "platform/desktop.h"
#include "platform/system_services.h"
#include "foundation/settings_location.h"
#include "foundation/ini_file.h"
#include "main/windows/edit_settings.h"
#include "main/windows/preferences_dialog.h"
#include "tests/support/test_support.h"
#include "ui/msg_dialog_rules.h"
#include "ui/show_msg_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// Every value the dialog edits, one per line, so that two records compare
// with a readable difference.
std::string Dump(const TSvSettings& s) {
  // Bools stream as 1 or 0 and several are joined without separators, so a flipped flag shows up
  // as one changed digit in a line. FontStyle and Orientation go through int() so they print as
  // numbers.
  std::ostringstream o;
  const auto& c = s.CopySettings;
  o << "NoCompress=" << c.NoCompress << "\nBuffer=" << c.BufferSize << "\nFtp=" << c.FTPBufferSize
    << "\nComp=" << c.CompMode << "\n";
  const auto& sc = s.SecCopySettings;
  o << "Sec=" << sc.BakPrefix << "|" << sc.SyncPrefix << "|" << sc.BakSuffix << "|" << sc.SyncSuffix
    << "|" << sc.FileDateFormat << "\n";
  const auto& v = s.ViewSettings;
  o << "View=" << v.SizeProgress << v.StatusOnTop << v.PlaySound << v.ShowToolTips << v.DarkMode
    << v.ShowNotifications << "|" << v.ViewStyle << "|" << v.AutoWaitTime << "|" << v.ComBgCol << "|"
    << v.ComFgCol << "\n";
  const auto& st = s.StartSettings;
  o << "Start=" << st.NoSplashScreen << st.FailNotification << st.ScanOnStart << st.CheckUpdates << "|"
    << st.StartupDelay << "|" << st.ProxySettings.UseProxy << "|" << st.ProxySettings.Server << "|"
    << st.ProxySettings.Port << "|" << st.ProxySettings.Username << "|" << st.ProxySettings.Password
    << "\n";
  const auto& sd = s.ShutdownSettings;
  o << "Down=" << sd.DownMode << "|" << sd.LockComputer << "|" << sd.ShutdownDelay << "\n";
  const auto& p = s.PrinterSettings;
  o << "Printer=" << p.PrtName << "|" << p.Margins.Top << "," << p.Margins.Bottom << ","
    << p.Margins.Left << "," << p.Margins.Right << "|" << p.FontName << "|" << p.FontSize << "|"
    << int(p.FontStyle) << "|" << int(p.Orientation) << "\n";
  const auto& l = s.LogSettings;
  o << "Log=" << l.LogMode << "|" << l.LogSize << "|" << l.DecimalSizes << "|" << l.MailLogPrefix
    << "|" << l.LogDelSettings.Mode << "," << l.LogDelSettings.Count << "," << l.LogDelSettings.Auto
    << "\n";
  const auto& ot = s.OtherSettings;
  o << "Other=" << ot.DefaultTask << "|" << ot.DefDriveId << "|" << ot.MinPwdLength << "|"
    << ot.MaxWaitTime << "|" << ot.ContextMenu << ot.UseWizard << ot.VssLog << ot.SMTPLog << "\n";
  const auto& d = s.Directories;
  o << "Dirs=" << d.TaskDir << "|" << d.LogDir << "|" << d.TempDir << "|" << d.IniLoc << "\n";
  return o.str();
}

// Each test gets a fresh temp folder, a context whose callbacks read or record the fixture's
// fields, and a record s that Prepare loads into the dialog.
class PrefsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.DefaultTaskDir = dir / "Documents/SvMain/";
    ctx.SettingsDir = dir / "config/SvMain6/";
    ctx.DefaultIniDir = dir / "config/SvMain6/";
    ctx.DefaultTempDir = dir / "tmp/Sv/";
    ctx.PrintersGiven = true;
    ctx.Printers = {"Laser (Office)", "PDF"};
    // These lambdas read per_user and machine_wide when the dialog asks, so a test must set them
    // before Prepare.
    ctx.FolderMenuPerUser = [this] { return per_user; };
    ctx.FolderMenuMachineWide = [this] { return machine_wide; };
    // Records each write to the folder entry instead of making it. Tests compare menu_calls to
    // learn whether Collect touched the entry and in which direction.
    ctx.SetFolderContextMenu = [this](bool remove) {
      menu_calls.push_back(remove ? "remove" : "set");
      return 0;
    };
    ctx.SetIniPath = [this](const std::string& path) { ini_calls.push_back(path); };
    // An empty chosen_folder acts as a cancelled picker, and a test assigns it before clicking to
    // simulate a choice. ChooseDefaultTask below works the same way with chosen_task.
    ctx.ChooseFolder = [this](const QString&, std::string& d) {
      if (chosen_folder.empty()) return false;
      d = chosen_folder;
      return true;
    };
    ctx.ChooseDefaultTask = [this](std::string& t) {
      if (chosen_task.empty()) return false;
      t = chosen_task;
      return true;
    };
    // The default task must exist on disk, because FolderContextMenuEntry shows that a missing
    // task makes the entry count as absent.
    task = dir / "Documents/SvMain/Täglich.buj";
    test::WriteFile(task, "x");
    // A record unlike the defaults in every field the dialog shows.
    s.CopySettings.NoCompress = "iso,zip";
    // Buffer sizes are held in bytes while the spin boxes show KiB, so 1024 * 1024 loads as 1024
    // and 128 * 1024 as 128.
    s.CopySettings.BufferSize = 1024 * 1024;
    s.CopySettings.FTPBufferSize = 128 * 1024;
    s.CopySettings.CompMode = 2;
    // The last value, 2, selects the third of the three entries in cbDateFormat.
    s.SecCopySettings = {"old-", "sync-", "orig", "mirror", 2};
    s.ViewSettings.SizeProgress = true;
    s.ViewSettings.StatusOnTop = true;
    s.ViewSettings.PlaySound = false;
    s.ViewSettings.ShowToolTips = false;
    s.ViewSettings.DarkMode = true;
    s.ViewSettings.ShowNotifications = false;
    s.ViewSettings.ViewStyle = 1;
    s.ViewSettings.AutoWaitTime = 12;
    s.ViewSettings.ComBgCol = 0x00FF00;
    s.ViewSettings.ComFgCol = 0x0000FF;
    s.StartSettings.NoSplashScreen = true;
    s.StartSettings.FailNotification = false;
    s.StartSettings.ScanOnStart = false;
    s.StartSettings.CheckUpdates = false;
    s.StartSettings.StartupDelay = 30;
    s.StartSettings.ProxySettings = {true, "proxy.lan", "anna", "geheim", 3128};
    // Restart with LockComputer set, and while locking is on, rbHybrid is disabled.
    s.ShutdownSettings = {dmRestart, true, 45};
    s.PrinterSettings.PrtName = "PDF";
    // Values are hundredths of a centimetre. The first is shown as the left margin (2.5 in
    // edMargins[2]) and the second as the top (1.2 in edMargins[0]).
    s.PrinterSettings.Margins = {250, 120, 80, 310};
    s.PrinterSettings.FontName = "DejaVu Sans Mono";
    s.PrinterSettings.FontSize = 9;
    s.PrinterSettings.FontStyle = 1;
    s.PrinterSettings.Orientation = 1;
    // The low two bits, 2, select entry 2 of cbLogMode. The other bits are what the log-mode cases
    // expect Collect to keep or drop.
    s.LogSettings.LogMode = 0x200 | 0x100 | 0x40 | 0x10 | 0x4 | 0x2;
    s.LogSettings.LogSize = 2500;
    s.LogSettings.DecimalSizes = true;
    s.LogSettings.MailLogPrefix = "Mail";
    // Mode 2 loads as cbDelUnit index 1, whose count tooltip is in weeks. The log deletion case
    // stores index 3 as 4, so the unit index is Mode minus one.
    s.LogSettings.LogDelSettings = {2, 3, 2, 0};
    s.OtherSettings.DefaultTask = task;
    // Collect appends '?' to the edited drive id, so "Backup" is stored as "Backup?". Left
    // unchanged, this value comes back as it is.
    s.OtherSettings.DefDriveId = "Disk?";
    s.OtherSettings.MinPwdLength = 12;
    s.OtherSettings.MaxWaitTime = 7;
    s.OtherSettings.UseWizard = false;
    s.OtherSettings.VssLog = true;
    s.OtherSettings.SMTPLog = true;
    s.Directories.TaskDir = dir / "tasks/";
    s.Directories.LogDir = dir / "logs/";
    // An empty temp folder selects the default row: DirRows[3] loads with rbDefault checked,
    // read-only, showing ctx.DefaultTempDir.
    s.Directories.TempDir = "";
  }

  test::TempDir dir;
  TPrefsContext ctx;
  TSvSettings s;
  std::string task;
  bool per_user = false, machine_wide = false;
  std::vector<std::string> menu_calls, ini_calls;
  std::string chosen_folder, chosen_task;
};

TEST_F(PrefsDialogTest, UnchangedControlsStoreTheSameRecord) {
  // Both states of HybridOffered must give an identical record when no control is touched.
  for (bool hybrid : {true, false}) {
    SCOPED_TRACE(hybrid);
    ctx.HybridOffered = hybrid;
    TPrefsDialog d(ctx);
    d.Prepare(ppLog, s);
    EXPECT_EQ(d.pcSettings->currentIndex(), ppLog);
    EXPECT_EQ(d.laTitle->text(), "Log settings");
    TSvSettings out = s;
    d.Collect(out);
    EXPECT_EQ(Dump(out), Dump(s));
    // An untouched dialog must make no folder-entry or settings-folder call and raise neither
    // UpdateChg nor the waToolTips window action.
    EXPECT_TRUE(menu_calls.empty());
    EXPECT_TRUE(ini_calls.empty());
    EXPECT_FALSE(out.StartSettings.UpdateChg);
    EXPECT_FALSE(out.ViewSettings.WindowActions.Contains(waToolTips));
  }
}

TEST_F(PrefsDialogTest, ControlsLoadFromTheRecord) {
  TPrefsDialog d(ctx);
  d.Prepare(0, s);
  EXPECT_TRUE(d.rbSizeProgress->isChecked());
  EXPECT_TRUE(d.rbIconPlain->isChecked());
  EXPECT_EQ(d.edBufferSize->value(), 1024);
  EXPECT_EQ(d.edFtpBuffer->value(), 128);
  EXPECT_TRUE(d.rbCompGz->isChecked());
  EXPECT_EQ(d.lbNoCompress->count(), 2);
  // The six-character password loads as six U+25CF characters, not as its text.
  EXPECT_EQ(d.edProxyPwd->text(), QString(6, QChar(0x25CF)));
  EXPECT_TRUE(d.rbRestart->isChecked());
  EXPECT_FALSE(d.rbHybrid->isEnabled());  // locked computer: no hybrid sleep
  // LogMode & 3 is 2 in the record.
  EXPECT_EQ(d.cbLogMode->currentIndex(), 2);
  EXPECT_EQ(d.cbLogExtra->text(), "Show skipped files in log");
  EXPECT_TRUE(d.cbDeletePrevious->isEnabled());
  EXPECT_EQ(d.laLogSizeUnit->text(), "kB");
  EXPECT_EQ(d.cbDelUnit->currentIndex(), 1);
  EXPECT_EQ(d.edDelCount->toolTip(), "Number of week(s)");
  EXPECT_EQ(d.cbPrinter->currentText(), "PDF");
  EXPECT_DOUBLE_EQ(d.edMargins[0]->value(), 1.2);  // top
  EXPECT_DOUBLE_EQ(d.edMargins[2]->value(), 2.5);  // left
  EXPECT_EQ(d.laFont->text(), "DejaVu Sans Mono - 9pt");
  EXPECT_TRUE(d.rbLandscape->isChecked());
  // TaskDir is set, so its row is on Selected and editable. The empty TempDir leaves row 3 on the
  // default.
  EXPECT_TRUE(d.DirRows[0].rbSelected->isChecked());
  EXPECT_FALSE(d.DirRows[0].edit->isReadOnly());
  EXPECT_TRUE(d.DirRows[3].rbDefault->isChecked());
  EXPECT_EQ(d.DirRows[3].edit->text().toStdString(), ctx.DefaultTempDir);
  EXPECT_TRUE(d.DirRows[3].edit->isReadOnly());
  EXPECT_EQ(d.cbDateFormat->count(), 3);
  EXPECT_EQ(d.cbDateFormat->currentIndex(), 2);
}

TEST_F(PrefsDialogTest, ChangedControlsStoreTheirValues) {
  // Each case loads s into a new dialog, changes some controls and checks only the fields it names
  // in the collected record.
  struct Case {
    const char* name;
    std::function<void(TPrefsDialog&)> change;
    std::function<void(const TSvSettings&)> check;
  } cases[] = {
      {"drive id gets '?'", [](TPrefsDialog& d) { d.edDriveId->setText("Backup"); },
       [](const TSvSettings& o) { EXPECT_EQ(o.OtherSettings.DefDriveId, "Backup?"); }},
      {"empty prefixes and suffixes", [](TPrefsDialog& d) {
         // Cleared fields are not stored empty. Collect falls back to "~", "_", "bak" and "sync".
         for (QLineEdit* e : {d.edBakPrefix, d.edSyncPrefix, d.edBakSuffix, d.edSyncSuffix}) e->clear();
       },
       [](const TSvSettings& o) {
         EXPECT_EQ(o.SecCopySettings.BakPrefix, "~");
         EXPECT_EQ(o.SecCopySettings.SyncPrefix, "_");
         EXPECT_EQ(o.SecCopySettings.BakSuffix, "bak");
         EXPECT_EQ(o.SecCopySettings.SyncSuffix, "sync");
       }},
      {"first date format after the third", [](TPrefsDialog& d) { d.cbDateFormat->setCurrentIndex(0); },
       [](const TSvSettings& o) { EXPECT_EQ(o.SecCopySettings.FileDateFormat, 0); }},
      {"buffers in KiB", [](TPrefsDialog& d) {
         // Values are in KiB, so Collect multiplies by 1024. In the next case, setValue(1) is
         // raised to the spin box minimum and stored as 64 * 1024.
         d.edBufferSize->setValue(8192);
         d.edFtpBuffer->setValue(512);
       },
       [](const TSvSettings& o) {
         EXPECT_EQ(o.CopySettings.BufferSize, 8192 * 1024);
         EXPECT_EQ(o.CopySettings.FTPBufferSize, 512 * 1024);
       }},
      {"buffer range", [](TPrefsDialog& d) { d.edBufferSize->setValue(1); },
       [](const TSvSettings& o) { EXPECT_EQ(o.CopySettings.BufferSize, 64 * 1024); }},
      {"no compression", [](TPrefsDialog& d) { d.rbCompNone->setChecked(true); },
       [](const TSvSettings& o) { EXPECT_EQ(o.CopySettings.CompMode, 0); }},
      {"log off drops task log, printing, extra", [](TPrefsDialog& d) { d.cbLogMode->setCurrentIndex(0); },
       [](const TSvSettings& o) { EXPECT_EQ(o.LogSettings.LogMode, 0x10); }},
      {"verbose hides the extra bit", [](TPrefsDialog& d) { d.cbLogMode->setCurrentIndex(3); },
       [](const TSvSettings& o) { EXPECT_EQ(o.LogSettings.LogMode, 0x200 | 0x100 | 0x40 | 0x10 | 3); }},
      {"default log: no deleting previous", [](TPrefsDialog& d) { d.rbDefaultLog->setChecked(true); },
       [](const TSvSettings& o) { EXPECT_EQ(o.LogSettings.LogMode, 0x40 | 0x10 | 0x4 | 0x2); }},
      {"log deletion", [](TPrefsDialog& d) {
         // Unit index 3 is stored as Mode 4, and the on-demand radio gives Auto 1 where the record
         // had 2.
         d.cbDelUnit->setCurrentIndex(3);
         d.edDelCount->setValue(2);
         d.rbDelDemand->setChecked(true);
       },
       [](const TSvSettings& o) {
         EXPECT_EQ(o.LogSettings.LogDelSettings.Mode, 4);
         EXPECT_EQ(o.LogSettings.LogDelSettings.Count, 2);
         EXPECT_EQ(o.LogSettings.LogDelSettings.Auto, 1);
       }},
      {"power off", [](TPrefsDialog& d) { d.rbPowerOff->setChecked(true); },
       [](const TSvSettings& o) { EXPECT_EQ(o.ShutdownSettings.DownMode, dmShutdown); }},
      {"hybrid", [](TPrefsDialog& d) {
         // Hybrid can be chosen only after unlocking, since locking disables rbHybrid.
         d.cbLockComputer->setChecked(false);
         d.rbHybrid->setChecked(true);
       },
       [](const TSvSettings& o) { EXPECT_EQ(o.ShutdownSettings.DownMode, dmHybrid); }},
      {"locking takes hybrid away", [](TPrefsDialog& d) {
         // Locking again after choosing hybrid moves the choice to power off, so dmShutdown is
         // expected.
         d.cbLockComputer->setChecked(false);
         d.rbHybrid->setChecked(true);
         d.cbLockComputer->setChecked(true);
       },
       [](const TSvSettings& o) { EXPECT_EQ(o.ShutdownSettings.DownMode, dmShutdown); }},
      {"tooltips changed", [](TPrefsDialog& d) { d.cbToolTips->setChecked(true); },
       [](const TSvSettings& o) {
         EXPECT_TRUE(o.ViewSettings.ShowToolTips);
         EXPECT_TRUE(o.ViewSettings.WindowActions.Contains(waToolTips));
       }},
      {"icon style", [](TPrefsDialog& d) { d.rbIconDefault->setChecked(true); },
       [](const TSvSettings& o) { EXPECT_EQ(o.ViewSettings.ViewStyle, 0); }},
      {"proxy server marks the update settings", [](TPrefsDialog& d) { d.edProxyServer->setText("p2"); },
       [](const TSvSettings& o) {
         // Changing a proxy field sets UpdateChg, which stays false when nothing changed.
         EXPECT_TRUE(o.StartSettings.UpdateChg);
         EXPECT_EQ(o.StartSettings.ProxySettings.Server, "p2");
       }},
      {"margins in cm", [](TPrefsDialog& d) { d.edMargins[3]->setValue(1.23); },
       [](const TSvSettings& o) { EXPECT_EQ(o.PrinterSettings.Margins.Right, 123); }},
      {"portrait, first printer", [](TPrefsDialog& d) {
         // Index 0 is the first entry of ctx.Printers.
         d.rbPortrait->setChecked(true);
         d.cbPrinter->setCurrentIndex(0);
       },
       [](const TSvSettings& o) {
         EXPECT_EQ(o.PrinterSettings.Orientation, 0);
         EXPECT_EQ(o.PrinterSettings.PrtName, "Laser (Office)");
       }},
      {"task folder back to default", [](TPrefsDialog& d) { d.DirRows[0].rbDefault->click(); },
       [](const TSvSettings& o) { EXPECT_EQ(o.Directories.TaskDir, ""); }},
      {"checks", [](TPrefsDialog& d) {
         d.cbUseWizard->setChecked(true);
         d.cbVssLog->setChecked(false);
         d.edMinPwd->setValue(100);  // beyond the range: the maximum
         // The wait time's lower bound is 1, so 0 is stored as 1 in AutoWaitTime.
         d.edWaitTime->setValue(0);
       },
       [](const TSvSettings& o) {
         EXPECT_TRUE(o.OtherSettings.UseWizard);
         EXPECT_FALSE(o.OtherSettings.VssLog);
         EXPECT_EQ(o.OtherSettings.MinPwdLength, 64);
         EXPECT_EQ(o.ViewSettings.AutoWaitTime, 1);
       }},
  };
  // out starts as a copy of s, so fields the dialog does not edit keep their values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrefsDialog d(ctx);
    d.Prepare(0, s);
    c.change(d);
    TSvSettings out = s;
    d.Collect(out);
    c.check(out);
  }
}

// "Default" of the copy page brings back the built-in list after its
// question.
TEST_F(PrefsDialogTest, DefaultFileTypes) {
  // Collect writes the list from lbNoCompress, so comparing with the default list proves the list
  // itself was refilled.
  TPrefsDialog d(ctx);
  d.Prepare(ppCopy, s);
  ASSERT_EQ(d.lbNoCompress->count(), 2);
  // The click opens a modal question. This timer fires inside its event loop and answers Yes,
  // without which the click would not return.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<TShowMsgDialog*>(w); box && box->isVisible()) box->done(mrYes);
  });
  d.btnTypeDefault->click();
  TSvSettings out = s;
  d.Collect(out);
  EXPECT_EQ(out.CopySettings.NoCompress, TSvCopySettings{}.NoCompress);
}

TEST_F(PrefsDialogTest, OkStoresCancelKeeps) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TSvSettings edited = s;
    TPrefsDialog d(ctx);
    // Execute runs a modal loop, so the edits and the closing click come from a timer owned by d.
    QTimer::singleShot(50, &d, [&d, ok] {
      d.edDriveId->setText("Usb");
      d.cbLogMode->setCurrentIndex(1);
      d.rbIconDefault->setChecked(true);
      (ok ? d.OKBtn : d.CancelBtn)->click();
    });
    // Execute returns true only for OK and writes the edits into edited only then. Cancel leaves
    // it equal to s.
    EXPECT_EQ(d.Execute(ppOther, edited), ok);
    if (ok) {
      EXPECT_EQ(edited.OtherSettings.DefDriveId, "Usb?");
      // Log mode index 1 stores low bits 1, and the drive id gains its '?'.
      EXPECT_EQ(edited.LogSettings.LogMode & 3, 1);
      EXPECT_EQ(edited.ViewSettings.ViewStyle, 0);
    } else {
      EXPECT_EQ(Dump(edited), Dump(s));
    }
  }
}

TEST_F(PrefsDialogTest, FolderContextMenuEntry) {
  // The per-user and machine-wide entry states, whether the default task exists and the check to
  // apply, then the expected enabled and checked state at open, the recorded calls and the stored
  // ContextMenu flag.
  struct Case {
    const char* name;
    bool per_user, machine_wide, task_exists, check;
    bool enabled, checked_at_open;
    std::vector<std::string> calls;
    bool stored;
  } cases[] = {
      {"set", false, false, true, true, true, false, {"set"}, true},
      {"remove", true, false, true, false, true, true, {"remove"}, false},
      {"unchanged", true, false, true, true, true, true, {}, true},
      // For all users: the box is disabled and the user's entry never touched.
      {"machine wide", true, true, true, true, false, false, {}, false},
      // The entry without its default task counts as not there.
      {"no default task", true, false, false, false, true, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    per_user = c.per_user;
    machine_wide = c.machine_wide;
    menu_calls.clear();
    TSvSettings in = s;
    // Points the default task at a file that was never written.
    if (!c.task_exists) in.OtherSettings.DefaultTask = dir / "gone.buj";
    TPrefsDialog d(ctx);
    d.Prepare(ppOther, in);
    EXPECT_EQ(d.cbContextMenu->isEnabled(), c.enabled);
    EXPECT_EQ(d.cbContextMenu->isChecked(), c.checked_at_open);
    // A disabled box is left as loaded, so the machine-wide case makes no call.
    if (d.cbContextMenu->isEnabled()) d.cbContextMenu->setChecked(c.check);
    TSvSettings out = in;
    d.Collect(out);
    // Only a change from the loaded state produces a call, so re-checking a box that opened
    // checked writes nothing.
    EXPECT_EQ(menu_calls, c.calls);
    EXPECT_EQ(out.OtherSettings.ContextMenu, c.stored);
  }
}

TEST_F(PrefsDialogTest, CheckingTheEntryWithoutDefaultTaskAsksForOne) {
  s.OtherSettings.DefaultTask.clear();
  TPrefsDialog d(ctx);
  d.Prepare(ppOther, s);
  // With no default task, checking calls ChooseDefaultTask. chosen_task is empty, so it returns
  // false and the box reverts.
  d.cbContextMenu->click();  // no task chosen: unchecked again
  EXPECT_FALSE(d.cbContextMenu->isChecked());
  chosen_task = task;
  // Now the callback supplies the task, so the box stays checked and edDefaultTask shows the path.
  d.cbContextMenu->click();
  EXPECT_TRUE(d.cbContextMenu->isChecked());
  EXPECT_EQ(d.edDefaultTask->text().toStdString(), task);
}

TEST_F(PrefsDialogTest, SettingsFolderRow) {
  // Registry reads and writes go to ini files in the temp folder while the scope lives.
  FixedRegistryLocation where(dir / "user.ini", dir / "machine.ini", false);
  ScopedRegistryLocation scope(where);
  const std::string mine = dir / "my settings";
  std::filesystem::create_directories(mine);
  // The stored folder exists, so with IniLoc ilRegistry the row loads on Selected showing it.
  RegWriteString(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey, kIniPathValue, mine);
  s.Directories.IniLoc = ilRegistry;
  {
    TPrefsDialog d(ctx);
    d.Prepare(ppDirectories, s);
    EXPECT_TRUE(d.DirRows[2].rbSelected->isChecked());
    EXPECT_EQ(d.DirRows[2].edit->text().toStdString(), mine);
    // "Default" after a selected folder: the registry key is deleted.
    d.DirRows[2].rbDefault->click();
    EXPECT_EQ(d.DirRows[2].edit->text().toStdString(), ctx.DefaultIniDir);
    TSvSettings out = s;
    d.Collect(out);
    // SetIniPath receives an empty path for the default folder, and IniLoc falls back to ilNormal.
    EXPECT_EQ(ini_calls, std::vector<std::string>{""});
    EXPECT_EQ(out.Directories.IniLoc, ilNormal);
    // Back to "Selected": the remembered folder, no picker.
    d.DirRows[2].rbSelected->click();
    EXPECT_EQ(d.DirRows[2].edit->text().toStdString(), mine);
  }
  ini_calls.clear();
  {
    // A stored folder that does not exist counts as none; choosing one in
    // the picker selects it.
    RegWriteString(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey, kIniPathValue, dir / "gone");
    TPrefsDialog d(ctx);
    d.Prepare(ppDirectories, s);
    EXPECT_TRUE(d.DirRows[2].rbDefault->isChecked());
    // chosen_folder is still empty, so ChooseFolder returns false and the row stays on Default.
    d.DirRows[2].rbSelected->click();  // the picker is cancelled
    EXPECT_TRUE(d.DirRows[2].rbDefault->isChecked());
    chosen_folder = mine;
    d.DirRows[2].rbSelected->click();
    EXPECT_TRUE(d.DirRows[2].rbSelected->isChecked());
    TSvSettings out = s;
    d.Collect(out);
    // The picked folder reaches SetIniPath once, and IniLoc becomes ilRegistry.
    EXPECT_EQ(ini_calls, std::vector<std::string>{mine});
    EXPECT_EQ(out.Directories.IniLoc, ilRegistry);
  }
}

TEST_F(PrefsDialogTest, FoldersGivenOnTheCommandLineCannotChange) {
  // The cleared Use flags plus ilCommand lock the task, log and settings-folder rows, which show
  // the note instead of Default and browse.
  s.Directories.UseTaskDir = false;
  s.Directories.UseLogDir = false;
  s.Directories.IniLoc = ilCommand;
  TPrefsDialog d(ctx);
  d.Prepare(ppDirectories, s);
  for (int i : {0, 1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(d.DirRows[i].edit->isReadOnly());
    EXPECT_FALSE(d.DirRows[i].rbDefault->isVisibleTo(&d));
    EXPECT_FALSE(d.DirRows[i].browse->isVisibleTo(&d));
    EXPECT_TRUE(d.DirRows[i].note->isVisibleTo(&d));
  }
  // The temp row is not locked this way: it is never both read-only and on Selected.
  EXPECT_FALSE(d.DirRows[3].edit->isReadOnly() && d.DirRows[3].rbSelected->isChecked());
  TSvSettings out = s;
  d.Collect(out);
  // Collect keeps the command-line values and never calls SetIniPath.
  EXPECT_EQ(out.Directories.TaskDir, s.Directories.TaskDir);
  EXPECT_EQ(out.Directories.IniLoc, ilCommand);
  EXPECT_TRUE(ini_calls.empty());
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(EditSettingsTest, ApplyingSavesMovesAndWritesTheIconStyle) {
  test::TempDir dir;
  TSuiteGlobals globals;
  ScopedSuiteGlobals scope(globals);
  TProgramSettings ps;
  ps.IniName = dir / "old/SvMain.ini";
  test::WriteFile(dir / "old/SvMain.cfg", "");
  // Saves the record as it is before the edit, so the old file keeps its earlier drive id.
  ps.Save(TSettingsContext{});
  ps.Settings.OtherSettings.DefDriveId = "Usb?";
  ps.Settings.Directories.TaskDir = dir / "my tasks/";
  ps.Settings.Directories.LogDir = dir / "logs";
  ps.Settings.PrinterSettings.PrtName = "PDF";
  ps.Settings.ViewSettings.ViewStyle = 1;
  // The third argument is compared with ViewStyle. 0 differs from the new style 1, so IconStyle is
  // written, while the last call passes 1 and reports no change.
  const TSettingsApplied done = ApplyEditedSettings(ps, dir / "new/SvMain.ini", 0);
  EXPECT_TRUE(done.IniMoved);
  EXPECT_TRUE(done.IconStyleChanged);
  EXPECT_EQ(ps.IniName, dir / "new/SvMain.ini");
  EXPECT_EQ(ps.TaskDir, dir / "my tasks/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "my tasks"));
  // LogDir has no trailing slash, yet the log name still becomes logs/SvMain.log.
  EXPECT_EQ(ps.DefaultLogName, dir / "logs/SvMain.log");
  EXPECT_EQ(globals.SettingsFileName, dir / "new/SvMain.ini");
  EXPECT_EQ(globals.ProgramSettings.OtherSettings.DefDriveId, "Usb?");
  auto ini = TUnicodeIniFile::CreateForRead(dir / "new/SvMain.ini");
  EXPECT_EQ(ini.ReadString("Config", "DriveId", ""), "Usb?");
  EXPECT_EQ(ini.ReadString("Printer", "Printer", ""), "PDF");
  auto cfg = TUnicodeIniFile::CreateForRead(dir / "new/SvMain.cfg");
  EXPECT_EQ(cfg.ReadInteger("Config", "IconStyle", -1), 1);
  // The old file stays as it was (a copy was taken, nothing moved away).
  auto old = TUnicodeIniFile::CreateForRead(dir / "old/SvMain.ini");
  // Drv? is the value Save wrote before the edit.
  EXPECT_EQ(old.ReadString("Config", "DriveId", ""), "Drv?");
  // The same style again: nothing written to the shared file.
  EXPECT_FALSE(ApplyEditedSettings(ps, "", 1).IconStyleChanged);
}

TEST(EditSettingsTest, CancelChangesNothing) {
  test::TempDir dir;
  TSuiteGlobals globals;
  ScopedSuiteGlobals scope(globals);
  TProgramSettings ps;
  ps.IniName = dir / "SvMain.ini";
  TPrefsContext ctx;
  ctx.PrintersGiven = true;
  // Rejects whichever dialog EditSettings shows, from inside its modal loop.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  });
  // A rejected dialog returns false and no ini file is written.
  EXPECT_FALSE(EditSettings(nullptr, ppView, ps, ctx));
  EXPECT_FALSE(std::filesystem::exists(dir / "SvMain.ini"));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(EditSettingsTest, SettingsFolderGoesToTheRegistry) {
  test::TempDir dir;
  FixedRegistryLocation where(dir / "user.ini", dir / "machine.ini", false);
  ScopedRegistryLocation scope(where);
  TSuiteGlobals globals;
  ScopedSuiteGlobals scoped(globals);
  TProgramSettings ps;
  ps.IniName = dir / "cfg/SvMain.ini";
  // MakePrefsContext supplies a SetIniPath that writes the registry value and updates the globals.
  const TPrefsContext ctx = MakePrefsContext(ps);
  ASSERT_TRUE(ctx.SetIniPath);
  ctx.SetIniPath(dir / "mine");
  EXPECT_EQ(GetRegistryIniPath(""), dir / "mine");
  // The settings file name is the chosen folder joined with SvMain.ini.
  EXPECT_EQ(globals.SettingsFileName, dir / "mine/SvMain.ini");
  // "Default" after a selected folder deletes the whole key.
  ctx.SetIniPath("");
  EXPECT_FALSE(RegKeyExists(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey));
  // With the key gone, the globals fall back to the default ini folder.
  EXPECT_EQ(globals.SettingsFileName, ctx.DefaultIniDir + "SvMain.ini");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// The dialog's check box reaches the file manager's folder entry of the
// user's data folder, and one for all users disables it.
TEST(EditSettingsTest, FolderEntryOfTheFileManager) {
  test::TempDir dir;
  // The fake environment points the user's and the shared data folders into the temp folder, where
  // the entry files are looked for.
  FakeSystemServices sys;
  sys.Home = dir / "home";
  sys.Env["HOME"] = dir / "home";
  sys.Env["XDG_DATA_HOME"] = dir / "home/.local/share";
  sys.Env["XDG_DATA_DIRS"] = dir / "usr/share";
  ScopedSystemServices scoped_sys(sys);
  FakeDesktop desktop;
  ScopedDesktop scoped_desktop(desktop);
  TProgramSettings ps;
  ps.IniName = dir / "cfg/SvMain.ini";
  ps.Settings.OtherSettings.DefaultTask = dir / "Täglich.buj";
  test::WriteFile(ps.Settings.OtherSettings.DefaultTask, "x");
  TPrefsContext ctx = MakePrefsContext(ps);
  ctx.PrintersGiven = true;
  {
    TPrefsDialog d(ctx);
    d.Prepare(ppOther, ps.Settings);
    ASSERT_TRUE(d.cbContextMenu->isEnabled());
    EXPECT_FALSE(d.cbContextMenu->isChecked());
    d.cbContextMenu->setChecked(true);
    d.Collect(ps.Settings);
  }
  // The entry is written under XDG_DATA_HOME/applications.
  const std::string entry = dir / "home/.local/share/applications/savrin-backup-folder.desktop";
  EXPECT_TRUE(std::filesystem::exists(entry));
  EXPECT_TRUE(ps.Settings.OtherSettings.ContextMenu);
  {
    TPrefsDialog d(ctx);
    d.Prepare(ppOther, ps.Settings);
    EXPECT_TRUE(d.cbContextMenu->isChecked());
    d.cbContextMenu->setChecked(false);
    d.Collect(ps.Settings);
  }
  EXPECT_FALSE(std::filesystem::exists(entry));
  // A same-named entry under XDG_DATA_DIRS counts as one for all users and disables the box.
  test::WriteFile(dir / "usr/share/applications/savrin-backup-folder.desktop", "[Desktop Entry]\n");
  TPrefsDialog d(ctx);
  d.Prepare(ppOther, ps.Settings);
  EXPECT_FALSE(d.cbContextMenu->isEnabled());
}

}  // namespace
}  // namespace sv
