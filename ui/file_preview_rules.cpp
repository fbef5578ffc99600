/*
 * Pure functions over the preview lines; the dialog's model and search call them with the caller's
 * vector and the row numbers built here.
 */
#include "ui/file_preview_rules.h"

#include "foundation/languages.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"

namespace sv {

namespace {
std::string T(const char* text) { return dgettext("dialogs-svg", text); }
}  // namespace

// Example: lines marked '*' (Count 0), '#' and ' ' give rows {0,1,2} for pdAll, {0,2} for
// pdSelected and {2} for pdNotEmpty.
std::vector<int> BuildPreviewRows(const std::vector<TPreviewLine>& lines, TPreviewDirs dirs) {
  std::vector<int> rows;
  rows.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const char marker = lines[i].Text.empty() ? ' ' : lines[i].Text.front();
    if (dirs != pdAll && marker == '#') continue;
    if (dirs == pdNotEmpty && marker == '*' && lines[i].Count == 0) continue;
    rows.push_back(static_cast<int>(i));
  }
  return rows;
}

TPreviewRow PreviewRowData(const TPreviewLine& line, bool exclude) {
  TPreviewRow row;
  const char marker = line.Text.empty() ? ' ' : line.Text.front();
  row.Icon = marker == '*' ? piFolder : marker == '#' ? piLeftOut : piFile;
  // Drops the marker; each TakeItem call then takes the next '|' field off rest, so a file line
  // yields its name, its date field, and finally what remains as the size.
  std::string rest = line.Text.empty() ? std::string() : line.Text.substr(1);
  row.Name = TakeItem(rest, U'|');
  if (row.Icon == piFolder)
    row.Column1 = FormatCount(T("No files"), T("1 file"), T("%u files"), true, line.Count);
  else if (row.Icon == piLeftOut)
    row.Column1 = exclude ? T("not excluded") : T("excluded");
  else {
    row.Column1 = TakeItem(rest, U'|');
    row.Column2 = rest;
  }
  return row;
}

// "a.txt" becomes "*a.txt*", so it matches anywhere in a line, while "*.txt" is used unchanged.
std::string PreviewSearchMask(std::string_view text) {
  if (text.find_first_of("*?") != std::string_view::npos) return std::string(text);
  return "*" + std::string(text) + "*";
}

// A negative start counts as 0, and a start past the end returns -1. The result is a position in
// rows, not a line number.
int FindPreviewRow(const std::vector<TPreviewLine>& lines, const std::vector<int>& rows,
                   std::string_view mask, int start) {
  for (int r = std::max(start, 0); r < static_cast<int>(rows.size()); ++r)
    if (MatchesFileMask(mask, lines[rows[r]].Text)) return r;
  return -1;
}

}  // namespace sv
