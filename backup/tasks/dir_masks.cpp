// Sub-folder filters of a source folder.
#include "backup/tasks/dir_masks.h"

#include <algorithm>
#include <vector>

#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "platform/file_system.h"

namespace sv {

// Builds the filter of each sub-folder pattern and walks a source folder's tree with it, tagging
// or untagging the sub-folders that match in the folder's SubDirList. ApplyDirMasks turns each
// DirMask pattern into a filter, decides whether it matches names or whole paths, and passes it to
// the recursive ApplyDirMask. A pattern the filter refuses is dropped, and a name the filter
// cannot judge counts as no match. Tags are added with the ByFilter mark.
std::unique_ptr<TTextFilter> MakeDirMaskFilter(const std::string& Pattern) {
  if (Pattern.empty()) return nullptr;
  auto filter = std::make_unique<TTextFilter>(false, true);
  filter->SetMode(fmInclude);
  std::string text = Pattern;
  if (Pattern[0] == '#' && Pattern.size() >= 2) {
    // "#expr" is an expression, "##name" the mask "#name".
    filter->SetRegular(Pattern[1] != '#');
    text = Pattern.substr(1);
  }
  try {
    filter->SetFilter(text);
  } catch (const EFilterError&) {
    return nullptr;
  }
  return filter;
}

void ApplyDirMask(const std::string& Folder, TSubDirList& Tags, TTextFilter& Filter, bool MatchPath,
                  bool Apply) {
  ProcessMessages();
  FileSystem& fs = FileSystem::Current();
  std::vector<DirEntry> entries;
  // A folder that cannot be listed is passed over without error, and so is every folder below it.
  if (fs.ListDir(RemovePathDelimiters(Folder), &entries) != 0) return;
  for (const DirEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    const std::string path = AddPathDelimiter(Folder) + e.name;
    bool is_dir = e.kind == DirEntry::kDirectory;
    // A link is tagged when it leads to a folder, but only real folders are searched further,
    // because the recursion below tests e.kind and not is_dir.
    if (e.kind == DirEntry::kSymlink) {
      FileStat st;
      is_dir = fs.Stat(path, true, &st) == 0 && st.IsDirectory();
    }
    if (!is_dir) continue;
    bool match = false;
    try {
      match = Filter.MatchesFilter(MatchPath ? path : e.name);
    } catch (const EFilterError&) {
      match = false;  // a name the expression cannot judge is not tagged
    }
    const std::string tag = AddPathDelimiter(path);
    if (match) {
      if (Apply) {
        // Add keeps an existing entry's mark, so an entry already present without the ByFilter
        // mark is deleted and added again to carry the mark.
        const int i = Tags.Add(tag, true);
        if (!Tags.ByFilter(i)) {
          Tags.Delete(i);
          Tags.Add(tag, true);
        }
      } else if (const int i = Tags.IndexOf(tag); i >= 0) {
        Tags.Delete(i);
      }
    } else if (e.kind == DirEntry::kDirectory) {
      ApplyDirMask(path, Tags, Filter, MatchPath, Apply);
    }
  }
}

void ApplyDirMasks(TExtensionList& Entry, bool Apply) {
  for (const std::string& pattern : Entry.DirMask) {
    std::unique_ptr<TTextFilter> filter = MakeDirMaskFilter(pattern);
    if (!filter) continue;
    // A pattern naming a path is written with either delimiter; in an
    // expression a backslash escapes, and only '/' names a path.
    const bool match_path =
        pattern.find_first_of(filter->Regular() ? "/" : "\\/") != std::string::npos;
    // The paths built in ApplyDirMask use '/', so a mask written as docs\old becomes docs/old
    // before it is matched.
    if (match_path && !filter->Regular()) {
      std::string text = filter->Filter();
      std::replace(text.begin(), text.end(), '\\', '/');
      filter->SetFilter(text);
    }
    ApplyDirMask(Entry.SPath, Entry.SubDirList, *filter, match_path, Apply);
  }
}

}  // namespace sv
