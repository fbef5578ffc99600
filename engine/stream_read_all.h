// Reading an exact count from a TStream that may return short reads.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

namespace sv {

// Reads `count` bytes into `buf`, repeating short reads. False when the
// stream ends first (what was read stays in `buf`); a read error throws as
// TStream::Read does.
inline bool ReadAll(TStream& s, void* buf, int64_t count) {
  auto* p = static_cast<uint8_t*>(buf);
  int64_t done = 0;
  while (done < count) {
    const int64_t n = s.Read(p + done, count - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace sv
