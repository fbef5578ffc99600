// The log dialog driven through its controls: the mode it gives back is
// built from what it shows, the log-file group stores names as the task
// keeps them, and the mode-only form never touches a name.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/log_dialog.h"
#include "foundation/bu_consts.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

TEST(LogDialogTest, OkGivesBackWhatTheControlsShow) {
  const struct {
    TLogKind kind;
    int32_t mode;
    const char* name;
    int32_t result;
    const char* result_name;
    bool folder_line;
  } cases[] = {
      {lkBackup, 0x86, "", 0x86, "", true},
      {lkBackup, 0x486, "", 0x86, "", true},
      {lkBackup, 0x186, "", 0x86, "", true},  // no own log: nothing to delete
      {lkBackup, 0x186, "own.log", 0x186, "own.log", true},
      {lkCleanup, 1 | 0x04, "", 1, "", true},
      {lkFtpBackup, 2 | 0x04, "", 2, "", true},
      {lkVerify, 1 | 0x04 | 0x40, "V-%taskname%.log", 1 | 0x04 | 0x40, "V-%taskname%.log", true},
      {lkBackup, 3, "%dest%/Logs/run.log", 3, "%dest%/Logs/run.log", false},
      {lkBackup, 1, "/var/log/savrin/run", 1, "/var/log/savrin/run.log", false},
      {lkBackup, 1, "report", 1, "report.log", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.mode << " " << c.name);
    TLogDialog dialog;
    dialog.Prepare(QPoint(10, 10), c.kind, true, c.mode, c.name);
    dialog.show();
    EXPECT_TRUE(dialog.rbLevel[c.mode & 3]->isChecked());
    EXPECT_EQ(dialog.ResultMode(), c.result);
    EXPECT_EQ(dialog.ResultName(), c.result_name);
    EXPECT_EQ(dialog.laLogDir->isVisible(), c.folder_line);
    EXPECT_EQ(dialog.laDirLabel->isVisible(), c.folder_line);
  }
}

TEST(LogDialogTest, LogFileChoices) {
  TLogDialog dialog;
  dialog.Prepare(QPoint(10, 10), lkRestore, true, 2 | 0x100, "restore.log");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Settings for Restore log");
  EXPECT_TRUE(dialog.cbDelLog->isChecked());
  // Back to the default log: the name and "delete previous entries" go.
  Click(dialog.rbDefLog);
  EXPECT_FALSE(dialog.edLogname->isEnabled());
  EXPECT_FALSE(dialog.cbDelLog->isEnabled());
  EXPECT_EQ(dialog.ResultName(), "");
  EXPECT_EQ(dialog.ResultMode(), 2);
  // An own log starts with the task's name and the kind's prefix.
  Click(dialog.rbTaskLog);
  EXPECT_EQ(dialog.edLogname->text(), "R-%taskname%.log");
  dialog.edLogname->setText("kept.log");
  Click(dialog.rbTaskLog);
  EXPECT_EQ(dialog.edLogname->text(), "kept.log");
  Click(dialog.btLogReset);
  EXPECT_EQ(dialog.edLogname->text(), "R-%taskname%.log");

  // A level clicked starts with its boxes unchecked; asking for warnings at
  // "Off" asks for a short log.
  dialog.Prepare(QPoint(10, 10), lkBackup, true, 2 | 0x04 | 0x80, "");
  Click(dialog.rbLevel[3]);
  EXPECT_TRUE(dialog.cbWarning->isHidden());
  EXPECT_FALSE(dialog.cbErrSummary->isChecked());
  EXPECT_EQ(dialog.ResultMode(), 3);
  Click(dialog.rbLevel[0]);
  EXPECT_FALSE(dialog.gbOptions->isVisible());
  dialog.cbWarning->click();
  EXPECT_TRUE(dialog.rbLevel[1]->isChecked());
  EXPECT_EQ(dialog.ResultMode(), 1 | 0x04);
}

TEST(LogDialogTest, GlobalPreferences) {
  TSuiteGlobals globals = TSuiteGlobals::Current();
  globals.ProgramSettings.LogSettings.LogMode = 2 | 0x80 | 0x200;
  ScopedSuiteGlobals scoped(globals);
  TLogDialog dialog;
  dialog.Prepare(QPoint(10, 10), lkBackup, true, 1, "");
  dialog.show();
  Click(dialog.bbPrefs);
  EXPECT_EQ(dialog.ResultMode(), 2 | 0x80);
  EXPECT_EQ(dialog.ResultName(), "%taskname%.log");
}

TEST(LogDialogTest, ModeDialogNeverTouchesTheName) {
  int32_t mode = 2 | 0x04 | 0x100 | 0x400;
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TLogDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->gbLogFile->isVisible());
    Click(dialog->OKBtn);
  });
  ASSERT_TRUE(ShowLogModeDialog(QPoint(10, 10), lkBackup, mode));
  // Only the bits the dialog shows come back.
  EXPECT_EQ(mode, 2 | 0x04);

  int32_t full = 1;
  std::string name = "unchanged.log";
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TLogDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    Click(dialog->rbLevel[3]);
    Click(dialog->CancelBtn);
  });
  EXPECT_FALSE(ShowLogDialog(QPoint(10, 10), lkBackup, full, name));
  EXPECT_EQ(full, 1);
  EXPECT_EQ(name, "unchanged.log");
}

}  // namespace
}  // namespace sv
