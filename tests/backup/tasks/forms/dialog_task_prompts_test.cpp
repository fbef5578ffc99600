// The task routines' FTP question from a window: the settings dialog with
// the backup options on its first page; OK takes the entries, Cancel keeps
// the record.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/dialog_task_prompts.h"
#include "net/forms/ftp_settings_dialog.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "ui/history_combo.h"

namespace sv {
namespace {

TEST(DialogTaskPromptsTest, FtpQuestionOpensTheSettingsDialog) {
  TFtpParams params;
  InitFtpParams(params);
  params.Host = "ftp.example.org";
  TDialogTaskPrompts prompts;

  bool backup_options = false;
  std::string shown;
  test::WhenShown<TFtpDialog>([&](TFtpDialog& d) {
    backup_options = !d.btnPlaceholder->isHidden();
    shown = d.cbServer->currentText().toStdString();
    d.cbServer->setEditText("other.example.org");
    d.cbUser->setEditText("anna");
    d.btnOk->click();
  });
  EXPECT_TRUE(prompts.EditFtpParams(params));
  EXPECT_TRUE(backup_options);
  EXPECT_EQ(shown, "ftp.example.org");
  EXPECT_EQ(params.Host, "other.example.org");
  EXPECT_EQ(params.Username, "anna");

  test::WhenShown<TFtpDialog>([&](TFtpDialog& d) {
    d.cbServer->setEditText("third.example.org");
    d.btnCancel->click();
  });
  EXPECT_FALSE(prompts.EditFtpParams(params));
  EXPECT_EQ(params.Host, "other.example.org");
}

}  // namespace
}  // namespace sv
