// RunFtpSync: the synchronisation walk over a remote destination folder.
#include "backup/run/ftp_dest_sync.h"

#include <algorithm>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/copy_temp_names.h"
#include "backup/run/dest_sync.h"
#include "backup/run/source_walk_guard.h"
#include "backup/run/sync_rules.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/sync_copy_names.h"
#include "foundation/date_time.h"
#include "foundation/file_times.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/shared_texts.h"
#include "foundation/wildcards.h"
#include "net/ext_ftp.h"

namespace sv {

namespace {

// Case-insensitive suffix test: "A.SVLINK" ends with ".svlink", and a tail longer than s gives
// false.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

// Walks the remote copy of a source tree depth-first, removing, or with KeepSync renaming aside,
// the remote files and folders whose source is gone or no longer selected. RunFtpSync reads the
// public counters after the walk.
class TFtpSyncWalk {
 public:
  TFtpSyncWalk(TBackupRun& run, TExtensionList& list, const std::string& source_root, const std::string& dest_root)
      : run_(run), task_(run.Form().Task), list_(list), ftp_(*run.Ftp), src_root_(AddPathDelimiter(source_root)),
        dest_root_(dest_root) {
    const TSvSecCopySettings& g = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
    // sync_name_ is the folder for synchronisation copies: the prefix plus the global SyncSuffix
    // when copies go into a folder, otherwise the bare prefix.
    sync_name_ = task_.SyncSec.DirPrefix + (task_.SyncSec.DirMode != sdNone ? g.SyncSuffix : std::string());
  }

