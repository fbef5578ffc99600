// The main menu's "Start selected backup tasks": one selected task runs in
// the window, several go to a second instance as one command line or to the
// window's parallel runner. The run in the window and the start of the
// second instance are answered; the parallel children are a stand-in
// program that waits for a go.
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/program_identity.h"
#include "main/window_run_tasks.h"
#include "main/windows/main_window.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Sets up a backup list with a comment line, two existing task files, Gone.buj, which has no file,
// and Music.buj, whose file is written only in the parallel test. It then triggers "pmiStart" on
// the selected rows. Hooks record what the form does: runs in the window go to runs_,
// second-instance command lines to started_, messages to told_, and the count passed to the
// start-mode choice to asked_, answered with mode_. The settings file name holds a space, so the
// command line must quote the ini option.
class MainWindowStartSelectedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseTestFolders(settings_, tmp_, "Sv Main.ini");
    docs_ = tmp_ / "Tasks/Docs.buj";
    photos_ = tmp_ / "Tasks/Photos 2020 ü.buj";
    test::WriteFile(docs_, "[Global]\nDestination=/tmp/x\n");
    test::WriteFile(photos_, "[Global]\nDestination=/tmp/y\n");
    settings_.BackupList = {{"==> Daily", true}, {"Docs.buj", false}, {"Gone.buj", false},
                            {"Photos 2020 ü.buj", false}, {"Music.buj", false}};
    settings_.CurrentTask = docs_;
    form_ = std::make_unique<TBuMainForm>(settings_);
    form_->Answer = [this](const QString& text) {
      told_.push_back(text.toStdString());
      return true;
    };
    form_->RunBackupHook = [this](const std::string& task) {
      runs_.push_back(task);
      return brOK;
    };
    form_->StartProcessHook = [this](const std::string& cl) { started_.push_back(cl); };
    form_->ChooseStartMode = [this](int count) {
      asked_.push_back(count);
      return mode_;
    };
  }

  void SelectRows(const std::vector<int>& rows) {
    form_->lbMyBackups->clearSelection();
    for (int r : rows) form_->lbMyBackups->item(r)->setSelected(true);
  }
  void Trigger() { form_->menuBar()->findChild<QAction*>("pmiStart")->trigger(); }

  test::TempDir tmp_;
  TProgramSettings settings_;
  std::unique_ptr<TBuMainForm> form_;
  std::string docs_, photos_;
  std::vector<std::string> told_, runs_, started_;
  std::vector<int> asked_;
  int mode_ = 0;
};

TEST_F(MainWindowStartSelectedTest, OneSelectedTaskRunsInTheWindow) {
  QAction* item = form_->menuBar()->findChild<QAction*>("pmiStart");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  // Row 1 is Docs.buj; a single task runs in the window without asking for a mode.
  SelectRows({1});
  Trigger();
  EXPECT_EQ(runs_, std::vector<std::string>{docs_});
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(started_.empty());
  // A comment line with it is no task: still one.
  SelectRows({0, 3});
  Trigger();
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[1], photos_);
}

TEST_F(MainWindowStartSelectedTest, OneMissingTaskIsAnErrorAndNothingRuns) {
  SelectRows({2});
  Trigger();
  EXPECT_TRUE(runs_.empty());
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("Gone.buj"), std::string::npos) << told_[0];
  EXPECT_NE(told_[0].find("not found!"), std::string::npos) << told_[0];
}

TEST_F(MainWindowStartSelectedTest, SeveralGoInSequenceToASecondInstanceWithoutTheMissingOnes) {
  struct Case {
    int mode;
    const char* prompt;
  };
  // Mode 0 starts the tasks in sequence with /prompt:wait; setting the 256 bit switches the option
  // to /prompt:delay.
  for (const Case& c : {Case{0, "/prompt:wait"}, Case{256, "/prompt:delay"}}) {
    SCOPED_TRACE(c.prompt);
    started_.clear();
    mode_ = c.mode;
    SelectRows({0, 1, 2, 3});
    Trigger();
    EXPECT_TRUE(runs_.empty());
    ASSERT_EQ(asked_.back(), 3);  // the missing one counts as selected
    ASSERT_EQ(started_.size(), 1u);
    const std::string& cl = started_[0];
    const std::string program = AppPath() + AppName();
    // The program path is quoted only when it holds a space.
    EXPECT_EQ(cl.rfind(program.find(' ') == std::string::npos ? program : "\"" + program + "\"", 0), 0u)
        << cl;
    // The Docs path appears bare and the Photos path quoted, because only its name holds spaces.
    EXPECT_NE(cl.find(" /force /noaction " + std::string(c.prompt) + " \"/ini:" + settings_.IniName +
                      "\" /hide " + docs_ + " \"" + photos_ + "\""),
              std::string::npos)
        << cl;
    EXPECT_EQ(cl.find("Gone.buj"), std::string::npos) << cl;
  }
}

