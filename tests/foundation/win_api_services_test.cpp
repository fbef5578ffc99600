/*
 * Tests the Windows-style service functions against the Linux facilities behind them, using a
 * FakeSystemServices installed by ScopedSystemServices for user, host, sessions, environment,
 * syslog and uname data. The fixture fills in five login sessions, so session listing, logon types
 * and batch detection can be checked against known records. Each test then changes the fake to
 * reach the failure and fallback branches. Power, version-file, extended-attribute and file-time
 * tests sit beside it; some use their own fakes (FakePower, FixedTimeSource) and some use the real
 * process and a temporary folder.
 */
#include "foundation/win_api_services.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <syslog.h>

#include <chrono>

#include "platform/power.h"
#include "platform/system_services.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Every session gets the same realtime stamp, so the expected logon time further down is one fixed
// number.
LoginSession Session(std::string id, uint32_t uid, std::string user, std::string type,
                     std::string cls, bool active, bool remote, std::string state = "online") {
  LoginSession s;
  s.Id = std::move(id);
  s.Uid = uid;
  s.UserName = std::move(user);
  s.Type = std::move(type);
  s.Class = std::move(cls);
  s.Active = active;
  s.Remote = remote;
  s.State = std::move(state);
  s.RealtimeUsec = 1700000000000000;  // 2023-11-14 22:13:20 UTC
  return s;
}

class WinApiServices : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.User = "alice";
    fake_.Uid = 1000;
    fake_.Computer = "box";
    fake_.SessionId = "2";
    fake_.Sessions = {
        Session("2", 1000, "alice", "wayland", "user", true, false, "active"),
        Session("7", 1002, "carol", "unspecified", "background", false, false),
        Session("10", 1001, "Bob", "tty", "user", false, true),
        Session("c1", 120, "gdm", "wayland", "greeter", false, false),
        Session("11", 1003, "dave", "x11", "user", false, false, "closing"),
    };
  }

  FakeSystemServices fake_;
  // Declared after fake_, so the scope is built from a finished fake and torn down before it; it
  // routes the functions under test to the fake.
  ScopedSystemServices scoped_{fake_};
};

TEST_F(WinApiServices, UserAndMachineNames) {
  EXPECT_EQ(GetUserLoginName(), "alice");
  EXPECT_EQ(GetLocalComputerName(), "box");
  EXPECT_EQ(GetDomainUserName(), "box\\alice");
  // The SID text ends in the uid, so changing fake_.Uid changes only that last part.
  EXPECT_EQ(GetUserSidText(), "S-1-22-1-1000");
  fake_.Uid = 0;
  EXPECT_EQ(GetUserSidText(), "S-1-22-1-0");
  fake_.Computer.clear();
  // With no computer name, the domain prefix and its backslash are dropped.
  EXPECT_EQ(GetDomainUserName(), "alice");
  EXPECT_EQ(GetUserProfileDir(), "/home/tester");
  fake_.Home.clear();
  EXPECT_EQ(GetUserProfileDir(), "");  // never a system folder as profile
}

TEST_F(WinApiServices, AdministratorIsEffectiveRoot) {
  EXPECT_FALSE(IsAdmin());
  EXPECT_FALSE(IsElevated());
  // 544 is expected to follow the Admin flag, while 545 holds for a user who is not an admin.
  EXPECT_FALSE(IsMemberOfBuiltinGroup(544));
  EXPECT_TRUE(IsMemberOfBuiltinGroup(545));
  fake_.Admin = true;
  EXPECT_TRUE(IsAdmin());
  EXPECT_TRUE(IsElevated());
  EXPECT_TRUE(IsMemberOfBuiltinGroup(544));
  EXPECT_TRUE(SetPrivilege("SeShutdownPrivilege", true));
  // Only the full privilege name is accepted; a shortened one returns false, even for an admin.
  EXPECT_FALSE(SetPrivilege("Shutdown", true));
}

