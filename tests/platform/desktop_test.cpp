/*
 * Tests the desktop layer. XdgDesktop turns open, default-application and refresh requests into
 * xdg-open, xdg-mime and update-desktop-database runs through the current ProcessRunner, here a
 * fake installed by ScopedProcessRunner. FakeDesktop records each request as one line of text once
 * ScopedDesktop makes it Desktop::Current().
 */
#include "platform/desktop.h"

#include <gtest/gtest.h>

#include "platform/fake_process_runner.h"

namespace sv {
namespace {

TEST(Desktop, XdgToolsAreCalledWithTheirArguments) {
  FakeProcessRunner runner([](const ProcessSpec& spec) {
    FakeOutcome o;
    // The handler picks the exit code by the second argument, so each OpenDocument call below gets
    // its own outcome: code 2 comes back unchanged, while code 3 comes back as 50.
    if (spec.Args.size() > 1 && spec.Args[1] == "/missing.pdf") o.ExitCode = 2;
    if (spec.Args.size() > 1 && spec.Args[1] == "x-weird:thing") o.ExitCode = 3;
    return o;
  });
  ScopedProcessRunner scoped(runner);
  XdgDesktop desktop;
  EXPECT_EQ(desktop.OpenDocument("/home/me/help/index.html"), 0);
  EXPECT_EQ(desktop.OpenDocument("/missing.pdf"), 2);
  EXPECT_EQ(desktop.OpenDocument("x-weird:thing"), 50);
  // An empty path returns 87 without starting anything, which is why five calls, not six, are
  // recorded and the xdg-mime call sits at index 3.
  EXPECT_EQ(desktop.OpenDocument(""), 87);
  EXPECT_EQ(desktop.SetDefaultApplication("application/x-savrin-gze", "svrestore.desktop"), 0);
  desktop.NotifyApplicationsChanged("/home/me/.local/share/applications");
  ASSERT_EQ(runner.Calls.size(), 5u);
  EXPECT_EQ(runner.Calls[0].Args,
            (std::vector<std::string>{"xdg-open", "/home/me/help/index.html"}));
  EXPECT_EQ(runner.Calls[3].Args,
            (std::vector<std::string>{"xdg-mime", "default", "svrestore.desktop",
                                      "application/x-savrin-gze"}));
  EXPECT_EQ(runner.Calls[4].Args,
            (std::vector<std::string>{"update-desktop-database",
                                      "/home/me/.local/share/applications"}));

  runner.SetPrograms({});  // no update-desktop-database: nothing is started
  desktop.NotifyApplicationsChanged("/x");
  EXPECT_EQ(runner.Calls.size(), 5u);
}

TEST(Desktop, FakeRecordsRequests) {
  FakeDesktop fake;
  ScopedDesktop scoped(fake);
  EXPECT_EQ(Desktop::Current().OpenDocument("https://example.org/"), 0);
  Desktop::Current().NotifyApplicationsChanged("/apps");
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{"open https://example.org/", "notify /apps"}));
}

}  // namespace
}  // namespace sv
