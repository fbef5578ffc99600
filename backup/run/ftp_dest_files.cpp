// TBackupRun: the destination steps of the directory walk on an FTP server.
// Each folder's remote counterpart is entered by its absolute path before
// anything is written or deleted there; each file is decided from the
// remote listing, uploaded under a reserved temporary name and renamed into
// place once the upload (and its verification) succeeded, so that no name
// on the server ever stands for a partial file.
#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "backup/run/backup_run.h"
#include "backup/run/copy_temp_names.h"
#include "backup/run/dir_walk.h"
#include "backup/run/directory_backup.h"
#include "backup/tasks/security_copy_names.h"
#include "foundation/bu_consts.h"
#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "foundation/shared_texts.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ext_ftp.h"
#include "net/ftp_copy_threads.h"

namespace sv {

namespace {

// Reason byte of a lost connection in a worker's code (283 & 0xFF).
constexpr int kReasonClosed = 27;
// Zero is success; any other code whose low byte is kReasonClosed counts as a dropped connection
// whatever its higher bits, e.g. 539 & 0xFF is also 27.
bool IsConnectionLoss(int code) { return code != 0 && (code & 0xFF) == kReasonClosed; }

// Parent of an absolute remote path: "/a/b" gives "/a", while "/a" (slash at 0) and a name without
// a slash both give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}


// A lost connection that the client could not mend stops the run.
void NoteLostConnection(TBackupRun& run, TExtFtp& ftp) {
  // Only a connection that is really down breaks the run; a refusal on a live connection leaves
  // BuStatus unchanged.
  if (!ftp.Connected()) run.BuStatus = bsBroken;
}

}  // namespace

// Excluded folders and EmptyDirs tasks skip the entry, so no empty remote folder is created ahead
// of any file; ListFtpDir enters, and if needed creates, the folder later. False means the folder
// could not be entered.
bool TBackupRun::EnterFtpDir(const TDirWalk& W, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  if (!W.Included || task.EmptyDirs) return true;
  if (EnterFtpPath(W.DestDir)) return true;
  Log.WriteErrorToLog("B", _("Error changing to subdirectory on FTP server: ") + W.DestDir, Ftp->IndyError(), std::string());
  ++C.Errors;
  NoteLostConnection(*this, *Ftp);
  return false;
}

bool TBackupRun::ListFtpDir(const TDirWalk& W, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  // The sub-folders were walked first: the client is somewhere below.
  if (!EnterFtpPath(W.DestDir)) {
    Log.WriteErrorToLog("B", _("Error changing to subdirectory on FTP server: ") + W.DestDir, Ftp->IndyError(), std::string());
    ++C.Errors;
    NoteLostConnection(*this, *Ftp);
    return false;
  }
  // A failed listing stops the whole run, since every later upload decision in this folder reads
  // this listing.
  if (!Ftp->GetFileList()) {
    Log.WriteErrorToLog("B", _("FTP connection lost!"), Ftp->IndyError(), std::string());
    ++C.Errors;
    BuStatus = bsBroken;
    return false;
  }
  Log.WriteToLog(3, "      " + Format(_("Current FTP directory: \"%s\""), {W.DestDir}));
  // Uploads a killed run left under their temporary names.
  std::set<std::string> keep;
  // Target names of this folder's own files are kept out of the cleanup, so a file whose target
  // name looks like a reserved temporary name is not deleted.
  for (const TDirEntry& f : W.Files) keep.insert(TargetName(f.Name, task));
  std::vector<std::string> leftovers;
  for (int i = 0; i < Ftp->FileList().Count(); ++i) {
    const std::string& name = Ftp->FileList().Names(i);
    // Names are collected first and deleted afterwards, so no deletion runs while FileList() is
    // being iterated.
    if (IsReservedTempName(name) && !keep.count(name)) leftovers.push_back(name);
  }
  int removed = 0;
  for (const std::string& name : leftovers)
    if (Ftp->DeleteFile(name, true)) ++removed;
  if (removed > 0) {
    Log.WriteToLog(3, "      " + Format(_("Temporary files of an interrupted run were deleted: %s"),
                                       {std::to_string(removed)}));
    // Re-read so that DExist in BackupFtpFile does not see the removed names.
    Ftp->GetFileList();
  }
  return true;
}

int TBackupRun::RunFtpUpload(const std::string& Source, const std::string& Dir, const std::string& Name,
                             TEncryption* Enc, TCopyOptions Options) {
  // The upload runs on a worker thread while this thread polls every 50 ms, pumping messages and
  // passing a user stop to the worker once; the worker's error code, 0 on success, is returned.
  TWriteFtpThread worker(*Ftp, Source, Dir, Name, Enc, Options, form_.Task.TaskBufferSize, CopyPriority);
  worker.Start();
  while (!worker.WaitFor(std::chrono::milliseconds(50))) {
    ProcessMessages();
    if (ui_.Stopped() && !worker.Cancelled()) worker.CancelThread();
  }
  return worker.ErrorCode();
}

// At most two attempts: the second follows only a connection loss that was not a user stop, after
// a 2 second pause, a reconnect and a fresh entry of Dir by its absolute path.
int TBackupRun::UploadFtpFile(const TCopyProps& Props, const std::string& Dir, bool Compress) {
  const TBackupTaskData& task = form_.Task;
  TCopyOptions options = 0;
  if (Compress) options |= CopyOptionBit(coCompress);
  if (task.CompressAsZip) options |= CopyOptionBit(coZipCompress);
  if (task.Verify) options |= CopyOptionBit(coVerify);
  int code = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      Log.WriteToLog(3, "   => " + _("FTP connection broken - try to reconnect") + " (" +
                            TimeStampToText(Now()) + ")");
      // If the reconnect or the entry fails, feClosed is returned and no second upload is made.
      if (!Ftp->ReConnect(Dir, true, false) || !EnterFtpPath(Dir)) return feClosed;
      // What the broken attempt left goes first.
      Ftp->DeleteFile(Props.TName, true);
      Log.WriteToLog(3, "   => " + Format(_("Current FTP directory: \"%s\""), {Dir}));
    } else if (!EnterFtpPath(Dir)) {
      // A failed entry on a live connection is a write error; on a dropped connection it counts as
      // a closed one.
      return Ftp->Connected() ? feWrite : feClosed;
    }
    code = RunFtpUpload(Props.RName, Dir, Props.TName, Encryption.get(), options);
    // Any result other than a connection loss, or a user stop, ends the loop; a loss on the second
    // attempt is returned as it is.
    if (!IsConnectionLoss(code) || ui_.Stopped()) break;
  }
  return code;
}

