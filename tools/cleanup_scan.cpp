// The clean-up scan: walks the folder and collects the candidates.
#include <algorithm>

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "net/ext_ftp.h"
#include "tools/cleanup_engine.h"
#include "tools/verify_task.h"

namespace sv {

namespace {

// One listed entry. Its name is kept beside the search record so that sorting and the later tests
// compare plain strings.
struct TEntry {
  std::string Name;
  TSearchRec Rec;
};

// The entries of a folder by name; links are left out (never entered,
// never deleted).
void ListFolder(const std::string& folder, std::vector<TEntry>& files,
                std::vector<TEntry>& dirs) {
  // A single record walks the whole search; each kept entry gets its own copy of it.
  TSearchRec rec;
  for (int r = FindFirst(folder + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faSymLink) continue;
    TEntry e{rec.Name, rec};
    // The stored copy gives up its find handle, so the listed entries hold no part of the search
    // after FindClose below.
    e.Rec.FindHandle.reset();
    ((rec.Attr & faDirectory) ? dirs : files).push_back(std::move(e));
  }
  FindClose(rec);
  // Sorting by name makes the order of candidates and of the recursion independent of the order
  // the system returns. The comparison is byte-wise and case-sensitive.
  auto by_name = [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; };
  std::sort(files.begin(), files.end(), by_name);
  std::sort(dirs.begin(), dirs.end(), by_name);
}

// The entries of a remote folder, by name; false when the folder cannot be
// entered (then nothing of it is listed, nothing of another folder either).
bool ListFtpFolder(TExtFtp& ftp, const std::string& folder, std::vector<TEntry>& files,
                   std::vector<TEntry>& dirs) {
  // The server gets the folder without its trailing '/': "/a/b/" becomes "/a/b". A folder of one
  // character, such as the root "/", is passed as it is.
  const std::string dir = folder.size() > 1 ? RemovePathDelimiter(folder) : folder;
  TFileList file_list;
  TDirectoryList dir_list;
  // If any of the three requests fails, the function returns before anything is added, so `files`
  // and `dirs` stay as the caller gave them.
  if (!ftp.ChangeToDir(dir) || !ftp.GetFileList(file_list) || !ftp.GetDirList(dir_list)) return false;
  auto entry = [](const std::string& name, const TFtpFileInfo& info, bool dir) {
    TEntry e;
    e.Name = name;
    e.Rec.Name = name;
    e.Rec.Size = info.FSize;
    // A date of 0.1 or more counts as set. The GMT date is preferred for the age. Without either
    // date the write time becomes Unix time 0. The shown TimeStamp prefers the local date.
    const TDateTime utc = info.FModifiedDateGMT >= 0.1 ? info.FModifiedDateGMT : info.FModifiedDate;
    // Filling ftLastWriteTime lets remote entries be aged through the same FileTimeToUnixTime path
    // as local ones.
    e.Rec.FindData.ftLastWriteTime = UnixTimeToFileTime(utc >= 0.1 ? DateTimeToUnixTime(utc) : 0);
    e.Rec.TimeStamp = info.FModifiedDate >= 0.1 ? info.FModifiedDate : utc;
    e.Rec.Attr = dir ? faDirectory : 0;
    return e;
  };
  for (int i = 0; i < file_list.Count(); ++i) files.push_back(entry(file_list.Names(i), file_list.Objects(i), false));
  for (int i = 0; i < dir_list.Count(); ++i) dirs.push_back(entry(dir_list.Names(i), dir_list.Objects(i), true));
  auto by_name = [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; };
  std::sort(files.begin(), files.end(), by_name);
  std::sort(dirs.begin(), dirs.end(), by_name);
  return true;
}

// Returns the resolved folder with a trailing delimiter. An empty path or a failing RealPath gives
// "", which SyncSourceUsable reports as an unavailable source.
std::string RealFolderOf(const std::string& path) {
  std::string real;
  if (path.empty() || FileSystem::Current().RealPath(path, &real) != 0) return std::string();
  return AddPathDelimiter(real);
}

}  // namespace

// Each scan starts from an empty list, no notes and SourceMissing cleared. It then takes one of
// four ways: root folders only, a plain walk, one chosen source, or the drive folders of the
// backup.
void TCleanupEngine::Scan(const std::string& folder) {
  List.Clear();
  notes_.clear();
  SourceMissing = false;
  if (task_.Subject == csRootDirs) {
    ScanRootDirs(folder);
    return;
  }
  TSecCopyFilters filters(task_);
  // Without a source to compare with, the folder is walked once with an empty `sync`, so TakeFile
  // makes no source check.
  if (task_.Subject != csFiles || task_.SyncMode == syOff) {
    ScanFolder(folder, std::string(), fkOrdinary, std::string(), filters);
    return;
  }
  if (task_.SyncMode == sySelect) {
    const std::string sync = AddPathDelimiter(task_.SyncDir);
    // With one chosen source, the whole cleaned folder is compared with it. If the source is
    // unusable, nothing is scanned.
    if (SyncSourceUsable(sync, task_.SyncDir)) ScanFolder(folder, sync, fkOrdinary, std::string(), filters);
    return;
  }
  const std::string ident = CompleteDriveIdent(task_.DriveIdent);
  // Remote backups get their origins from the server and local ones from the file system. Each
  // usable origin gets a target header line before its part of the backup is scanned.
  for (const TSyncOrigin& o : ftp_ ? FtpSyncOrigins(folder, ident) : FindSyncOrigins(folder, ident)) {
    if (Stopped()) return;
    // An origin whose drive is not mounted has an empty Source, so the note names the drive
    // instead.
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

// Only the first-level folders of `base` are judged; its files are ignored. If a remote base
// cannot be listed, no folders are taken.
void TCleanupEngine::ScanRootDirs(const std::string& base) {
  std::vector<TEntry> files, dirs;
  if (ftp_) {
    if (!ListFtpFolder(*ftp_, base, files, dirs)) return;
  } else {
    ListFolder(base, files, dirs);
  }
  for (const TEntry& d : dirs) {
    if (Stopped()) return;
    const int64_t time = FileTimeToUnixTime(d.Rec.FindData.ftLastWriteTime);
    if (!MatchesCleanupAge(limits_.Kind, time, limits_.Limit)) continue;
    bool passes = false;
    try {
      // The name filter sees the folder name without its extension. A filter error counts as no
      // match.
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
  // `judged` is filled before any test, so it holds the judged name even when the file is refused.
  judged = ftp_ ? JudgeFtpFileName(name, task_) : JudgeFileName(folder + name, name, task_);
  // Every file in an old dated folder is taken without the name, age, type or source tests.
  if (kind == fkOldDated) return true;
  if (!filters.PassesFile(kind, name)) return false;
  try {
    if (!name_filter_.MatchesFilter(judged.Name)) return false;
  } catch (const EFilterError&) {
    return false;
  }
  if (!MatchesCleanupAge(limits_.Kind, time, limits_.Limit)) return false;
  if (!MatchesTypes(task_.TypesMode, types_, judged.Name)) return false;
  // When copies are judged by the date in their names, that date decides in place of the source
  // check below.
  if (task_.Subject == csSecCopies && SecOptionOn(task_.SecOptions))
    return IsOldSecurityCopy(name, task_.BakSec, task_.SyncSec, limits_.SecLimit);
  if (!sync.empty()) {
    // Only a file that is known to be gone from the source is deleted; an
    // entry that cannot be looked at keeps its copy.
    return XlPathNotFound(sync + rel + judged.Name);
  }
  return true;
}

// `base` stays fixed through the recursion while `rel` grows by one folder per level. `kind`
// passes each folder's kind on to the tests of its files and sub-folders.
void TCleanupEngine::ScanFolder(const std::string& base, const std::string& sync, int kind,
                                const std::string& rel, TSecCopyFilters& filters) {
  if (Stopped()) return;
  const std::string folder = base + rel;
  std::vector<TEntry> files, dirs;
  if (ftp_) {
    // A remote sub-folder that cannot be entered is left out, without entry.
    if (!ListFtpFolder(*ftp_, folder, files, dirs)) return;
  } else {
    ListFolder(folder, files, dirs);
  }
  // At the top level, a root header shortened to 50 characters comes before the folder itself.
  // Sub-folders are shown as "./" plus their relative path.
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
  // When none of its files was taken, the folder's own entry is removed again. Sub-folders are
  // scanned after this point and add their own entries.
  if (taken == 0 && dir_index == List.Count() - 1) List.RemoveEntry(dir_index);
  ctx_.Ui().SetStatus(1, _("Found: ") + FormatCount(_("No files"), _("1 file"), _("%u files"), true,
                                                   taken));
  for (const TEntry& d : dirs) {
    if (Stopped()) return;
    // A sub-folder's kind follows from its parent's kind and its name, and that kind alone decides
    // whether it is entered.
    const int sub = filters.SubFolderKind(kind, d.Name);
    if (filters.Enters(sub)) ScanFolder(base, sync, sub, rel + d.Name + "/", filters);
  }
}

}  // namespace sv
