// Showing and deleting the task's run log, with the windows replaced by a
// recorder: which file is shown, what is asked, and which log the task
// points at afterwards.
#include "backup/tasks/forms/log_view.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "foundation/bu_consts.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Stands in for every window the log routines open: what they show or ask is collected in the
// vectors, and each answer comes from a field set before the call. The default edit callback
// declines the settings dialog.
struct Recorder {
  std::vector<std::string> shown, infos, errors, questions;
  int other_answer = 0;
  std::string picked;
  bool confirm = true;
  std::function<bool(int32_t&, std::string&)> edit = [](int32_t&, std::string&) { return false; };

  // The returned callbacks capture this, so the Recorder must stay alive for as long as the
  // TLogViewUi is used.
  TLogViewUi Ui() {
    TLogViewUi ui;
    // Showing always succeeds, and the second argument is ignored.
    ui.ShowText = [this](const std::string& file, bool) {
      shown.push_back(file);
      return true;
    };
    // AskOtherLog and Confirm both append to questions, so counts of questions include both kinds.
    // In the table below, answer 2 shows the default log and answer 1 goes on to PickLogFile.
    ui.AskOtherLog = [this](const std::string& file) {
      questions.push_back("other " + file);
      return other_answer;
    };
    // An empty pick is how the cancelled file dialog is modelled ("missing, pick cancelled" shows
    // nothing).
    ui.PickLogFile = [this] { return picked; };
    ui.Info = [this](const std::string& t) { infos.push_back(t); };
    ui.Error = [this](const std::string& t) { errors.push_back(t); };
    ui.Confirm = [this](const std::string& t) {
      questions.push_back(t);
      return confirm;
    };
    ui.EditLogSettings = [this](int32_t& mode, std::string& name) { return edit(mode, name); };
    return ui;
  }
};

class LogViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.DefaultLogName = tmp_ / "SvMain.log";
    // The task log's folder and file name hold a space and a non-ASCII letter, and the form starts
    // out pointing at it.
    task_log_ = tmp_ / "Logs 2020/Tägliche Sicherung.log";
    form_.LastLogFile = task_log_;
  }
  void Write(const std::string& file) { test::WriteFile(file, "Savrin -\n  *** error\n"); }

  test::TempDir tmp_;
  TSuiteGlobals globals_ = TSuiteGlobals::Current();
  // Members are built in declaration order, so scoped_ is constructed from the already initialised
  // globals_ copy.
  ScopedSuiteGlobals scoped_{globals_};
  std::string task_log_;
  TBackupForm form_;
  Recorder rec_;
};

