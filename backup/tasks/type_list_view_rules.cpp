/*
 * Computes the size gauge level and the next sort state for the type lists.
 */
#include "backup/tasks/type_list_view_rules.h"

#include <algorithm>
#include <cmath>

namespace sv {

TSizeGauge SizeGauge(int64_t Bytes) {
  constexpr double KiB = 1024.0, MiB = 1048576.0;
  const double s = static_cast<double>(std::max<int64_t>(Bytes, 0));
  TSizeGauge g;
  g.Large = s > MiB;
  long level;
  if (!g.Large) {
    // Example: 61440 bytes / 20480 rounds to 3; 512000 bytes / 204800 = 2.5 rounds to 3, plus 5
    // gives 8.
    if (s <= KiB) level = 0;
    else if (s <= 100 * KiB) level = std::lround(s / 20480.0);
    else level = std::lround(s / 204800.0) + 5;
  } else {
    if (s <= 10 * MiB) level = std::lround(s / (2 * MiB));
    else level = std::lround(s / (20 * MiB)) + 5;
  }
  g.Level = static_cast<int>(std::min<long>(level, 10));
  return g;
}

int NextTypeSortState(int State, int Column) {
  // Same column: only the descending bit flips.
  if ((State & 0x0F) == Column) return State ^ TypeSortDescending;
  return Column == 0 ? 0 : (Column | TypeSortDescending);
}

}  // namespace sv
