// Synchronisation of a local destination folder.
#include "backup/run/dest_sync.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/run_files.h"
#include "backup/run/security_copies.h"
#include "backup/run/source_scan.h"
#include "backup/run/sync_copy_places.h"
#include "backup/run/sync_count.h"
#include "backup/run/sync_rules.h"
#include "backup/tasks/extension_list.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/sync_copy_names.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/trash.h"
#include "foundation/wildcards.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace fs = std::filesystem;

namespace {

// An empty b returns a without a trailing delimiter: Join("/d/", "") gives "/d", and Join("/d",
// "x") gives "/d/x".
std::string Join(const std::string& a, const std::string& b) {
  if (b.empty()) return RemovePathDelimiters(a);
  return AddPathDelimiter(a) + b;
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // The length check comes first so the substr start never underflows; the comparison ignores
  // case.
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

// The files of a folder tree (links count as files and are not followed).
int CountFiles(const std::string& dir) {
  std::vector<DirEntry> entries;
  // A folder that cannot be listed counts as holding no files.
  if (FileSystem::Current().ListDir(dir, &entries) != 0) return 0;
  int n = 0;
  for (const DirEntry& e : entries) n += e.kind == DirEntry::kDirectory ? CountFiles(Join(dir, e.name)) : 1;
  return n;
}

// Carries one synchronisation walk: the task, the extension list and both roots are fixed at
// construction. Walk recurses through the same object, folder by folder.
class TSyncWalk {
 public:
  TSyncWalk(TBackupRun& run, TExtensionList& list, const std::string& source_root,
            const std::string& dest_root)
      : run_(run), task_(run.Form().Task), list_(list), src_root_(AddPathDelimiter(source_root)),
        dest_root_(RemovePathDelimiters(dest_root)) {
    const TSvSecCopySettings& g = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
    // With sync copies kept in folders, their folder name is the task prefix plus the global sync
    // suffix; without folders it is the prefix alone.
    sync_name_ = task_.SyncSec.DirPrefix + (task_.SyncSec.DirMode != sdNone ? g.SyncSuffix : std::string());
    bak_mask_ = task_.BakSec.FileSuffix.empty() && task_.BakSec.DirMode == sdNone ? g.BakSuffix
                                                                                  : task_.BakSec.FileSuffix;
  }

  // Returns true when no failure was added while walking this folder and those below it.
  bool Walk(int& examined, int& removed, int& failures, bool all_orphans, bool included,
            const std::string& rel);

 private:
  bool IsSecurityDir(const std::string& name) const;
  // A source folder of the task lies in `dir` (or is it).
  bool HoldsSourceFolder(const std::string& dir) const;
  void SourceName(const std::string& t, std::string& src, std::string& x, int& form) const;
  bool RemoveFile(const std::string& H, const std::string& rel, const std::string& t,
                  const std::string& src, const std::string& x, int& failures);
  // The folders that hold backup security copies of what is in H.
  std::vector<std::string> BackupCopyDirs(const std::string& H) const;
  void DeleteBackupCopies(const std::string& H, const std::string& src, const std::string& x,
                          int& failures);
  bool RemoveOrphanDir(const std::string& rel, const std::string& name, int& examined,
                       int& removed, int& failures);
  // Every failure is logged under "S" and counted; the callers compare failure counts to judge a
  // folder.
  void Error(const std::string& text, int code, int& failures) {
    run_.Log.WriteErrorToLog(2, "S", text, code);
    ++failures;
  }

  TBackupRun& run_;
  const TBackupTaskData& task_;
  TExtensionList& list_;
  // src_root_ always ends with a delimiter and dest_root_ never does, so Join and the substr
  // offsets in the log lines rely on both forms.
  std::string src_root_, dest_root_;
  std::string sync_name_, bak_mask_;
};

// Folders of security copies are never synchronised nor removed, whether
// or not this run keeps new copies: they hold what earlier runs kept.
bool TSyncWalk::IsSecurityDir(const std::string& name) const {
  const TSecSettings& sync = task_.SyncSec;
  if (!sync.DirPrefix.empty()) {
    // Sync copy folders match the prefix with suffix when copies go to folders. With in-place
    // copies, the bare prefix matches only while the task keeps sync copies.
    if (sync.DirMode != sdNone && MatchesMask(name, sync_name_ + "*")) return true;
    if (sync.DirMode == sdNone && task_.KeepSync && MatchesMask(name, sync.DirPrefix + "*")) return true;
  }
  const TSecSettings& bak = task_.BakSec;
  if (bak.DirMode != sdNone && !bak.DirPrefix.empty() && MatchesMask(name, bak.DirPrefix + "*"))
    return true;
  return false;
}

// Returns true when a source folder of the task lies in dir or is dir. Both paths are
// canonicalised with a trailing delimiter and compared by prefix, so "/b/x/" matches source
// "/b/x/y/" but not "/b/xy/". A source that cannot be canonicalised is skipped.
bool TSyncWalk::HoldsSourceFolder(const std::string& dir) const {
  std::error_code ec;
  const std::string d = AddPathDelimiter(fs::weakly_canonical(dir, ec).string());
  if (ec) return true;  // cannot tell: keep it
  TBackupForm& form = run_.Form();
  for (int i = 0; i < form.DirCount(); ++i) {
    std::error_code e;
    const std::string src = AddPathDelimiter(fs::weakly_canonical(RemovePathDelimiters(form.Dir(i).SPath), e).string());
    if (!e && src.compare(0, d.size(), d) == 0) return true;
  }
  return false;
}

// form: 0 plain, 1 zip, 2 compressed, 3 encrypted.
void TSyncWalk::SourceName(const std::string& t, std::string& src, std::string& x, int& form) const {
  const TSyncName name = SyncSourceName(run_, t);
  src = name.Source;
  x = name.Ext;
  form = name.Form;
}

std::vector<std::string> TSyncWalk::BackupCopyDirs(const std::string& H) const {
  const TSecSettings& bak = task_.BakSec;
  std::vector<std::string> out;
  if (bak.DirMode != sdRootDate) {
    out.push_back(SecurityCopyDir(bak, H, dest_root_, run_.BaseDir, run_.Heute));
    return out;
  }
  // Dated folders: every day's folder of the same place.
  const std::string base = RemovePathDelimiters(run_.BaseDir);
  // The split assumes H lies below BaseDir plus a delimiter; when H is BaseDir itself, below and
  // rest are empty and first is BaseDir.
  const std::string below = H.size() > base.size() ? H.substr(base.size() + 1) : std::string();
  const size_t slash = below.find('/');
  const std::string first = Join(base, below.substr(0, slash));
  const std::string rest = slash == std::string::npos ? std::string() : below.substr(slash + 1);
  std::vector<std::string> dirs;
  ListFolder(first, DirEntry::kDirectory, dirs);
  for (const std::string& name : dirs) {
    // Split so that no trigraph sequence forms in the literal.
    if (MatchesMask(name, bak.DirPrefix + bak.DirSuffix + "-????" "-??" "-??"))
      out.push_back(Join(Join(first, name), rest));
  }
  return out;
}

// The file's source is gone: its backup security copies go with it.
void TSyncWalk::DeleteBackupCopies(const std::string& H, const std::string& src,
                                   const std::string& x, int& failures) {
  const TSecSettings& bak = task_.BakSec;
  std::string suffix = bak.FileSuffix.empty() ? std::string() : BakSuffixToMask(bak.FileSuffix);
  // The '#' placeholders of the suffix mask become '*', so copies with any number match; an empty
  // suffix leaves the mask as the source name plus x.
  std::replace(suffix.begin(), suffix.end(), '#', '*');
  const std::string mask = BakCopyName(src, suffix) + x;
  for (const std::string& dir : BackupCopyDirs(H)) {
    std::vector<std::string> doomed, files;
    ListFolder(dir, DirEntry::kFile, files);
    for (const std::string& name : files)
      if (MatchesMask(name, mask)) doomed.push_back(Join(dir, name));
    for (const std::string& f : doomed) {
      const int error = XlDeleteFile(f, true);
      if (error == 0)
        run_.Log.WriteToLog(3, "      " + Format(_("File was deleted: \"%s\""), {f}));
      else
        Error(Format(_("Error deleting file: \"%s\""), {f}), error, failures);
    }
  }
}

// Returns true when the file has left H. With KeepSync it is moved into its sync copy folder under
// a dated copy name. Otherwise it goes to the Trash or is deleted, and its backup copies follow.
bool TSyncWalk::RemoveFile(const std::string& H, const std::string& rel, const std::string& t,
                           const std::string& src, const std::string& x, int& failures) {
  const std::string K = Join(H, t);
  const std::string shown = Join(rel, t);
  if (task_.KeepSync) {
    const TSecSettings& sec = task_.SyncSec;
    const std::string target =
        SyncFileCopyFolder(sec, H, rel, dest_root_, run_.BaseDir, sync_name_);
    if (!run_.FileOps().ForceDirLogged(target, "S", true)) {
      ++failures;
      return false;
    }
    const std::string copy = Join(target, MakeSyncCopyName(src, sec.FileSuffix, XlGetFileTime(K)) + x);
    // When the copy name equals the file's own path, nothing is moved and the file counts as not
    // removed.
    if (copy == K) return false;
    // An older copy with the same name is replaced; the result of its delete is not checked, and a
    // failure surfaces through the move below.
    if (XlFileExists(copy, false)) XlDeleteFile(copy, true);
    const int error = XlMoveFile(K, copy);
    if (error != 0) {
      Error(Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), K, copy}), error, failures);
      return false;
    }
    // The copy keeps the file's attributes, unless the task copies none.
    if (task_.CopyNoAttributes) run_.FileOps().SetAttributesLogged(copy, faArchive, "S", false);
    run_.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""),
                                            {_("File"), shown, copy.substr(dest_root_.size() + 1)}));
    return true;
  }
  int error;
  // The Trash is not used on FAT or exFAT targets, even when the task asks for it.
  const bool trash = task_.UseRecycler && run_.TargetType != fsFat && run_.TargetType != fsExtFat;
  if (trash) {
    error = MoveToTrash(K);
  } else {
    error = XlDeleteFile(K, true);
  }
  // A file that is already gone counts as removed.
  if (error != 0 && error != ERROR_FILE_NOT_FOUND) {
    Error(Format(_("Error deleting file: \"%s\""), {shown}), error, failures);
    return false;
  }
  // Only once the file itself is gone do its old versions follow.
  if (task_.KeepBak && task_.BakSec.DirMode != sdNone) DeleteBackupCopies(H, src, x, failures);
  const std::string line = trash ? _("File was moved to Recycle Bin: \"%s\"") : _("File was deleted: \"%s\"");
  // At log level 3 the line joins the examined-file lines with "->"; below that it stands alone at
  // level 2.
  if (run_.Log.CurrentLogMode() >= 3)
    run_.Log.WriteToLog(3, "     -> " + Format(line, {shown}));
  else
    run_.Log.WriteToLog(2, "      " + Format(line, {shown}));
  return true;
}

