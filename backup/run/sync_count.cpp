// The count of files a synchronisation examines.
#include "backup/run/sync_count.h"

#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/source_scan.h"
#include "backup/run/source_walk_guard.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// The source name of a backup file: the name without the extension the
// task's form of copy adds.
std::string SourceNameOf(const std::string& t, const TBackupTaskData& task, bool encrypted) {
  // Only the forms this task produces are stripped, and only the last extension goes: with
  // Compress set, "a.txt.gz" is tested as "a.txt"; with Compress off it stays "a.txt.gz" and must
  // pass the type test under that name.
  const bool packed = (task.CompressAsZip && EndsText(".zip", t)) ||
                      (task.Compress && (EndsText(".gz", t) || EndsText(".gze", t))) ||
                      (encrypted && EndsText(".enc", t));
  return packed ? t.substr(0, t.find_last_of('.')) : t;
}

// Files the backup keeps at the destination for its own use are never counted as examined files.
bool IsOwnFileOfDestination(const std::string& name) {
  return name == "$TimeStamp.svu" || name == "VssBackupDoc.xml" || EndsText(".svlink", name);
}

// Sub-folders are counted first, by recursion, and the folder's own files after them; depth stops
// at kMaxDepth so a looping tree cannot recurse without end.
void CountDir(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
              TExtensionList& List, const std::string& RelDir, bool Included, int depth) {
  if (Run.Ui().Stopped() || depth > TSourceWalkGuard::kMaxDepth) return;
  const TBackupTaskData& task = Run.Form().Task;
  FileSystem& fs = FileSystem::Current();
  const std::string H = RelDir.empty() ? RemovePathDelimiters(DestRoot) : AddPathDelimiter(DestRoot) + RelDir;
  std::vector<DirEntry> entries;
  // A folder that cannot be listed adds nothing and is not reported.
  if (fs.ListDir(H, &entries) != 0) return;
  const bool is_root = RelDir.empty();
  for (const DirEntry& e : entries) {
    if (e.kind != DirEntry::kDirectory) continue;
    const std::string rel = is_root ? e.name : AddPathDelimiter(RelDir) + e.name;
    const std::string S = AddPathDelimiter(SourceRoot) + rel;
    FileStat st;
    // A destination folder whose source is missing or is no folder is not examined, so nothing
    // below it is counted.
    if (fs.Stat(S, true, &st) != 0 || !st.IsDirectory()) continue;  // an orphan: not examined
    bool included = true;
    if (task.SyncMode != 1) {
      included = IsDirIncluded(List, AddPathDelimiter(S), false, Included);
      // With IncludeDirs set, an unselected folder is still walked, because a selected folder may
      // lie below it.
      if (!included && !List.IncludeDirs) continue;  // excluded with all below it
    }
    CountDir(Run, SourceRoot, DestRoot, List, rel, included, depth + 1);
  }
  // The root's files are always counted, because CountSyncFiles passes Included false; a non-root
  // folder that the selection did not take only had its sub-folders walked.
  if (!is_root && !Included) return;
  for (const DirEntry& e : entries) {
    if (e.kind == DirEntry::kDirectory || IsOwnFileOfDestination(e.name)) continue;
    if (task.SyncMode != 1) {
      const std::string name = SourceNameOf(e.name, task, Run.Encryption != nullptr);
      std::string type;
      if (!IsTypeSelected(name, List, type)) continue;
      if (List.FFilter && !List.FFilter->MatchesFilter(name)) continue;
    }
    ++List.SyncCount;
  }
}

}  // namespace

void CountSyncFiles(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                    TExtensionList& List, const std::string& RelDir) {
  CountDir(Run, SourceRoot, DestRoot, List, RelDir, false, 0);
}

void CountSyncFilesOnce(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                        TExtensionList& List) {
  // SyncCount 0 means "not counted yet", so a folder whose count came out as 0 is counted again on
  // every call.
  if (List.SyncCount != 0) return;
  Run.Ui().SetPrompt(_("is being synchronized"), _("Found: ") + _("No files"));
  CountSyncFiles(Run, SourceRoot, DestRoot, List, std::string());
  // The prompt shows the finished count, e.g. 3 gives "Found: 3 files" behind the destination
  // path.
  Run.Ui().SetPrompt(_("is being synchronized"),
                     RemovePathDelimiters(DestRoot) + " - " + _("Found: ") +
                         FormatCount(_("No files"), _("1 file"), _("%u files"), true, int(List.SyncCount)));
}

}  // namespace sv
