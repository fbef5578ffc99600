/*
 * Keeps the entries of one task list in memory and applies the list window's editing steps to
 * them, and also supplies the texts and filtering used when deleting task files from disk. An
 * entry holds either a stored task path or, when Marked, a comment line. StoredForm and Resolve
 * convert between an absolute file and that stored text, and IndexOfFile and Place compare in the
 * stored form, so placing a listed file again does not add it a second time. Sort, Move and Remove
 * work on indices and return the indices the window should select afterwards.
 */
#include "main/task_list_model.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

const char* TaskKindExtension(TTaskKind kind) {
  switch (kind) {
    case TTaskKind::Backup: return "buj";
    case TTaskKind::Restore: return "rsj";
    case TTaskKind::Verify: return "vfj";
    case TTaskKind::Cleanup: return "cuj";
  }
  // Reached only for a value outside the four enumerators; it falls back to the backup extension.
  return "buj";
}

// 0 means no limit: Normalise returns at once for it.
int TaskKindMaxEntries(TTaskKind kind) { return kind == TTaskKind::Backup ? 0 : 25; }

TTaskListModel::TTaskListModel(TTaskKind kind, std::string task_dir)
    : kind_(kind), task_dir_(std::move(task_dir)) {}

std::string TTaskListModel::StoredForm(const std::string& file) const {
  return GetRelativePath(AddPathDelimiter(task_dir_), file);
}

std::string TTaskListModel::Resolve(const std::string& name) const {
  if (name.empty()) return {};
  std::string path =
      ExpandRelativePath(RemovePathDelimiter(task_dir_), ExpandPathPlaceholders(name));
  const std::string ext = std::string(".") + TaskKindExtension(kind_);
  // Example for the backup list: "Daily" becomes the task folder plus "Daily.buj", while
  // "Daily.BUJ" is left as it is.
  if (!EndsText(ext, path)) path += ext;
  return path;
}

int TTaskListModel::IndexOfFile(const std::string& file) const {
  const std::string stored = StoredForm(file);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].Marked && entries_[i].Name == stored) return static_cast<int>(i);
  return -1;
}

int TTaskListModel::Place(const std::string& file, int index) {
  const std::string stored = StoredForm(file);
  const int found = IndexOfFile(file);
  if (found < 0) {
    // The index is clamped: with 3 entries, index 7 inserts at 3 (the end) and -2 inserts at 0.
    const int at = index < 0 ? 0 : std::min(index, Count());
    entries_.insert(entries_.begin() + at, TTaskListEntry{stored, false});
    return at;
  }
  if (index < 0) {
    // The entry is copied before erasing, so its stored text moves unchanged to the top; a listed
    // file with index 0 or more keeps its place and `index` is ignored.
    const TTaskListEntry e = entries_[found];
    entries_.erase(entries_.begin() + found);
    entries_.insert(entries_.begin(), e);
    return 0;
  }
  return found;
}

void TTaskListModel::InsertComment(const std::string& text, int index) {
  // A negative index also appends.
  const int at = index < 0 || index > Count() ? Count() : index;
  entries_.insert(entries_.begin() + at, TTaskListEntry{text, true});
}

void TTaskListModel::Normalise() {
  const int max = TaskKindMaxEntries(kind_);
  if (max == 0) return;
  std::vector<TTaskListEntry> kept;
  for (const TTaskListEntry& e : entries_) {
    // Stops once max entries are kept; repeats (ignoring case) and empty names are dropped before
    // they count. Example: 30 distinct entries keep the first 25, and "A" followed by "a" keeps
    // only "A".
    if (static_cast<int>(kept.size()) >= max) break;
    const bool repeat = std::any_of(kept.begin(), kept.end(),
                                    [&e](const TTaskListEntry& k) { return SameText(k.Name, e.Name); });
    if (!repeat && !e.Name.empty()) kept.push_back(e);
  }
  entries_ = std::move(kept);
}

int TTaskListModel::Sort(int keep) {
  // An index permutation is sorted instead of the entries, so the new position of `keep` can be
  // found afterwards.
  std::vector<int> order(entries_.size());
  std::iota(order.begin(), order.end(), 0);
  const auto by_name = [this](int a, int b) {
    return CompareText(entries_[a].Name, entries_[b].Name) < 0;
  };
  if (kind_ != TTaskKind::Backup) {
    // A stable sort keeps names that compare equal ignoring case in their previous order.
    std::stable_sort(order.begin(), order.end(), by_name);
  } else {
    // Each run of tasks up to the next comment line is a group of its own.
    size_t start = 0;
    // Example: [b, a, #H, d, c] becomes [a, b, #H, c, d]; a comment at position 0 gives an empty
    // run, and the loop continues after it.
    while (start < order.size()) {
      size_t end = start;
      while (end < order.size() && !entries_[order[end]].Marked) ++end;
      std::stable_sort(order.begin() + start, order.begin() + end, by_name);
      // Skipping end, the comment line itself, leaves it at its position.
      start = end + 1;
    }
  }
  std::vector<TTaskListEntry> sorted;
  int new_keep = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(entries_[order[i]]);
    // A keep that is out of range matches no index, so -1 is returned.
    if (order[i] == keep) new_keep = static_cast<int>(i);
  }
  entries_ = std::move(sorted);
  return new_keep;
}

