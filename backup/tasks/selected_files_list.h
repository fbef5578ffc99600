// The list of single files of a folder that a folder's file filter names
// ("Files to be backed up"): the filter text is the names joined by "|",
// without quoting, so a name that holds "|" cannot be one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

// The names of a filter text split at "|"; empty items are dropped.
std::vector<std::string> SplitSelectedFiles(std::string_view FilterText);
// The names joined by "|" ("" for none).
std::string JoinSelectedFiles(const std::vector<std::string>& Names);
// Appends each of `Add` that is not yet in `Selected` (exact comparison)
// and can be stored (no "|", not empty). Returns the names that could not
// be stored because they hold "|".
std::vector<std::string> AddSelectedFiles(std::vector<std::string>& Selected,
                                          const std::vector<std::string>& Add);

}  // namespace sv
