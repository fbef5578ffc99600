// Counting the bytes of a running transfer for the progress window.
#include "backup/run/step_progress.h"

#include <utility>

namespace sv {

void TStepBytes::Report(int64_t count) {
  if (count < 0) {
    Done.store(0);
    // Example: -5000 opens a phase of 5000 bytes with Done reset to 0; a later 1200 sets Done to
    // 1200. A count of 0 sets Done to 0.
    Size.store(count == -1 ? -1 : -count);
  } else {
    Done.store(count);
  }
}

int TStepBytes::Percent() const {
  const int64_t size = Size.load();
  // A phase of size 0 counts as complete; an unknown size gives -1.
  if (size <= 0) return size == 0 ? 100 : -1;
  const int64_t done = Done.load();
  // Done is clamped, so an overshoot shows as 100; 1200 of 5000 gives 24.
  if (done >= size) return 100;
  return static_cast<int>(done * 100 / size);
}

void TStepBytes::Clear() {
  Size.store(-1);
  Done.store(0);
}

TFileProgressEvent CountingProgress(std::shared_ptr<TStepBytes> bytes, TFileProgressEvent next) {
  // The handler shares ownership of `bytes`, so the counter lives as long as the handler.
  return [bytes = std::move(bytes), next = std::move(next)](TFileAction action, int64_t count,
                                                            bool speed_limit) {
    bytes->Report(count);
    if (next) next(action, count, speed_limit);
  };
}

}  // namespace sv
