// The editor's FTP destination: with the editor's own dialogs, choosing
// the server and its button open the FTP settings dialog (backup options
// shown) on the task's record; OK takes the settings, Cancel keeps them.
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/backup_form_view.h"
#include "net/forms/ftp_settings_dialog.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/support/test_support.h"
#include "ui/history_combo.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(DestPageFtpTest, FtpSettingsDialogEditsTheTasksServer) {
  test::TempDir tmp;
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = (tmp.path() / "dest").string();
  TBackupFormView view(form);
  view.UpdateDestinationView();

  bool backup_options = false;
  QWidget* owner = nullptr;
  test::WhenShown<TFtpDialog>([&](TFtpDialog& d) {
    backup_options = !d.btnPlaceholder->isHidden() && !d.cbUpper->isHidden();
    owner = d.parentWidget();
    d.cbServer->setEditText("ftp.example.org");
    d.cbUser->setEditText("anna");
    d.cbDir->setEditText("backup/%date%");
    d.btnOk->click();
  });
  view.rbFtp->click();
  EXPECT_TRUE(backup_options);
  EXPECT_EQ(owner, &view);  // the dialog belongs to the editor's window
  ASSERT_TRUE(form.Task.BuFtp);
  EXPECT_EQ(form.Task.FtpPar.Host, "ftp.example.org");
  EXPECT_EQ(form.Task.FtpPar.Username, "anna");
  EXPECT_EQ(view.edtFtp->text(), "ftp://ftp.example.org:21/backup/%date%");

  // The button opens it on the task's record; Cancel keeps it.
  std::string shown;
  test::WhenShown<TFtpDialog>([&](TFtpDialog& d) {
    shown = d.cbServer->currentText().toStdString();
    d.cbServer->setEditText("other.example.org");
    d.btnCancel->click();
  });
  view.btnDestDir->click();
  EXPECT_EQ(shown, "ftp.example.org");
  EXPECT_EQ(form.Task.FtpPar.Host, "ftp.example.org");

  test::WhenShown<TFtpDialog>([&](TFtpDialog& d) {
    d.edPort->setValue(2121);
    d.btnOk->click();
  });
  view.btnDestDir->click();
  EXPECT_EQ(form.Task.FtpPar.Port, 2121);
  EXPECT_EQ(view.edtFtp->text(), "ftp://ftp.example.org:2121/backup/%date%");
}

}  // namespace
}  // namespace sv
