// The pages "Log file" and "Log settings" over real task files: what is
// applied through the widgets is what the core reads back, a page left
// without "Apply changes" changes nothing, and applying one page keeps the
// bits the other one owns.
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/editor_host.h"
#include "foundation/bu_consts.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/security_copy_naming_dialog.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/backup/tasks/forms/sample_task.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

class LogPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string src = tmp_ / "My files";
    test::WriteFile(fs::path(src) / "a.txt", "x");
    fs::create_directories(tmp_.path() / "dest");
    task_ = tmp_ / "Tägliche Sicherung.buj";
    ASSERT_TRUE(test::WriteSampleTask(task_, src, tmp_ / "dest",
                                      [](TBackupTaskData& t) { t.TaskProtMode = 2 | 0x80; }));
  }

  // The log name and mode of the task file as the core reads it.
  std::pair<std::string, int32_t> Reread() {
    TBackupForm back;
    EXPECT_TRUE(back.ReadTaskFile(task_, true, iaNone));
    return {back.Task.TaskLogName, back.Task.TaskProtMode};
  }

  test::TempDir tmp_;
  std::string task_;
  test::RecordingPrompts prompts_;
  // A program with a printer: the print box is offered.
  TSuiteGlobals globals_ = [] {
    TSuiteGlobals g = TSuiteGlobals::Current();
    g.ProgramSettings.PrinterSettings.PrtName = "Office laser";
    return g;
  }();
  ScopedSuiteGlobals scoped_{globals_};
};

TEST_F(LogPagesTest, LogFileAndLogSettingsRoundTrip) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
  ASSERT_TRUE(page);
  page->ShowOptionsPage(TOtherOptionsPage::opLogFile);
  EXPECT_TRUE(page->rbDefLog->isChecked());
  EXPECT_FALSE(page->edLogname->isEnabled());

  // The task's own log: an empty name becomes the task's name.
  Click(page->rbTaskLog);
  EXPECT_EQ(page->edLogname->text(), "%taskname%.log");
  EXPECT_TRUE(page->btnApply->isEnabled());
  page->edLogname->selectAll();
  QTest::keyClicks(page->edLogname, "Logs %date%");
  Click(page->cbDelLog);
  EXPECT_EQ(form.EditStatus, esSaved);  // nothing taken over yet
  Click(page->btnApply);
  EXPECT_FALSE(page->btnApply->isEnabled());
  EXPECT_EQ(form.EditStatus, esChanged);
  EXPECT_EQ(form.Task.TaskLogName, "Logs %date%.log");

  // "Log settings": verbose with print; 0x100 of "Log file" stays.
  page->lbOptions->setCurrentRow(TOtherOptionsPage::opLogSettings);
  EXPECT_TRUE(page->rbLevel[2]->isChecked());
  EXPECT_TRUE(page->cbErrSummary->isChecked());
  Click(page->rbLevel[3]);
  EXPECT_FALSE(page->cbWarning->isVisibleTo(page));
  EXPECT_FALSE(page->cbErrSummary->isChecked());
  Click(page->cbPrint);
  Click(page->cbErrSummary);
  Click(page->btnApply);
  EXPECT_EQ(form.Task.TaskProtMode, 3 | 0x40 | 0x80 | 0x100);
  Click(view.btnSave);
  ASSERT_EQ(form.EditStatus, esSaved);
  EXPECT_EQ(Reread(), std::make_pair(std::string("Logs %date%.log"), 3 | 0x40 | 0x80 | 0x100));

  // Changes of a page that is left without applying them are dropped.
  Click(page->rbLevel[0]);
  EXPECT_FALSE(page->gbLogOptions->isVisibleTo(page));
  page->lbOptions->setCurrentRow(TOtherOptionsPage::opLogFile);
  EXPECT_TRUE(page->rbTaskLog->isChecked());
  EXPECT_TRUE(page->cbDelLog->isChecked());
  EXPECT_EQ(form.Task.TaskProtMode & 3, 3);

  // Back to the default log: the name and 0x100 go.
  Click(page->rbDefLog);
  EXPECT_TRUE(page->edLogname->text().isEmpty());
  EXPECT_FALSE(page->cbDelLog->isEnabled());
  Click(page->btnApply);
  Click(view.btnSave);
  EXPECT_EQ(Reread(), std::make_pair(std::string(), 3 | 0x40 | 0x80));
}

TEST_F(LogPagesTest, WarningsBoxFollowsTheLevel) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
  ASSERT_TRUE(page);
  page->ShowOptionsPage(TOtherOptionsPage::opLogSettings);
  const struct {
    int mode;
    bool options, warning, summary;
    const char* warning_text;
  } cases[] = {{0, false, true, false, "Show skipped files in log"},
               {1 | 0x04, true, true, false, "Show warnings and detailed error messages"},
               {2 | 0x04 | 0x80, true, true, true, "Show skipped files in log"},
               {3 | 0x04 | 0x80, true, false, true, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    page->ShowLogOptions(c.mode);
    EXPECT_EQ(page->gbLogOptions->isVisibleTo(page), c.options);
    EXPECT_EQ(!page->cbWarning->isHidden(), c.warning);
    EXPECT_EQ(!page->cbErrSummary->isHidden(), c.summary);
    EXPECT_EQ(page->cbErrSummary->isChecked(), c.summary);
    if (c.warning_text) {
      EXPECT_EQ(page->cbWarning->text().toStdString(), c.warning_text);
      EXPECT_EQ(page->cbWarning->isChecked(), (c.mode & 0x04) != 0);
    }
  }
}

