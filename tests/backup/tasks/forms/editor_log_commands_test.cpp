// The log commands of the task editor through its buttons and menus: "Show
// log" with logging switched off, the log menu's "Show ...", "Show other
// ..." and "Delete ...", and the navigation menu's option pages. The
// windows of the log routines are replaced by a recorder.
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/other_options_page.h"
#include "foundation/bu_consts.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class EditorLogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.DefaultLogName = tmp_ / "SvMain.log";
    fs::create_directories(tmp_ / "src");
    fs::create_directories(tmp_ / "Logs 2020");
    TBackupForm f;
    f.NewEmptyTask();
    auto e = std::make_unique<TExtensionList>(f.NewPeriod, sdmNormal);
    e->VPath = e->SPath = tmp_ / "src";
    f.AddDir(std::move(e));
    f.Task.Destination = tmp_ / "dest";
    // Logging off is what makes "Show log" ask its question first in
    // ShowLogSwitchesLoggingOnAndShowsTheNewSettings, and what
    // ShowLogWithLoggingLeftOffChangesNothing expects to find unchanged.
    f.Task.TaskProtMode = 0;  // logging off
    // The description page of NavigationMenuOpensTheOptionPages shows this note with the comma
    // turned into a line break.
    f.Task.TaskNote = "Nightly,photos";
    // The task file name has a space and a non-ASCII letter; the log name "Fotos täglich.log" that
    // the first test expects is derived from it.
    task_ = tmp_ / "Fotos täglich.buj";
    ASSERT_TRUE(f.WriteTaskFile(task_));
    form_.SetPrompts(&prompts_);
    view_ = std::make_unique<TBackupFormView>(form_);
    ASSERT_TRUE(view_->OpenTask(task_));
    TLogViewUi& ui = view_->LogViewUi;
    // Every shown file is recorded in order, but edit_allowed_ keeps only the flag of the latest
    // call.
    ui.ShowText = [this](const std::string& file, bool allow_edit) {
      shown_.push_back(file);
      edit_allowed_ = allow_edit;
      return true;
    };
    // The recorder keeps the file that was looked for and answers with other_answer_, which picks
    // one of the offered ways out; the first test sets 2, the "Default" answer.
    ui.AskOtherLog = [this](const std::string& file) {
      asked_ = file;
      return other_answer_;
    };
    // With picked_ left empty, "Show other ..." gets an empty name back.
    ui.PickLogFile = [this] { return picked_; };
    ui.Info = [this](const std::string& t) { infos_.push_back(t); };
    ui.Error = [this](const std::string& t) { errors_.push_back(t); };
    // Each question is recorded; confirm_ answers all of them alike, so a test that is asked twice
    // cannot answer differently.
    ui.Confirm = [this](const std::string& t) {
      questions_.push_back(t);
      return confirm_;
    };
    // The offered mode is recorded before dialog_ok_ is checked, so it is set even when the dialog
    // is cancelled; on OK it gives back lmLong | 0x80 and "%taskname%.log", which the first test
    // expects to find in the task afterwards.
    ui.EditLogSettings = [this](int32_t& mode, std::string& name) {
      mode_offered_ = mode;
      if (!dialog_ok_) return false;
      mode = lmLong | 0x80;
      name = "%taskname%.log";
      return true;
    };
  }

  // Returns the first option page that is a TOtherOptionsPage, or null; some tests dereference the
  // result without checking it.
  TOtherOptionsPage* Other() {
    for (TOptionPage* p : view_->OptionPages)
      if (auto* o = dynamic_cast<TOtherOptionsPage*>(p)) return o;
    return nullptr;
  }
  // Finds a menu action by its object name; a missing name gives null, and the tests trigger the
  // result directly.
  QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

  test::TempDir tmp_;
  // The fixture's copy of the suite globals, installed by scoped_; members are destroyed in
  // reverse order, so view_ and form_ go before scoped_ does.
  TSuiteGlobals globals_ = TSuiteGlobals::Current();
  ScopedSuiteGlobals scoped_{globals_};
  test::RecordingPrompts prompts_;
  TBackupForm form_;
  std::unique_ptr<TBackupFormView> view_;
  std::string task_;
  std::vector<std::string> shown_, infos_, errors_, questions_;
  bool edit_allowed_ = false;
  int other_answer_ = 0;
  std::string picked_, asked_;
  bool confirm_ = true;
  bool dialog_ok_ = true;
  int32_t mode_offered_ = -1;
};

