// The transfer limit of a copy.
#include "engine/speed_limit.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/time_source.h"

namespace sv {

TSpeedLimit::TSpeedLimit(int32_t MaxRate, TClock clock, TSleep sleep)
    : rate_(MaxRate > 0 ? int64_t(MaxRate) * kBytesPerKByte : 0),
      clock_(clock ? std::move(clock)
                   : TClock([] { return static_cast<int64_t>(TimeSource::Current().TickCount()); })),
      sleep_(sleep ? std::move(sleep)
                   : TSleep([](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })) {}

int64_t TSpeedLimit::DelayMs(int64_t Count) const {
  if (rate_ <= 0 || Count <= 0) return 0;
  // The time Count bytes take at the limit, rounded up.
  const int64_t due_ms = (Count * 1000 + rate_ - 1) / rate_;
  const int64_t elapsed = clock_() - step_start_ms_;
  return std::max<int64_t>(0, due_ms - elapsed);
}

void TSpeedLimit::Report(int64_t Count, bool SpeedLimit, const std::function<bool()>& stop,
                         const std::function<void()>& waiting) {
  if (Count < 0 || !started_) {
    // A step begins (a copy without an announced step begins with its first report).
    step_start_ms_ = clock_();
    started_ = true;
    if (Count < 0) return;
  }
  if (!SpeedLimit || rate_ <= 0) return;
  for (int64_t delay = DelayMs(Count); delay > 0; delay = DelayMs(Count)) {
    if (stop && stop()) return;
    sleep_(std::min(delay, kSliceMs));
    if (waiting) waiting();
  }
}

}  // namespace sv
