// TSpeedLimit: the transfer limit of a task (MaxRate, kByte/s). A copy
// reports its progress to it; a report that runs ahead of the limit waits
// until the step's average speed is back at the limit. The wait is taken in
// short slices, so a cancel ends it at once and the caller can show the
// copy as alive meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace sv {

class TSpeedLimit {
 public:
  // Milliseconds from an arbitrary start (never backwards), and a sleep.
  using TClock = std::function<int64_t()>;
  using TSleep = std::function<void(int64_t ms)>;

  // The longest single sleep of a wait.
  static constexpr int64_t kSliceMs = 50;
  // Bytes in a kByte of MaxRate.
  static constexpr int64_t kBytesPerKByte = 1000;

  // MaxRate 0 (or less) is no limit. Without a clock or a sleep the
  // suite's tick count and a real sleep are used.
  explicit TSpeedLimit(int32_t MaxRate, TClock clock = nullptr, TSleep sleep = nullptr);

  bool Active() const { return rate_ > 0; }

  // A progress report of the copy. Count < 0 starts a new step (of -Count
  // bytes); Count >= 0 is the bytes done in the current step. With
  // SpeedLimit the call waits while the step is ahead of the limit, until
  // `stop` returns true; `waiting` is called after every slice.
  void Report(int64_t Count, bool SpeedLimit, const std::function<bool()>& stop = nullptr,
              const std::function<void()>& waiting = nullptr);

  // How many milliseconds the current step must still last so that `Count`
  // bytes are not faster than the limit; 0 when it is not ahead.
  int64_t DelayMs(int64_t Count) const;

 private:
  int64_t rate_;  // bytes per second, 0 none
  TClock clock_;
  TSleep sleep_;
  int64_t step_start_ms_ = 0;
  bool started_ = false;
};

}  // namespace sv
