// SvMain's small windows: the date dialog, the utility-programs list with
// its menu entries, and the tray notifications.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "main/date_selection.h"
#include "main/windows/date_dialog.h"
#include "main/windows/tray_notifications.h"
#include "main/windows/utility_programs_dialog.h"
#include "ui/zk_buttons.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

// The selection lists mode, count, auto and date in that order. Relative weeks open page 1 with
// unit index 1. The label shows "< " and today minus 2 × 7 = 14 days.
TEST(DateDialogTest, RelativeAndFixedSelections) {
  TSelectDateDialog d;
  TDateSelection sel{duWeeks, 2, 1, EncodeDate(2020, 5, 17)};
  d.Prepare(kCenterOnScreen, "Delete Log files older than", sel);
  EXPECT_EQ(d.windowTitle(), "Delete Log files older than");
  EXPECT_TRUE(d.rbRelative->isChecked());
  EXPECT_EQ(d.pcDate->currentIndex(), 1);
  EXPECT_EQ(d.cbTimeUnit->currentIndex(), 1);
  const std::string expected = "< " + FormatDateTime("yyyy-mm-dd", Now() - 14);
  EXPECT_EQ(d.laDate->text().toStdString(), expected);
  EXPECT_EQ(d.reCount->toolTip(), "Number of week(s)");

  // Unit and count change the label; the fixed page takes the picked day.
  d.cbTimeUnit->setCurrentIndex(0);
  d.reCount->setValue(3);
  EXPECT_EQ(d.laDate->text().toStdString(), "< " + FormatDateTime("yyyy-mm-dd", Now() - 3));
  TDateSelection out = d.Collect(sel);
  EXPECT_EQ(out.Mode, duDays);
  EXPECT_EQ(out.Count, 3);
  // The fixed radio switches the page to 0. Collect then reports mode 0 with the picked day as its
  // date.
  d.rbFixed->setChecked(true);
  EXPECT_EQ(d.pcDate->currentIndex(), 0);
  d.dpDate->setDate(QDate(2021, 2, 3));
  out = d.Collect(sel);
  EXPECT_EQ(out.Mode, 0);
  EXPECT_EQ(out.Date, EncodeDate(2021, 2, 3));
  // Back to relative keeps the chosen unit.
  d.rbRelative->setChecked(true);
  EXPECT_EQ(d.Collect(sel).Mode, duDays);
}

// Execute runs a modal loop. The 50 ms timer fires inside it to pick a fixed date and press a
// button. OK writes mode 0 and the date into sel and keeps Auto at 2. Cancel leaves sel as it was.
TEST(DateDialogTest, OkStoresCancelKeeps) {
  const TDateSelection before{duMonths, 6, 2, EncodeDate(2020, 1, 1)};
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    TDateSelection sel = before;
    TSelectDateDialog d;
    QTimer::singleShot(50, &d, [&d, ok] {
      d.rbFixed->setChecked(true);
      d.dpDate->setDate(QDate(2022, 8, 9));
      (ok ? d.OKBtn : d.CancelBtn)->click();
    });
    EXPECT_EQ(d.Execute(kCenterOnScreen, "t", sel), ok);
    if (ok) {
      EXPECT_EQ(sel.Mode, 0);
      EXPECT_EQ(sel.Date, EncodeDate(2022, 8, 9));
      EXPECT_EQ(sel.Auto, 2);
    } else {
      EXPECT_EQ(sel.Mode, before.Mode);
      EXPECT_EQ(sel.Date, before.Date);
    }
  }
}

// The list holds one, two and three under /opt/. The hooks record their arguments. ChooseProgram
// cancels when next_file is empty, and AskCaption cancels when next_caption is null.
class AppListDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* c : {"one", "two", "three"}) list.AddApp(c, std::string("/opt/") + c);
    d.ChooseProgram = [this](const QString& dir, const QString& preset, QString& file) {
      asked_dir = dir;
      asked_preset = preset;
      if (next_file.isEmpty()) return false;
      file = next_file;
      return true;
    };
    d.AskCaption = [this](const QString& title, QString& caption) {
      asked_title = title;
      proposed = caption;
      // A null QString means cancel, so an empty but non-null caption is still accepted.
      if (next_caption.isNull()) return false;
      caption = next_caption;
      return true;
    };
    d.Confirm = [this](const QString& q) {
      question = q;
      return yes;
    };
    d.Prepare(kCenterOnScreen, "Edit list of utility programs", list, "/usr/lib/savrin/");
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const auto& a : d.AppList.Items) out.push_back(a.Caption);
    return out;
  }

  TAppList list;
  TAppListDialog d;
  QString asked_dir, asked_preset, asked_title, proposed, question, next_file, next_caption;
  bool yes = true;
};