// Returns true when the folder was handled, including the cases where it is kept on purpose; the
// caller checks afterwards whether it still exists. Returns false after a failure.
bool TSyncWalk::RemoveOrphanDir(const std::string& rel, const std::string& name, int& examined,
                                int& removed, int& failures) {
  const std::string R = Join(Join(dest_root_, rel), name);
  const std::string shown = Join(rel, name);
  if (IsSecurityDir(name)) {
    run_.Log.WriteToLog(3, "      " + Format(_("Directory \"%s\" contains security copies and was not deleted"), {shown}));
    return true;
  }
  if (HoldsSourceFolder(R)) {
    run_.Log.WriteToLog(2, "      " + Format(_("Directory \"%s\" holds a source folder of this task and was not deleted"), {shown}));
    return true;
  }
  // The file count is taken before the folder is moved or deleted; it feeds the totals and the log
  // line.
  const int files = CountFiles(R);
  if (task_.KeepSync) {
    const TSecSettings& sec = task_.SyncSec;
    const std::string suffix = ExpandSyncDirSuffix(sec.DirSuffix, XlGetFileTime(R));
    const std::string target = SyncDirCopyPath(sec, Join(dest_root_, rel), rel, dest_root_,
                                               run_.BaseDir, sync_name_, name, suffix);
    // The parent of the copy path is created first so that the move has a place to land.
    const std::string parent = target.substr(0, target.find_last_of('/'));
    if (!run_.FileOps().ForceDirLogged(parent, "S", true)) {
      ++failures;
      return false;
    }
    // An earlier copy at the target is deleted first. If that fails, the error is logged without
    // being counted and R stays in place.
    if (XlDirectoryExists(target, false)) {
      int deleted = 0;
      if (!run_.FileOps().DeleteDirTree(target, std::string(), deleted, false, true, true, "S")) {
        run_.Log.WriteErrorToLog(2, "S", Format(_("Error deleting directory: \"%s\""), {target}));
        return true;
      }
    }
    const int error = XlMoveFile(R, target);
    if (error != 0) {
      Error(Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("Directory"), shown, target}), error, failures);
      return false;
    }
    if (task_.CopyNoAttributes)
      run_.FileOps().SetAttributesLogged(target, faArchive | faDirectory, "S", false);
    // A moved folder counts all its files as both examined and removed.
    examined += files;
    removed += files;
    run_.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""),
                                            {_("Directory"), shown, target.substr(dest_root_.size() + 1)}) +
                               GetFileCountText(files, true));
    return true;
  }
  const bool trash = task_.UseRecycler && run_.TargetType != fsFat && run_.TargetType != fsExtFat;
  int deleted = 0;
  bool ok;
  int error = 0;
  if (trash) {
    error = MoveToTrash(R);
    ok = error == 0;
    // The Trash takes the whole tree at once, so the counted file total stands in for the deleted
    // count.
    deleted = ok ? files : 0;
  } else {
    ok = run_.FileOps().DeleteDirTree(R, std::string(), deleted, false, true, true, "S");
  }
  // DeleteDirTree reports what it deleted even when it fails part way, so partial deletions are
  // counted before ok is checked.
  examined += deleted;
  removed += deleted;
  if (!ok) {
    // error stays 0 on the DeleteDirTree path; only the Trash path carries a system code.
    Error(Format(_("Error deleting directory: \"%s\""), {shown}), error, failures);
    return false;
  }
  const std::string line = (trash ? Format(_("Directory was moved to Recycle Bin: \"%s\""), {shown})
                                  : Format(_("Directory was deleted: \"%s\""), {shown})) +
                           GetFileCountText(files, true);
  if (run_.Log.CurrentLogMode() >= 3)
    run_.Log.WriteToLog(3, "     -> " + line);
  else
    run_.Log.WriteToLog(2, "      " + line);
  return true;
}

