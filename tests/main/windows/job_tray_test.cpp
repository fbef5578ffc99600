// The tray icon of a command-line run: the notification listing the tasks,
// the animation with the run's progress in the tip while a quiet run works.
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "main/windows/main_tray.h"
#include "main/windows/tray_notifications.h"
#include "tests/support/test_support.h"
#include "main/windows/window_front_end.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

// Checks the tray notifier that TWindowJobPrompts holds between JobTrayStart and JobTrayEnd.
// JobTrayStart creates it and posts the task notification. When its last argument is true, it also
// starts an animation keyed by the kind letter. A quiet run interface's SetTotalProgress then
// advances one frame and writes the task name and percent into the tip. JobTrayEnd(false) stops
// the animation but keeps the icon, and JobTrayEnd(true) drops it. Backup icons are compared by
// their rendered pixels against the main tray's style icon.
TEST(JobTrayTest, StartNotifiesTheTasksAndAQuietRunAnimatesWithItsProgress) {
  TWindowJobPrompts prompts;
  // One quoted item holds spaces and a non-ASCII letter, so the notification text must keep it
  // whole rather than split it.
  prompts.JobTrayStart('B', "Backup task", "Docs,\"Photos 2020 ü\"", true);
  TTrayNotifier* tray = prompts.JobTray();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->LastTitle, "Savrin");
  EXPECT_EQ(tray->LastText.toStdString(),
            GetTasksNotificationText(ProgramTitle(), "Backup task", "Docs,\"Photos 2020 ü\""));
  EXPECT_NE(tray->LastText.indexOf("Photos 2020 ü"), -1);
  EXPECT_TRUE(tray->Animating());
  EXPECT_EQ(tray->AnimationId(), 'B');
  {
    TZeigFortschritt window(nullptr, DialogIcons());
    TWindowRunInterface ui(window);
    ui.TaskName = "Docs";
    ui.Quiet = true;
    // The progress is set from another thread and delivered by processEvents. The window and
    // interface live in a nested block, so both are gone before the tray is checked again.
    RunOffWindowThread([&] { ui.SetTotalProgress(42); });
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(tray->Frame(), 2);  // one tick from frame 1
  // With task "Docs" at 42 percent, the tip is the program title, a newline, then "Docs - 42%".
  EXPECT_EQ(tray->Icon()->toolTip().toStdString(), ProgramTitle() + "\nDocs - 42%");
  prompts.JobTrayEnd(false);
  ASSERT_EQ(prompts.JobTray(), tray);  // a waiting run keeps its icon
  EXPECT_FALSE(tray->Animating());
  // Once the animation stops, the tip falls back to the bare title.
  EXPECT_EQ(tray->Icon()->toolTip().toStdString(), ProgramTitle());
  prompts.JobTrayEnd(true);
  EXPECT_EQ(prompts.JobTray(), nullptr);
}

TEST(JobTrayTest, ToolRunsShowTheirKindAndAnInteractiveRunDoesNotAnimate) {
  // Each tool kind letter starts with animation off, so the tip stays the bare title while the
  // notification still lists the task.
  for (char kind : {'C', 'V', 'R'}) {
    SCOPED_TRACE(kind);
    TWindowJobPrompts prompts;
    prompts.JobTrayStart(kind, "Cleanup task", "Old", false);
    ASSERT_NE(prompts.JobTray(), nullptr);
    EXPECT_FALSE(prompts.JobTray()->Animating());
    EXPECT_EQ(prompts.JobTray()->Icon()->toolTip().toStdString(), ProgramTitle());
    EXPECT_NE(prompts.JobTray()->LastText.indexOf("Old"), -1);
    prompts.JobTrayEnd(true);
    EXPECT_EQ(prompts.JobTray(), nullptr);
  }
}

// A backup run's icon has the style the user chose for the main window's
// tray, at its start and after its animation.
TEST(JobTrayTest, BackupIconFollowsTheUsersTrayStyle) {
  test::TempDir tmp;
  TSuiteGlobals globals;
  globals.SettingsFileName = tmp / "SvMain.ini";
  ScopedSuiteGlobals scoped(globals);
  // Icons are compared as rendered 32 by 32 images.
  const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
  struct Case {
    const char* settings;  // nullptr: no settings file
    int style;
  };
  // OldIcon values 1 and 2 select those styles. The value 9 falls back to style 0, the same as
  // having no settings file.
  for (const Case& c : {Case{"[Config]\r\nOldIcon=1\r\n", 1}, Case{"[Config]\r\nOldIcon=2\r\n", 2},
                        Case{"[Config]\r\nOldIcon=9\r\n", 0}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.style);
    // The previous case's file is removed first, so the nullptr case really runs without one.
    std::filesystem::remove(globals.SettingsFileName);
    if (c.settings) test::WriteFile(globals.SettingsFileName, c.settings);
    TWindowJobPrompts prompts;
    prompts.JobTrayStart('B', "Backup task", "Docs", false);
    ASSERT_NE(prompts.JobTray(), nullptr);
    EXPECT_EQ(image(prompts.JobTray()->Icon()->icon()), image(TMainTray::StyleIcon(c.style, false)));
    prompts.JobTrayEnd(true);
    // This second start animates. After JobTrayEnd(false), the kept icon must show the style again
    // rather than an animation frame.
    prompts.JobTrayStart('B', "Backup task", "Docs", true);
    prompts.JobTrayEnd(false);
    EXPECT_EQ(image(prompts.JobTray()->Icon()->icon()), image(TMainTray::StyleIcon(c.style, false)));
    prompts.JobTrayEnd(true);
  }
}

}  // namespace
}  // namespace sv
