/*
 * Lists a source folder's selection by walking it recursively. ListSelection and
 * ListJudgedSelection both refuse a root that is missing or not a folder. Each then runs one
 * TListingWalk from the root at depth 0 with no link root; the only difference is whether a judge
 * is passed. Walk adds the folder's line, then its file lines when the folder is selected, then
 * descends into sub-folders in name order. ListFile applies the type and file selection (and the
 * judge) and adds to the totals of the shared TSelectionListing. The stop callback is checked once
 * per file, and a false return ends the whole walk.
 */
#include "backup/run/selection_listing.h"

#include <algorithm>

#include "backup/run/dest_links.h"
#include "backup/run/source_walk_guard.h"
#include "foundation/file_links.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// Holds only references, so the entry, task, context, judge, output and stop callback must outlive
// the walk. Both callers keep it for one statement only.
class TListingWalk {
 public:
  TListingWalk(TExtensionList& entry, const TBackupTaskData& task, const TSelectionContext& context,
               const TListingJudge* judge, bool excluded, bool full, TSelectionListing& out,
               const std::function<bool()>& stopped)
      : entry_(entry), task_(task), context_(context), judge_(judge), excluded_(excluded),
        full_(full), out_(out), stopped_(stopped) {}

  // Returns false only when stopped. A folder the guard refuses, or one that cannot be listed,
  // returns true so that its siblings are still walked. The argument sub is the path below base
  // ("" at the root), and inherited is the parent's selection.
  bool Walk(const std::string& base, const std::string& sub, bool inherited,
            const std::string& link_root, int depth) {
    const std::string F = AddPathDelimiter(base) + (sub.empty() ? "" : AddPathDelimiter(sub));
    FileSystem& fs = FileSystem::Current();
    std::string root_below;
    // The guard decides from the link rule, the link root and the depth. root_below is the link
    // root that this folder's children get.
    if (!TSourceWalkGuard::MayWalkSelectionFolder(F, sub.empty(), task_.UseJunctions, link_root, depth,
                                                  root_below))
      return true;
    const bool selected = IsDirIncluded(entry_, F, false, inherited);
    // With IncludeDirs, children inherit this folder's own selection. Without it, the parent's
    // inherited value passes on unchanged.
    const bool pass_down = entry_.IncludeDirs ? selected : inherited;
    // For sub "A/B" the relative form is "A/B/", and for the root it is "". With full paths it is
    // F.
    const std::string shown = full_ ? F : (sub.empty() ? std::string() : AddPathDelimiter(sub));
    std::vector<DirEntry> entries;
    if (fs.ListDir(RemovePathDelimiters(F), &entries) != 0) return true;
    // Sorting by name keeps the file lines and the recursion order the same from one run to the
    // next.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    if (selected) {
      // An index is kept rather than a reference, because pushing file lines can reallocate Lines.
      const size_t at = out_.Lines.size();
      out_.Lines.push_back({"*" + shown, 0});
      for (const DirEntry& e : entries) {
        if (stopped_ && stopped_()) return false;
        // Folder entries and the lock file "SvMain.lock" are never listed as files.
        if (TSourceWalkGuard::IsFolderEntry(F + e.name, e) || e.name == "SvMain.lock") continue;
        if (ListFile(F + e.name, e.name, sub)) ++out_.Lines[at].Count;
      }
    } else {
      out_.Lines.push_back({"#" + shown, 0});
    }
    // Sub-folders are walked only in normal sub-folder mode, and only when this folder is selected
    // or IncludeDirs is set.
    if (entry_.SubDirMode != sdmNormal || !(selected || entry_.IncludeDirs)) return true;
    for (const DirEntry& e : entries) {
      if (!TSourceWalkGuard::IsFolderEntry(F + e.name, e)) continue;
      if (!Walk(base, sub.empty() ? e.name : AddPathDelimiter(sub) + e.name, pass_down,
                root_below, depth + 1))
        return false;
    }
    return true;
  }

 private:
  // Returns true only when a line was added. Entries that cannot be read or are not regular files
  // are skipped.
  bool ListFile(const std::string& path, const std::string& name, const std::string& sub) {
    FileStat st;
    if (FileSystem::Current().Stat(path, true, &st) != 0 || !st.IsRegular()) return false;
    TFileInfo info;
    if (!GetFileInfo(path, info)) return false;
    info.Name = name;
    info.Size = static_cast<int64_t>(st.size);
    std::string type;
    const bool taken = IsTypeSelected(name, entry_, type) && IsFileSelected(info, entry_, context_);
    // With a judge, only taken files reach it, and a file is listed when the verdict differs from
    // excluded_. Without a judge, a file is listed when taken differs from excluded_: taken files
    // normally, left-out files with Excluded.
    if (judge_) {
      if (!taken) return false;
      const std::string rel_dir = sub.empty() ? std::string() : AddPathDelimiter(sub);
      if ((*judge_)(rel_dir, path, info, type) == excluded_) return false;
    } else if (taken == excluded_) {
      return false;
    }
    // The creation time is shown when the entry's time period refers to creation (trCreate).
    // Otherwise the last write time is shown.
    const TDateTime shown_time =
        entry_.TmPeriod.TmRef == trCreate ? info.CreationTime : info.DateTime;
    out_.Lines.push_back(
        {" " + name + "|" + TimeStampToText(shown_time) + "|" + std::to_string(info.Size), 0});
    ++out_.Files;
    out_.Bytes += info.Size;
    return true;
  }

  TExtensionList& entry_;
  const TBackupTaskData& task_;
  const TSelectionContext& context_;
  const TListingJudge* judge_;
  bool excluded_;
  bool full_;
  TSelectionListing& out_;
  // A reference to the caller's function, which may be empty. That is why it is tested before each
  // call.
  const std::function<bool()>& stopped_;
};

}  // namespace

bool ListSelection(TExtensionList& Entry, const TBackupTaskData& Task,
                   const TSelectionContext& Context, bool Excluded, bool FullPaths,
                   TSelectionListing& Out, const std::function<bool()>& Stopped) {
  const std::string root = RemovePathDelimiters(Entry.SPath);
  FileStat st;
  if (FileSystem::Current().Stat(root, true, &st) != 0 || !st.IsDirectory()) return false;
  return TListingWalk(Entry, Task, Context, nullptr, Excluded, FullPaths, Out, Stopped)
      .Walk(root, std::string(), false, std::string(), 0);
}

bool ListJudgedSelection(TExtensionList& Entry, const TBackupTaskData& Task,
                         const TSelectionContext& Context, const TListingJudge& Judge,
                         bool Excluded, bool FullPaths, TSelectionListing& Out,
                         const std::function<bool()>& Stopped) {
  const std::string root = RemovePathDelimiters(Entry.SPath);
  FileStat st;
  if (FileSystem::Current().Stat(root, true, &st) != 0 || !st.IsDirectory()) return false;
  return TListingWalk(Entry, Task, Context, &Judge, Excluded, FullPaths, Out, Stopped)
      .Walk(root, std::string(), false, std::string(), 0);
}

}  // namespace sv