// Walks dest_root_ + rel. Sub-folders are judged first, then the files, and last the folder itself
// may be removed when it is empty. All counters are shared across the recursion.
bool TSyncWalk::Walk(int& examined, int& removed, int& failures, bool all_orphans, bool included,
                     const std::string& rel) {
  const bool is_root = rel.empty();
  const std::string H = Join(dest_root_, rel);
  const std::string S_dir = Join(RemovePathDelimiters(src_root_), rel);
  // A missing source root stops the walk with false and nothing removed, without adding a failure.
  if (PathPresence(RemovePathDelimiters(src_root_), true) != prPresent) return false;
  run_.Log.WriteToLog(3, "      " + Format(_("Current directory: \"%s\""), {H}));
  // The source folder of H must be readable before anything in H is judged
  // by it: a folder we cannot list is not an empty one.
  if (!all_orphans) {
    int list_error = 0;
    if (!XlCanListDirectory(S_dir, list_error)) {
      run_.Log.WriteToLog(2, "      " + Format(GetDirErrorFormat(list_error), {S_dir}) + " - " +
                                 _("its backup is kept"));
      return true;
    }
  }
  // Failures are compared with this start value, so a folder judges only what failed in it and
  // below it.
  const int failures_before = failures;
  std::vector<std::string> dirs, files;
  {
    // Links are entries of their own: removed as such, never followed.
    std::vector<DirEntry> entries;
    const int error = FileSystem::Current().ListDir(H, &entries);
    if (error != 0) {
      Error(Format(GetDirErrorFormat(error), {H}), error, failures);
      return false;
    }
    for (const DirEntry& e : entries) {
      if (e.kind == DirEntry::kDirectory) dirs.push_back(e.name);
      else files.push_back(e.name);
    }
  }
  // Sorting gives a fixed order of processing and logging, whatever the listing order.
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  int subdirs_left = 0;
  for (const std::string& name : dirs) {
    if (run_.Ui().Stopped()) break;
    const std::string sub_rel = Join(rel, name);
    if (IsSecurityDir(name)) {
      ++subdirs_left;
      run_.Log.WriteToLog(3, "      " + Format(_("Directory \"%s\" contains security copies and was not deleted"), {sub_rel}));
      continue;
    }
    // Depth is the count of '/' in the relative path: "a/b/c" has 2.
    if (std::count(sub_rel.begin(), sub_rel.end(), '/') >= TSourceWalkGuard::kMaxDepth) {
      // Deeper than any backup goes: not ours to judge, and the walk stays
      // bounded however deep the tree is.
      ++subdirs_left;
      run_.Log.WriteToLog(2, "      " + TSourceWalkGuard::RefusalText(TSourceWalkGuard::wrTooDeep, Join(H, name)));
      continue;
    }
    const std::string S = Join(S_dir, name);
    const TSyncDirStep step = JudgeSyncSubDir(run_, list_, S, all_orphans, included);
    if (step.Unknown) {
      // Cannot tell whether the source is gone: keep the backup.
      ++subdirs_left;
      run_.Log.WriteToLog(2, "      " + Format(_("Error accessing directory: \"%s\""), {S}) + " - " +
                                 _("its backup is kept"));
      continue;
    }
    bool orphan_dir = step.Remove;
    // The sub-folder is walked before its own removal is decided; its result is not used, since
    // its failures reach the shared counter.
    if (step.Walk) Walk(examined, removed, failures, false, step.WalkIncluded, sub_rel);
    // A folder marked RemoveIfLeaf goes only when the walk left no sub-folder in it.
    if (step.RemoveIfLeaf && XlDirectoryExists(Join(H, name))) {
      // A folder that cannot be listed is not one without sub-folders:
      // its content is unknown and stays.
      std::vector<DirEntry> entries;
      const int error = FileSystem::Current().ListDir(Join(H, name), &entries);
      if (error != 0) {
        Error(Format(GetDirErrorFormat(error), {Join(H, name)}), error, failures);
      } else {
        bool has_sub = false;
        for (const DirEntry& e : entries) has_sub = has_sub || e.kind == DirEntry::kDirectory;
        orphan_dir = !has_sub;
      }
    }
    // subdirs_left counts every sub-folder that stays, whether kept on purpose or after a failure,
    // and it blocks the removal of H below.
    if (orphan_dir) {
      if (!RemoveOrphanDir(rel, name, examined, removed, failures)) ++subdirs_left;
      else if (XlDirectoryExists(Join(H, name), false)) ++subdirs_left;
    } else if (XlDirectoryExists(Join(H, name), false)) {
      ++subdirs_left;
    }
  }
  // After a failure below, files are not examined and false is returned. After a stop without
  // failures, true is returned.
  if (failures != failures_before || run_.Ui().Stopped()) return failures == failures_before;
  // Files directly in a sub-folder that is not selected are not examined.
  if (!is_root && !included) return true;
  int examined_here = 0, removed_here = 0;
  run_.Log.WriteToLog(3, "      " + Format(_("Scan for files in \"%s\""), {H}));
  run_.Ui().SetPrompt(_("is being synchronized"), H);
  for (const std::string& t : files) {
    if (run_.Ui().Stopped()) break;
    if (t == "$TimeStamp.svu" || t == "VssBackupDoc.xml" || EndsWithNoCase(t, ".svlink")) continue;
    run_.Log.WriteToLog(3, "      " + Format(_("File at destination is being examined: \"%s\""), {Join(rel, t)}));
    ++examined;
    ++examined_here;
    std::string src, x;
    int form = 0;
    SourceName(t, src, x, form);
    const std::string P = Join(S_dir, src);
    // A synchronisation copy stays when copies are kept in place.
    if (task_.KeepSync && task_.SyncSec.DirMode == sdNone &&
        !IsNotSyncCopy(t, task_.SyncSec.FileSuffix, form == 1, form == 2, form == 3))
      continue;
    // Only files judged orphaned or excluded by the selection reach the removal below; present,
    // unknown and date- or size-excluded ones stay.
    const TSyncFileVerdict verdict = JudgeSyncFile(run_, list_, AddPathDelimiter(S_dir), t, {src, x, form},
                                                   all_orphans, is_root);
    if (verdict == sfKeepPresent || verdict == sfKeepUnknown) {
      run_.Log.WriteToLog(3, "        " + Format(_("Existing source file: \"%s\""), {P}));
      continue;
    }
    if (verdict == sfKeepExcluded) {
      run_.Log.WriteToLog(3, "        " + Format(_("Excluded file: \"%s\""), {Join(H, t)}));
      continue;
    }
    // A file counts as removed only when RemoveFile reports it gone.
    if (RemoveFile(H, rel, t, src, x, failures)) {
      ++removed;
      ++removed_here;
      run_.Ui().SetStatus(2, FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, removed));
    }
  }
  // Security folders of H that were emptied go as well.
  if (!task_.KeepSync && task_.KeepBak && task_.BakSec.DirMode != sdNone && removed_here > 0) {
    for (const std::string& dir : BackupCopyDirs(H))
      if (dir != H && XlDirectoryExists(dir) && XlIsEmptyDirectory(dir)) XlRemoveDirectory(dir);
  }
  // H goes only when the task removes empty folders, no sub-folder stayed, every examined file was
  // removed, nothing failed and H is now empty. Example: 3 examined and 3 removed qualifies; 3
  // examined and 2 removed does not.
  if (!is_root && task_.EmptyDirs && subdirs_left == 0 && removed_here == examined_here &&
      failures == failures_before && XlIsEmptyDirectory(H)) {
    const int error = XlRemoveDirectoryEx(H, true);
    if (error == 0)
      run_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {H}));
    else
      Error(Format(_("Error deleting directory: \"%s\""), {H}), error, failures);
  }
  return failures == failures_before;
}

}  // namespace

