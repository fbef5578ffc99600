/*
 * Moves type entries between a folder's Include and Exclude lists, carrying each type's file and
 * byte counts into the folder totals. MoveOne does one move, DeleteTypeEntry keeps each remaining
 * entry's Index equal to its position, and MoveTypes and MoveAllTypes call MoveOne from the
 * highest position down.
 */
#include "backup/tasks/type_moves.h"

#include <algorithm>

namespace sv {

void DeleteTypeEntry(TExtTypeList& List, int Position) {
  if (Position < 0 || Position >= List.Count()) return;
  List.Delete(Position);
  // Later entries shift down by one, so each Index is reset to its new position.
  for (int i = Position; i < List.Count(); ++i) List.Objects(i).Index = i;
}

namespace {

// One type from `from` to the end of `to`, its counts with it.
int MoveOne(TExtensionList& e, bool to_include, int pos) {
  TExtTypeList& from = to_include ? e.Exclude : e.Include;
  TExtTypeList& to = to_include ? e.Include : e.Exclude;
  TExtListData data = from.Objects(pos);
  const std::string name = from.Strings(pos);
  int at = to.IndexOf(name);
  // A new entry is appended with its Index set to the end position.
  if (at < 0) {
    data.Index = to.Count();
    at = to.AddObject(name, data);
  } else {
    // Already listed there (a hand-edited file): merge the counts.
    to.Objects(at).FileCount += data.FileCount;
    to.Objects(at).SizeCount += data.SizeCount;
  }
  int32_t& to_count = to_include ? e.ICount : e.ECount;
  int64_t& to_bytes = to_include ? e.IBytes : e.EBytes;
  int32_t& from_count = to_include ? e.ECount : e.ICount;
  int64_t& from_bytes = to_include ? e.EBytes : e.IBytes;
  to_count += data.FileCount;
  to_bytes += data.SizeCount;
  from_count -= data.FileCount;
  from_bytes -= data.SizeCount;
  // Floored at 0 so counts that disagree with the totals cannot drive them negative.
  if (from_count < 0) from_count = 0;
  if (from_bytes < 0) from_bytes = 0;
  DeleteTypeEntry(from, pos);
  return at;
}

}  // namespace

int MoveTypes(TExtensionList& Entry, bool ToInclude, std::vector<int> Positions) {
  const TExtTypeList& from = ToInclude ? Entry.Exclude : Entry.Include;
  // Sorted, deduplicated, then walked backwards: deleting a higher position leaves lower ones
  // valid. For {1,3}, position 3 moves first and 1 still names the same entry.
  std::sort(Positions.begin(), Positions.end());
  Positions.erase(std::unique(Positions.begin(), Positions.end()), Positions.end());
  int last = -1;
  for (auto it = Positions.rbegin(); it != Positions.rend(); ++it)
    if (*it >= 0 && *it < from.Count()) last = MoveOne(Entry, ToInclude, *it);
  return last;
}

void MoveAllTypes(TExtensionList& Entry, bool ToInclude) {
  TExtTypeList& from = ToInclude ? Entry.Exclude : Entry.Include;
  while (from.Count() > 0) MoveOne(Entry, ToInclude, from.Count() - 1);
  // The emptied list's totals are set to 0 outright, dropping any remainder the subtractions left.
  if (ToInclude) {
    Entry.ECount = 0;
    Entry.EBytes = 0;
  } else {
    Entry.ICount = 0;
    Entry.IBytes = 0;
  }
}

}  // namespace sv
