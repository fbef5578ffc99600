/*
 * Tests the single-instance mechanism: the encoding and decoding of hand-over frames, the lock and
 * socket names per user and settings file, and CheckInstance. The first start for a name pair
 * becomes First and keeps a receiver; later starts send their THandOver to it, or end as Declined
 * or Failed. The receiver's Receive waits up to a timeout for one message. Hand-overs are tested
 * between threads via std::async and between forked processes, and a killed first instance must
 * not block the next start.
 */
#include "main/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include "tests/support/test_support.h"

namespace sv {
namespace {

// The message holds a 600-character folder, an umlaut, a newline inside the file name, blanks, an
// empty argument and a 3000-character argument; all must survive encoding and decoding byte for
// byte.
THandOver LongUnicodeHandOver() {
  THandOver msg;
  msg.Mode = THandOverMode::Open;
  // Far beyond any 255-character limit: the path must arrive whole.
  msg.TaskFile = "/home/user/" + std::string(600, 'd') + "/Tägliche Sicherung\nzwei.buj";
  msg.WorkDir = "/home/user/Dokumente mit Leerzeichen";
  msg.Args = {msg.TaskFile, "/r", "", "ini:~/a b.ini", std::string(3000, 'x')};
  return msg;
}

TEST(HandOverFrame, RoundTripsEveryField) {
  const std::vector<THandOver> cases = {
      THandOver{},
      LongUnicodeHandOver(),
      THandOver{THandOverMode::Select, "/t/a.buj", "/", {}},
  };
  for (const THandOver& msg : cases) {
    const std::string frame = EncodeHandOver(msg);
    ASSERT_FALSE(frame.empty());
    THandOver back;
    ASSERT_TRUE(DecodeHandOver(frame, back));
    EXPECT_EQ(back, msg);
  }
}

TEST(HandOverFrame, RefusesMalformedFrames) {
  const std::string good = EncodeHandOver(LongUnicodeHandOver());
  // Each case changes one byte of an otherwise valid frame.
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  std::string bad_version = good;
  bad_version[4] = 2;
  std::string bad_mode = good;
  bad_mode[12] = 7;
  // An argument count far beyond the bytes that follow.
  THandOver no_args;
  std::string lying = EncodeHandOver(no_args);
  // The last four bytes of a frame with no arguments are overwritten with a huge count.
  lying.replace(lying.size() - 4, 4, std::string("\xff\xff\xff\x0f", 4));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"header only", good.substr(0, 12)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "z"},
      {"magic", bad_magic},
      {"version", bad_version},
      {"mode", bad_mode},
      {"argument count", lying},
  };
  for (const auto& [name, frame] : cases) {
    THandOver out;
    // The preset WorkDir shows that a refused frame leaves the output unchanged.
    out.WorkDir = "untouched";
    EXPECT_FALSE(DecodeHandOver(frame, out)) << name;
    EXPECT_EQ(out.WorkDir, "untouched") << name;
  }
}

TEST(HandOverFrame, TooLargeIsRefusedNotCut) {
  THandOver msg;
  // Each argument is a little over half the payload limit, so together they exceed it; encoding
  // must return an empty frame rather than a cut one.
  msg.Args.assign(2, std::string(kMaxHandOverPayload / 2 + 1, 'a'));
  EXPECT_TRUE(EncodeHandOver(msg).empty());
}

TEST(InstanceNames, OnePerUserAndSettingsFile) {
  const TInstanceNames a = InstanceNames("/run/user/1000", 1000, "/home/u/.config/SvMain6/SvMain.ini");
  // The lock name starts with the runtime folder, "Savrin-" and the uid; the socket name differs
  // from it only in the last five characters.
  EXPECT_EQ(a.LockPath.rfind("/run/user/1000/Savrin-1000-", 0), 0u) << a.LockPath;
  EXPECT_TRUE(a.LockPath.ends_with(".lock"));
  EXPECT_EQ(a.SocketPath.substr(0, a.SocketPath.size() - 5),
            a.LockPath.substr(0, a.LockPath.size() - 5));
  // A trailing slash on the runtime folder gives the same name.
  EXPECT_EQ(a.LockPath, InstanceNames("/run/user/1000/", 1000, "/home/u/.config/SvMain6/SvMain.ini").LockPath);
  EXPECT_NE(a.LockPath, InstanceNames("/run/user/1000", 1000, "/media/stick/SvMain.ini").LockPath);
  EXPECT_NE(a.LockPath, InstanceNames("/run/user/1000", 1001, "/home/u/.config/SvMain6/SvMain.ini").LockPath);
  // An empty runtime folder falls back to /tmp.
  EXPECT_EQ(InstanceNames("", 5, "x").LockPath.rfind("/tmp/Savrin-5-", 0), 0u);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // The test's temporary folder serves as the runtime folder, with the real uid.
  TInstanceNames Names() const { return InstanceNames(tmp_.path().string(), ::getuid(), "/s.ini"); }
  test::TempDir tmp_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToTheFirst) {
  TInstanceCheck first = CheckInstance(Names(), THandOver{}, 1000);
  ASSERT_EQ(first.Role, TInstanceRole::First) << first.Error;
  ASSERT_TRUE(first.First);

  const THandOver msg = LongUnicodeHandOver();
  // The second CheckInstance waits until the first receives, so it runs on another thread and its
  // result is read only after Receive.
  auto second = std::async(std::launch::async, [&] { return CheckInstance(Names(), msg, 5000); });
  THandOver got;
  std::string error;
  ASSERT_TRUE(first.First->Receive(got, 10000, &error)) << error;
  const TInstanceCheck result = second.get();
  EXPECT_EQ(result.Role, TInstanceRole::HandedOver) << result.Error;
  EXPECT_FALSE(result.First);
  EXPECT_EQ(got, msg);

  // Nothing more is waiting.
  EXPECT_FALSE(first.First->Receive(got, 0));
}