// A new walk is built per call, so task and global settings are read at that moment.
bool SyncLocalDir(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                  TExtensionList& List, int& Examined, int& Removed, int& Failures,
                  bool AllOrphans, bool Included, const std::string& RelDir) {
  TSyncWalk walk(Run, List, SourceRoot, DestRoot);
  return walk.Walk(Examined, Removed, Failures, AllOrphans, Included, RelDir);
}

bool SyncSourceReadable(TBackupRun& Run, const std::string& SourceDir, bool Interactive) {
  int list_error = 0;
  if (XlCanListDirectory(RemovePathDelimiters(SourceDir), list_error)) return true;
  const std::string text = Format(GetDirErrorFormat(list_error), {RemovePathDelimiters(SourceDir)});
  if (Interactive && !Run.Form().Task.SkipDir) Run.Ui().ShowError(_("Synchronize") + " - " + text);
  Run.MailBody.push_back("  *** " + _("Synchronize") + " - " + text);
  Run.Log.WriteErrorToLog("S", text, list_error);
  // An unreadable source always counts as an error and sets SyncErrors, even when the window is
  // not shown.
  ++Run.Totals.Errors;
  Run.SyncErrors = true;
  return false;
}

bool RunLocalSync(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir,
                  const std::string& DestDir, bool Interactive) {
  if (!SyncSourceReadable(Run, SourceDir, Interactive)) return false;
  // A destination that does not exist yet holds nothing to remove, which counts as success.
  if (!XlDirectoryExists(RemovePathDelimiters(DestDir))) return true;  // nothing backed up yet
  Run.Mail1("  ->  " + _("Synchronize") + ": " + RemovePathDelimiters(DestDir));
  Run.Ui().SetPrompt(_("is being synchronized"), RemovePathDelimiters(DestDir));
  Run.Ui().SetStepProgress(0);
  // The folder is counted before the walk.
  CountSyncFilesOnce(Run, SourceDir, DestDir, List);
  int examined = 0, removed = 0, failures = 0;
  // The result is false both when a failure was counted and when the walk stopped early with
  // false.
  const bool ok = SyncLocalDir(Run, SourceDir, DestDir, List, examined, removed, failures, false,
                               false, std::string()) && failures == 0;
  // SyncCount takes the examined count even after a failed walk.
  List.SyncCount = static_cast<uint32_t>(examined);
  Run.Totals.SyncDeleted += removed;
  Run.Mail1("    => " + _("Status: ") +
            FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, removed));
  if (!ok) {
    Run.Mail1("  *** " + _("Warning: There were errors during synchronization!"));
    // A failed delete or move leaves the destination out of step with the
    // source: the run must not report success.
    Run.Totals.Errors += std::max(failures, 1);
    Run.SyncErrors = true;
  }
  Run.Ui().SetStepProgress(0);
  return ok;
}

}  // namespace sv
