#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/power.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// The real inhibitor lock, with a systemd-inhibit of our own on the PATH
// that records its arguments and when it is let go: the mode reaches
// logind, and the lock goes with ReleaseInhibitor.
TEST(Power, InhibitorLockInDelayModeIsHeldUntilReleased) {
  test::TempDir dir;
  const std::string record = dir / "record";
  test::WriteFile(dir / "bin/systemd-inhibit",
                  "#!/bin/sh\necho \"held $1 $4\" >> '" + record +
                      "'\ncat >/dev/null\necho released >> '" + record + "'\n");
  std::filesystem::permissions(dir / "bin/systemd-inhibit", std::filesystem::perms(0755));
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "/usr/bin:/bin";
  setenv("PATH", (dir / "bin:" + saved).c_str(), 1);
  {
    LogindPower power;
    EXPECT_EQ(power.HoldInhibitor(5, "shutdown:sleep", InhibitMode::kDelay, "Backup"), 0);
    const auto written = [&record] {
      std::error_code ec;
      const auto size = std::filesystem::file_size(record, ec);
      return !ec && size > 0;
    };
    for (int i = 0; i < 500 && !written(); ++i) usleep(10000);
    EXPECT_EQ(power.ReleaseInhibitor(5), 0);
    EXPECT_EQ(test::ReadFile(record), "held --what=shutdown:sleep --mode=delay\nreleased\n");
    EXPECT_EQ(power.ReleaseInhibitor(5), 0);  // nothing held: nothing to do
  }
  setenv("PATH", saved.c_str(), 1);
}

TEST(Power, HybridSleepIsASystemctlVerb) {
  EXPECT_EQ(PowerCommand(PowerAction::kHybridSleep, true, ""),
            (std::vector<std::string>{"systemctl", "hybrid-sleep", "--check-inhibitors=no"}));
}

}  // namespace
}  // namespace sv