TEST_F(SingleInstanceTest, OtherSettingsFileIsAnInstanceOfItsOwn) {
  TInstanceCheck a = CheckInstance(Names(), THandOver{}, 1000);
  ASSERT_EQ(a.Role, TInstanceRole::First) << a.Error;
  TInstanceCheck b =
      CheckInstance(InstanceNames(tmp_.path().string(), ::getuid(), "/other.ini"), THandOver{}, 1000);
  EXPECT_EQ(b.Role, TInstanceRole::First) << b.Error;
}

TEST_F(SingleInstanceTest, NextStartAfterTheFirstEndedIsFirstAgain) {
  {
    // Leaving this block destroys the first instance, which must remove its socket file.
    TInstanceCheck a = CheckInstance(Names(), THandOver{}, 1000);
    ASSERT_EQ(a.Role, TInstanceRole::First) << a.Error;
  }
  EXPECT_FALSE(std::filesystem::exists(Names().SocketPath));
  TInstanceCheck b = CheckInstance(Names(), THandOver{}, 1000);
  EXPECT_EQ(b.Role, TInstanceRole::First) << b.Error;
}

TEST_F(SingleInstanceTest, LockHeldButNobodyListensFailsAfterTheWait) {
  // A first instance that hangs before it listens: the second start gives up
  // with an error instead of waiting forever or becoming a second instance.
  TInstanceCheck a = CheckInstance(Names(), THandOver{}, 1000);
  ASSERT_EQ(a.Role, TInstanceRole::First);
  // Removing the socket imitates a first instance that holds the lock but does not listen; the
  // second gives up after 300 ms as Failed.
  std::filesystem::remove(Names().SocketPath);
  const TInstanceCheck b = CheckInstance(Names(), THandOver{}, 300);
  EXPECT_EQ(b.Role, TInstanceRole::Failed);
  EXPECT_FALSE(b.Error.empty());
}

TEST_F(SingleInstanceTest, SecondStartDecidesWhatToSendOnlyWhenAnotherRuns) {
  int asked = 0;
  const auto decline = [&asked](THandOver&) {
    ++asked;
    return false;
  };
  // The callback is not asked for the first instance; for a second start it is asked once, and its
  // false gives Declined.
  TInstanceCheck first = CheckInstance(Names(), THandOver{}, 1000, decline);
  ASSERT_EQ(first.Role, TInstanceRole::First);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(CheckInstance(Names(), THandOver{}, 1000, decline).Role, TInstanceRole::Declined);
  EXPECT_EQ(asked, 1);

  // The answer changes the message: a backup task selected in the list.
  auto second = std::async(std::launch::async, [&] {
    return CheckInstance(Names(), THandOver{THandOverMode::Open, "/t/a.buj", "/t", {"a.buj"}}, 5000,
                         [](THandOver& m) {
                           // The callback may change the message before it is sent: Open becomes
                           // Select while the task file stays.
                           m.Mode = THandOverMode::Select;
                           return true;
                         });
  });
  THandOver got;
  ASSERT_TRUE(first.First->Receive(got, 10000));
  EXPECT_EQ(second.get().Role, TInstanceRole::HandedOver);
  EXPECT_EQ(got.Mode, THandOverMode::Select);
  EXPECT_EQ(got.TaskFile, "/t/a.buj");
}

TEST_F(SingleInstanceTest, HandOverBetweenTwoProcesses) {
  TInstanceCheck first = CheckInstance(Names(), THandOver{}, 1000);
  ASSERT_EQ(first.Role, TInstanceRole::First) << first.Error;
  const THandOver msg = LongUnicodeHandOver();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child without running the exit handlers and stdio flushing it copied from the
    // test process; the exit code reports the role.
    const TInstanceCheck r = CheckInstance(Names(), msg, 10000);
    ::_exit(r.Role == TInstanceRole::HandedOver ? 0 : 1);
  }
  THandOver got;
  std::string error;
  EXPECT_TRUE(first.First->Receive(got, 20000, &error)) << error;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, msg);
}

TEST_F(SingleInstanceTest, KilledFirstInstanceLeavesNothingInTheWay) {
  // The pipe tells the parent that the child has become First before it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TInstanceCheck r = CheckInstance(Names(), THandOver{}, 1000);
    const char c = r.Role == TInstanceRole::First ? 'F' : 'x';
    (void)!::write(ready[1], &c, 1);
    // The child keeps its instance alive until it is killed.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'F');
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Its socket file is still there; the lock went with the process.
  EXPECT_TRUE(std::filesystem::exists(Names().SocketPath));
  // Despite the stale socket file, the next start becomes First.
  const TInstanceCheck next = CheckInstance(Names(), THandOver{}, 1000);
  EXPECT_EQ(next.Role, TInstanceRole::First) << next.Error;
}

}  // namespace
}  // namespace sv