TEST_F(MainWindowStartSelectedTest, CancelledChoiceOrNoFileStartsNothing) {
  // A choice of -1 cancels, so nothing starts after the question.
  mode_ = -1;
  SelectRows({1, 3});
  Trigger();
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(started_.empty());
  std::filesystem::remove(docs_);
  std::filesystem::remove(photos_);
  // With both task files gone, neither mode starts anything, yet each trigger still asks: three
  // questions in all.
  for (int mode : {0, 1}) {
    mode_ = mode;
    SelectRows({1, 3});
    Trigger();
  }
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(runs_.empty());
  // No parallel runner is left behind.
  EXPECT_EQ(form_->RunTasks, nullptr);
}

// A stand-in for the program as the parallel runner's children: each
// records its arguments, marks its start and waits for "go" before it ends
// with 0.
struct FakeChildren {
  test::TempDir dir;
  // The program identity points at "bin dir/SvMain", a folder name with a space, so the runner
  // launches the script below.
  ScopedProgramIdentity identity{dir / "bin dir/", "SvMain"};
  FakeChildren() {
    const std::string program = dir / "bin dir/SvMain";
    // The script takes its last argument and strips .buj from it to name its files. It writes each
    // argument on its own line and marks its start. It then polls for go every 10 ms, at most 6000
    // times (about 60 seconds), and exits with 0.
    test::WriteFile(program,
                    "#!/bin/sh\n"
                    "d='" + dir.path().string() + "'\n"
                    "for a; do last=\"$a\"; done\n"
                    "name=$(basename \"$last\" .buj)\n"
                    "printf '%s\\n' \"$@\" > \"$d/args-$name\"\n"
                    "touch \"$d/started-$name\"\n"
                    "i=0; while [ ! -e \"$d/go\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n"
                    "exit 0\n");
    // Mode 0755 makes the script executable.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
  }
  bool AwaitStart(const std::string& name) const {
    // Waits at most 3000 times 10 ms, about 30 seconds, for the start mark.
    for (int i = 0; i < 3000 && !std::filesystem::exists(dir / ("started-" + name)); ++i) usleep(10000);
    return std::filesystem::exists(dir / ("started-" + name));
  }
  bool Started(const std::string& name) const { return std::filesystem::exists(dir / ("started-" + name)); }
  std::vector<std::string> Args(const std::string& name) const {
    std::ifstream in(dir / ("args-" + name));
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }
  void Go() { test::WriteFile(dir / "go", ""); }
};

TEST_F(MainWindowStartSelectedTest, InParallelEachTaskRunsAsAChildWhileTheWindowGoesOn) {
  // Mode 1 runs in parallel with /prompt:wait; 257 is 1 plus the 256 bit and gives /prompt:delay.
  for (int mode : {1, 257}) {
    SCOPED_TRACE(mode);
    FakeChildren children;
    const std::string prompt = mode & 256 ? "/prompt:delay" : "/prompt:wait";
    mode_ = mode;
    asked_.clear();
    SelectRows({0, 1, 2, 3});
    Trigger();  // returns while the children wait: the window is not held up
    // The question counts three tasks, with the comment line left out and Gone.buj counted.
    ASSERT_EQ(asked_, std::vector<int>{3});
    ASSERT_NE(form_->RunTasks, nullptr);
    ASSERT_TRUE(children.AwaitStart("Docs"));
    ASSERT_TRUE(children.AwaitStart("Photos 2020 ü"));
    EXPECT_TRUE(form_->ParallelRunGoing());
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(runs_.empty());
    // Each child gets a /xinst number for its place; Docs is the first.
    EXPECT_EQ(children.Args("Docs"),
              (std::vector<std::string>{"/force", "/noaction", prompt, "/ini:" + settings_.IniName, "/hide",
                                        "/xinst:1", docs_}));
    EXPECT_EQ(children.Args("Photos 2020 ü").back(), photos_);
    EXPECT_FALSE(children.Started("Gone"));

    // While it runs even one selected task asks how, and "In parallel" adds
    // it to the running runner.
    const std::string music = tmp_ / "Tasks/Music.buj";
    test::WriteFile(music, "[Global]\nDestination=/tmp/z\n");
    SelectRows({4});
    TWindowRunTasks* runner = form_->RunTasks.get();
    Trigger();
    EXPECT_EQ(asked_, (std::vector<int>{3, 1}));
    EXPECT_EQ(form_->RunTasks.get(), runner);
    ASSERT_TRUE(children.AwaitStart("Music"));
    // Music is the third child, after Docs and Photos, so it gets /xinst:3 at index 5 of its
    // arguments.
    EXPECT_EQ(children.Args("Music")[5], "/xinst:3");

    children.Go();
    form_->RunTasks->WaitFinished();
    // Three states, for Docs, Photos and Music; Gone.buj never started a child.
    ASSERT_EQ(form_->RunTasks->States().size(), 3u);
    for (const auto& state : form_->RunTasks->States()) EXPECT_EQ(state.ExitState, 0) << state.Task;
    EXPECT_FALSE(form_->ParallelRunGoing());

    // Once it has finished, one selected task runs in the window again.
    SelectRows({4});
    Trigger();
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_EQ(runs_, std::vector<std::string>{music});
    // With the parallel run finished, the runner is gone and the single task runs in the window.
    EXPECT_EQ(form_->RunTasks, nullptr);
    runs_.clear();
    // Music is removed, so the next mode starts with its file absent again.
    std::filesystem::remove(music);
  }
}

}  // namespace
}  // namespace sv
