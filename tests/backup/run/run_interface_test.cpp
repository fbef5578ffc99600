// The headless run interface never blocks and turns signals into a cancel.
#include "backup/run/run_interface.h"

#include <csignal>

#include <gtest/gtest.h>

namespace sv {
namespace {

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
  ui.Reset();
  EXPECT_FALSE(ui.Stopped());
}

TEST(HeadlessRunInterfaceTest, SigtermCancelsInsteadOfEnding) {
  THeadlessRunInterface::ClearCancelSignal();
  {
    THeadlessRunInterface ui;
    std::raise(SIGTERM);
    EXPECT_TRUE(ui.Stopped());
    EXPECT_TRUE(ui.CancelAll());
  }
  EXPECT_TRUE(THeadlessRunInterface::SignalReceived());
  THeadlessRunInterface::ClearCancelSignal();
}

}  // namespace
}  // namespace sv
