// RunFtpSync: the synchronisation walk over a remote destination folder.
#include "backup/run/ftp_dest_sync.h"

#include <algorithm>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/copy_temp_names.h"
#include "backup/run/dest_sync.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/sync_copy_names.h"
#include "foundation/file_times.h"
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

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

class TFtpSyncWalk {
 public:
  TFtpSyncWalk(TBackupRun& run, TExtensionList& list, const std::string& source_root, const std::string& dest_root)
      : run_(run), task_(run.Form().Task), list_(list), ftp_(*run.Ftp), src_root_(AddPathDelimiter(source_root)),
        dest_root_(dest_root) {
    const TSvSecCopySettings& g = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
    sync_name_ = task_.SyncSec.DirPrefix + (task_.SyncSec.DirMode != sdNone ? g.SyncSuffix : std::string());
    bak_mask_ = task_.BakSec.FileSuffix.empty() && task_.BakSec.DirMode == sdNone ? g.BakSuffix
                                                                                  : task_.BakSec.FileSuffix;
  }

  // The remote folder dest_root_/rel and what lies below it.
  void Walk(const std::string& rel, bool all_orphans) {
    if (failed_lost_ || run_.Ui().Stopped()) return;
    const std::string H = rel.empty() ? dest_root_ : dest_root_ + "/" + rel;
    const std::string S = src_root_ + (rel.empty() ? std::string() : AddPathDelimiter(rel));
    if (!run_.EnterFtpPath(H)) {
      Fail(_("Error changing to subdirectory on FTP server: ") + H);
      return;
    }
    TDirectoryList dirs;
    if (!ftp_.GetDirList(dirs) || !ftp_.GetFileList()) {
      Fail(Format(_("Error reading directory list from FTP server - directory: %s"), {H}));
      return;
    }
    std::vector<std::string> files;
    for (int i = 0; i < ftp_.FileList().Count(); ++i) files.push_back(ftp_.FileList().Names(i));
    run_.Log.WriteToLog(3, "      " + Format(_("Scanning FTP subdirectory: \"%s\""), {H}));
    for (const std::string& t : files) {
      if (run_.Ui().Stopped()) return;
      if (t == "$TimeStamp.svu" || t == "VssBackupDoc.xml" || EndsWithNoCase(t, ".svlink") ||
          IsReservedTempName(t))
        continue;
      ++examined_;
      run_.Log.WriteToLog(3, "      " + Format(_("File at FTP destination is being examined: \"%s\""),
                                             {H + "/" + t}));
      std::string src = t;
      std::string x;
      for (const char* ext : {".zip", ".gze", ".gz", ".enc"}) {
        const bool form = (std::string(ext) == ".zip" && task_.CompressAsZip) ||
                          ((std::string(ext) == ".gz" || std::string(ext) == ".gze") && task_.Compress) ||
                          (std::string(ext) == ".enc" && task_.Encrypt);
        if (form && EndsWithNoCase(t, ext) && t.size() > std::string(ext).size()) {
          src = t.substr(0, t.size() - std::string(ext).size());
          x = ext;
          break;
        }
      }
      // A security copy of the backup stands for its file: it stays while the file's source does.
      if (task_.KeepBak && HasBakSuffix(src, bak_mask_, true)) src = RemoveBakSuffix(src, bak_mask_);
      if (task_.KeepSync && task_.SyncSec.DirMode == sdNone &&
          !IsNotSyncCopy(t, task_.SyncSec.FileSuffix, x == ".zip", x == ".gz" || x == ".gze", x == ".enc"))
        continue;
      if (!all_orphans && XlFileExists(S + src, false)) continue;
      Remove(H, t, src, x);
    }
    for (int i = 0; i < dirs.Count(); ++i) {
      const std::string& d = dirs.Names(i);
      if (IsSecurityDir(d)) continue;
      const std::string sub = rel.empty() ? d : rel + "/" + d;
      const bool orphan = all_orphans || !XlDirectoryExists(S + d, false);
      Walk(sub, orphan);
      if (failed_lost_) return;
      if (orphan && run_.EnterFtpPath(H) && ftp_.DirFiles(d) == 0 && ftp_.DeleteDir(d))
        run_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {H + "/" + d}));
    }
  }

  int examined_ = 0, removed_ = 0, failures_ = 0;
  bool failed_lost_ = false;

 private:
  bool IsSecurityDir(const std::string& name) const {
    const TSecSettings& sync = task_.SyncSec;
    if (!sync.DirPrefix.empty() && sync.DirMode != sdNone && MatchesMask(name, sync_name_ + "*")) return true;
    const TSecSettings& bak = task_.BakSec;
    return bak.DirMode != sdNone && !bak.DirPrefix.empty() && MatchesMask(name, bak.DirPrefix + "*");
  }

  void Fail(const std::string& text) {
    run_.Log.WriteErrorToLog(2, "S", text, ftp_.IndyError(), std::string());
    ++failures_;
    if (!ftp_.Connected()) {
      run_.Log.WriteErrorToLog("S", _("FTP connection lost!"));
      run_.BuStatus = bsBroken;
      failed_lost_ = true;
    }
  }

  void Remove(const std::string& H, const std::string& t, const std::string& src, const std::string& x) {
    if (task_.KeepSync) {
      const TSecSettings& sec = task_.SyncSec;
      std::string target_dir = H;
      if (sec.DirMode != sdNone) {
        target_dir = H + "/" + sync_name_;
        if (!run_.EnterFtpPath(target_dir)) {
          Fail(Format(_("Could not create directory: \"%s\""), {target_dir}));
          run_.EnterFtpPath(H);
          return;
        }
      }
      const TDateTime when = ftp_.GetTimeStamp(t, false);
      const std::string copy = MakeSyncCopyName(src, sec.FileSuffix, DateTimeToFileTime(when)) + x;
      if (target_dir != H) {
        if (ftp_.GetFileList() && ftp_.FileList().IndexOf(copy) >= 0 && !ftp_.DeleteFile(copy, true)) {
          Fail(Format(_("Error deleting file: \"%s\""), {target_dir + "/" + copy}));
          run_.EnterFtpPath(H);
          return;
        }
        if (!run_.EnterFtpPath(H)) return Fail(_("Error changing to subdirectory on FTP server: ") + H);
      } else {
        if (copy == t) return;
        if (ftp_.FileList().IndexOf(copy) >= 0) ftp_.DeleteFile(copy, true);
      }
      const std::string to = target_dir == H ? copy : sync_name_ + "/" + copy;
      if (!ftp_.RenameFile(t, to, true))
        return Fail(Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), t, to}));
      run_.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("File"), t, to}));
      ++removed_;
      ftp_.GetFileList();
      return;
    }
    if (!ftp_.DeleteFile(t, true)) return Fail(Format(_("Error deleting file: \"%s\""), {H + "/" + t}));
    run_.Log.WriteToLog(2, "      " + Format(_("File was deleted: \"%s\""), {H + "/" + t}));
    ++removed_;
  }

  TBackupRun& run_;
  const TBackupTaskData& task_;
  TExtensionList& list_;
  TExtFtp& ftp_;
  std::string src_root_, dest_root_, sync_name_, bak_mask_;
};

}  // namespace

bool RunFtpSync(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir, const std::string& DestDir,
                bool Interactive) {
  if (!SyncSourceReadable(Run, SourceDir, Interactive)) return false;
  Run.Mail1("  ->  " + _("Synchronize") + ": " + DestDir);
  Run.Ui().SetPrompt(_("is being synchronized"), DestDir);
  TFtpSyncWalk walk(Run, List, SourceDir, DestDir);
  walk.Walk(std::string(), false);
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
