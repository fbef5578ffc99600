/*
 * Tests the logind watch. ParseLogindMonitorLine turns one line of gdbus monitor output into a
 * LogindEvent holding a kind, an active flag and a shutdown type. LogindWatch runs gdbus monitor
 * on the system bus for the login1 object, hands each parsed event to the handler given to Start,
 * and ends the child on Stop. Scripts named gdbus put first on PATH stand in for the real program.
 */
#include "platform/logind_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(LogindWatch, ParsesTheAnnouncements) {
  const std::string path = "/org/freedesktop/login1: org.freedesktop.login1.Manager.";
  // Only PrepareForSleep, PrepareForShutdown and PrepareForShutdownWithMetadata lines parse; the
  // metadata's 'type' string is copied into the event, and other signals, property changes and
  // empty lines are refused.
  const struct {
    std::string line;
    bool parsed;
    LogindEvent event;
  } cases[] = {
      {path + "PrepareForSleep (true,)", true, {LogindEvent::kPrepareForSleep, true, ""}},
      {path + "PrepareForSleep (false,)", true, {LogindEvent::kPrepareForSleep, false, ""}},
      {path + "PrepareForShutdown (true,)", true, {LogindEvent::kPrepareForShutdown, true, ""}},
      {path + "PrepareForShutdownWithMetadata (true, {'type': <'reboot'>})", true,
       {LogindEvent::kPrepareForShutdown, true, "reboot"}},
      {path + "PrepareForShutdownWithMetadata (false, {'type': <'poweroff'>})", true,
       {LogindEvent::kPrepareForShutdown, false, "poweroff"}},
      {path + "SessionNew ('3', objectpath '/org/freedesktop/login1/session/_33')", false, {}},
      {"/org/freedesktop/login1: org.freedesktop.DBus.Properties.PropertiesChanged "
       "('org.freedesktop.login1.Manager', {'PreparingForSleep': <true>}, @as [])",
       false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    LogindEvent e;
    // The event is compared only for lines that parse, so nothing is required of e after a refused
    // line.
    EXPECT_EQ(ParseLogindMonitorLine(c.line, &e), c.parsed) << c.line;
    if (c.parsed) {
      EXPECT_EQ(e, c.event) << c.line;
    }
  }
}

// The watch with a gdbus of our own on the PATH that announces a sleep and
// a restart and then keeps running until the watch stops it.
TEST(LogindWatch, HandsEachAnnouncementToTheHandlerAndStops) {
  test::TempDir dir;
  const std::string p = "/org/freedesktop/login1: org.freedesktop.login1.Manager.";
  test::WriteFile(dir / "bin/gdbus",
                  "#!/bin/sh\n"
                  "echo \"$*\" > '" + dir / "args" + "'\n"
                  "echo 'Monitoring signals on object /org/freedesktop/login1'\n"
                  "echo \"" + p + "PrepareForSleep (true,)\"\n"
                  "echo \"" + p + "PrepareForSleep (false,)\"\n"
                  "echo \"" + p + "PrepareForShutdownWithMetadata (true, {'type': <'reboot'>})\"\n"
                  "exec sleep 60\n");
  std::filesystem::permissions(dir / "bin/gdbus", std::filesystem::perms(0755));
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "/usr/bin:/bin";
  // PATH is changed for the whole process and restored by hand below, after the watch has stopped.
  setenv("PATH", (dir / "bin:" + saved).c_str(), 1);
  std::mutex m;
  std::vector<LogindEvent> events;
  {
    LogindWatch watch;
    // The vector is shared with the polling loop below, so both sides take the mutex.
    ASSERT_EQ(watch.Start([&](const LogindEvent& e) {
      std::lock_guard<std::mutex> lock(m);
      events.push_back(e);
    }), 0);
    // Polls up to 1000 times at 10 ms, about 10 s, for the three events; the script's banner line
    // yields none.
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (events.size() >= 3) break;
      }
      usleep(10000);
    }
    // The fake gdbus is still sleeping, so the watch is running until Stop ends the child.
    EXPECT_TRUE(watch.Running());
    watch.Stop();
    EXPECT_FALSE(watch.Running());
  }
  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], (LogindEvent{LogindEvent::kPrepareForSleep, true, ""}));
  EXPECT_EQ(events[1], (LogindEvent{LogindEvent::kPrepareForSleep, false, ""}));
  EXPECT_EQ(events[2], (LogindEvent{LogindEvent::kPrepareForShutdown, true, "reboot"}));
  EXPECT_EQ(test::ReadFile(dir / "args"),
            "monitor --system --dest org.freedesktop.login1 --object-path "
            "/org/freedesktop/login1\n");
}

TEST(LogindWatch, WithoutGdbusTheWatchDoesNotStart) {
  test::TempDir dir;
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "/usr/bin:/bin";
  setenv("PATH", dir.path().c_str(), 1);
  LogindWatch watch;
  // With only an empty folder on PATH, gdbus is not found, Start returns 2 and no child runs.
  EXPECT_EQ(watch.Start([](const LogindEvent&) {}), 2);
  EXPECT_FALSE(watch.Running());
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace sv