// Printing after the backup is offered only by a program that prints; a
// task that already asks for it keeps asking when the box is not offered.
TEST_F(LogPagesTest, PrintBoxIsOfferedOnlyWhenTheProgramPrints) {
  struct THost : TEditorHost {
    bool prints = false;
    bool OffersPrinting() const override { return prints; }
  };
  ASSERT_TRUE(test::WriteSampleTask(task_, tmp_ / "My files", tmp_ / "dest",
                                    [](TBackupTaskData& t) { t.TaskProtMode = 2 | 0x40; }));
  for (const bool prints : {false, true}) {
    SCOPED_TRACE(prints);
    THost host;
    host.prints = prints;
    TBackupForm form;
    form.SetPrompts(&prompts_);
    TBackupFormView view(form);
    view.SetHost(&host);
    auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
    ASSERT_TRUE(page);
    page->ShowOptionsPage(TOtherOptionsPage::opLogSettings);
    EXPECT_EQ(page->cbPrint->isEnabled(), prints);
    EXPECT_TRUE(page->cbPrint->isChecked());
    Click(page->cbWarning);
    Click(page->btnApply);
    EXPECT_EQ(form.Task.TaskProtMode & 0x47, 2 | 0x04 | 0x40);
  }

  // The editor alone offers it when the program settings name a printer.
  TSuiteGlobals globals = TSuiteGlobals::Current();
  ScopedSuiteGlobals scoped(globals);
  for (const std::string printer : {"", "Office laser"}) {
    globals.ProgramSettings.PrinterSettings.PrtName = printer;
    TBackupForm form;
    form.SetPrompts(&prompts_);
    TBackupFormView view(form);
    auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cbPrint->isEnabled(), !printer.empty()) << printer;
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Synchronisation on the other-options page: the questions decide, the
// group follows the rules, and the choice survives the file.
TEST_F(LogPagesTest, SynchronisationAsksAndFollowsTheRules) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
  ASSERT_TRUE(page);
  form.Task.DeleteSource = true;
  EXPECT_FALSE(page->rbSyncBefore->isEnabled());

  // No to the deletion question: synchronisation stays off, deletion on.
  prompts_.Answer = false;
  page->cbSync->setCurrentIndex(1);
  emit page->cbSync->activated(1);
  EXPECT_EQ(form.Task.SyncMode, 0);
  EXPECT_TRUE(form.Task.DeleteSource);
  EXPECT_EQ(page->cbSync->currentIndex(), 0);
  ASSERT_EQ(prompts_.Questions.size(), 1u);

  // Yes to both questions.
  prompts_.Answer = true;
  page->cbSync->setCurrentIndex(3);
  emit page->cbSync->activated(3);
  EXPECT_EQ(prompts_.Questions.size(), 3u);
  EXPECT_EQ(form.Task.SyncMode, 3);
  EXPECT_FALSE(form.Task.DeleteSource);
  EXPECT_TRUE(page->rbSyncBefore->isEnabled());
  EXPECT_EQ(page->KeepSyncCB->isEnabled(), form.OptionStates().KeepSync.Enabled);
  Click(page->rbSyncBefore);
  // Checking "During backup" opens its naming settings at once.
  bool named = false;
  test::OnNextModal([&named](QWidget* w) {
    auto* dialog = qobject_cast<TSuffixDialog*>(w);
    ASSERT_TRUE(dialog);
    named = true;
    dialog->edMaxCounter->setValue(3);
    dialog->OKBtn->click();
  });
  Click(page->KeepBakCB);
  EXPECT_TRUE(named);
  EXPECT_TRUE(form.Task.KeepBak);
  EXPECT_EQ(form.Task.BakSec.MaxHist, 3);
  EXPECT_TRUE(page->BakNameBtn->isEnabled());
  Click(view.btnSave);
  {
    TBackupForm back;
    ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
    EXPECT_EQ(back.Task.SyncMode, 3);
    EXPECT_TRUE(back.Task.SyncBefore);
    EXPECT_TRUE(back.Task.KeepBak);
    EXPECT_EQ(back.Task.BakSec.MaxHist, 3);
    EXPECT_FALSE(back.Task.DeleteSource);
  }

  // A full backup leaves no synchronisation: the rules switch it off and
  // the groups are disabled.
  form.Task.ClearDest = true;
  form.Task.ArchBit = true;
  form.ApplyOptionRules();
  view.UpdateOptionStates();
  EXPECT_EQ(page->cbSync->currentIndex(), 0);
  EXPECT_FALSE(page->gbSync->isEnabled());
  EXPECT_FALSE(page->gbSecure->isEnabled());
}

}  // namespace
}  // namespace sv
