// The headless run interface never blocks and turns signals into a cancel.
#include "backup/run/run_interface.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/win_execute.h"

namespace sv {
namespace {

// Each question is answered as if no one were there: Confirm and InputPassword return false, and
// RetryMedium returns false with skipped set. ShowResult returns at once with the code passed as
// its fourth argument, 9 here.
TEST(HeadlessRunInterfaceTest, AnswersAsAnUnattendedRun) {
  THeadlessRunInterface ui;
  ui.PrintProgress = false;
  EXPECT_FALSE(ui.Confirm("Continue?"));
  bool skipped = false;
  EXPECT_FALSE(ui.RetryMedium("Insert medium", skipped));
  EXPECT_TRUE(skipped);
  std::string password;
  EXPECT_FALSE(ui.InputPassword("title", "text", password));
  EXPECT_EQ(ui.ShowResult(psOK, "Backup completed", -1, 9, " ", "done"), 9);
  EXPECT_FALSE(ui.Stopped());
  ui.Stop();
  EXPECT_TRUE(ui.Stopped());
  // Reset clears an earlier Stop, so the same interface can report a fresh, unstopped run.
  ui.Reset();
  EXPECT_FALSE(ui.Stopped());
}

TEST(HeadlessRunInterfaceTest, SigtermCancelsInsteadOfEnding) {
  // The signal flag is reached through the class, not an instance, and outlives the instance
  // below, so it is cleared before and after to keep other tests from seeing it.
  THeadlessRunInterface::ClearCancelSignal();
  {
    THeadlessRunInterface ui;
    // The process must go on after SIGTERM: the live instance only reports Stopped and CancelAll.
    std::raise(SIGTERM);
    EXPECT_TRUE(ui.Stopped());
    EXPECT_TRUE(ui.CancelAll());
  }
  // The signal is still recorded after the instance that saw it is gone.
  EXPECT_TRUE(THeadlessRunInterface::SignalReceived());
  THeadlessRunInterface::ClearCancelSignal();
}

TEST(HeadlessRunInterfaceTest, SignalEndsWaitForExternalProgram) {
  THeadlessRunInterface::ClearCancelSignal();
  THeadlessRunInterface ui;
  std::thread raiser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::raise(SIGINT);
  });
  // The child must not hold the test's output open: CTest waits for it.
  const int result = ExecuteConsole("sleep 5 >/dev/null 2>&1", "/", 0, nullptr, false, 0);
  raiser.join();
  // The SIGINT after 300 ms ends the five-second wait early, which ExecuteConsole reports as
  // kWaitTimeout.
  EXPECT_EQ(result, kWaitTimeout);
  EXPECT_TRUE(ui.Stopped());
  THeadlessRunInterface::ClearCancelSignal();
}

}  // namespace
}  // namespace sv
