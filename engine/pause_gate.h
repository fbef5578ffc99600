// A manual-reset event: open (signalled) lets every waiter through, closed
// holds them until it is opened again. A worker and its TEncryption object
// wait on the same gate before each buffer, so pausing takes effect between
// two buffers.
#pragma once

#include <condition_variable>
#include <mutex>

namespace sv {

class TPauseGate {
 public:
  explicit TPauseGate(bool open = true) : open_(open) {}
  TPauseGate(const TPauseGate&) = delete;
  TPauseGate& operator=(const TPauseGate&) = delete;

  // Signals the event: all current and future waiters pass.
  void Open();
  // Resets the event: waiters block until Open().
  void Close();
  // Open() when `open`, else Close(): a pause switch is SetOpen(!paused).
  void SetOpen(bool open);
  bool IsOpen() const;
  // Blocks while closed (no time-out).
  void Wait() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  bool open_;
};

}  // namespace sv
