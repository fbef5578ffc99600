// TBackupRun: one source folder backed up to the FTP server: clearing its
// remote folder, the walk (the same as for a local destination, with the
// destination steps of ftp_dest_files.cpp), synchronisation and the empty
// folders at the end.
#include <algorithm>

#include "backup/run/backup_run.h"
#include "backup/run/dest_folders.h"
#include "backup/run/ftp_dest_sync.h"
#include "foundation/file_attributes.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"

namespace sv {

bool TBackupRun::BackupFtpFolder(TExtensionList& entry, const TSourcePlace& place, const std::string& dest_dir,
                                 bool interactive) {
  const TBackupTaskData& task = form_.Task;
  const std::string remote = RemovePathDelimiters(dest_dir);
  // Clearing skips zip runs and the run's working folder itself; both paths are compared after
  // RemovePathDelimiters, so a trailing delimiter on either side does not make them differ.
  if (ClearDest && !ZipRun && remote != RemovePathDelimiters(FtpWorkDir)) {
    ui_.SetPrompt(_("is being deleted"), remote);
    int deleted = 0;
    bool ok = true;
    // If the folder cannot be entered, nothing is deleted: deleted stays 0 and ok stays true, so
    // no error is counted here, and the entry below reports the folder instead.
    if (EnterFtpPath(remote)) {
      // The folder's contents go; the folder itself is entered again below.
      ok = Ftp->DeleteTree(std::string(), false, deleted);
    }
    Totals.DeletedFiles += deleted;
    ReportClearedContents(*this, remote, deleted);
    if (!ok) {
      const std::string text = Format(_("Error deleting contents of directory: \"%s\""), {remote});
      MailBody.push_back("  *** " + text);
      Log.WriteErrorToLog("B", text, Ftp->IndyError(), std::string());
      ++Totals.Errors;
    }
  }
  uint32_t attr = faDirectory;
  TFileTimestamps times;
  // A stop requested while clearing ends this folder before the walk; the cancel reaches the
  // caller through BuStatus, not through the return value.
  if (ui_.Stopped()) {
    BuStatus = ui_.CancelAll() ? bsCancelAll : bsCanceled;
    return true;
  }
  // With EmptyDirs the folder is not entered, and so not created, here; EnterFtpDir skips the
  // entry in the same case.
  if (!task.EmptyDirs && !EnterFtpPath(remote)) {
    Log.WriteErrorToLog("B", _("Error changing to subdirectory on FTP server: ") + remote, Ftp->IndyError(), std::string());
    ++Totals.Errors;
    return true;
  }
  if (!task.EmptyDirs) Log.WriteToLog(3, "      " + Format(_("Current FTP directory: \"%s\""), {remote}));
  CurDestRoot = remote;
  // Synchronisation is off after a clear, since nothing is left to compare. SyncBefore decides
  // whether stale remote files go before or after the upload walk.
  const bool sync = SyncAllowed && !ClearDest;
  const std::string source_dir = AddPathDelimiter(place.Resolved);
  if (sync && task.SyncBefore) RunFtpSync(*this, entry, source_dir, remote, interactive);
  CurDir = remote;
  BackupFolderData(entry, source_dir, dest_dir, attr, times, interactive);
  if (sync && !task.SyncBefore && BuStatus == bsOK) RunFtpSync(*this, entry, source_dir, remote, interactive);
  // Empty folders are pruned only for modes below dmZipTask and never at the working folder
  // itself; the callback stops DeleteEmptyDirs as soon as the run breaks or the user stops.
  if (BuStatus == bsOK && task.EmptyDirs && task.DestMode < dmZipTask && remote != FtpWorkDir &&
      EnterFtpPath(remote)) {
    ui_.SetPrompt(_("Deleting empty directories"), remote);
    Log.WriteToLog(2, "   => " + _("Deleting empty directories"));
    int count = 0;
    Ftp->DeleteEmptyDirs(std::string(), false, count, [this] { return BuStatus != bsOK || ui_.Stopped(); });
    Log.WriteToLog(3, "      " + FormatCount(_("No directory deleted"), _("1 directory deleted"),
                                            _("%u directories deleted"), true, count));
  }
  // Leaves the client in the working folder, so the next source folder and FtpAfterAllFolders
  // start from a known place.
  if (BuStatus == bsOK && !Ftp->ChangeToDir(FtpWorkDir)) {
    Log.WriteErrorToLog("B", _("Error changing to subdirectory on FTP server: ") + FtpWorkDir, Ftp->IndyError(), std::string());
    ++Totals.Errors;
  }
  // Always true: errors are counted in Totals, and a cancel or a broken run is signalled through
  // BuStatus.
  return true;
}

}  // namespace sv
