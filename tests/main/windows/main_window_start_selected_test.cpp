// The main menu's "Start selected backup tasks": one selected task runs in
// the window, several go to a second instance as one command line. Nothing
// runs here for real: the run and the start of the instance are answered.
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/program_identity.h"
#include "main/windows/main_window.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

class MainWindowStartSelectedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.TaskDir = tmp_ / "Tasks/";
    settings_.IniName = tmp_ / "settings/Sv Main.ini";
    std::filesystem::create_directories(tmp_.path() / "settings");
    std::filesystem::create_directories(tmp_.path() / "Tasks");
    settings_.AutoTasks.resize(16);
    docs_ = tmp_ / "Tasks/Docs.buj";
    photos_ = tmp_ / "Tasks/Photos 2020 ü.buj";
    test::WriteFile(docs_, "[Global]\nDestination=/tmp/x\n");
    test::WriteFile(photos_, "[Global]\nDestination=/tmp/y\n");
    settings_.BackupList = {{"==> Daily", true}, {"Docs.buj", false}, {"Gone.buj", false},
                            {"Photos 2020 ü.buj", false}};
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
    EXPECT_EQ(cl.rfind(program.find(' ') == std::string::npos ? program : "\"" + program + "\"", 0), 0u)
        << cl;
    EXPECT_NE(cl.find(" /force /noaction " + std::string(c.prompt) + " \"/ini:" + settings_.IniName +
                      "\" /hide " + docs_ + " \"" + photos_ + "\""),
              std::string::npos)
        << cl;
    EXPECT_EQ(cl.find("Gone.buj"), std::string::npos) << cl;
  }
}

TEST_F(MainWindowStartSelectedTest, CancelledChoiceOrNoFileStartsNothing) {
  mode_ = -1;
  SelectRows({1, 3});
  Trigger();
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(started_.empty());
  std::filesystem::remove(docs_);
  std::filesystem::remove(photos_);
  mode_ = 0;
  Trigger();
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_TRUE(started_.empty());
  EXPECT_TRUE(runs_.empty());
}

}  // namespace
}  // namespace sv
