/*
 * Prepares paths for the system unchanged and tests them against the Linux PATH_MAX and NAME_MAX
 * limits.
 */
#include "foundation/long_path.h"

#include <climits>

namespace sv {

std::string MakeXlPath(std::string_view path) { return std::string(path); }

bool PathExceedsLimits(std::string_view path) {
  if (path.size() >= PATH_MAX) return true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Each slash-separated component is measured alone, empty ones between two slashes included.
    if (end - start > NAME_MAX) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace sv
