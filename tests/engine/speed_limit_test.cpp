// The transfer limit: how long a copy is held back, on a clock the test
// moves itself (nothing here depends on real time).
#include <gtest/gtest.h>

#include <vector>

#include "engine/speed_limit.h"

namespace sv {
namespace {

// A clock that moves only when the limit sleeps (or the test moves it).
struct FakeTime {
  int64_t now = 1000;
  std::vector<int64_t> sleeps;
  TSpeedLimit Limit(int32_t rate) {
    return TSpeedLimit(rate, [this] { return now; },
                       [this](int64_t ms) {
                         sleeps.push_back(ms);
                         now += ms;
                       });
  }
  int64_t Slept() const {
    int64_t sum = 0;
    for (int64_t s : sleeps) sum += s;
    return sum;
  }
};

TEST(SpeedLimit, HoldsACopyBackToTheRate) {
  const struct {
    const char* what;
    int32_t rate;        // kByte/s
    int64_t step;        // bytes announced
    int64_t advance_ms;  // time the copy itself took before the report
    int64_t done;        // bytes reported
    bool speed_limit;
    int64_t slept_ms;
  } cases[] = {
      {"no limit", 0, 1000000, 0, 1000000, true, 0},
      {"100 kB/s, 50 kB at once: half a second", 100, 1000000, 0, 50000, true, 500},
      {"already slow enough", 100, 1000000, 600, 50000, true, 0},
      {"partly slow: the rest", 100, 1000000, 200, 50000, true, 300},
      {"report without the limit flag (a verify)", 100, 1000000, 0, 50000, false, 0},
      {"1 kB/s, 1 byte: rounded up to 1 ms", 1, 10, 0, 1, true, 1},
      {"a 4 GiB step", 500000, int64_t(4) << 30, 0, int64_t(4) << 30, true, 8590},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTime t;
    TSpeedLimit limit = t.Limit(c.rate);
    EXPECT_EQ(limit.Active(), c.rate > 0);
    limit.Report(-c.step, true);
    t.now += c.advance_ms;
    limit.Report(c.done, c.speed_limit);
    EXPECT_EQ(t.Slept(), c.slept_ms);
    for (int64_t s : t.sleeps) EXPECT_LE(s, TSpeedLimit::kSliceMs);
    if (c.speed_limit) {
      EXPECT_EQ(limit.DelayMs(c.done), 0);
    }
  }
}

TEST(SpeedLimit, EachStepIsTimedFromItsStart) {
  FakeTime t;
  TSpeedLimit limit = t.Limit(10);  // 10,000 bytes/s
  limit.Report(-20000, true);
  limit.Report(10000, true);
  EXPECT_EQ(t.Slept(), 1000);
  limit.Report(20000, true);  // the second half of the step
  EXPECT_EQ(t.Slept(), 2000);
  t.now += 5000;  // idle between files: no credit for the next one
  limit.Report(-10000, true);
  limit.Report(10000, true);
  EXPECT_EQ(t.Slept(), 3000);
}

TEST(SpeedLimit, ACancelEndsTheWaitAndEverySliceShowsTheCopyAlive) {
  FakeTime t;
  TSpeedLimit limit = t.Limit(1);  // 1,000 bytes/s
  limit.Report(-1000000, true);
  int alive = 0;
  limit.Report(1000000, true, [&t] { return t.now >= 1000 + 3 * TSpeedLimit::kSliceMs; },
               [&alive] { ++alive; });
  EXPECT_EQ(t.Slept(), 3 * TSpeedLimit::kSliceMs);
  EXPECT_EQ(alive, 3);
}

}  // namespace
}  // namespace sv