TEST_F(WinApiServices, LogonTypesAndBatchLogon) {
  const struct {
    std::string type, cls;
    bool remote;
    int expected;
  } cases[] = {
      {"wayland", "user", false, 2}, {"tty", "user", true, 10},
      {"unspecified", "user", false, 4}, {"tty", "background", false, 4},
      {"unspecified", "manager", false, 5}, {"x11", "greeter", false, 0},
  };
  // The mapping uses session type, class and the remote flag: a remote tty gives 10, a background
  // class gives 4 whatever the type, and a greeter gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(LogonTypeOfSession(c.type, c.cls, c.remote), c.expected) << c.type << c.cls;

  // The user lookup ignores case, so BOB finds the session of Bob.
  EXPECT_EQ(GetUserLogonType("BOB"), 10);
  EXPECT_EQ(GetUserLogonType("nobody"), 0);
  EXPECT_TRUE(IsBatchLogon("carol"));
  // Bob has only a user-class session, so he is not a batch logon; carol's only session has the
  // background class.
  EXPECT_FALSE(IsBatchLogon("bob"));
  EXPECT_FALSE(IsBatchLogon("nobody"));  // no session at all
  // The own user: batch means no display in the environment.
  EXPECT_TRUE(IsBatchLogon("alice"));
  fake_.Env["WAYLAND_DISPLAY"] = "wayland-0";
  EXPECT_FALSE(IsBatchLogon("alice"));
  // Env is cleared so that the next check sees only DISPLAY.
  fake_.Env.clear();
  fake_.Env["DISPLAY"] = ":0";
  EXPECT_FALSE(IsBatchLogon("alice"));
}

TEST_F(WinApiServices, SessionsOfOthersAndTheActiveOne) {
  TSessionList list;
  ASSERT_TRUE(GetSessionList(list));
  // Own session, greeter, background and closing sessions do not count.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].UserName, "Bob");
  // Bob's remote tty session maps to 10, and the computer name serves as its domain.
  EXPECT_EQ(list[0].LogonType, 10);
  EXPECT_EQ(list[0].Domain, "box");
  EXPECT_EQ(GetSessionCount(), 1);

  // Keeping only the first session leaves just alice's own, which is not counted.
  fake_.Sessions.resize(1);
  EXPECT_EQ(GetSessionCount(), 0);  // only the current user is logged on

  TSessionData data;
  ASSERT_TRUE(GetActiveSessionData(data));
  EXPECT_EQ(data.UserLuid, "2");
  EXPECT_EQ(data.LogonType, 2);
  // 1700000000000000 microseconds is 1700000000 s, or 19675.925926 days; added to 25569 (the value
  // FileTimeToDateTimeDef gives for the epoch below), this yields 45244.925926.
  EXPECT_NEAR(data.LogonTime, 45244.925925926, 1e-6);  // TZ=UTC
  EXPECT_NEAR(GetLogonTime(), 45244.925925926, 1e-6);

  // A nonzero result from the session query makes every session call fail: the count is -1, there
  // is no active data, and the logon type is 0.
  fake_.SessionsResult = 50;
  EXPECT_EQ(GetSessionCount(), -1);
  EXPECT_FALSE(GetActiveSessionData(data));
  EXPECT_EQ(GetUserLogonType("alice"), 0);
  // 86400 s is one day after the epoch, so the fallback is 25569 + 1 = 25570.
  FixedTimeSource clock(std::chrono::system_clock::time_point(std::chrono::seconds(86400)));
  ScopedTimeSource scoped_clock(clock);
  EXPECT_DOUBLE_EQ(GetLogonTime(), 25570.0);  // the current time when unknown
}

TEST_F(WinApiServices, EventLogGoesToSyslog) {
  EXPECT_TRUE(EventSourceRegistered("Savrin"));
  // A first numeric argument of 1 gives LOG_ERR and 4 gives LOG_INFO; the strings are joined with
  // single spaces into one message.
  ASSERT_EQ(WriteEventLog("Savrin", 1, 1, {"Backup failed:", "disk full"}, 0), 0);
  ASSERT_EQ(WriteEventLog("Savrin", 4, 2, {"done"}, 7), 0);
  ASSERT_EQ(fake_.SyslogEntries.size(), 2u);
  EXPECT_EQ(fake_.SyslogEntries[0].Ident, "Savrin");
  EXPECT_EQ(fake_.SyslogEntries[0].Priority, LOG_ERR);
  EXPECT_EQ(fake_.SyslogEntries[0].Message, "Backup failed: disk full");
  EXPECT_EQ(fake_.SyslogEntries[1].Priority, LOG_INFO);
  fake_.SyslogResult = 5;
  // A failing syslog write passes its code through unchanged.
  EXPECT_EQ(WriteEventLog("Savrin", 2, 1, {"x"}, 0), 5);
  fake_.HasSyslog = false;
  EXPECT_FALSE(EventSourceRegistered("Savrin"));
  // Without syslog the write still reports 0 but records nothing, so the entry count stays at 2.
  EXPECT_EQ(WriteEventLog("Savrin", 1, 1, {"lost"}, 0), 0);
  EXPECT_EQ(fake_.SyslogEntries.size(), 2u);
}

