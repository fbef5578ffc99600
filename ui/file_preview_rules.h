// The rules of the backup selection preview (TShowFilePreview) without its
// window. The caller hands over one line per folder or file:
//   "*<folder>"  a folder of the selection, Count = the files selected in it
//   "#<folder>"  a folder the selection leaves out
//   " <name>|<date and time>|<size>"  a file (any other first character)
// These routines pick the rows a folder choice shows, give each row its
// icon and column texts, and search the lines with a file mask. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

enum TPreviewOption : unsigned {
  poExclude = 1u << 0,    // the folder list excludes: "#" rows read "not excluded"
  poNotEmpty = 1u << 1,   // start with "Only not empty"
  poNoDirSel = 1u << 2,   // no folder choice; only non-empty folders
  poShowCrTm = 1u << 3,   // the date column shows creation times
};
using TPreviewOptions = unsigned;

struct TPreviewLine {
  std::string Text;
  int64_t Count = 0;  // files selected in a "*" folder
};

// The items of the "Show directories" group.
enum TPreviewDirs { pdAll = 0, pdSelected = 1, pdNotEmpty = 2 };

// The line numbers shown for a choice: all lines; all but "#" lines; or,
// for "Only not empty", also without "*" lines whose count is 0.
std::vector<int> BuildPreviewRows(const std::vector<TPreviewLine>& lines, TPreviewDirs dirs);

// Icons of the rows.
enum TPreviewIcon { piFile = 0, piFolder = 1, piLeftOut = 2 };

struct TPreviewRow {
  TPreviewIcon Icon = piFile;
  std::string Name;
  std::string Column1;  // date and time, or the folder's file count / state
  std::string Column2;  // size
};
// The row of a line: the marker dropped, the name up to the first '|';
// folders "No files", "1 file" or "%u files"; left-out folders "excluded"
// ("not excluded" with `exclude`); files their date and size fields.
TPreviewRow PreviewRowData(const TPreviewLine& line, bool exclude);

// The search text as a mask: "*" + text + "*" unless it holds '*' or '?'.
std::string PreviewSearchMask(std::string_view text);
// The first row from `start` on whose whole line (marker and '|' fields
// included) matches the mask, ignoring case; -1 when none.
int FindPreviewRow(const std::vector<TPreviewLine>& lines, const std::vector<int>& rows,
                   std::string_view mask, int start);

}  // namespace sv
