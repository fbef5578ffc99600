/*
 * Tests the power layer. ParsePowerCapabilities reads the power state and disk texts, PowerCommand
 * builds the systemctl or loginctl argument list for each action, and LogindPower runs that list
 * through the current ProcessRunner and maps its exit to a result code. LogindPower also holds
 * keep-awake locks through a systemd-inhibit child that stays until its input is closed. FakePower
 * records calls as text while ScopedPower makes it Power::Current().
 */
#include "platform/power.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/fake_process_runner.h"
#include "platform/held_child.h"
#include "platform/system_services.h"
#include "tests/platform/fake_inhibit.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(Power, CapabilitiesFromSysPower) {
  const struct {
    const char* state;
    const char* disk;
    bool suspend, hibernate;
  } cases[] = {
      {"freeze mem disk\n", "[platform] shutdown reboot suspend\n", true, true},
      {"freeze mem disk\n", "[disabled]\n", true, false},
      {"freeze mem\n", "", true, false},
      {"freeze\n", "", false, false},
  };
  for (const auto& c : cases) {
    PowerCapabilities caps = ParsePowerCapabilities(c.state, c.disk);
    EXPECT_EQ(caps.CanSuspend, c.suspend) << c.state << c.disk;
    EXPECT_EQ(caps.CanHibernate, c.hibernate) << c.state << c.disk;
  }
}

TEST(Power, CommandsForEachAction) {
  using V = std::vector<std::string>;
  // The second argument adds --check-inhibitors=no when true; the session id goes last for the
  // loginctl actions.
  EXPECT_EQ(PowerCommand(PowerAction::kPowerOff, false, ""), (V{"systemctl", "poweroff"}));
  EXPECT_EQ(PowerCommand(PowerAction::kReboot, true, ""),
            (V{"systemctl", "reboot", "--check-inhibitors=no"}));
  EXPECT_EQ(PowerCommand(PowerAction::kHibernate, false, ""), (V{"systemctl", "hibernate"}));
  EXPECT_EQ(PowerCommand(PowerAction::kLogOff, true, "4"),
            (V{"loginctl", "terminate-session", "4"}));
  EXPECT_EQ(PowerCommand(PowerAction::kLock, false, "4"), (V{"loginctl", "lock-session", "4"}));
}

// The real implementation, with a runner that starts nothing.
TEST(Power, LogindPowerRunsTheCommandAndMapsItsExit) {
  FakeProcessRunner runner([](const ProcessSpec& spec) {
    FakeOutcome o;
    if (spec.Args.size() > 1 && spec.Args[1] == "reboot") o.ExitCode = 1;
    return o;
  });
  ScopedProcessRunner scoped_runner(runner);
  FakeSystemServices fake;
  ScopedSystemServices scoped_sys(fake);
  LogindPower power;

  EXPECT_EQ(power.Perform(PowerAction::kSuspend, false), 0);
  // The fake gives reboot exit code 1, which comes back as 5.
  EXPECT_EQ(power.Perform(PowerAction::kReboot, false), 5);  // refused
  // With no session id from the system services, lock fails before any command runs, so only three
  // calls are recorded.
  EXPECT_EQ(power.Perform(PowerAction::kLock, false), 50);   // no session of ours
  fake.SessionId = "3";
  EXPECT_EQ(power.Perform(PowerAction::kLogOff, false), 0);
  ASSERT_EQ(runner.Calls.size(), 3u);
  EXPECT_EQ(runner.Calls[0].Args, (std::vector<std::string>{"systemctl", "suspend"}));
  EXPECT_EQ(runner.Calls[2].Args,
            (std::vector<std::string>{"loginctl", "terminate-session", "3"}));
  // Commands run with their input tied to the null device.
  EXPECT_EQ(runner.Calls[0].Input, ChildInput::Null);

  runner.SetHandler([](const ProcessSpec&) {
    FakeOutcome o;
    o.StartError = 2;
    return o;
  });
  // A start failure's code, 2 here, is returned unchanged.
  EXPECT_EQ(power.Perform(PowerAction::kPowerOff, false), 2);
}

TEST(Power, FakeRecordsCallsAndIsCurrentOnlyInScope) {
  FakePower fake;
  {
    ScopedPower scoped(fake);
    Power& p = Power::Current();
    EXPECT_EQ(p.Perform(PowerAction::kPowerOff, true), 0);
    EXPECT_EQ(p.BlockShutdown(3, "Backup"), 0);
    EXPECT_EQ(p.SetKeepAwake(true, true, "run"), 0);
    EXPECT_EQ(p.SetKeepAwake(false, true, ""), 0);
    EXPECT_EQ(p.UnblockShutdown(3), 0);
  }
  // Leaving the scope puts the previous Power back.
  EXPECT_NE(&Power::Current(), &fake);
  const std::vector<std::string> expected = {"perform poweroff force", "block 3 Backup",
                                             "keepawake on sleep:idle run", "keepawake off ",
                                             "unblock 3"};
  EXPECT_EQ(fake.Calls, expected);
}

// The real keep-awake lock, with a systemd-inhibit of our own on the PATH
// that records when it is taken and let go: nested holders share one lock,
// which goes with the last of them.
TEST(Power, KeepAwakeLockNestsAndGoesWithTheLastHolder) {
  test::ScopedFakeInhibit inhibit("$1");
  LogindPower power;
  // The first enable starts one systemd-inhibit and the second only nests on it, so the record
  // holds a single held line.
  EXPECT_EQ(power.SetKeepAwake(true, false, "backup"), 0);
  EXPECT_EQ(power.SetKeepAwake(true, true, "verify"), 0);
  EXPECT_EQ(power.SetKeepAwake(false, true, ""), 0);
  // Waits up to 2 s for the 18 bytes of "held --what=sleep\n" before the record is read.
  inhibit.WaitForRecord(18, 200);
  EXPECT_EQ(inhibit.Record(), "held --what=sleep\n");
  // The record is read right after the last release and must already show the released line, so
  // the release waits for the child to end.
  EXPECT_EQ(power.SetKeepAwake(false, false, ""), 0);
  EXPECT_EQ(inhibit.Record(), "held --what=sleep\nreleased\n");
  EXPECT_EQ(power.SetKeepAwake(false, false, ""), 0);  // nothing held: nothing to do
}

// The holder of inhibitor locks, with a harmless child in place of
// systemd-inhibit: the child ends when its input is closed.
TEST(HeldChild, ChildEndsWhenReleased) {
  HeldChild child;
  // cat stands in because it reads until its input closes; Release closes it and the child ends,
  // and a second Release does nothing.
  ASSERT_EQ(child.Start({"cat"}), 0);
  EXPECT_TRUE(child.Running());
  EXPECT_EQ(child.Release(), 0);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.Release(), 0);
  // A program that cannot be found gives 2 and no running child.
  EXPECT_EQ(child.Start({"sv-no-such-program-42"}), 2);
  EXPECT_FALSE(child.Running());
}

}  // namespace
}  // namespace sv