// The first row is selected on opening, and the path field follows the selection.
TEST_F(AppListDialogTest, OpensWithTheFirstSelected) {
  EXPECT_EQ(d.lbxStringList->count(), 3);
  EXPECT_EQ(d.lbxStringList->currentRow(), 0);
  EXPECT_EQ(d.edAppPath->text(), "/opt/one");
  d.lbxStringList->setCurrentRow(2);
  EXPECT_EQ(d.edAppPath->text(), "/opt/three");
}

// With row 1 selected, the file prompt starts in /opt, the folder of that entry's program. The
// caption proposal is the file name without its extension, for example "Disk Usage". The new entry
// is appended and selected.
TEST_F(AppListDialogTest, AddProposesTheFileNameAndSelectsTheNewEntry) {
  d.lbxStringList->setCurrentRow(1);
  next_file = "/home/anna/bin/Disk Usage.AppImage";
  next_caption = "Disks";
  d.AddApp();
  EXPECT_EQ(asked_dir, "/opt");  // the folder of the selected entry's program
  EXPECT_EQ(asked_title, "Application (Disk Usage.AppImage)");
  EXPECT_EQ(proposed, "Disk Usage");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "two", "three", "Disks"}));
  EXPECT_EQ(d.lbxStringList->currentRow(), 3);
  EXPECT_EQ(d.edAppPath->text(), "/home/anna/bin/Disk Usage.AppImage");
  // A cancelled caption adds nothing.
  next_caption = QString();
  d.AddApp();
  EXPECT_EQ(d.AppList.Count(), 4);
}

// Removing the last row selects the new last row, row 1. Removing the remaining two empties the
// list and the path field.
TEST_F(AppListDialogTest, RemoveAskAndSelectTheNeighbour) {
  d.lbxStringList->setCurrentRow(2);
  yes = false;
  d.RemoveApp();
  EXPECT_EQ(question, "Remove application: \"three\"?");
  EXPECT_EQ(d.AppList.Count(), 3);
  yes = true;
  d.RemoveApp();
  EXPECT_EQ(d.lbxStringList->currentRow(), 1);
  EXPECT_EQ(d.edAppPath->text(), "/opt/two");
  d.RemoveApp();
  d.RemoveApp();
  EXPECT_EQ(d.AppList.Count(), 0);
  EXPECT_TRUE(d.edAppPath->text().isEmpty());
}

// Rename proposes the old caption. ChangeApp starts the file prompt in the entry's folder with its
// caption as preset, then replaces both fields. Moving row 0 up is a no-op. The Down button swaps
// rows 0 and 1, and the selection follows to row 1.
TEST_F(AppListDialogTest, RenameChangeAndMove) {
  d.lbxStringList->setCurrentRow(1);
  next_caption = "Second";
  d.RenameApp();
  EXPECT_EQ(asked_title, "Application (two)");
  EXPECT_EQ(proposed, "two");
  EXPECT_EQ(d.lbxStringList->currentItem()->text(), "Second");
  next_file = "/usr/bin/gparted";
  next_caption = "Partitions";
  d.ChangeApp();
  EXPECT_EQ(asked_dir, "/opt");
  EXPECT_EQ(asked_preset, "two");
  EXPECT_EQ(d.AppList.Items[1], (TAppDesc{"Partitions", "/usr/bin/gparted"}));
  d.lbxStringList->setCurrentRow(0);
  d.MoveApp(true);  // the first one up: nothing
  EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "Partitions", "three"}));
  d.DownBtn->click();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Partitions", "one", "three"}));
  EXPECT_EQ(d.lbxStringList->currentRow(), 1);
}

// The dialog edits a working copy. After one removal, OK writes 2 entries back into edited, while
// Cancel leaves 3.
TEST_F(AppListDialogTest, CancelLeavesTheListUnchanged) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TAppList edited = list;
    TAppListDialog dlg;
    dlg.Confirm = [](const QString&) { return true; };
    QTimer::singleShot(50, &dlg, [&dlg, ok] {
      dlg.RemoveApp();
      (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
    });
    EXPECT_EQ(dlg.Execute(kCenterOnScreen, "t", edited, "/"), ok);
    EXPECT_EQ(edited.Count(), ok ? 2 : 3);
  }
}

