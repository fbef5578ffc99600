// A backup run's question about a server certificate, asked from the run's
// thread, is answered in the certificate dialog on the window's thread.
#include <atomic>
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "net/forms/ftp_cert_dialog.h"

namespace sv {
namespace {

TEST(RunCertQuestionTest, TheWindowsDialogAnswersTheRunsThread) {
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
      auto* dialog = qobject_cast<TConfirmCertDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = dialog->edFingerprint->text().toStdString();
      (yes ? dialog->btnYes : dialog->btnNo)->click();
    });
    answer.start(20);
    std::atomic<int> result{-1};
    std::thread run([&] { result = ui.ConfirmCertificate(info) ? 1 : 0; });
    while (result < 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
    run.join();
    EXPECT_EQ(result, yes ? 1 : 0);
    EXPECT_EQ(shown, info.Fingerprint);
  }
}

}  // namespace
}  // namespace sv
