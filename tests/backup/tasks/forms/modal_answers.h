// Answers a modal window that a tested routine opens: the action runs on
// the next window that becomes modal, inside its event loop.
#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace sv::test {

// Returns the timer that waits; delete it when no window came.
inline QTimer* OnNextModal(std::function<void(QWidget*)> act, QWidget* not_this = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act, not_this] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == not_this) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
  return timer;
}

// Runs `act` once a visible top-level window of type D is shown (for
// windows that are not modal, or whose modality the test does not rely on).
template <class D>
void WhenShown(std::function<void(D&)> act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
        poll->stop();
        poll->deleteLater();
        act(*d);
        return;
      }
  });
  poll->start();
}

}  // namespace sv::test
