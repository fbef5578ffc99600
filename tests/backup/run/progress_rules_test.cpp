// The progress window's rules that need no window: the wait of the result
// display, its result codes and what they mean to the run.
#include <gtest/gtest.h>

#include "backup/run/progress_rules.h"
#include "backup/run/step_progress.h"

namespace sv {
namespace {

struct WaitCase {
  TResultStatus mode;
  int wait;
  bool at_once;
  bool shown;
  int countdown;
};

TEST(ProgressRulesTest, WaitRuleOfTheResultDisplay) {
  const WaitCase cases[] = {
      // -1: never waits, the window is left as it is.
      {psOK, -1, true, true, 0},
      {psCancel, -1, true, true, 0},
      {psError, -1, true, true, 0},
      // -2: waits only after a cancel or an error.
      {psOK, -2, true, false, 0},
      {psWarning, -2, true, false, 0},
      {psCancel, -2, false, true, 0},
      {psError, -2, false, true, 0},
      // 0: waits for the user.
      {psOK, 0, false, true, 0},
      {psCancel, 0, false, true, 0},
      // 30: counts down, also after errors ...
      {psOK, 30, false, true, 30},
      {psWarning, 30, false, true, 30},
      {psError, 30, false, true, 30},
      {psCancel, 30, false, true, 30},
      // ... unless 0x1000 asks to wait for the user after a cancel or an error.
      {psError, 30 | kWaitAfterError, false, true, 0},
      {psCancel, 30 | kWaitAfterError, false, true, 0},
      {psOK, 30 | kWaitAfterError, false, true, 30},
      {psWarning, 30 | kWaitAfterError, false, true, 30},
  };
  for (const WaitCase& c : cases) {
    const TResultWait w = DecideResultWait(c.mode, c.wait);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wait " << c.wait);
    EXPECT_EQ(w.ReturnAtOnce, c.at_once);
    EXPECT_EQ(w.Show, c.shown);
    EXPECT_EQ(w.Countdown, c.countdown);
  }
}

TEST(ProgressRulesTest, AnEndActionChosenByTheUserShortensAWaitForTheUser) {
  // The user picked "Shutdown" although the caller preselected nothing.
  EXPECT_EQ(WaitForSelectedAction(psOK, 0, 1, 0, 5), 5);
  EXPECT_EQ(WaitForSelectedAction(psError, 0, 1, 0, 5), 5);
  // Not after a cancel, not when the caller preselected it, not without a
  // choice, not for a run without a result display.
  EXPECT_EQ(WaitForSelectedAction(psCancel, 0, 1, 0, 5), 0);
  EXPECT_EQ(WaitForSelectedAction(psOK, 0, 1, 1, 5), 0);
  EXPECT_EQ(WaitForSelectedAction(psOK, 0, 0, 0, 5), 0);
  EXPECT_EQ(WaitForSelectedAction(psOK, -1, 1, 0, 5), -1);
}

TEST(ProgressRulesTest, ResultCodesAndWhatTheyMeanToTheRun) {
  // Cancelled: 7, brError; a tick on "Repeat" wins; "Log" adds 0x100.
  EXPECT_EQ(ResultCode(false, psCancel, 0, false), 7);
  EXPECT_EQ(StatusToBuResult(ResultCode(false, psCancel, 2, false)), brError);
  EXPECT_EQ(ResultCode(true, psCancel, 0, false), 13);
  EXPECT_EQ(StatusToBuResult(13), brRepeat);
  EXPECT_EQ(ResultCode(false, psOK, 0, true), 0x101);
  EXPECT_EQ(StatusToBuResult(0x101), brOK);
  EXPECT_EQ(StatusToBuResult(ResultCode(false, psCancel, 0, true)), brError);
  // The end actions of the group, also through the log bit.
  const TBuResult actions[] = {brOK, brShutdown, brLogOff, brStandby, brHibernate};
  for (int i = 0; i <= 4; ++i) {
    const int code = ResultCode(false, psWarning, i, false);
    EXPECT_EQ(code, i == 0 ? 1 : 8 + i);
    EXPECT_EQ(ActionIndex(code), i);
    EXPECT_EQ(StatusToBuResult(code), actions[i]);
    EXPECT_EQ(StatusToBuResult(code | kResultShowLog), actions[i]);
  }
}

TEST(ProgressRulesTest, TotalShowsNinetyNineUntilTheEnd) {
  EXPECT_EQ(ClampTotal(98), 98);
  EXPECT_EQ(ClampTotal(99), 99);
  EXPECT_EQ(ClampTotal(100), 99);
  EXPECT_EQ(ClampTotal(250), 99);
  EXPECT_EQ(ClampTotal(-3), 0);
}

TEST(ProgressRulesTest, ElapsedTimeKeepsAllHours) {
  EXPECT_EQ(FormatElapsed(0), "00:00:00");
  EXPECT_EQ(FormatElapsed(3599), "00:59:59");
  EXPECT_EQ(FormatElapsed(100 * 3600 + 61), "100:01:01");
}

TEST(ProgressRulesTest, ALongHintShowsItsEndWithDotsInFront) {
  const auto fits = [](const std::string& s) { return s.size() <= 12; };
  EXPECT_EQ(ShortenHintStart("short", fits), "short");
  EXPECT_EQ(ShortenHintStart("/home/anna/Documents/report.pdf", fits), "...eport.pdf");
  // Never fewer than 9 characters of the text.
  const auto tiny = [](const std::string& s) { return s.size() <= 3; };
  EXPECT_EQ(ShortenHintStart("abcdefghijklmnop", tiny), "...hijklmnop");
  // Characters, not bytes.
  const auto fits_chars = [](const std::string& s) { return s.size() <= 3 + 9 * 2; };
  std::string umlauts, nine;
  for (int i = 0; i < 16; ++i) umlauts += "ä";
  for (int i = 0; i < 9; ++i) nine += "ä";
  EXPECT_EQ(ShortenHintStart(umlauts, fits_chars), "..." + nine);
}

TEST(ProgressRulesTest, StepBytesFollowTheEnginesPhases) {
  TStepBytes bytes;
  EXPECT_EQ(bytes.Percent(), -1);
  bytes.Report(-1000);  // a phase of 1000 bytes opens
  EXPECT_EQ(bytes.Percent(), 0);
  bytes.Report(250);
  EXPECT_EQ(bytes.Percent(), 25);
  bytes.Report(1000);
  EXPECT_EQ(bytes.Percent(), 100);
  bytes.Report(-4000);  // the verify phase starts again from 0
  EXPECT_EQ(bytes.Percent(), 0);
  bytes.Report(-1);  // a phase of unknown size
  EXPECT_EQ(bytes.Percent(), -1);
  // A file of more than 4 GiB does not overflow.
  bytes.Report(-(int64_t(6) << 30));
  bytes.Report(int64_t(3) << 30);
  EXPECT_EQ(bytes.Percent(), 50);
}

}  // namespace
}  // namespace sv
