/*
 * Turns a shell-assignment file into an ordered list of trimmed key and value pairs, skipping
 * blank lines, comments and other non-assignments.
 */
#include "foundation/shell_assignments.h"

#include <fstream>

#include "foundation/string_utils.h"

namespace sv {

bool ReadShellAssignments(const std::string& file,
                          std::vector<std::pair<std::string, std::string>>* out) {
  out->clear();
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = TrimView(line);
    if (text.empty() || text[0] == '#') continue;
    // Only the first '=' splits, so "A=b=c" gives key "A" and value "b=c".
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    out->emplace_back(Trim(text.substr(0, eq)), Trim(text.substr(eq + 1)));
  }
  return true;
}

}  // namespace sv
