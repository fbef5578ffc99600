// The clock and tick count of the suite. Everything that a test must control
// (the current time, the millisecond tick) is read through this interface, so
// a test installs a fake for the duration of one scope.
#pragma once

#include <chrono>
#include <cstdint>

namespace sv {

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Wall-clock time (UTC based, as std::chrono::system_clock).
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Milliseconds from an arbitrary start; never goes backwards.
  virtual uint64_t TickCount() const = 0;

  // The process-wide source: the real clock unless a test installed another.
  static const TimeSource& Current();
};

// Installs `fake` as the current source for the lifetime of this object and
// restores the previous one afterwards. Tests only.
class ScopedTimeSource {
 public:
  explicit ScopedTimeSource(const TimeSource& fake);
  ~ScopedTimeSource();
  ScopedTimeSource(const ScopedTimeSource&) = delete;
  ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

 private:
  const TimeSource* previous_;
};

// A clock that stands still at a given time until moved; tick count follows it.
class FixedTimeSource : public TimeSource {
 public:
  explicit FixedTimeSource(std::chrono::system_clock::time_point t) : now_(t) {}
  std::chrono::system_clock::time_point Now() const override { return now_; }
  uint64_t TickCount() const override;
  void Set(std::chrono::system_clock::time_point t) { now_ = t; }
  void Advance(std::chrono::milliseconds d) { now_ += d; }

 private:
  std::chrono::system_clock::time_point now_;
};

}  // namespace sv
