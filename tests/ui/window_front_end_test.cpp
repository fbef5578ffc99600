// SvMain's front end with windows: when it shows windows, that it puts the
// dialogs in place of the headless answers for its life, and that its job
// messages are dialogs the user answers.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include <QThread>

#include "foundation/destinations.h"
#include "foundation/network_shares.h"
#include "foundation/process_messages.h"
#include "foundation/win_execute.h"
#include "backup/run/forms/progress_window.h"
#include "backup/tasks/backup_form.h"
#include "main/startup.h"
#include "main/windows/window_front_end.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

TEST(WindowFrontEndTest, WindowsOnlyWithADisplayThatAnswers) {
  const std::set<std::string> sockets = {"/tmp/.X11-unix/X0", "/run/user/1000/wayland-0"};
  const auto exists = [&sockets](const std::string& p) { return sockets.count(p) > 0; };
  const struct {
    TDisplayEnv env;
    bool windows;
  } cases[] = {
      {{"", "", ""}, false},                                  // cron, ssh without forwarding
      {{":0", "", ""}, true},                                 // the local X server
      {{":0.0", "", ""}, true},
      {{"unix:0", "", ""}, true},
      {{":1", "", ""}, false},                                // a display that is gone
      {{"localhost:10.0", "", ""}, true},                     // forwarded over ssh
      {{"", "wayland-0", "/run/user/1000"}, true},
      {{"", "wayland-1", "/run/user/1000"}, false},
      {{":1", "wayland-0", "/run/user/1000"}, true},
      {{"garbage", "", ""}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunsWithWindows(c.env, exists), c.windows)
        << c.env.Display << " / " << c.env.WaylandDisplay;
}

TEST(WindowFrontEndTest, InstallsTheDialogsForItsLifeOnly) {
  DestinationPrompts* headless_destinations = &DestinationPrompts::Current();
  CredentialPrompt* headless_credentials = &CredentialPrompt::Current();
  OutputViewer* headless_viewer = &OutputViewer::Current();
  MessagePump* headless_pump = &MessagePump::Current();
  {
    TWindowFrontEnd front_end;
    // The dialogs, reached on the window thread whichever thread asks.
    EXPECT_NE(dynamic_cast<TGuiThreadDestinationPrompts*>(&DestinationPrompts::Current()), nullptr);
    EXPECT_NE(dynamic_cast<TGuiThreadCredentialPrompt*>(&CredentialPrompt::Current()), nullptr);
    EXPECT_NE(dynamic_cast<TGuiThreadOutputViewer*>(&OutputViewer::Current()), nullptr);
    EXPECT_NE(dynamic_cast<TQtMessagePump*>(&MessagePump::Current()), nullptr);
    EXPECT_NE(dynamic_cast<TGuiThreadTaskPrompts*>(&front_end.TaskPrompts()), nullptr);
  }
  EXPECT_EQ(&DestinationPrompts::Current(), headless_destinations);
  EXPECT_EQ(&CredentialPrompt::Current(), headless_credentials);
  EXPECT_EQ(&OutputViewer::Current(), headless_viewer);
  EXPECT_EQ(&MessagePump::Current(), headless_pump);
}

// Presses the button named `button` of the first visible window of type T.
template <typename T>
void PressSoon(const char* button) {
  QTimer::singleShot(200, [button] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible())
        dialog->template findChild<TZkButton*>(button)->click();
  });
}

// A run in a thread of its own asks; the dialog opens on the window thread
// and its answer goes back to the run.
TEST(WindowFrontEndTest, QuestionsOfARunInItsOwnThreadAreAskedOnTheWindowThread) {
  TWindowFrontEnd front_end;
  std::atomic<bool> done{false};
  bool retry = false, confirmed = true;
  std::thread run([&] {
    retry = DestinationPrompts::Current().ConfirmRetry("Insert medium 2");
    confirmed = front_end.TaskPrompts().Confirm("Save new backup task?");
    // The pump does nothing off the window thread.
    ProcessMessages();
    done = true;
  });
  QThread* asked_on = nullptr;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    asked_on = modal->thread();
    const bool retry_dialog = modal->findChild<TZkButton*>("btCenter")->text().contains("Retry");
    modal->findChild<TZkButton*>(retry_dialog ? "btCenter" : "btClose")->click();
  });
  answer.start(50);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  run.join();
  EXPECT_TRUE(retry);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(asked_on, QApplication::instance()->thread());
}

// With a display, SvMain /force shows its run in the progress window; the
// result closes by itself after the /wait: seconds, and SvMain ends with
// the run's exit code.
TEST(WindowFrontEndTest, AForcedBackupRunsInTheProgressWindow) {
  test::TempDir tmp;
  const std::string src = tmp / "data/Docs";
  test::WriteFile(src + "/a.txt", "alpha");
  test::WriteFile(src + "/sub/b.txt", "bravo");
  const std::string task = tmp / "tasks/Docs.buj";
  for (const char* dir : {"tasks", "settings", "logs"}) std::filesystem::create_directories(tmp / dir);
  {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = tmp / "backup";
    form.Task.DestMode = 3;
    form.Task.Compress = false;
    form.Task.CompressAsZip = false;
    form.Task.TaskProtMode = 2;
    form.Task.TaskLogName = tmp / "logs/Docs.log";
    test::AddSourceFolders(form, {src});
    ASSERT_TRUE(form.WriteTaskFile(task));
  }
  TWindowFrontEnd front_end;
  TZeigFortschritt& window = front_end.RunFrontEnd().Window();
  bool shown = false;
  QString status;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    shown = true;
    if (window.laTotal->text() == "Status:" && status.isEmpty()) status = window.laStatus1->text();
  });
  watch.start(20);
  const int code = RunSvMain({"/ini:" + (tmp / "settings/SvMain.ini"), "/taskdir:" + (tmp / "tasks"),
                              "/logdir:" + (tmp / "logs"), "/prompt:delay", "/wait:1", "/force", task},
                             nullptr, &front_end.JobPrompts(), &front_end.TaskPrompts(),
                             &front_end.RunFrontEnd());
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(status.contains("2 of 2 files copied")) << status.toStdString();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(test::ReadFile(tmp / "backup/Docs/sub/b.txt"), "bravo");
}

TEST(WindowFrontEndTest, JobMessagesAreAnsweredInDialogs) {
  TWindowFrontEnd front_end;
  TJobPrompts& prompts = front_end.JobPrompts();
  PressSoon<TShowMsgDialog>("btClose");  // "No"
  EXPECT_FALSE(prompts.ConfirmCatchUp("The backup of yesterday did not run. Run it now?"));
  PressSoon<TShowMsgDialog>("btCenter");  // "Yes"
  EXPECT_TRUE(prompts.ConfirmCatchUp("The backup of yesterday did not run. Run it now?"));
  test::TempDir dir;
  const std::string log = dir / "Documents.log";
  test::WriteFile(log, "*** Backup 2020-05-01\nCopied a.txt\n");
  QString shown;
  QTimer::singleShot(200, [&shown] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* viewer = qobject_cast<TShowTextDialog*>(w); viewer && viewer->isVisible()) {
        shown = viewer->TextName();
        viewer->EndeBtn->click();
      }
  });
  prompts.ShowLog(log, "*** Backup 2020-05-01\nCopied a.txt\n");
  EXPECT_EQ(shown.toStdString(), log);
}

}  // namespace
}  // namespace sv