  // The remote folder dest_root_/rel and what lies below it, by the rules
  // of the local walk (sync_rules.h). True when this walk emptied the
  // folder: it removed something, every file examined in it went and no
  // sub-folder is left.
  bool Walk(const std::string& rel, bool all_orphans, bool included) {
    // failed_lost_ ends every level of the recursion once the connection is gone.
    if (failed_lost_ || run_.Ui().Stopped()) return false;
    const bool is_root = rel.empty();
    const std::string H = is_root ? dest_root_ : dest_root_ + "/" + rel;
    // S_dir always ends in a delimiter, so S_dir + d and S_dir + name.Source are complete source
    // paths.
    const std::string S_dir = src_root_ + (is_root ? std::string() : AddPathDelimiter(rel));
    // The source folder must be readable before anything in H is judged
    // by it: a folder that cannot be listed is not an empty one.
    if (!all_orphans) {
      int list_error = 0;
      if (!XlCanListDirectory(RemovePathDelimiters(S_dir), list_error)) {
        run_.Log.WriteToLog(2, "      " + Format(GetDirErrorFormat(list_error), {RemovePathDelimiters(S_dir)}) +
                                   " - " + _("its backup is kept"));
        return false;
      }
    }
    if (!run_.EnterFtpPath(H)) {
      Fail(_("Error changing to subdirectory on FTP server: ") + H);
      return false;
    }
    TDirectoryList dir_list;
    if (!ftp_.GetDirList(dir_list) || !ftp_.GetFileList()) {
      Fail(Format(_("Error reading directory list from FTP server - directory: %s"), {H}));
      return false;
    }
    // Both listings are taken as copies here, because the sub-folder walks below list other
    // folders on the same client.
    const std::vector<std::string> dirs = dir_list.SortedNames();
    const std::vector<std::string> files = ftp_.FileList().SortedNames();
    // failures_before lets this level notice errors raised in its own sub-walks.
    const int failures_before = failures_;
    int subdirs_left = 0;
    bool changed = false;  // this synchronisation removed something here
    for (const std::string& d : dirs) {
      if (failed_lost_ || run_.Ui().Stopped()) return false;
      const std::string sub = is_root ? d : rel + "/" + d;
      if (IsSecurityDir(d)) {
        ++subdirs_left;
        run_.Log.WriteToLog(3, "      " + Format(_("Directory \"%s\" contains security copies and was not deleted"),
                                               {sub}));
        continue;
      }
      // Depth is counted by the slashes in the relative path ("a/b/c" has 2); a folder at
      // kMaxDepth or deeper is kept and not walked.
      if (std::count(sub.begin(), sub.end(), '/') >= TSourceWalkGuard::kMaxDepth) {
        ++subdirs_left;
        run_.Log.WriteToLog(2, "      " + TSourceWalkGuard::RefusalText(TSourceWalkGuard::wrTooDeep, H + "/" + d));
        continue;
      }
      const std::string S = S_dir + d;
      const TSyncDirStep step = JudgeSyncSubDir(run_, list_, S, all_orphans, included);
      if (step.Unknown) {
        ++subdirs_left;
        run_.Log.WriteToLog(2, "      " + Format(_("Error accessing directory: \"%s\""), {S}) + " - " +
                                   _("its backup is kept"));
        continue;
      }
      bool remove = step.Remove;
      bool gone = false;
      if (step.Walk) {
        // Recursion comes first, so a folder's contents are handled before the folder itself is
        // judged.
        const bool emptied = Walk(sub, false, step.WalkIncluded);
        if (failed_lost_) return false;
        // RemoveIfLeaf becomes a removal only if the remote folder now lists no sub-folders; if
        // the listing fails, remove keeps step.Remove.
        if (step.RemoveIfLeaf && run_.EnterFtpPath(H + "/" + d)) {
          // Only a folder whose listing says it has no sub-folders.
          TDirectoryList below;
          if (ftp_.GetDirList(below)) remove = below.Count() == 0;
          else Fail(Format(_("Error reading directory list from FTP server - directory: %s"), {H + "/" + d}));
        }
        // A folder not marked for removal still goes when its own walk emptied it.
        if (!remove && emptied) gone = RemoveEmptiedDir(H, d);
      }
      if (remove) gone = RemoveOrphanDir(H, rel, d);
      if (!gone) ++subdirs_left;
      else changed = true;
    }
    // Any error below, a lost connection or a stop leaves this level's files untouched and reports
    // the folder as not emptied.
    if (failures_ != failures_before || failed_lost_ || run_.Ui().Stopped()) return false;
    // In a folder that is not selected, only sub-folders are handled; its files stay. At the root
    // the files are handled anyway.
    if (!is_root && !included) return false;
    // Entered again because the sub-folder walks moved the client.
    if (!run_.EnterFtpPath(H)) {
      Fail(_("Error changing to subdirectory on FTP server: ") + H);
      return false;
    }
    run_.Log.WriteToLog(3, "      " + Format(_("Scanning FTP subdirectory: \"%s\""), {H}));
    run_.Ui().SetPrompt(_("is being synchronized"), H);
    int examined_here = 0, removed_here = 0, kept_here = 0;
    for (const std::string& t : files) {
      if (run_.Ui().Stopped()) return false;
      // The time-stamp file, the VSS document, link files and temporary uploads are never judged
      // against the source; they count as kept.
      if (t == "$TimeStamp.svu" || t == "VssBackupDoc.xml" || EndsWithNoCase(t, ".svlink") ||
          IsReservedTempName(t)) {
        ++kept_here;
        continue;
      }
      ++examined_;
      ++examined_here;
      run_.Log.WriteToLog(3, "      " + Format(_("File at FTP destination is being examined: \"%s\""),
                                             {H + "/" + t}));
      const TSyncName name = SyncSourceName(run_, t);
      // A synchronisation copy stays when copies are kept in place.
      if (task_.KeepSync && task_.SyncSec.DirMode == sdNone &&
          !IsNotSyncCopy(t, task_.SyncSec.FileSuffix, name.Form == 1, name.Form == 2, name.Form == 3)) {
        ++kept_here;
        continue;
      }
      // Only verdicts other than the three keep verdicts lead to removal.
      const TSyncFileVerdict verdict = JudgeSyncFile(run_, list_, S_dir, t, name, all_orphans, is_root);
      if (verdict == sfKeepPresent || verdict == sfKeepUnknown) {
        run_.Log.WriteToLog(3, "        " + Format(_("Existing source file: \"%s\""), {S_dir + name.Source}));
        ++kept_here;
        continue;
      }
      if (verdict == sfKeepExcluded) {
        run_.Log.WriteToLog(3, "        " + Format(_("Excluded file: \"%s\""), {H + "/" + t}));
        ++kept_here;
        continue;
      }
      // A rename within the same folder makes Remove return false, so the file counts as kept and
      // the folder is not reported emptied.
      if (Remove(H, t, name.Source, name.Ext)) {
        ++removed_here;
        run_.Ui().SetStatus(2, FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true,
                                           removed_));
      } else {
        ++kept_here;
      }
      if (failed_lost_) return false;
    }
    // Only a folder this synchronisation emptied goes: the copy of an empty
    // source folder stays.
    return !is_root && (changed || removed_here > 0) && subdirs_left == 0 && kept_here == 0 &&
           removed_here == examined_here && failures_ == failures_before;
  }

