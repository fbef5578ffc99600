// Points in time for the copy-name tests, given as local dates and times
// (the tests run with TZ=UTC).
#pragma once

#include <chrono>
#include <cstdint>

#include "foundation/date_time.h"

namespace sv::test {

// A clock reading at the given local date and time.
inline std::chrono::system_clock::time_point At(int y, int mo, int d, int h, int mi, int s) {
  const int64_t secs = DateTimeToUnixTime(EncodeDateTime(y, mo, d, h, mi, s, 0));
  return std::chrono::system_clock::time_point(std::chrono::seconds(secs));
}

// A file time at the given local date and time, to the minute.
inline FILETIME FileAt(int y, int mo, int d, int h, int mi) {
  return DateTimeToFileTime(EncodeDateTime(y, mo, d, h, mi, 0, 0));
}

}  // namespace sv::test
