// How the editor's two file-type lists show and order their types: the
// small bar gauge beside each type's total size, and the sort order a click
// on a column header gives.
#pragma once

#include <cstdint>

namespace sv {

// The gauge of a size: Large (drawn red) above 1 MiB, else green; Level is
// its yellow fill in tenths (0..10).
struct TSizeGauge {
  int Level = 0;
  bool Large = false;
  bool operator==(const TSizeGauge&) const = default;
};
TSizeGauge SizeGauge(int64_t Bytes);

// A list's sort state: the column (0 type, 1 number of files, 2 size) in
// the low four bits, TypeSortDescending for the reverse order.
constexpr int TypeSortDescending = 0x10;
// The state after a click on `Column`: the sorted column flips its
// direction; another column starts ascending for the type and descending
// (largest first) for the two numbers.
int NextTypeSortState(int State, int Column);

}  // namespace sv