  // Read by RunFtpSync: files examined, files removed or renamed aside, and failures counted by
  // Fail.
  int examined_ = 0, removed_ = 0, failures_ = 0;
  bool failed_lost_ = false;

 private:
  // Folders of security copies are never synchronised nor removed: they
  // hold what earlier runs kept (folders renamed aside by this
  // synchronisation too).
  bool IsSecurityDir(const std::string& name) const {
    // With DirMode set, names starting with sync_name_ match; with KeepSync any name starting with
    // the sync prefix matches; backup-copy folders match by BakSec's prefix. An empty prefix
    // matches nothing.
    const TSecSettings& sync = task_.SyncSec;
    if (!sync.DirPrefix.empty()) {
      if (sync.DirMode != sdNone && MatchesMask(name, sync_name_ + "*")) return true;
      if (task_.KeepSync && MatchesMask(name, sync.DirPrefix + "*")) return true;
    }
    const TSecSettings& bak = task_.BakSec;
    return bak.DirMode != sdNone && !bak.DirPrefix.empty() && MatchesMask(name, bak.DirPrefix + "*");
  }

  // Every failure is counted; a dropped connection also breaks the run and ends the whole walk.
  void Fail(const std::string& text) {
    run_.Log.WriteErrorToLog(2, "S", text, ftp_.IndyError(), std::string());
    ++failures_;
    if (!ftp_.Connected()) {
      run_.Log.WriteErrorToLog("S", _("FTP connection lost!"));
      run_.BuStatus = bsBroken;
      failed_lost_ = true;
    }
  }

