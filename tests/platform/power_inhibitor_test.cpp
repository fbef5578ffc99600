#include <gtest/gtest.h>

#include "platform/power.h"
#include "tests/platform/fake_inhibit.h"

namespace sv {
namespace {

// The real inhibitor lock, with a systemd-inhibit of our own on the PATH
// that records its arguments and when it is let go: the mode reaches
// logind, and the lock goes with ReleaseInhibitor.
TEST(Power, InhibitorLockInDelayModeIsHeldUntilReleased) {
  test::ScopedFakeInhibit inhibit("$1 $4");
  LogindPower power;
  EXPECT_EQ(power.HoldInhibitor(5, "shutdown:sleep", InhibitMode::kDelay, "Backup"), 0);
  inhibit.WaitForRecord(1, 500);
  EXPECT_EQ(power.ReleaseInhibitor(5), 0);
  EXPECT_EQ(inhibit.Record(), "held --what=shutdown:sleep --mode=delay\nreleased\n");
  EXPECT_EQ(power.ReleaseInhibitor(5), 0);  // nothing held: nothing to do
}

TEST(Power, HybridSleepIsASystemctlVerb) {
  EXPECT_EQ(PowerCommand(PowerAction::kHybridSleep, true, ""),
            (std::vector<std::string>{"systemctl", "hybrid-sleep", "--check-inhibitors=no"}));
}

}  // namespace
}  // namespace sv