// The count 2 keeps the two fixed actions, and a separator follows even for an empty list. A
// second call rebuilds: 2 + 1 + 2 = 5 actions, not a doubled list. Entries are named from miApp00,
// and each passes its program path to start.
TEST(AppMenuTest, EntriesFollowTheFixedOnesAndStartTheirProgram) {
  QMenu menu;
  menu.addAction("Configure backup schedules");
  menu.addAction("Portable device backup");
  TAppList list;
  std::vector<std::string> started;
  auto start = [&](const std::string& p) { started.push_back(p); };
  UpdateAppMenu(menu, 2, list, start);
  ASSERT_EQ(menu.actions().size(), 3);  // the separator also for an empty list
  EXPECT_TRUE(menu.actions()[2]->isSeparator());
  list.AddApp("Disks", "/usr/bin/gnome-disks");
  list.AddApp("Grüße", "/opt/gruesse");
  UpdateAppMenu(menu, 2, list, start);  // rebuilt, not doubled
  ASSERT_EQ(menu.actions().size(), 5);
  EXPECT_EQ(menu.actions()[4]->objectName(), "miApp01");
  EXPECT_EQ(menu.actions()[4]->text(), "Grüße");
  menu.actions()[3]->trigger();
  menu.actions()[4]->trigger();
  EXPECT_EQ(started, (std::vector<std::string>{"/usr/bin/gnome-disks", "/opt/gruesse"}));
}

// ShowNotifications decides whether a balloon title is recorded. The tooltip is set in both cases.
TEST(TrayNotifierTest, NotificationsFollowTheSetting) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    TTrayNotifier tray;
    tray.ShowNotifications = on;
    tray.ShowTrayIcon("Savrin", "Savrin\nBackup task: \n- Docs", "Savrin", QIcon());
    ASSERT_NE(tray.Icon(), nullptr);
    EXPECT_EQ(tray.Icon()->toolTip(), "Savrin");
    EXPECT_EQ(tray.LastTitle, on ? "Savrin" : "");
    tray.LastTitle.clear();
    tray.ShowTrayMessage("Savrin", "is checking for pending backups!", "Savrin", QIcon());
    EXPECT_EQ(tray.LastTitle, on ? "Savrin" : "");
  }
}

// The animation starts at frame 1. Five ticks step 2, 3, 4, 5 and wrap to 0, each setting the
// tooltip to the text given. Stopping restores the tooltip and leaves a non-null icon even though
// an empty one was passed.
TEST(TrayNotifierTest, AnimationFramesAndFinalIcon) {
  TTrayNotifier tray;
  tray.ShowTrayIcon("Savrin", "", "", QIcon());
  tray.StartIconAnimate('R');
  EXPECT_TRUE(tray.Animating());
  EXPECT_EQ(tray.Frame(), 1);
  for (int i = 0; i < 5; ++i) tray.AnimateTick("Restoring 40 %");
  EXPECT_EQ(tray.Frame(), 0);  // wraps after frame 5
  EXPECT_EQ(tray.Icon()->toolTip(), "Restoring 40 %");
  tray.StopIconAnimate(false, QIcon(), "Savrin");
  EXPECT_FALSE(tray.Animating());
  EXPECT_EQ(tray.Icon()->toolTip(), "Savrin");
  EXPECT_FALSE(tray.Icon()->icon().isNull());
}

// The launcher state lists visible, progress and urgent. 25 of 100 gives 0.25. Paused keeps it
// visible with that progress, error sets urgent, and no-progress hides it.
TEST(TrayNotifierTest, LauncherProgress) {
  TTrayNotifier tray;
  tray.SetTaskBarState(tbIndeterminate);
  EXPECT_EQ(tray.LauncherState(), (TLauncherProgress{true, 0, false}));
  tray.UpdateTaskBar(25, 100);
  EXPECT_DOUBLE_EQ(tray.LauncherState().Progress, 0.25);
  tray.SetTaskBarState(tbPaused);
  EXPECT_TRUE(tray.LauncherState().Visible);
  EXPECT_DOUBLE_EQ(tray.LauncherState().Progress, 0.25);
  tray.SetTaskBarState(tbError);
  EXPECT_TRUE(tray.LauncherState().Urgent);
  tray.SetTaskBarState(tbNoProgress);
  EXPECT_FALSE(tray.LauncherState().Visible);
}

}  // namespace
}  // namespace sv
