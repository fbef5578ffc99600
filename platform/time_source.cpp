/*
 * Backs TimeSource::Current() with an atomic pointer that starts at a static real clock.
 * ScopedTimeSource swaps in a fake and restores the pointer it replaced, so nested scopes must end
 * in reverse order of creation.
 */
#include "platform/time_source.h"

#include <atomic>

namespace sv {
namespace {

class RealTimeSource : public TimeSource {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::now();
  }
  uint64_t TickCount() const override {
    // The tick comes from the steady clock, so it never goes backwards when the wall clock is set.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
};

const RealTimeSource kRealSource;
std::atomic<const TimeSource*> g_current{&kRealSource};

}  // namespace

const TimeSource& TimeSource::Current() { return *g_current.load(); }

ScopedTimeSource::ScopedTimeSource(const TimeSource& fake)
    : previous_(g_current.exchange(&fake)) {}

ScopedTimeSource::~ScopedTimeSource() { g_current.store(previous_); }

uint64_t FixedTimeSource::TickCount() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count());
}

}  // namespace sv
