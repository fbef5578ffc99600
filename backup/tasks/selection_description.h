// The short text of a source folder's file selection that the run log shows
// on the "Filter:" line of the folder.
#pragma once

#include <string>

#include "backup/tasks/extension_list.h"

namespace sv {

// The type selection and the file-name filter of `list`: "All files" when
// neither selects, else their descriptions joined by "; ".
std::string DescribeSelection(const TExtensionList& list);

}  // namespace sv