TEST_F(WinApiServices, PowerAndShutdownBlockGoThroughThePowerLayer) {
  FakePower power;
  ScopedPower scoped(power);
  // Each call is forwarded to FakePower, whose Calls log records the order and the text built from
  // the arguments.
  EXPECT_TRUE(BlockShutdown(7, "Backup running"));
  EXPECT_TRUE(UnblockShutdown(7));
  EXPECT_TRUE(PowerSuspend(false, false, true));
  // (false, false, true) produced a plain suspend, and (true, true, false) a forced hibernate.
  EXPECT_TRUE(PowerSuspend(true, true, false));
  const std::vector<std::string> expected = {"block 7 Backup running", "unblock 7",
                                             "perform suspend", "perform hibernate force"};
  EXPECT_EQ(power.Calls, expected);
  PowerCapabilities caps;
  ASSERT_TRUE(GetPowerCapabilities(caps));
  EXPECT_TRUE(caps.CanSuspend);
  // A nonzero power result makes the boolean wrappers return false.
  power.Result = 5;
  EXPECT_FALSE(BlockShutdown(7, "x"));
  EXPECT_FALSE(PowerSuspend(false, false, false));
}

TEST_F(WinApiServices, MachineAndVersions) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_FALSE(IsWine());
  // The 64-bit check reads the machine field from uname: i686 counts as 32-bit and aarch64 as
  // 64-bit.
  EXPECT_TRUE(IsWindows64());
  fake_.UnameResult.Machine = "i686";
  EXPECT_FALSE(IsWindows64());
  fake_.UnameResult.Machine = "aarch64";
  EXPECT_TRUE(IsWindows64());
  fake_.Env["TMPDIR"] = "/var/tmp/";
  EXPECT_EQ(GetTempDir(), "/var/tmp/");
  fake_.Env["TMPDIR"] = "relative";
  // A relative TMPDIR is ignored in favour of /tmp/, and the result keeps its trailing slash.
  EXPECT_EQ(GetTempDir(), "/tmp/");
}

TEST(ProgramVersion, OwnProgramsOnlyAndTheLastPartStripped) {
  EXPECT_EQ(StripLastVersionPart("6.4.11.0"), "6.4.11");
  // Only the last dotted part is removed, even when just two parts remain.
  EXPECT_EQ(StripLastVersionPart("6.4"), "6");
  TFileVersionInfo info;
  ASSERT_TRUE(GetFileVersionRec("/proc/self/exe", info));
  EXPECT_EQ(info.ProductName, "Savrin");
  EXPECT_EQ(info.Version.substr(0, 2), "6.");
  EXPECT_EQ(GetProgramVersion("/proc/self/exe", "none"), StripLastVersionPart(info.Version));
  // For a foreign program the call returns false and clears Version, and GetProgramVersion then
  // falls back to its default argument.
  EXPECT_FALSE(GetFileVersionRec("/bin/sh", info));
  EXPECT_EQ(info.Version, "");
  EXPECT_EQ(GetProgramVersion("/bin/sh", "1.0"), "1.0");
}

TEST(AltStreams, UserAttributesAreTheStreams) {
  test::TempDir tmp;
  const std::string file = tmp / "f.txt";
  test::WriteFile(file, "x");
  TWin32FindStream data;
  // With no user attributes there is no stream, which gives 38; a missing file gives 2.
  EXPECT_EQ(FindFirstAltStream(file, data), 38);
  EXPECT_EQ(FindFirstAltStream(tmp / "missing", data), 2);
  if (setxattr(file.c_str(), "user.Zone.Identifier", "abc", 3, 0) != 0)
    GTEST_SKIP() << "no user xattrs on the temporary folder's file system";
  ASSERT_EQ(setxattr(file.c_str(), "user.savrin.attrib", "\x20", 1, 0), 0);
  ASSERT_EQ(FindFirstAltStream(file, data), 0);
  // The user. prefix is removed and the rest wrapped as :NAME:$DATA; Size is the attribute's value
  // length, 3 bytes.
  EXPECT_EQ(data.Name, ":Zone.Identifier:$DATA");
  EXPECT_EQ(data.Size, 3);
  EXPECT_EQ(FindNextAltStream(data), 38);  // the suite's own attribute is no stream
}

TEST(FileTimes, FileTimeToLocalDateTime) {
  EXPECT_DOUBLE_EQ(FileTimeToDateTimeDef(116444736000000000ULL), 25569.0);  // 1970, TZ=UTC
  // An all-ones time gives 0.0 instead of a date.
  EXPECT_DOUBLE_EQ(FileTimeToDateTimeDef(0xFFFFFFFFFFFFFFFFULL), 0.0);
}

}  // namespace
}  // namespace sv
