// The tray icon of a command-line run: the notification listing the tasks,
// the animation with the run's progress in the tip while a quiet run works.
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "main/windows/tray_notifications.h"
#include "main/windows/window_front_end.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

TEST(JobTrayTest, StartNotifiesTheTasksAndAQuietRunAnimatesWithItsProgress) {
  TWindowJobPrompts prompts;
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
    RunOffWindowThread([&] { ui.SetTotalProgress(42); });
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(tray->Frame(), 2);  // one tick from frame 1
  EXPECT_EQ(tray->Icon()->toolTip().toStdString(), ProgramTitle() + "\nDocs - 42%");
  prompts.JobTrayEnd(false);
  ASSERT_EQ(prompts.JobTray(), tray);  // a waiting run keeps its icon
  EXPECT_FALSE(tray->Animating());
  EXPECT_EQ(tray->Icon()->toolTip().toStdString(), ProgramTitle());
  prompts.JobTrayEnd(true);
  EXPECT_EQ(prompts.JobTray(), nullptr);
}

TEST(JobTrayTest, ToolRunsShowTheirKindAndAnInteractiveRunDoesNotAnimate) {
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

}  // namespace
}  // namespace sv
