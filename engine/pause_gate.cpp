/*
 * Keeps the open flag behind a mutex, and waiters sleep on a condition variable until Open sets
 * the flag.
 */
#include "engine/pause_gate.h"

namespace sv {

void TPauseGate::Open() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
  }
  // Notified after the lock is released, so woken waiters can take the mutex at once.
  cv_.notify_all();
}

void TPauseGate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

void TPauseGate::SetOpen(bool open) {
  if (open) {
    Open();
  } else {
    Close();
  }
}

bool TPauseGate::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

void TPauseGate::Wait() const {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return open_; });
}

}  // namespace sv
