/*
 * Sets glibc's mmap threshold to 4 MiB and its trim threshold to 32 MiB, once.
 */
#include "engine/allocator_tuning.h"

#include <malloc.h>

#include <mutex>

namespace sv {

void TuneAllocatorOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
  });
}

}  // namespace sv
