// The texts the task editor shows for a source folder: the one-line summary
// of its selections ("[-2] [not older than 7 days, only *.doc] [E]"), the
// list item text (path and summary, fitted to the list's width) and the
// statistics line ("12 files totaling 3.40 MiB").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backup/tasks/extension_list.h"

namespace sv {

// The summary of a folder's selections: sub-folder tags, file date, name
// filter, attributes and sizes, type selection. The short form cuts long
// name filters to 25 characters and adds ".."; the long form of a
// files-only folder cuts at 75. A pattern is only marked with ".." when it
// was cut.
std::string DescribeSelection(const TExtensionList& Entry, bool ShortForm);

// "No files", "1 file totaling %s", "%u files totaling %s".
std::string FilesTotalingText(int64_t Files, int64_t Bytes);

// The list item text of a folder: its path (volume form ":label:/..."
// unless NoVolCheck) and its summary (" (not available)" for a folder that
// cannot be reached now). With `Fits` the path is shortened until the whole
// text fits (the summary is never cut); without it the path's placeholders
// are expanded. With Statistics a second line holds the folder's totals.
std::string MakeDirItemText(const TExtensionList& Entry, bool NoVolCheck, bool Statistics,
                            const std::function<bool(const std::string&)>& Fits = nullptr);

}  // namespace sv
