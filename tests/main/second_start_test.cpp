/*
 * Checks PlanSecondStart, which turns the arguments and option bits of a second start into a plan:
 * a step (hand over, ask the user or end silently) and a hand-over message with a mode, a resolved
 * task file, the unchanged arguments and the working directory. The file check is a lambda over a
 * fixed set, so no real files are needed. HandOverForAnswer is then checked: it maps an answer of
 * the start dialog to a message mode and returns whether a hand-over follows.
 */
#include "main/second_start.h"

#include <gtest/gtest.h>

#include <set>

#include "main/command_line.h"

namespace sv {
namespace {

TEST(SecondStart, PlanByTaskFileAndOptions) {
  const std::set<std::string> files = {"/home/u/t/Daily.buj", "/home/u/t/r.RSJ", "/home/u/x.vfj",
                                       "/home/u/t/c.cuj", "/home/u/t/odd name.txt"};
  // Paths are matched exactly, so a case passes only when the relative argument is joined with
  // "/home/u/t" and ".." is resolved, e.g. "../x.vfj" becomes "/home/u/x.vfj".
  const auto exists = [&files](const std::string& f) { return files.count(f) > 0; };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int options;
    TSecondStartStep step;
    THandOverMode mode;
    std::string task;
  };
  const std::vector<Case> cases = {
      {"plain start shows the window", {}, 0, TSecondStartStep::HandOver, THandOverMode::ShowWindow, ""},
      {"auto without a task ends", {"/auto"}, soAuto, TSecondStartStep::EndSilently,
       THandOverMode::ShowWindow, ""},
      {"backup task asks first", {"Daily.buj"}, 0, TSecondStartStep::AskUser, THandOverMode::Open,
       "/home/u/t/Daily.buj"},
      {"tool task goes at once", {"-lang:de", "r.RSJ"}, 0, TSecondStartStep::HandOver,
       THandOverMode::Open, "/home/u/t/r.RSJ"},
      {"absolute and relative upwards", {"../x.vfj"}, 0, TSecondStartStep::HandOver,
       THandOverMode::Open, "/home/u/x.vfj"},
      {"response file is no task", {"@list.txt", "c.cuj"}, 0, TSecondStartStep::HandOver,
       THandOverMode::Open, "/home/u/t/c.cuj"},
      {"any other file asks", {"odd name.txt"}, 0, TSecondStartStep::AskUser, THandOverMode::Open,
       "/home/u/t/odd name.txt"},
      {"missing file shows the window", {"gone.buj"}, 0, TSecondStartStep::HandOver,
       THandOverMode::ShowWindow, ""},
      {"only the first word counts", {"gone.buj", "Daily.buj"}, 0, TSecondStartStep::HandOver,
       THandOverMode::ShowWindow, ""},
  };
  for (const Case& c : cases) {
    const TSecondStartPlan plan = PlanSecondStart(c.args, c.options, "/home/u/t", exists);
    EXPECT_EQ(plan.Step, c.step) << c.name;
    EXPECT_EQ(plan.Message.Mode, c.mode) << c.name;
    EXPECT_EQ(plan.Message.TaskFile, c.task) << c.name;
    // Args must come back exactly as given, including "-lang:de" and "@list.txt", which are not
    // taken as the task file.
    EXPECT_EQ(plan.Message.Args, c.args) << c.name;
    EXPECT_EQ(plan.Message.WorkDir, "/home/u/t") << c.name;
  }
}

TEST(SecondStart, StartDialogAnswers) {
  const auto exists = [](const std::string&) { return true; };
  TSecondStartPlan plan = PlanSecondStart({"a.buj"}, 0, "/t", exists);
  EXPECT_TRUE(HandOverForAnswer(plan, TStartAnswer::ControlPanel));
  EXPECT_EQ(plan.Message.Mode, THandOverMode::Select);
  EXPECT_TRUE(HandOverForAnswer(plan, TStartAnswer::Edit));
  EXPECT_EQ(plan.Message.Mode, THandOverMode::Open);
  // The same plan is reused after the two mode changes; StartBackup and Cancel both return false,
  // so no hand-over follows those answers.
  EXPECT_FALSE(HandOverForAnswer(plan, TStartAnswer::StartBackup));
  EXPECT_FALSE(HandOverForAnswer(plan, TStartAnswer::Cancel));
}

}  // namespace
}  // namespace sv