// Moves the remote Name+Ext aside before the new upload takes its name: to a single copy, into a
// numbered history, or into a security sub-folder. It returns true only when the old file was
// renamed away; on false the caller leaves the upload under its temporary name.
bool TBackupRun::KeepReplacedFtpVersion(const std::string& Dir, const std::string& Name, const std::string& Ext,
                                        TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  const TSecSettings& sec = task.BakSec;
  Ftp->SetValidDirectoryListing(false);
  std::string suffix;
  // A task suffix wins; without one, the program-wide BakSuffix applies only when copies stay in
  // the same folder. With a sub-folder and no suffix, the copy keeps the plain name.
  if (!sec.FileSuffix.empty()) suffix = ExpandBakFileSuffix(sec.FileSuffix, LocalDateTimeToFileTime(Now()));
  else if (sec.DirMode == sdNone) suffix = ExpandBakFileSuffix(TSuiteGlobals::Current().ProgramSettings.SecCopySettings.BakSuffix,
                                                               LocalDateTimeToFileTime(Now()));
  std::string sec_dir = Dir;
  if (sec.DirMode != sdNone) {
    const std::string sub = AddPathDelimiter(Dir) + sec.DirPrefix + sec.DirSuffix;
    // A sub-folder that cannot be entered or created is counted as an error, and the copy falls
    // back to Dir itself.
    if (!EnterFtpPath(sub)) {
      Log.WriteErrorToLog("B", Format(_("Could not create directory: \"%s\""), {sub}), Ftp->IndyError(), std::string());
      ++C.Errors;
      if (!EnterFtpPath(Dir)) return false;
    } else {
      sec_dir = sub;
    }
  }
  // Number 0 gives the unnumbered suffix; a positive number is set into the suffix at the given
  // width. An empty suffix yields the plain Name+Ext.
  const auto copy_name = [&](int number, int digits) {
    const std::string s = number > 0 ? SetHistoryNumber(suffix, number, digits) : suffix;
    return s.empty() ? Name + Ext : BakCopyName(Name, s) + Ext;
  };
  std::string target;
  if (!Ftp->GetFileList()) {
    EnterFtpPath(Dir);
    return false;
  }
  const auto exists = [this](const std::string& n) { return Ftp->FileList().IndexOf(n) >= 0; };
  const auto remove = [&](const std::string& n) {
    if (Ftp->DeleteFile(n, true)) {
      Log.WriteToLog(3, "      " + Format(_("File was deleted: \"%s\""), {n}));
      Ftp->GetFileList();
      return true;
    }
    Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {n}), Ftp->IndyError(), std::string());
    ++C.Errors;
    return false;
  };
  const auto rename = [&](const std::string& from, const std::string& to) {
    if (Ftp->RenameFile(from, to, true)) {
      Log.WriteToLog(3, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("File"), from, to}));
      Ftp->GetFileList();
      return true;
    }
    Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), from, to}),
                        Ftp->IndyError(), std::string());
    ++C.Errors;
    return false;
  };
  // With MaxHist 0 or 1 there is one copy: an existing copy of that name is deleted first, and if
  // that fails the old version stays and false is returned.
  if (sec.MaxHist < 2) {
    target = copy_name(0, 0);
    if (exists(target) && !remove(target)) {
      EnterFtpPath(Dir);
      return false;
    }
  } else {
    // The numbered copies move one up, as in a local folder: copy k - 1 is
    // looked for in either width below ten (a history whose number of
    // versions changed has the other one), never onto itself.
    const int digits = HistoryDigits(sec.MaxHist);
    // With MaxHist 3, k=3 moves copy 2 to 3 and k=2 moves copy 1 to 2, which frees number 1 for
    // the replaced file.
    for (int k = sec.MaxHist; k >= 2; --k) {
      std::string older;
      for (int width : {1, 2}) {
        // For k above ten, k-1 is at least 10 and has no one-digit form.
        if (k > 10 && width == 1) continue;
        if (exists(copy_name(k - 1, width))) {
          older = copy_name(k - 1, width);
          break;
        }
      }
      if (older.empty()) continue;
      const std::string newer = copy_name(k, digits);
      if (newer == older) continue;
      // A copy already holding the newer name is deleted first; if that fails, this step is
      // skipped and the older copy stays.
      if (exists(newer) && !remove(newer)) continue;
      rename(older, newer);
    }
    // Copies past a lowered number of versions, in both widths.
    for (int n = std::max(sec.MaxHist + 1, 2); n <= 99; ++n)
      for (int width : {1, 2})
        if (!(width == 1 && n > 9) && exists(copy_name(n, width))) remove(copy_name(n, width));
    // The replaced file becomes copy number 1, at the current width.
    target = copy_name(1, digits);
    if (sec_dir == Dir && target == Name + Ext) target.clear();  // no name of its own
    // If copy 1 still exists and cannot be deleted, there is no target and the old file stays.
    if (!target.empty() && exists(target) && !remove(target)) target.clear();
    if (target.empty()) {
      EnterFtpPath(Dir);
      return false;
    }
  }
  // The rename is issued from Dir with a relative target, so Dir is entered again.
  if (sec_dir != Dir && !EnterFtpPath(Dir)) return false;
  if (sec_dir != Dir) {
    // The copy goes into the sub-folder: named from here, relative to it.
    return rename(Name + Ext, sec.DirPrefix + sec.DirSuffix + "/" + target);
  }
  if (target == Name + Ext) return false;  // no name of its own: it stays
  return rename(Name + Ext, target);
}

