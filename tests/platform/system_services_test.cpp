/*
 * Tests reading logind's session store from fixture files, the real system answers for this
 * process, and installing a fake system for one scope. A missing store or session file gives the
 * codes 50 and 2, which the win_errors table maps from ENOSYS and ENOENT.
 */
#include "platform/system_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

// The fixture folder (below SV_TEST_DATA or tests/data) holds four sessions. Numeric order puts
// "10" after "7", where text order would put it before "2".
TEST(LoginSessions, ReadsTheStoreOfLogind) {
  std::vector<LoginSession> sessions;
  ASSERT_EQ(ReadLoginSessions(test::DataPath("system/sessions").string(), &sessions), 0);
  ASSERT_EQ(sessions.size(), 4u);
  // Numeric ids in numeric order, then the others.
  EXPECT_EQ(sessions[0].Id, "2");
  EXPECT_EQ(sessions[1].Id, "7");
  EXPECT_EQ(sessions[2].Id, "10");
  EXPECT_EQ(sessions[3].Id, "c1");

  const LoginSession& alice = sessions[0];
  EXPECT_EQ(alice.Uid, 1000u);
  EXPECT_EQ(alice.UserName, "alice");
  EXPECT_EQ(alice.Type, "wayland");
  EXPECT_EQ(alice.Class, "user");
  EXPECT_EQ(alice.State, "active");
  EXPECT_EQ(alice.Service, "gdm-password");
  EXPECT_TRUE(alice.Active);
  EXPECT_FALSE(alice.Remote);
  EXPECT_EQ(alice.RealtimeUsec, 1700000000000000);
  EXPECT_EQ(alice.Leader, 1520);

  const LoginSession& bob = sessions[2];
  EXPECT_TRUE(bob.Remote);
  EXPECT_EQ(bob.RemoteHost, "192.0.2.7");
  EXPECT_EQ(sessions[1].Class, "background");
}

TEST(LoginSessions, NoStoreMeansNoLogind) {
  std::vector<LoginSession> sessions;
  // A missing store gives 50, while a missing single session file gives 2.
  EXPECT_EQ(ReadLoginSessions("/nonexistent/sessions", &sessions), 50);
  LoginSession s;
  EXPECT_EQ(ReadLoginSessionFile("/nonexistent/sessions/1", &s), 2);
}

TEST(SystemServices, RealAnswersAreThoseOfThisProcess) {
  auto& sys = SystemServices::Current();
  EXPECT_EQ(sys.UserId(), geteuid());
  EXPECT_EQ(sys.IsAdmin(), geteuid() == 0);
  EXPECT_FALSE(sys.ComputerName().empty());
  EXPECT_FALSE(sys.Uname().Machine.empty());
  std::string value;
  // An unset variable is reported as false.
  EXPECT_FALSE(sys.GetEnv("SV_SURELY_NOT_SET_42", &value));
}

TEST(SystemServices, FakeIsInstalledForOneScope) {
  FakeSystemServices fake;
  fake.User = "zoe";
  {
    ScopedSystemServices scoped(fake);
    EXPECT_EQ(SystemServices::Current().UserName(), "zoe");
    EXPECT_EQ(SystemServices::Current().WriteSyslog("Savrin", 3, "m"), 0);
  }
  // After the scope, Current() no longer answers with the fake, yet the entry written through it
  // stays in the fake.
  EXPECT_NE(&SystemServices::Current(), &fake);
  ASSERT_EQ(fake.SyslogEntries.size(), 1u);
  EXPECT_EQ(fake.SyslogEntries[0].Message, "m");
}

}  // namespace
}  // namespace sv