TEST_F(EditorLogCommandsTest, ShowLogSwitchesLoggingOnAndShowsTheNewSettings) {
  TOtherOptionsPage* other = Other();
  ASSERT_NE(other, nullptr);
  // "Log settings" is open while the button is pressed.
  QAction* nav = view_->pmHelper->findChild<QAction*>("phiLogSettings");
  ASSERT_NE(nav, nullptr);
  // The navigation action is triggered first, so the check after the dialog shows that the open
  // "Log settings" page picks up the new mode.
  nav->trigger();
  ASSERT_EQ(other->pcOptions->currentWidget(), other->tsLogSettings);
  EXPECT_TRUE(other->rbLevel[0]->isChecked());
  // A default log is written so that the fallback taken when the task's own log is missing has a
  // file to show.
  test::WriteFile(globals_.DefaultLogName, "Savrin - 2020-03-01\n");
  other_answer_ = 2;  // "Default"
  other->ProtBtn->click();

  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Logging is disabled for opened task!\r\nChange settings?");
  // Although the task's mode was 0, the dialog is offered a short level to start from.
  EXPECT_EQ(mode_offered_ & lmLevelMask, lmShort);
  EXPECT_EQ(form_.Task.TaskProtMode, lmLong | 0x80);
  EXPECT_EQ(form_.Task.TaskLogName, "%taskname%.log");
  EXPECT_EQ(form_.EditStatus, esChanged);
  EXPECT_TRUE(other->rbLevel[2]->isChecked());
  EXPECT_TRUE(other->cbErrSummary->isChecked());
  // The line of "Task settings" follows.
  auto* log_line = view_->findChild<QLabel*>("paTaskLog");
  ASSERT_NE(log_line, nullptr);
  EXPECT_FALSE(log_line->text().contains("Off")) << log_line->text().toStdString();
  // The log the task writes from now on is the one looked for; not there
  // yet, the default log is taken and shown with deleting allowed.
  EXPECT_EQ(fs::path(form_.LastLogFile).filename(), "Fotos täglich.log");
  EXPECT_EQ(asked_, form_.LastLogFile);
  EXPECT_EQ(shown_, std::vector<std::string>{globals_.DefaultLogName});
  EXPECT_TRUE(edit_allowed_);
}

TEST_F(EditorLogCommandsTest, ShowLogWithLoggingLeftOffChangesNothing) {
  // Answering No to the question: the mode stays 0, and the LastLogFile set by hand is still
  // shown.
  confirm_ = false;
  test::WriteFile(globals_.DefaultLogName, "Savrin -\n");
  form_.LastLogFile = globals_.DefaultLogName;
  Other()->ProtBtn->click();
  EXPECT_EQ(form_.Task.TaskProtMode, 0);
  EXPECT_NE(form_.EditStatus, esChanged);
  EXPECT_EQ(shown_, std::vector<std::string>{globals_.DefaultLogName});
}

TEST_F(EditorLogCommandsTest, LogMenuShowsPicksAndDeletes) {
  QMenu* log = view_->pmLog;
  ASSERT_NE(log, nullptr);
  // The same menu hangs under the main menu and the "Show log" button.
  EXPECT_EQ(Other()->ProtBtn->menu(), log);
  bool in_main = false;
  // ORs over every action of the main menu whose submenu is the log menu.
  for (QAction* a : view_->pmMain->actions()) in_main |= a->menu() == log;
  EXPECT_TRUE(in_main);

  // Logging is on, so "Show ..." opens the log at once without asking.
  form_.Task.TaskProtMode = lmShort;
  // The name holds a line break, so the delete question must quote it unchanged.
  const std::string own = tmp_ / "Logs 2020/Fotos\nneu.log";
  test::WriteFile(own, "Savrin -\n");
  form_.LastLogFile = own;
  Item(log, "ProtViewItem")->trigger();
  EXPECT_EQ(shown_, std::vector<std::string>{own});
  EXPECT_TRUE(questions_.empty());

  const std::string picked = tmp_ / "Logs 2020/other one.log";
  test::WriteFile(picked, "Savrin -\n");
  picked_ = picked;
  Item(log, "ViewLogFileItem")->trigger();
  EXPECT_EQ(shown_.back(), picked);

  // confirm_ is true, so the deletion goes ahead; only the task's own log is removed, and the
  // picked file stays.
  Item(log, "ProtDelItem")->trigger();
  ASSERT_FALSE(questions_.empty());
  EXPECT_EQ(questions_.back(), "Delete log file \"Fotos\nneu.log\"?");
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(picked));
  EXPECT_EQ(form_.LastLogFile, "");  // no default log either
  // With no own log and no default log left, a second delete reports an error instead of asking.
  Item(log, "ProtDelItem")->trigger();
  EXPECT_EQ(errors_, std::vector<std::string>{"No log available!"});
}

TEST_F(EditorLogCommandsTest, NavigationMenuOpensTheOptionPages) {
  TOtherOptionsPage* other = Other();
  QAction* desc = view_->pmHelper->findChild<QAction*>("phiTaskDesc");
  ASSERT_NE(desc, nullptr);
  desc->trigger();
  EXPECT_EQ(view_->pcMain->currentWidget(), other);
  EXPECT_EQ(other->ShownPage(), TOtherOptionsPage::opDescription);
  auto* note = other->pcOptions->currentWidget()->findChild<QPlainTextEdit*>("meDesc");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->toPlainText().toStdString(), "Nightly\nphotos");

  // The mode is set in the task directly, without going through the page; the page is expected to
  // read it afresh when shown: level 2 with the warnings box checked.
  form_.Task.TaskProtMode = lmLong | 0x04;
  view_->findChild<QAction*>("phiLogSettings")->trigger();
  EXPECT_EQ(other->pcOptions->currentWidget(), other->tsLogSettings);
  EXPECT_TRUE(other->rbLevel[2]->isChecked());
  EXPECT_TRUE(other->cbWarning->isChecked());
  // Shown again after another page: the task's values, not stale ones.
  view_->findChild<QAction*>("phiLogFile")->trigger();
  EXPECT_EQ(other->pcOptions->currentWidget(), other->tsLogFile);
}

}  // namespace
}  // namespace sv
