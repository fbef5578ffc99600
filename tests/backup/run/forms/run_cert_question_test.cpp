// A backup run's question about a server certificate, asked from the run's
// thread, is answered in the certificate dialog on the window's thread; so
// is its choice of a folder, in the suite's folder picker.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/path_utils.h"
#include "net/forms/ftp_cert_dialog.h"
#include "tests/support/test_support.h"
#include "ui/shell_dir_dialog.h"

namespace sv {
namespace {

TEST(RunCertQuestionTest, TheWindowsDialogAnswersTheRunsThread) {
  // The run thread's ConfirmCertificate blocks until the dialog on this thread is answered; both
  // answers are tried with a fresh window each.
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    TZeigFortschritt window;
    TWindowRunInterface ui(window);
    TCerticateInfo info;
    info.Server = "ftps://127.0.0.1:21";
    info.Fingerprint = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";
    std::string shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // The cast gives null until the certificate dialog is the active modal widget, so the timer
      // keeps trying every 20 ms.
      auto* dialog = qobject_cast<TConfirmCertDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = dialog->edFingerprint->text().toStdString();
      (yes ? dialog->btnYes : dialog->btnNo)->click();
    });
    answer.start(20);
    std::atomic<int> result{-1};
    // The result stays -1 until the thread returns. The processEvents loop on this thread is what
    // lets the dialog open and the timer answer it.
    std::thread run([&] { result = ui.ConfirmCertificate(info) ? 1 : 0; });
    while (result < 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
    run.join();
    EXPECT_EQ(result, yes ? 1 : 0);
    EXPECT_EQ(shown, info.Fingerprint);
  }
}

TEST(RunCertQuestionTest, TheFolderPickerAnswersTheRunsThread) {
  test::TempDir tmp;
  const std::string start = tmp / "start/";
  const std::string chosen = tmp / "chosen/";
  std::filesystem::create_directories(start);
  std::filesystem::create_directories(chosen);
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    TZeigFortschritt window;
    TWindowRunInterface ui(window);
    std::string title, shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<TShellDirDialog*>(QApplication::activeModalWidget());
      // Once the title is recorded, later ticks leave the dialog alone, so it is answered only
      // once.
      if (!dialog || !title.empty()) return;
      title = dialog->windowTitle().toStdString();
      shown = dialog->cbxSelectedDir->currentText().toStdString();
      if (!ok) {
        dialog->reject();
        return;
      }
      // The text typed into the combo box becomes the answer. A rejected dialog leaves `folder` at
      // its start value, as the final check shows.
      dialog->cbxSelectedDir->setEditText(QString::fromStdString(chosen));
      dialog->accept();
    });
    answer.start(20);
    std::string folder = start;
    std::atomic<int> result{-1};
    std::thread run([&] { result = ui.SelectFolder("Copy temporary zip archive file to", folder) ? 1 : 0; });
    while (result < 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
    run.join();
    EXPECT_EQ(result, ok ? 1 : 0);
    EXPECT_EQ(title, "Copy temporary zip archive file to");
    // Both sides have their path delimiters removed, so the picker's start entry may differ from
    // `start` in delimiters only.
    EXPECT_EQ(RemovePathDelimiters(shown), RemovePathDelimiters(start));
    EXPECT_EQ(folder, ok ? chosen : start);
  }
}

}  // namespace
}  // namespace sv
