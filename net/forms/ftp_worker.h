// The FTP windows talk to the server in a worker thread: a connection or a
// listing may take as long as the time-outs allow, and the window must
// keep painting meanwhile. Questions the worker asks (a password, a server
// certificate) are put on the window's thread with OnWindowThread.
#pragma once

#include <functional>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace sv {

// Runs `work` in a worker thread and returns when it ended. The calling
// (window) thread runs a local event loop meanwhile that paints and
// answers the worker's questions but takes no user input.
void RunFtpWork(const std::function<void()>& work);

// Runs `f` on the thread of `obj` and waits for its answer.
template <class F>
auto OnWindowThread(QObject* obj, F f) -> decltype(f()) {
  if (QThread::currentThread() == obj->thread()) return f();
  decltype(f()) result{};
  QMetaObject::invokeMethod(obj, [&] { result = f(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace sv
