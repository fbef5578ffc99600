// The clean-up scan: walks the folder and collects the candidates.
#include <algorithm>

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "tools/cleanup_engine.h"
#include "tools/verify_task.h"

namespace sv {

namespace {

struct TEntry {
  std::string Name;
  TSearchRec Rec;
};

// The entries of a folder by name; links are left out (never entered,
// never deleted).
void ListFolder(const std::string& folder, std::vector<TEntry>& files,
                std::vector<TEntry>& dirs) {
  TSearchRec rec;
  for (int r = FindFirst(folder + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faSymLink) continue;
    TEntry e{rec.Name, rec};
    e.Rec.FindHandle.reset();
    ((rec.Attr & faDirectory) ? dirs : files).push_back(std::move(e));
  }
  FindClose(rec);
  auto by_name = [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; };
  std::sort(files.begin(), files.end(), by_name);
  std::sort(dirs.begin(), dirs.end(), by_name);
}

std::string RealFolderOf(const std::string& path) {
  std::string real;
  if (path.empty() || FileSystem::Current().RealPath(path, &real) != 0) return std::string();
  return AddPathDelimiter(real);
}

}  // namespace

void TCleanupEngine::Scan(const std::string& folder) {
  List.Clear();
  notes_.clear();
  SourceMissing = false;
  if (task_.Subject == csRootDirs) {
    ScanRootDirs(folder);
    return;
  }
  TSecCopyFilters filters(task_);
  if (task_.Subject != csFiles || task_.SyncMode == syOff) {
    ScanFolder(folder, std::string(), fkOrdinary, std::string(), filters);
    return;
  }
  if (task_.SyncMode == sySelect) {
    const std::string sync = AddPathDelimiter(task_.SyncDir);
    if (SyncSourceUsable(sync, task_.SyncDir)) ScanFolder(folder, sync, fkOrdinary, std::string(), filters);
    return;
  }
  for (const TSyncOrigin& o : FindSyncOrigins(folder, CompleteDriveIdent(task_.DriveIdent))) {
    if (Stopped()) return;
    if (!SyncSourceUsable(o.Source, o.Source.empty() ? o.Drive : o.Source)) continue;
    List.AddSourceItem(o.Source + " <=>", ftTarget, o.Source, 0, 0, 0);
    ScanFolder(o.Backup, o.Source, fkOrdinary, std::string(), filters);
  }
}

bool TCleanupEngine::SyncSourceUsable(const std::string& source, const std::string& shown) {
  // A source that cannot be read tells nothing about what was deleted in it.
  int code = 0;
  const std::string real = RealFolderOf(source);
  if (source.empty() || real.empty() || !XlCanListDirectory(source, code)) {
    SourceMissing = true;
    notes_.push_back(Format(_("Source directory not available: \"%s\""), {shown}));
    return false;
  }
  // A source inside the cleaned folder would be compared with itself
  // shifted, and its own files deleted. (A backup inside its source, as
  // with a whole drive backed up to a folder of it, is fine.)
  if (real.compare(0, real_folder_.size(), real_folder_) == 0) {
    SourceMissing = true;
    notes_.push_back(
        Format(_("Cannot synchronize \"%s\" with \"%s\"!"), {task_.Directory, shown}));
    return false;
  }
  return true;
}

void TCleanupEngine::ScanRootDirs(const std::string& base) {
  std::vector<TEntry> files, dirs;
  ListFolder(base, files, dirs);
  for (const TEntry& d : dirs) {
    if (Stopped()) return;
    const int64_t time = FileTimeToUnixTime(d.Rec.FindData.ftLastWriteTime);
    if (!MatchesCleanupAge(limits_.Kind, time, limits_.Limit)) continue;
    bool passes = false;
    try {
      passes = name_filter_.MatchesFilter(RemoveExt(d.Name));
    } catch (const EFilterError&) {
    }
    if (!passes) continue;
    List.AddItem(d.Name, ftDir, base + d.Name, std::string(), d.Rec.TimeStamp, d.Rec.Attr, 0, 0, 0,
                 false, false, false, true);
    ctx_.ProcessMessages();
  }
}

bool TCleanupEngine::TakeFile(const std::string& folder, const std::string& sync,
                              const std::string& rel, const std::string& name, int64_t time,
                              int kind, TSecCopyFilters& filters, TJudgedName& judged) {
  judged = JudgeFileName(folder + name, name, task_);
  if (kind == fkOldDated) return true;
  if (!filters.PassesFile(kind, name)) return false;
  try {
    if (!name_filter_.MatchesFilter(judged.Name)) return false;
  } catch (const EFilterError&) {
    return false;
  }
  if (!MatchesCleanupAge(limits_.Kind, time, limits_.Limit)) return false;
  if (!MatchesTypes(task_.TypesMode, types_, judged.Name)) return false;
  if (task_.Subject == csSecCopies && SecOptionOn(task_.SecOptions))
    return IsOldSecurityCopy(name, task_.BakSec, task_.SyncSec, limits_.SecLimit);
  if (!sync.empty()) {
    // Only a file that is known to be gone from the source is deleted; an
    // entry that cannot be looked at keeps its copy.
    return XlPathNotFound(sync + rel + judged.Name);
  }
  return true;
}

void TCleanupEngine::ScanFolder(const std::string& base, const std::string& sync, int kind,
                                const std::string& rel, TSecCopyFilters& filters) {
  if (Stopped()) return;
  const std::string folder = base + rel;
  if (rel.empty()) {
    List.AddSourceItem(ShortenPath(base, 50), ftRoot, base, 0, 0, 0);
    List.AddItem(RemovePathDelimiter(base), ftDir, base, std::string(), 0, faDirectory, 0, 0, 0,
                 false, false, false, true);
  } else {
    List.AddItem("./" + RemovePathDelimiter(rel), ftDir, folder, std::string(), 0, faDirectory, 0, 0,
                 0, false, false, false, true);
  }
  const int dir_index = List.Count() - 1;
  ctx_.Ui().SetPrompt(_("is being scanned:"), folder);
  std::vector<TEntry> files, dirs;
  ListFolder(folder, files, dirs);
  int taken = 0;
  for (const TEntry& f : files) {
    if (Stopped()) break;
    TJudgedName judged;
    const int64_t time = FileTimeToUnixTime(f.Rec.FindData.ftLastWriteTime);
    if (!TakeFile(folder, sync, rel, f.Name, time, kind, filters, judged)) continue;
    List.AddItem(judged.Name, ftFile, folder + f.Name, std::string(), f.Rec.TimeStamp, f.Rec.Attr,
                 0, f.Rec.Size, f.Rec.Size, judged.Compressed, judged.Zip, false, true);
    ++taken;
    ctx_.ProcessMessages();
  }
  if (taken == 0 && dir_index == List.Count() - 1) List.RemoveEntry(dir_index);
  ctx_.Ui().SetStatus(1, _("Found: ") + FormatCount(_("No files"), _("1 file"), _("%u files"), true,
                                                   taken));
  for (const TEntry& d : dirs) {
    if (Stopped()) return;
    const int sub = filters.SubFolderKind(kind, d.Name);
    if (filters.Enters(sub)) ScanFolder(base, sync, sub, rel + d.Name + "/", filters);
  }
}

}  // namespace sv
