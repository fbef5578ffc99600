#include "net/forms/ftp_worker.h"

#include <thread>

#include <QApplication>
#include <QEventLoop>

namespace sv {

void RunFtpWork(const std::function<void()>& work) {
  QEventLoop loop;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The quit is queued to the loop, so it is seen even when the worker
  // ends before exec() started.
  std::thread worker([&] {
    work();
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  QApplication::restoreOverrideCursor();
}

}  // namespace sv
