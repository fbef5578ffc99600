// The restore run over a backup on an FTP server: the remote tree is
// scanned folder by folder into the transfer list (each entry's source is
// its full remote path), confirmed like a local restore, and the selected
// files are downloaded by the FTP read worker, which unpacks and decrypts
// them into a temporary file beside the target and renames it only when
// the download checked out; link descriptions become links as in a local
// restore. No zip modes, security copies or synchronisation on the
// server.
#include <algorithm>
#include <cmath>

#include "engine/copy_result.h"
#include "foundation/destinations.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ext_ftp.h"
#include "net/ftp_connect.h"
#include "net/ftp_copy_threads.h"
#include "net/ftp_paths.h"
#include "tools/backup_location.h"
#include "tools/ftp_drive_folders.h"
#include "tools/restore_engine.h"
#include "tools/tool_task_common.h"
#include "tools/tool_ftp_connect.h"

namespace sv {

// Connection failures are reported and return brError before any restore state is touched. Once
// connected, a std::exception thrown from the run is caught here. It closes the progress window,
// is logged, sets exit state 4 and leaves the result at brError.
TBuResult TRestoreEngine::RunFtpTask(TInteraction IaMode, int wait) {
  std::string failure;
  ftp_ = ConnectToolFtp(ctx_, task_.FtpPar, IaMode, failure);
  if (!ftp_) {
    ReportStartFailure(failure, IaMode);
    return brError;
  }
  TBuResult result = brError;
  try {
    result = DoRestoreFtp(IaMode, wait);
  } catch (const std::exception& e) {
    ctx_.Ui().CloseProgressWindow();
    ctx_.Log.WriteToLog(1, "  *** " + _("Unexpected error") + " (" + e.what() + ")");
    ctx_.SetExitState(4);
    StatusText = _("Unexpected error");
  }
  // The disconnect runs after a normal run and after a caught std::exception alike. Resetting ftp_
  // leaves no session behind for later calls.
  ftp_->Disconnect();
  ftp_.reset();
  return result;
}

// Recursive scan of one remote folder. root is the remote base, T the local target folder, and Q
// the relative path ending in "/" ("" at the top). F is Q joined to root; TF is Q appended to T.
// For example, T "/home/u/" and Q "docs/" give TF "/home/u/docs/".
void TRestoreEngine::ScanFtpDir(const std::string& root, const std::string& T, const std::string& Q) {
  if (Stopped()) return;
  const std::string F = JoinRemotePath(root, RemovePathDelimiters(Q));
  const std::string TF = AddPathDelimiter(T) + Q;
  // A folder that cannot be entered is left out: its entries never get
  // the content of another folder.
  if (!ftp_->ChangeToDir(F)) return;
  // The top level gets the root line and a "." folder entry. Deeper folders get a sub-root header
  // only while nothing has been selected yet, then their own "./Q" entry.
  if (Q.empty()) {
    AddRoot(F, F, T);
    List.AddItem(".", ftDir, F, TF, 0, 0, 0, 0, 0, false, false, false, true);
  } else {
    if (Selected == 0) List.AddItem(ShortenPath(F, 50), ftSubRoot, F, TF, 0, 0);
    List.AddItem("./" + RemovePathDelimiters(Q), ftDir, F, TF, 0, 0, 0, 0, 0, false, false, false, true);
  }
  // Remembers this folder's entry: if no file entry follows it after the listing, it is turned
  // into ftEmpty below.
  const int dir_index = List.Count() - 1;
  ctx_.Ui().SetPrompt(_("Directory"), F);
  TFileList files;
  TDirectoryList dirs;
  // A failed listing returns before the subfolder pass, so nothing below this folder is scanned
  // either.
  if (!ftp_->GetFileList(files)) return;
  for (int i : files.NameOrder()) {
    if (Stopped()) return;
    const std::string& name = files.Names(i);
    if (IsBackupInfoFile(true, name)) continue;
    const bool link = IsLinkFile(name);
    if (link && !links_take_part_) continue;
    TStoredFile f;
    f.name = name;
    // No header is read over FTP, so the unpacked size is taken to be the listed size.
    f.size = f.usize = files.Objects(i).FSize;
    f.time = ListedUnixTime(files.Objects(i));
    if (link) {
      // A folder link the backup described: made again from its description.
      f.type = ftLink;
      f.name = StripExt(name, ".svlink");
    } else if (task_.UnpackGz() && (HasExt(name, ".gz") || HasExt(name, ".gze"))) {
      f.compressed = true;
      f.encrypted = HasExt(name, ".gze");
      f.name = StripExt(StripExt(name, ".gz"), ".gze");
    } else if (task_.UnpackZip() && HasExt(name, ".zip")) {
      f.compressed = f.zip = true;
      f.name = StripExt(name, ".zip");
    } else if (HasExt(name, ".enc")) {
      f.encrypted = true;
      f.name = StripExt(name, ".enc");
    }
    // Unlike the local scan there is no security-copy exception: a file outside the age range is
    // always dropped. So every candidate added here has age_ok true.
    const bool age_ok = MatchesVerifyAge(age_.Kind, f.time, age_.Limit);
    if (!PassesNameFilter(f.name) || !age_ok) continue;
    ++Found;
    // A link's target keeps the ".svlink" description name, but the overwrite rule checks the
    // link's own path without that ending.
    const std::string target = TF + (link ? name : f.name);
    if (!TakeByOverwriteRule(f.time, link ? StripExt(target, ".svlink") : target)) continue;
    // The source is the full remote path; DownloadFtpFile and ReadFtpLinkFile split it again into
    // folder and name.
    AddCandidate(f, JoinRemotePath(F, name), target, age_ok);
    ctx_.ProcessMessages();
  }
  ctx_.Ui().SetStatus(1, Format(_("Found: %s"), {std::to_string(Selected)}));
  if (dir_index == List.Count() - 1) List.SetFileType(dir_index, ftEmpty);
  // F is entered again before the folder listing is taken. A failure here skips only the
  // subfolders, not the files already added.
  if (Stopped() || !ftp_->ChangeToDir(F) || !ftp_->GetDirList(dirs)) return;
  // Depth-first, in the order SortedNames gives, with each subfolder's name and "/" appended to Q.
  for (const std::string& d : dirs.SortedNames()) {
    if (Stopped()) return;
    ScanFtpDir(root, T, Q + d + "/");
  }
}

// Resets everything left by an earlier run: decryption, cancel state, password, key mode and all
// counters. It then scans, asks for confirmation, writes the log header and restores.
TBuResult TRestoreEngine::DoRestoreFtp(TInteraction IaMode, int WtDel) {
  decryption_.reset();
  workers_.ResetCancel();
  crypt_pwd_.clear();
  key_mode_ = 0;
  Restored = Warnings = Errors = Deleted = 0;
  Skipped = Found = Selected = 0;
  const bool quiet = IsQuietInteraction(IaMode);
  const bool interactive = IaMode == iaPrompt;
  PrepareSelection();
  // There are only separate files on the server, so links depend on AllowJunctions alone and not
  // on a restore mode.
  links_take_part_ = task_.AllowJunctions;
  List.Clear();
  Targets.clear();
  ScanFailed = false;
  // Quiet runs pass -1 as the wait to StartRestoring and FinishRun instead of WtDel.
  const int wait = quiet ? -1 : WtDel;
  std::string root = ftp_->CurrentDir();
  // Makes the root absolute: "backup" becomes "/backup", and an empty current directory becomes
  // "/".
  if (root.empty() || root[0] != '/') root = "/" + root;
  if (!quiet) ctx_.ShowStatusWindow(_("Scanning directories"));
  // Without Origin there is a single target, DestDir. With Origin, a root that maps to a local
  // folder for the drive ident is one target. Otherwise each drive folder listed under root is
  // scanned into its own target.
  if (!task_.Origin) {
    Targets.push_back(AddPathDelimiter(task_.DestDir));
    ScanFtpDir(root, Targets.back(), std::string());
  } else {
    const std::string ident = CompleteDriveIdent(task_.DriveIdent);
    if (const std::string target = LocalFolderOfFtpPath(root, ident); !target.empty()) {
      List.AddItem("=> " + target, ftTarget, std::string(), std::string(), 0, 0);
      Targets.push_back(target);
      ScanFtpDir(root, target, std::string());
    } else {
      for (const auto& [folder, target] : ListFtpDriveFolders(*ftp_, root, ident)) {
        if (Stopped()) break;
        List.AddItem("=> " + target, ftTarget, std::string(), std::string(), 0, 0);
        Targets.push_back(target);
        ScanFtpDir(JoinRemotePath(root, folder), target, std::string());
      }
    }
  }
  if (!quiet) ctx_.CloseStatusWindow();
  // A stop during the scan ends with exit state 5 before any log is started.
  if (Stopped()) {
    ctx_.SetExitState(5);
    return brError;
  }
  const std::string dest_text = TargetText(80);
  const std::string url = MakeFtpUrl(task_.FtpPar, root);
  TConfirmRequest req;
  req.Mode = cmRestore;
  req.Context = cmNone;
  req.Base = url;
  req.DestText = dest_text;
  // The decision is asked even when nothing was selected; StartRestoring then acts on go.
  const bool go = DecideToRestore(interactive, req, false);

  start_time_ = Now();
  const std::string title = RJobName.empty() ? _("Restoring") : _("Restore task") + ": " + RJobName;
  ctx_.Log.BeginLog(start_time_, title);
  // The TLS line is written only when FtpSecurityLine gives it a level above 0.
  if (const TLogLine tls = FtpSecurityLine(task_.FtpPar, ftp_->TlsUse() != tuNoTls); tls.Level > 0)
    ctx_.Log.WriteToLog(tls.Level, tls.Text);
  ctx_.Log.WriteToLog(1, "  " + _("From: ") + url + " " + dest_text);
  const std::string selection = SelectionLine(age_.Text, task_.FilterMode, task_.FilterText);
  ctx_.Log.WriteToLog(1, selection);
  TBuResult ended = brOK;
  // When StartRestoring declines, the run returns the result it stored in ended.
  if (!StartRestoring(go, interactive, title, wait, ended)) return ended;
  ctx_.Log.WriteToLog(3, "   => " + Format(_("FTP root directory: \"%s\""), {AddPathDelimiter(root)}));
  // FinishRun still runs with no selected files, so the log and status are closed in every case
  // past this point.
  if (Selected > 0) RestoreFiles();
  return FinishRun(wait, false);
}

// Reads a link description into text. The path is split at the last "/": "/x/y/a.svlink" gives
// folder "/x/y" and name "a.svlink", while "/a.svlink" or a path without "/" gives folder "/". The
// size limit is checked against the listing before the download and against the received bytes
// after it. Fill returning non-zero, or a missing name, gives false.
bool TRestoreEngine::ReadFtpLinkFile(const std::string& remote, std::string& text) {
  // A description is a few lines: anything larger is no description of ours.
  constexpr int64_t kMaxLinkFileSize = 65536;
  const size_t slash = remote.rfind('/');
  const std::string dir = slash == std::string::npos || slash == 0 ? "/" : remote.substr(0, slash);
  const std::string name = slash == std::string::npos ? remote : remote.substr(slash + 1);
  if (!ftp_->ReConnect(dir, true, false) || !ftp_->ChangeToDir(dir) || !ftp_->GetFileList()) return false;
  const int index = ftp_->FileList().IndexOf(name);
  if (index < 0 || ftp_->FileList().Objects(index).FSize > kMaxLinkFileSize) return false;
  TMemoryStream stream;
  if (ftp_->Fill(name, stream) != 0 || stream.GetSize() > kMaxLinkFileSize) return false;
  text.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
  return true;
}

// Splits the source path the same way as ReadFtpLinkFile. A lost connection returns feClosed, with
// the FTP library's error text in sys_msg.
int TRestoreEngine::DownloadFtpFile(TFileTransferInfo& e, const std::string& dest, TEncryption* decryptor,
                                    bool compressed, std::string& sys_msg) {
  const size_t slash = e.FSource.rfind('/');
  const std::string dir = slash == std::string::npos || slash == 0 ? "/" : e.FSource.substr(0, slash);
  const std::string name = slash == std::string::npos ? e.FSource : e.FSource.substr(slash + 1);
  // The download happens only in the folder the entry was listed in.
  if (!ftp_->ReConnect(dir, true, false) || !ftp_->ChangeToDir(dir)) {
    ctx_.Ui().SetStatus(2, _("FTP connection lost!"));
    sys_msg = _("FTP connection lost!") + std::string(" (") + ftp_->IndyError() + ")";
    return feClosed;
  }
  // The buffer is never below 4096 bytes, whatever the settings hold.
  const int buffer = std::max(4096, TSuiteGlobals::Current().ProgramSettings.CopySettings.FTPBufferSize);
  // compressed together with ZipCompressed selects zip unpacking; compressed alone selects gz
  // unpacking.
  TReadFtpThread thread(*ftp_, name, dest, e.FSize, decryptor, compressed && !e.ZipCompressed,
                        compressed && e.ZipCompressed, buffer);
  thread.Overwrite = true;
  // The overwrite rule was already applied during the scan, so the thread neither checks times nor
  // refuses to overwrite.
  thread.CheckTime = false;
  thread.ResetArchiveBit = task_.ArchBit;
  int code = WaitForCopyThread(thread, sys_msg);
  if (code == 0) {
    // The header's time is the original file's; the listing's that of the stored copy.
    const int64_t t = thread.ModTime() != 0 ? static_cast<int64_t>(thread.ModTime())
                                            : std::llround((e.FTimeStamp - 25569.0) * 86400.0);
    if (t > 0 && SetFileWriteTime(dest, UnixTimeToFileTime(t), false) != 0) code = cwTimeStamp;
  }
  return code;
}

}  // namespace sv
