/*
 * Table-driven tests for the power helpers. For each loop pass, ScopedPower installs a FakePower
 * that records every platform request as a "perform ..." string in Calls. Its Caps and Result
 * fields decide what StandbySupported reports and whether a request is refused.
 */
#include "ui/power_actions.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(PowerActionsTest, ConfirmationDecidesAndTheActionGoesToThePlatform) {
  const struct {
    const char* message;
    bool answer;
    bool reboot;
    bool result;
    std::vector<std::string> calls;
  } cases[] = {
      {"Shut down now?", true, false, true, {"perform poweroff force"}},
      {"Shut down now?", false, false, false, {}},
      {"", false, true, true, {"perform reboot force"}},  // no question asked
  };
  for (const auto& c : cases) {
    FakePower fake;
    ScopedPower scoped(fake);
    int asked = 0;
    // An empty message skips the callback and goes straight to the platform. A false answer
    // returns false and records no call.
    const bool result = ConfirmSystemShutdown(c.message, c.reboot, [&](const QString& m) {
      ++asked;
      EXPECT_EQ(m.toStdString(), c.message);
      return c.answer;
    });
    EXPECT_EQ(result, c.result) << c.message;
    EXPECT_EQ(fake.Calls, c.calls) << c.message;
    EXPECT_EQ(asked, *c.message ? 1 : 0);
  }
}

TEST(PowerActionsTest, LogOffAndARefusedRequest) {
  FakePower fake;
  ScopedPower scoped(fake);
  EXPECT_TRUE(ConfirmExitWindows("", PowerAction::kLogOff, nullptr));
  // A nonzero Result makes ConfirmExitWindows return false, but the request is still recorded, so
  // Calls ends with two log-off entries.
  fake.Result = 5;
  EXPECT_FALSE(ConfirmExitWindows("", PowerAction::kLogOff, nullptr));
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{"perform logoff", "perform logoff"}));
}

TEST(PowerActionsTest, StandbySleepsWhereTheMachineCanElseDoesNothing) {
  const struct {
    bool hibernate, can_suspend;
    std::vector<std::string> calls;
  } cases[] = {
      {true, false, {"perform hibernate"}},
      {false, true, {"perform suspend"}},
      {false, false, {}},
  };
  for (const auto& c : cases) {
    FakePower fake;
    fake.Caps.CanSuspend = c.can_suspend;
    ScopedPower scoped(fake);
    EXPECT_EQ(StandbySupported(), c.can_suspend);
    // StandbyOrHibernate returns true in every case, including the last one, where nothing was
    // recorded. The hibernate case does not depend on CanSuspend.
    EXPECT_TRUE(StandbyOrHibernate(c.hibernate));
    EXPECT_EQ(fake.Calls, c.calls) << c.hibernate << c.can_suspend;
  }
}

}  // namespace
}  // namespace sv