std::vector<int> TTaskListModel::Move(const std::vector<int>& selected, bool up) {
  std::vector<int> sel;
  for (int i : selected)
    if (i >= 0 && i < Count()) sel.push_back(i);
  std::sort(sel.begin(), sel.end());
  sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
  // Up is handled from the top and down from the bottom, so each entry moves into the slot its
  // already moved neighbour has just left. Example: {2,3} up gives [1,2].
  if (!up) std::reverse(sel.begin(), sel.end());
  std::set<int> stayed;
  std::vector<int> result;
  for (int i : sel) {
    const int to = up ? i - 1 : i + 1;
    // An entry stays when its target lies outside the list or holds a selected entry that stayed.
    // Example: {0,1} up: 0 is at the edge, so 1 stays as well and the block is not reordered.
    if (to < 0 || to >= Count() || stayed.count(to)) {
      stayed.insert(i);
      result.push_back(i);
      continue;
    }
    std::swap(entries_[i], entries_[to]);
    result.push_back(to);
  }
  return result;
}

std::string TTaskListModel::Remove(const std::vector<int>& selected) {
  std::vector<int> sel;
  for (int i : selected)
    if (i >= 0 && i < Count()) sel.push_back(i);
  if (sel.empty()) return {};
  std::sort(sel.begin(), sel.end());
  sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
  const int first = sel.front();
  // Erasing from the highest index down keeps the lower indices valid.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) entries_.erase(entries_.begin() + *it);
  if (entries_.empty()) return {};
  // Example: with 5 entries, removing {1,2} makes the former index 3 current at index 1; removing
  // {3,4} clamps to index 2, the new last entry.
  const TTaskListEntry& e = entries_[std::min(first, Count() - 1)];
  return e.Marked ? std::string() : Resolve(e.Name);
}

int TTaskListModel::Find(const std::string& text, int from) const {
  const std::string needle = LowerCase(text);
  // A negative `from` starts at 0, and an empty text matches the first entry searched.
  for (int i = std::max(from, 0); i < Count(); ++i)
    if (LowerCase(entries_[i].Name).find(needle) != std::string::npos) return i;
  return -1;
}

int TTaskSearch::Next(const TTaskListModel& list, const std::string& text, std::string& message) {
  const int found = list.Find(text, FindLast);
  if (found >= 0) {
    FindLast = found + 1;
    message.clear();
    return found;
  }
  // Example: with one match at 4, the first Next returns 4 (FindLast 5), the second returns -1
  // with "No more matching tasks found!" and resets, and the third finds 4 again.
  message = FindLast > 0 ? _("No more matching tasks found!") : _("No matching task found!");
  FindLast = 0;
  return -1;
}

void SaveTaskLists(const std::string& ini_name, const TProgramSettings& settings) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name, false);
  WriteTaskList(ini, "MyBackup", settings.BackupList);
  WriteTaskList(ini, "MyRestore", settings.RestoreList);
  WriteTaskList(ini, "MyVerify", settings.VerifyList);
  WriteTaskList(ini, "MyCleanup", settings.CleanupList);
  // The current backup task goes into [Backup], not [MyBackup], unlike the three tool tasks.
  ini.WriteString("Backup", "LastFile", settings.CurrentTask);
  ini.WriteString("MyRestore", "LastFile", settings.CurrentRest);
  ini.WriteString("MyVerify", "LastFile", settings.CurrentVerify);
  ini.WriteString("MyCleanup", "LastFile", settings.CurrentClean);
  ini.Close();
}

std::string TaskFileKindName(const std::string& file) {
  if (EndsText(".buj", file)) return _("Backup task");
  if (EndsText(".rsj", file)) return _("Restore task");
  if (EndsText(".cuj", file)) return _("Cleanup task");
  if (EndsText(".vfj", file)) return _("Verify task");
  return _("File");
}

std::string TDeleteSelection::RefusedMessage() const {
  if (Refused.empty()) return {};
  std::string text = _("The following selected backup tasks have associated time schedules\r\n"
                       "and cannot be deleted:\r\n");
  // The names are joined by CR LF, with no line break after the last one.
  for (size_t i = 0; i < Refused.size(); ++i) text += (i ? "\r\n" : "") + Refused[i];
  return text;
}

TDeleteSelection SelectTasksForDeletion(const std::vector<std::string>& chosen,
                                        const std::vector<std::string>& schedule_tasks) {
  TDeleteSelection sel;
  for (const std::string& f : chosen) {
    // Only backup files can be refused; a task of another kind is always offered, even when a
    // schedule names it.
    const bool scheduled =
        EndsText(".buj", f) && std::any_of(schedule_tasks.begin(), schedule_tasks.end(),
                                           [&f](const std::string& s) { return SameText(s, f); });
    (scheduled ? sel.Refused : sel.Offered).push_back(f);
  }
  return sel;
}

std::string DeleteQuestion(const std::string& file, const std::vector<std::string>& current_tasks) {
  const bool current = std::any_of(current_tasks.begin(), current_tasks.end(),
                                   [&file](const std::string& c) { return SameText(c, file); });
  return Format(current ? _("Delete currently opened %s:\r\n\"%s\"?") : _("Delete %s\r\n\"%s\"?"),
                {TaskFileKindName(file), file});
}

std::string DeleteWhileRunningMessage() {
  return _("A backup is currently running.\r\nDeleting a task is not possible!");
}

}  // namespace sv