// A link is stored as a text file, named after the last component plus ".svlink", in its parent
// folder; the result is true only when Flush returns 0.
bool TBackupRun::WriteFtpLinkFile(const std::string& DestLinkDir, const std::string& Target, TReparseType Kind) {
  const std::string dir = ParentOf(DestLinkDir);
  // Without any slash, find_last_of gives npos, npos + 1 wraps to 0, and the whole string becomes
  // the name.
  const std::string name = DestLinkDir.substr(DestLinkDir.find_last_of('/') + 1) + ".svlink";
  if (!EnterFtpPath(dir)) return false;
  TMemoryStream stream;
  const std::string text = LinkFileContent(Target, Kind);
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.SetPosition(0);
  return Ftp->Flush(stream, name, false) == 0;
}

// Decides, uploads and renames one file. It returns false when the walk should stop:
// HandleCopyResult gave 1, or the run is no longer bsOK.
bool TBackupRun::BackupFtpFile(TDirWalk& W, const TDirEntry& F, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  TFileInfo info;
  std::string type;
  // Files that ReadSelectedFile rejects are neither counted nor allowed to stop the walk.
  if (!ReadSelectedFile(W, F, info, type)) return true;
  ++C.SelectedFiles;
  C.SelectedBytes += info.Size;
  const std::string rel_shown = W.RelDir.empty() ? F.Name : AddPathDelimiter(W.RelDir) + F.Name;
  const bool has_archive = (info.Attr & faArchive) != 0;
  // File types in AktNoComp are uploaded uncompressed, matched case-insensitively.
  bool compress = task.Compress;
  if (compress)
    for (const std::string& t : task.AktNoComp)
      if (SameText(t, type)) compress = false;
  const bool encrypt = Encryption != nullptr;
  const std::string name = TargetName(F.Name, task);
  std::string ext;
  // The extension marks the stored form, and the zip option overrides the others: compressed and
  // encrypted gives ".gze", encrypted only gives ".enc", and neither gives no extension.
  if (task.CompressAsZip) ext = ".zip";
  else if (compress && encrypt) ext = ".gze";
  else if (compress) ext = ".gz";
  else if (encrypt) ext = ".enc";
  TCopyProps props;
  props.SName = W.SrcDir + F.Name;
  props.RName = ReadPath(props.SName);
  props.DDir = W.DestDir;
  props.DName = AddPathDelimiter(W.DestDir) + name;
  props.EName = props.DName + ext;
  props.RelName = rel_shown;
  props.SInfo = info;
  props.CRatio = -1;
  const std::string remote_name = name + ext;
  // Returns true when ClaimTargetName refuses, so the file is skipped without stopping the walk.
  if (!ClaimTargetName(W, props, C)) return true;
  // DExist comes from the listing ListFtpDir read for this folder, not from a new request.
  props.DExist = Ftp->FileList().IndexOf(remote_name) >= 0;
  const bool plain = ext.empty();
  // The decision, by the remote listing.
  bool copy = true;
  TCopyReason reason = crMissing;
  TDateTime remote_time = 0;
  // In archive-bit mode an existing copy is replaced only when the bit is set; a missing one is
  // uploaded even without the bit, unless OnlyArch or ClearDest is set.
  if (UseArch) {
    reason = crArchiveBit;
    if (props.DExist) copy = has_archive;
    else copy = has_archive || !(task.OnlyArch || ClearDest);
  } else if (props.DExist) {
    // Mode 3 decides by CheckSize alone and never re-copies a packed file. When CheckTimeStamp
    // returns 2, only mode 2 consults CheckSize. Otherwise mode 0 copies on results 0 or 1, and
    // every other mode copies.
    const int check = Ftp->CheckTimeStamp(remote_name, info.DateTime, task.DeltaTime, remote_time, false);
    if (task.CompareMode == 3) {
      // The size of a packed copy says nothing about its source.
      copy = plain && Ftp->CheckSize(remote_name, info.Size);
      reason = crSize;
    } else if (check == 2) {
      copy = task.CompareMode == 2 && plain && Ftp->CheckSize(remote_name, info.Size);
      reason = crSize;
    } else {
      copy = task.CompareMode == 0 ? (check == 0 || check == 1) : true;
      reason = crTime;
    }
  }
  Log.WriteToLog(3, "      " + Format(_("File at FTP destination is being examined: \"%s\""), {props.EName}));
  // A user stop also takes this branch: the file is logged as up to date and counted in the
  // progress without an upload.
  if (!copy || ui_.Stopped()) {
    if (Log.CurrentLogMode() >= lmVerbose) {
      if (reason == crArchiveBit) {
        Log.WriteToLog(3, "      " + Format(_("Skipped - archive bit not set at source: \"%s\""), {rel_shown}));
      } else {
        Log.WriteToLog(3, "      " + Format(_("File at destination is up to date: \"%s\""), {rel_shown}) + " (" +
                              FormatSizeText(info.Size) + ")");
        Log.WriteToLog(3, std::string(9, ' ') + " " + AttrToLetters(int32_t(info.Attr)) + " " +
                              TimeStampToText(info.DateTime) + " <-> " + TimeStampToText(remote_time));
      }
    } else if (Log.CurrentLogMode() == lmLong && Log.ShowsDetails()) {
      Log.WriteToLog(lmLong, "      * " + Format(_("File at destination is up to date: \"%s\""), {rel_shown}) +
                                 " (" + FormatSizeText(info.Size) + ")");
    }
    UpdateTotalProgress(C);
    return true;
  }
  // Every upload goes to a reserved name first and is renamed into place.
  props.TName = ReservedTempName(props.EName).substr(W.DestDir.size() + 1);
  if (Log.CurrentLogMode() >= lmVerbose) {
    TCopyDecision decision;
    decision.Copy = true;
    decision.Reason = reason;
    props.LwTime = DateTimeToFileTime(remote_time);
    LogCopyStart(props, decision, compress, encrypt);
  }
  ui_.SetPrompt(_("is being copied"), props.SName);
  // The other forms of the file go (a copy in another form is outdated).
  for (const char* other : {"", ".gz", ".gze", ".enc", ".zip"})
    if (ext != other) Ftp->DeleteExistingFile(name + other);
  int code = UploadFtpFile(props, W.DestDir, compress);
  if (IsConnectionLoss(code)) Log.WriteErrorToLog("B", _("FTP connection lost!"), Ftp->IndyError(), std::string());
  bool in_place = false;
  // The rename is attempted for code 0 and for codes with bit 0x200 set, after the folder is
  // entered again by its absolute path.
  if ((code == 0 || (code & 0x200)) && EnterFtpPath(W.DestDir)) {
    bool make_room = true;
    // With KeepBak the existing copy must be moved aside first; if that fails, no rename happens
    // and the temporary upload is deleted below.
    if (props.DExist && task.KeepBak)
      make_room = KeepReplacedFtpVersion(W.DestDir, name, ext, C);
    if (make_room) {
      // A rename onto an existing name replaces it on most servers; the
      // others get the old copy deleted first.
      in_place = Ftp->RenameFile(props.TName, remote_name, true);
      if (!in_place && Ftp->Connected() && Ftp->FtpFileExists(remote_name) && Ftp->DeleteFile(remote_name, true))
        in_place = Ftp->RenameFile(props.TName, remote_name, true);
    }
    if (in_place) {
      Log.WriteToLog(3, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("File"), props.TName, remote_name}));
      // The timestamp is checked only in time-compare mode without the archive bit; a failure is
      // logged only as a warning.
      const bool check_time = !UseArch && task.CompareMode == 0;
      if (!Ftp->SetTimeStampFromFile(props.RName, remote_name, check_time))
        Log.WriteErrorToLog(lmLong | lmWarnings, "B",
                            "   => " + GetCopyErrorText(4623, props.EName), Ftp->IndyError(), std::string());
    } else {
      Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), props.TName, remote_name}),
                          Ftp->IndyError(), std::string());
      // A failed rename turns a success code into 291, so HandleCopyResult does not see success.
      if (code == 0) code = 291;
    }
  }
  // Also reached when the upload failed or the folder could not be entered.
  if (!in_place) {
    if (code == 0) code = 291;
    props.ErrMsg = Ftp->IndyError();
    // Nothing of a failed upload stays behind (a later run would remove it
    // as a leftover, but the server should not keep it till then).
    if (Ftp->Connected() && EnterFtpPath(W.DestDir) && Ftp->FtpFileExists(props.TName) &&
        !Ftp->DeleteFile(props.TName, true))
      Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {props.TName}), Ftp->IndyError(), std::string());
  }
  // HandleCopyResult gets fcCopied on success, otherwise the raw code.
  const int result = HandleCopyResult(code == 0 ? fcCopied : code, props, C, W.Interactive, W.SourceRoot);
  // A lost connection the client could not restore stops the run, after this file's result was
  // recorded.
  if (IsConnectionLoss(code) && !Ftp->Connected()) BuStatus = bsBroken;
  UpdateTotalProgress(C);
  return result != 1 && BuStatus == bsOK;
}

}  // namespace sv