TEST_F(LogViewTest, LastLogOrAnotherOne) {
  const struct {
    const char* name;
    bool task_log, default_log;
    int answer;  // to "Show other log file?"
    bool pick;
    bool check;  // check mode after a run that wrote no log
    const char* shown;  // "task", "default", "picked" or ""
    bool no_log_message;
  } cases[] = {
      {"own log", true, true, 0, false, false, "task", false},
      {"missing, closed", false, true, 0, false, false, "", false},
      {"missing, default", false, true, 2, false, false, "default", false},
      {"missing, no default", false, false, 2, false, false, "", true},
      {"missing, picked", false, true, 1, true, false, "picked", false},
      {"missing, pick cancelled", false, true, 1, false, false, "", false},
      {"check without a log of this run", true, true, 0, false, true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory, so logs written by an earlier case cannot be
    // found. other.log is always written, so only rec.picked decides whether it is chosen.
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    if (c.task_log) Write(task_log_);
    if (c.default_log) Write(globals_.DefaultLogName);
    const std::string picked = tmp_ / "other.log";
    Write(picked);
    Recorder rec;
    rec.other_answer = c.answer;
    rec.picked = c.pick ? picked : "";
    ProtView(form_, c.check, true, 0, rec.Ui());
    // Maps the table's label to the path expected in shown; the empty string means nothing may be
    // shown.
    const std::string want = std::string(c.shown) == "task"      ? task_log_
                             : std::string(c.shown) == "default" ? globals_.DefaultLogName
                             : std::string(c.shown) == "picked"  ? picked
                                                                 : "";
    if (want.empty()) {
      EXPECT_TRUE(rec.shown.empty());
    } else {
      EXPECT_EQ(rec.shown, std::vector<std::string>{want});
    }
    // Exactly one info message appears in the two no-log cases: the default log was asked for but
    // is absent, or a check run wrote no log even though the task log exists.
    EXPECT_EQ(rec.infos.size(), c.no_log_message ? 1u : 0u);
    if (c.no_log_message) EXPECT_EQ(rec.infos[0], "No log available!");
  }
}

TEST_F(LogViewTest, ShowLogOffersToSwitchLoggingOn) {
  form_.ActTaskName = tmp_ / "Tägliche Sicherung.buj";
  form_.Task.TaskProtMode = 0x40;
  form_.SetEditStatus(esSaved);
  rec_.other_answer = 0;
  int32_t offered = -1;
  rec_.edit = [&](int32_t& mode, std::string& name) {
    offered = mode;
    mode = 2 | 0x80;
    name = "%taskname%.log";
    return true;
  };
  EXPECT_TRUE(ShowTaskLog(form_, rec_.Ui()));
  // The page was offered the old mode 0x40 with 1 added; the edit then replaces it with 2 | 0x80.
  EXPECT_EQ(offered, 1 | 0x40);
  EXPECT_EQ(form_.Task.TaskProtMode, 2 | 0x80);
  EXPECT_EQ(form_.Task.TaskLogName, "%taskname%.log");
  EXPECT_EQ(form_.EditStatus, esChanged);
  // The new name "%taskname%.log" with the task file "Tägliche Sicherung.buj" gives the log
  // "Tägliche Sicherung.log".
  EXPECT_EQ(fs::path(form_.LastLogFile).filename(), "Tägliche Sicherung.log");
  // The log is not there yet: the question for another one came.
  ASSERT_EQ(rec_.questions.size(), 2u);
  EXPECT_EQ(rec_.questions[0], "Logging is disabled for opened task!\r\nChange settings?");

  // Declined: nothing changes, the log is still looked for.
  Recorder no;
  no.confirm = false;
  form_.Task.TaskProtMode = 0;
  form_.SetEditStatus(esSaved);
  // With the offer declined, ShowTaskLog returns false and the form stays saved, yet two questions
  // are still asked.
  EXPECT_FALSE(ShowTaskLog(form_, no.Ui()));
  EXPECT_EQ(form_.Task.TaskProtMode, 0);
  EXPECT_EQ(form_.EditStatus, esSaved);
  EXPECT_EQ(no.questions.size(), 2u);
}

TEST_F(LogViewTest, DeletingTheLog) {
  // The task's own log is the only one: afterwards the task has none.
  Write(task_log_);
  DeleteTaskLog(form_, rec_.Ui());
  EXPECT_FALSE(fs::exists(task_log_));
  EXPECT_EQ(form_.LastLogFile, "");
  // The question quotes only the file name, not the folder "Logs 2020".
  EXPECT_EQ(rec_.questions.back(), "Delete log file \"Tägliche Sicherung.log\"?");

  // With a default log the task falls back to it, which goes next.
  form_.LastLogFile = task_log_;
  Write(task_log_);
  Write(globals_.DefaultLogName);
  DeleteTaskLog(form_, rec_.Ui());
  EXPECT_EQ(form_.LastLogFile, globals_.DefaultLogName);
  // The second delete removes the default log it fell back to, and then the task has no log at
  // all.
  DeleteTaskLog(form_, rec_.Ui());
  EXPECT_FALSE(fs::exists(globals_.DefaultLogName));
  EXPECT_EQ(form_.LastLogFile, "");

  // Nothing left, or the question answered No.
  DeleteTaskLog(form_, rec_.Ui());
  // With no log left, the result is an error message rather than a question.
  EXPECT_EQ(rec_.errors, std::vector<std::string>{"No log available!"});
  Write(globals_.DefaultLogName);
  rec_.confirm = false;
  DeleteTaskLog(form_, rec_.Ui());
  EXPECT_TRUE(fs::exists(globals_.DefaultLogName));
}

}  // namespace
}  // namespace sv