  // A folder whose files all went: removed from the server.
  bool RemoveEmptiedDir(const std::string& H, const std::string& d) {
    // H is entered before and after DirFiles, so DeleteDir names d relative to H; a folder still
    // holding files stays.
    if (!run_.EnterFtpPath(H)) return false;
    if (ftp_.DirFiles(d) != 0 || !run_.EnterFtpPath(H)) return false;
    if (!ftp_.DeleteDir(d)) {
      Fail(Format(_("Error deleting directory: \"%s\""), {H + "/" + d}));
      return false;
    }
    run_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {H + "/" + d}));
    return true;
  }

  // The copy of a source folder that is gone (or that the selection no
  // longer takes): renamed aside with "During synchronization", else
  // deleted with its tree. True when it is gone from H.
  bool RemoveOrphanDir(const std::string& H, const std::string& rel, const std::string& d) {
    const std::string shown = rel.empty() ? d : rel + "/" + d;
    if (!run_.EnterFtpPath(H)) {
      Fail(_("Error changing to subdirectory on FTP server: ") + H);
      return false;
    }
    // The file count goes into examined_, and into removed_ only after a successful rename aside.
    const int files = ftp_.DirFiles(d);
    if (!run_.EnterFtpPath(H)) {
      Fail(_("Error changing to subdirectory on FTP server: ") + H);
      return false;
    }
    examined_ += files;
    if (task_.KeepSync) {
      const TSecSettings& sec = task_.SyncSec;
      // Prefix, name and the current time's suffix; if that equals d, there is no name of its own
      // and the folder stays.
      const std::string target = sec.DirPrefix + d + ExpandSyncDirSuffix(sec.DirSuffix, LocalDateTimeToFileTime(Now()));
      if (target == d) return false;  // no name of its own: it stays
      TDirectoryList dirs;
      // An earlier aside copy with the same name is deleted first; a failure there is logged but
      // not counted in failures_.
      if (ftp_.GetDirList(dirs) && dirs.IndexOf(target) >= 0) {
        int deleted = 0;
        if (!ftp_.DeleteTree(target, true, deleted) || !run_.EnterFtpPath(H)) {
          run_.Log.WriteErrorToLog(2, "S", Format(_("Error deleting directory: \"%s\""), {H + "/" + target}),
                                   ftp_.IndyError(), std::string());
          run_.EnterFtpPath(H);
          return false;
        }
      }
      if (!ftp_.RenameFile(d, target, true)) {
        Fail(Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("Directory"), shown, target}));
        return false;
      }
      removed_ += files;
      run_.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("Directory"), shown, target}) +
                                 GetFileCountText(files, true));
      return true;
    }
    int deleted = 0;
    // Without KeepSync the tree is deleted, and deleted is added even when the deletion stopped
    // partway.
    const bool ok = ftp_.DeleteTree(d, true, deleted);
    removed_ += deleted;
    if (!ok) {
      Fail(Format(_("Error deleting directory: \"%s\""), {H + "/" + d}));
      run_.EnterFtpPath(H);
      return false;
    }
    const std::string line = Format(_("Directory was deleted: \"%s\""), {shown}) + GetFileCountText(deleted, true);
    if (run_.Log.CurrentLogMode() >= 3)
      run_.Log.WriteToLog(3, "     -> " + line);
    else
      run_.Log.WriteToLog(2, "      " + line);
    return true;
  }

  // Returns true only when the file left H, by deletion or by a rename into the sync folder; a
  // rename in place returns false.
  bool Remove(const std::string& H, const std::string& t, const std::string& src, const std::string& x) {
    if (task_.KeepSync) {
      const TSecSettings& sec = task_.SyncSec;
      std::string target_dir = H;
      if (sec.DirMode != sdNone) {
        target_dir = H + "/" + sync_name_;
        if (!run_.EnterFtpPath(target_dir)) {
          Fail(Format(_("Could not create directory: \"%s\""), {target_dir}));
          run_.EnterFtpPath(H);
          return false;
        }
      }
      const TDateTime when = ftp_.GetTimeStamp(t, false);
      // The copy name carries the remote file's own timestamp.
      const std::string copy = MakeSyncCopyName(src, sec.FileSuffix, DateTimeToFileTime(when)) + x;
      if (target_dir != H) {
        // In the sync folder an older copy of the same name goes first; then H is entered again,
        // because the rename is issued from H with the relative target sync_name_/copy.
        if (ftp_.GetFileList() && ftp_.FileList().IndexOf(copy) >= 0 && !ftp_.DeleteFile(copy, true)) {
          Fail(Format(_("Error deleting file: \"%s\""), {target_dir + "/" + copy}));
          run_.EnterFtpPath(H);
          return false;
        }
        if (!run_.EnterFtpPath(H)) {
          Fail(_("Error changing to subdirectory on FTP server: ") + H);
          return false;
        }
      } else {
        // A copy name equal to the file name means no rename: the file stays.
        if (copy == t) return false;
        // In place, a conflicting older copy is deleted and the result is ignored.
        if (ftp_.FileList().IndexOf(copy) >= 0) ftp_.DeleteFile(copy, true);
      }
      const std::string to = target_dir == H ? copy : sync_name_ + "/" + copy;
      if (!ftp_.RenameFile(t, to, true)) {
        Fail(Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), t, to}));
        return false;
      }
      run_.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("File"), t, to}));
      ++removed_;
      // Re-read so that later lookups in this folder see the rename.
      ftp_.GetFileList();
      return target_dir != H;
    }
    if (!ftp_.DeleteFile(t, true)) {
      Fail(Format(_("Error deleting file: \"%s\""), {H + "/" + t}));
      return false;
    }
    run_.Log.WriteToLog(2, "      " + Format(_("File was deleted: \"%s\""), {H + "/" + t}));
    ++removed_;
    return true;
  }

  TBackupRun& run_;
  const TBackupTaskData& task_;
  TExtensionList& list_;
  TExtFtp& ftp_;
  std::string src_root_, dest_root_, sync_name_;
};

}  // namespace

// Returns false when the source cannot be read, in which case nothing is touched, or when any
// failure was counted; failures add to Totals.Errors and set SyncErrors.
bool RunFtpSync(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir, const std::string& DestDir,
                bool Interactive) {
  if (!SyncSourceReadable(Run, SourceDir, Interactive)) return false;
  Run.Mail1("  ->  " + _("Synchronize") + ": " + DestDir);
  Run.Ui().SetPrompt(_("is being synchronized"), DestDir);
  TFtpSyncWalk walk(Run, List, SourceDir, DestDir);
  walk.Walk(std::string(), false, false);
  // SyncCount is overwritten with this walk's count, not added to.
  List.SyncCount = static_cast<uint32_t>(walk.examined_);
  Run.Totals.SyncDeleted += walk.removed_;
  Run.Mail1("    => " + _("Status: ") +
            FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, walk.removed_));
  const bool ok = walk.failures_ == 0;
  if (!ok) {
    Run.Mail1("  *** " + _("Warning: There were errors during synchronization!"));
    Run.Totals.Errors += walk.failures_;
    Run.SyncErrors = true;
  }
  return ok;
}

}  // namespace sv
