// Starting, waiting for and closing the pending copy of the backup run, and
// booking its result.
#include "backup/run/backup_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backup/run/copy_extras.h"
#include "backup/run/security_copies.h"
#include "backup/run/throttled_progress.h"
#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/speed_limit.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/process_messages.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/trash.h"
#include "foundation/translate.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"
#include "platform/win_errors.h"
#include "platform/time_source.h"

namespace sv {

namespace {

int64_t NowMs() { return static_cast<int64_t>(TimeSource::Current().TickCount()); }

std::string WithoutExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot);
}

// A copy is never more open than its source: it takes the source's
// permission bits and, when the run may, its owner and group.
int SetSourceMode(const std::string& source, const std::string& copy) {
  FileSystem& fs = FileSystem::Current();
  FileStat st;
  if (const int r = fs.Stat(source, true, &st)) return r;
  if (::geteuid() == 0)
    if (const int r = fs.Chown(copy, false, st.uid, st.gid)) return r;
  return fs.Chmod(copy, st.mode & 07777);
}

}  // namespace

// Another form of the file just copied may be the copy of another source
// of the folder ("x.gz" beside "x"): that one is never a leftover.
bool TBackupRun::IsCopyOfOtherSource(const std::string& other, const std::string& dname) const {
  const std::string base = other.substr(other.find_last_of('/') + 1);
  const std::string own = dname.substr(dname.find_last_of('/') + 1);
  return base != own && DirTargetNames.count(base) != 0;
}

std::shared_ptr<TSpeedLimit> TBackupRun::NewSpeedLimit() const {
  return std::make_shared<TSpeedLimit>(form_.Task.MaxRate, LimitClock, LimitSleep);
}

int DefaultCopyWorkers() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 2, 8);
}

void TBackupRun::StartCopy(TCopyProps& Props, bool Compress) {
  TInFlightCopy& copy = InFlight.emplace_back();
  Props.Compressed = Compress || form_.Task.CompressAsZip;
  // Only a file that is copied needs its times (an unchanged one is not
  // looked at again).
  if (!Props.Timestamps.Valid) GetFileTimestamps(Props.RName, false, true, Props.Timestamps);
  copy.Props = Props;
  copy.Compress = Compress;
  StartWorker(copy);
}

std::unique_ptr<TEncryption> TBackupRun::TakeEncryption() {
  if (!SpareEncryptions.empty()) {
    std::unique_ptr<TEncryption> spare = std::move(SpareEncryptions.back());
    SpareEncryptions.pop_back();
    return spare;
  }
  const TBackupTaskData& task = form_.Task;
  return std::make_unique<TEncryption>(ActPwd, form_.GetEncryptionMode(ActPwd), task.TaskBufferSize);
}

void TBackupRun::StartWorker(TInFlightCopy& copy) {
  const TBackupTaskData& task = form_.Task;
  TCopyOptions options = 0;
  if (copy.Compress) options |= CopyOptionBit(coCompress);
  if (task.CompressAsZip) options |= CopyOptionBit(coZipCompress);
  if (task.Verify) options |= CopyOptionBit(coVerify);
  if (task.NoWriteCache) options |= CopyOptionBit(coNoCache);
  if (task.ResetArchiveDest) options |= CopyOptionBit(coResetArchive);
  // Every worker has a cipher object of its own: several may run at once.
  if (Encryption && !copy.Encryption) copy.Encryption = TakeEncryption();
  copy.Props.CRatio = -1;
  copy.Props.ErrMsg.clear();
  copy.Worker = std::make_unique<TWinCopyThread>(copy.Props.RName, copy.Props.TName, copy.Encryption.get(),
                                                 options,
                                                 task.TaskBufferSize > 0 ? task.TaskBufferSize : 0x400000,
                                                 CopyPriority);
  copy.Worker->DestRights = 0600;
  // A small copy leaves its sync to the run, which makes many of them
  // durable at once, when many copies may wait to be closed (with only as
  // many as there are workers, the run would wait for each sync while the
  // workers stand still); a copy that is read back or kept out of the cache
  // syncs itself.
  copy.DeferredSync = CopyWindow() > static_cast<size_t>(CopyWorkers) && !task.Verify && !task.NoWriteCache &&
                      copy.Props.SInfo.Size <= kDeferredSyncMaxSize && MayDeferSync(copy.Props.DDir);
  copy.Durable = false;
  copy.SyncError = 0;
  copy.Worker->DeferSync = copy.DeferredSync;
  copy.Worker->SetTempDir(GetWorkTempDir());
  copy.Worker->VerifyDelay = TSuiteGlobals::Current().ProgramSettings.OtherSettings.MaxWaitTime;
  auto tick = copy.Tick;
  tick->store(NowMs());
  // Every report shows the copy alive, also while the speed limit holds it
  // back; a wait ends when the worker is cancelled.
  const TCopyThread* worker = copy.Worker.get();
  copy.Bytes->Clear();
  copy.Worker->SetOnProgress(CountingProgress(
      copy.Bytes, ThrottledProgress(NewSpeedLimit(), [worker] { return worker->Cancelled(); },
                                    [tick] { tick->store(NowMs()); })));
  copy.Worker->SetSizeHint(copy.Props.SInfo.Size);
  // A copy may wait for a free worker: its time runs from its start.
  copy.Worker->SetOnStart([tick] { tick->store(NowMs()); });
  // A copy started while the user holds the run starts held.
  if (PauseApplied) copy.Worker->SetPaused(true);
  copy.Worker->Start(&CopyPool);
}

void TBackupRun::RouteLogLines() {
  for (auto it = InFlight.rbegin(); it != InFlight.rend(); ++it) {
    if (it->Marked) {
      Log.SetLineSink(&it->After);
      return;
    }
  }
  Log.SetLineSink(nullptr);
}

void TBackupRun::CancelCopies(size_t from, bool forget) {
  for (size_t i = from; i < InFlight.size(); ++i) {
    if (TWinCopyThread* worker = InFlight[i].Worker.get()) {
      worker->SetPaused(false);
      worker->CancelThread();
    }
  }
  for (size_t i = from; i < InFlight.size(); ++i) {
    TInFlightCopy& copy = InFlight[i];
    if (!copy.Worker) continue;
    // A worker stuck in a system call (a hung share) is given up.
    if (!copy.Worker->WaitFor(std::chrono::milliseconds(5000))) {
      std::shared_ptr<TCopyThread> given_up(copy.Worker.release());
      TCopyThread::Abandon(given_up);
      if (copy.Encryption) RetiredEncryptions.push_back(std::move(copy.Encryption));
    }
    copy.Worker.reset();
    // The reserved name holds only what this copy wrote.
    XlDeleteFileIfExists(copy.Props.TName, true);
  }
  if (forget) {
    for (size_t i = from; i < InFlight.size(); ++i)
      if (InFlight[i].Encryption) SpareEncryptions.push_back(std::move(InFlight[i].Encryption));
    InFlight.erase(InFlight.begin() + static_cast<std::ptrdiff_t>(std::min(from, InFlight.size())),
                   InFlight.end());
    RouteLogLines();
  }
}

int TBackupRun::FinishCopy(TInFlightCopy& Copy) {
  TCopyProps& Props = Copy.Props;
  const int code = WaitForWorker(Copy);
  ui_.SetStepProgress(100);
  int result = CopyResultOf(code, Props);
  if ((code & 0x100) || (code & 0x80)) {
    DiscardFailedCopy(code, Props);
    return result;
  }
  if (result != fcCopied && !IsCopyWarning(result)) return result;
  if (!SetCopyProperties(Props)) result = fcWarning;
  return PutCopyInPlace(Props, result);
}

int TBackupRun::WaitForWorker(TInFlightCopy& Copy) {
  const TBackupTaskData& task = form_.Task;
  TCopyProps& Props = Copy.Props;
  int code = 0;
  const int64_t timeout_ms = int64_t(task.CopyTimeout) * 1000;
  for (;;) {
    bool cancelled = false;
    int64_t cancelled_at = 0;
    // A worker stuck in a system call (a hung share) may not see the cancel:
    // after this grace it is given up, also when the task has no time-out.
    constexpr int64_t kCancelGraceMs = 5000;
    TWinCopyThread& worker = *Copy.Worker;
    ui_.SetStepAmount(Props.SInfo.Size);
    while (!worker.WaitFor(std::chrono::milliseconds(50))) {
      ProcessMessages();
      FollowPause();
      ReportStep(*Copy.Bytes);
      if (ui_.Stopped() && !cancelled) {
        worker.SetPaused(false);
        worker.CancelThread();
        cancelled = true;
        cancelled_at = NowMs();
      }
      if (worker.Paused() || ui_.Paused()) Copy.Tick->store(NowMs());
      if (timeout_ms > 0 && NowMs() - Copy.Tick->load() > timeout_ms) break;
      if (cancelled && NowMs() - cancelled_at > kCancelGraceMs) break;
    }
    if (!worker.Done()) {
      std::shared_ptr<TCopyThread> given_up(Copy.Worker.release());
      code = TCopyThread::Abandon(given_up);
      Props.ErrMsg.clear();
      // The given-up worker may still use its cipher object.
      if (Copy.Encryption) RetiredEncryptions.push_back(std::move(Copy.Encryption));
      return code;
    }
    code = worker.ErrorCode();
    Props.CRatio = worker.Ratio();
    Props.ErrMsg = code != 0 ? worker.SysErrorMsg() : std::string();
    if (!(code & 0x180)) code = MakeCopyDurable(Copy, code);
    Copy.Worker.reset();
    // A full disk while later copies were writing beside this one: those
    // stop and give their space back, and this copy runs again alone, so
    // that it fails only where a one-at-a-time run fails too.
    const bool others = std::any_of(InFlight.begin(), InFlight.end(),
                                    [&](const TInFlightCopy& c) { return &c != &Copy && c.Worker; });
    if ((code & 0xFF) != crDiskFull || !others) return code;
    CancelCopies(1, false);
    XlDeleteFileIfExists(Props.TName, true);
    StartWorker(Copy);
  }
}

int TBackupRun::CopyResultOf(int Code, const TCopyProps& Props) {
  if (Code == 0) return fcCopied;
  if ((Code & 0xFF) != 7) return Code;
  // Low disk space: full when not even one buffer fits any more.
  const uint64_t free_bytes = GetDiskFree(Props.DDir);
  if (free_bytes >= static_cast<uint64_t>(form_.Task.TaskBufferSize)) return (Code & 0xFF00) | 5;
  Log.WriteToLog(3, "   => " + Format(_("%s remaining on drive %s"), {FormatSizeText(int64_t(free_bytes)), Props.DDir}));
  return fcDestFull;
}

void TBackupRun::DiscardFailedCopy(int Code, const TCopyProps& Props) {
  const bool source_side = (Code & 0xFF) == 2 || (Code & 0xFF) == 4 || (Code & 0xFF) == 0x0E;
  Log.WriteErrorToLog(3, "B", GetCopyErrorText(Code, source_side ? Props.RelName : Props.TName), Props.ErrMsg,
                      std::string());
  // The reserved name holds only this run's output; a file that was
  // already there (80) is someone else's and stays.
  const bool exists_error = IsFileExistsErrorText(Props.ErrMsg);
  if (!exists_error && DelTemp && Props.TName != Props.EName && XlFileExists(Props.TName, false)) {
    const int error = XlDeleteFile(Props.TName, true);
    if (error == 0) Log.WriteToLog(3, "      " + Format(_("File was deleted: \"%s\""), {Props.TName}));
    else Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {Props.TName}), error);
  }
}

bool TBackupRun::SetCopyProperties(const TCopyProps& Props) {
  const TBackupTaskData& task = form_.Task;
  bool ok = true;
  if (int error = SetSourceMode(Props.RName, Props.TName)) {
    Log.WriteErrorToLog(6, "B", GetCopyErrorText(int(etCopy) | int(cwAttributes), Props.TName), error);
    ok = false;
  }
  if (!CopyFileExtras(task, SourceType, Props.RName, Props.TName, Log)) ok = false;
  if (!task.CopyNoAttributes) {
    uint32_t attr = Props.SInfo.Attr & kSettableAttributes;
    if (task.ResetArchiveDest) attr &= ~faArchive;
    if (file_ops_.SetAttributesLogged(Props.TName, attr, "B", true, false) != 0) ok = false;
  }
  const bool clip = !(UseArch || task.CompareMode != 0);
  if (Props.Timestamps.Valid) {
    const int error = XlSetFileTimestamps(Props.TName, Props.Timestamps, clip, false, task.CreationTime);
    if (error != 0) {
      Log.WriteErrorToLog(6, "B", GetCopyErrorText(int(etCopy) | int(cwTimeStamp), Props.TName), error);
      ok = false;
    }
  }
  return ok;
}

int TBackupRun::PutCopyInPlace(const TCopyProps& Props, int result) {
  const TBackupTaskData& task = form_.Task;
  std::string final_name = Props.EName;
  if (Props.DExist && Props.TName != Props.EName) {
    Log.WriteToLog(3, "      " + Format(_("Temporary file was copied successfully: \"%s\""), {Props.TName}));
    if (task.KeepBak) {
      int warnings = 0, errors = 0;
      const bool kept = KeepReplacedVersion(*this, CurDestRoot, Props.DName, Props.EName, warnings, errors);
      if (warnings + errors > 0) result = fcWarning;
      if (!kept && XlFileExists(Props.EName, false)) {
        // The old version could not be kept: it stays, the new one goes beside it.
        final_name = WithoutExtension(Props.EName) + "-dup" + ExtensionOf(Props.EName);
        Log.WriteErrorToLog(3, "B", _("Copying to replacement file") + ": " + final_name);
        XlDeleteFileIfExists(final_name, true);
        result = fcWarning;
      }
    }
    // The new copy replaces the old one in one step, so that the name never
    // stands empty. Refused, the old copy stays as it is: it is still a good
    // copy of an earlier state, and the new one is given up.
    if (const int error = FileSystem::Current().Rename(Props.TName, final_name)) {
      Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), Props.TName, final_name}),
                          error);
      XlDeleteFile(Props.TName, true);
      return fcNotRenamed;
    }
    Log.WriteToLog(3, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""), {_("File"), Props.TName, final_name}));
  }
  if (!Props.DExist) {
    // Never over a file that appeared meanwhile (another name that the
    // destination takes for the same).
    const int error = XlMoveFile(Props.TName, final_name);
    if (error != 0) {
      Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), Props.TName, final_name}),
                          error);
      XlDeleteFile(Props.TName, true);
      return fcNotRenamed;
    }
  }
  DestNames.Added(final_name);
  // The new name is on the disk before the source loses its archive bit or
  // goes; otherwise one sync at the end of the folder serves all its copies.
  if (!UnsyncedFolder.empty() && UnsyncedFolder != Props.DDir) SyncPendingFolder();
  UnsyncedFolder = Props.DDir;
  if (ArchBit || task.DeleteSource) SyncPendingFolder();
  RemoveOtherForms(Props, final_name);
  return result;
}

void TBackupRun::RemoveOtherForms(const TCopyProps& Props, const std::string& FinalName) {
  // Other forms of the same file go once the new copy stands in their place.
  for (const char* ext : {"", ".zip", ".gz", ".gze", ".enc"}) {
    const std::string other = Props.DName + ext;
    if (other == Props.EName || other == FinalName || IsCopyOfOtherSource(other, Props.DName)) continue;
    if (DestNames.MayExist(other) && XlFileExists(other, false)) {
      SyncPendingFolder();
      const int error = XlDeleteFile(other, true);
      if (error != 0) Log.WriteErrorToLog(6, "B", Format(_("Error deleting file: \"%s\""), {other}), error);
      else DestNames.Removed(other);
    }
  }
}

int TBackupRun::HandleCopyResult(int Result, TCopyProps& Props, TRunCounters& C, bool Interactive,
                                 const std::string& SourceRoot) {
  (void)SourceRoot;
  if (Result == fcDestFull) return HandleFullDestination(Props, C, Interactive);
  const int64_t size = Props.SInfo.Size;
  if (Result == fcCopied) {
    CountCopiedFile(Props, C);
    return 0;
  }
  int ret = 0;
  if (Result & 0x100) {
    C.FailedBytes += size;
    ++C.Errors;
  } else if (Result & 0x200) {
    C.CopiedBytes += size;
    ++C.Warnings;
    ++C.CopiedFiles;
  }
  const int reason = Result & 0xFF;
  if (reason == 17 || reason == 29) {
    --TimeOutCount;
    const bool stop = Interactive ? ui_.Confirm(_("Time out while copying files!\r\nCancel backup?"))
                                  : TimeOutCount <= 0;
    if (stop) {
      ui_.Stop();
      BuStatus = bsCanceled;
      ret = 1;
    }
  }
  if (reason == 128 || ui_.Stopped()) {
    if (BuStatus == bsOK) BuStatus = ui_.CancelAll() ? bsCancelAll : bsCanceled;
    ret = 1;
  }
  if (Result & 0x200) {
    if (Log.CurrentLogMode() < 3) {
      Log.WriteErrorToLog(6, "B", GetCopyErrorText(Result, Props.RelName), Props.ErrMsg, std::string());
      Log.WriteToLog(2, "      " + Format(_("Copied: \"%s\" %s"), {Props.RelName, "(" + FormatSizeText(size) + ")"}));
    } else {
      Log.WriteToLog(3, "     -> " + Format(_("Copied: \"%s\" %s"), {Props.RelName, "(" + FormatSizeText(size) + ")"}));
    }
  } else if ((Result & 0x100) && Log.CurrentLogMode() < 3) {
    Log.WriteErrorToLog("B", GetCopyErrorText(Result, Props.RelName), Props.ErrMsg, std::string());
  } else if ((Result & 0x100) && Log.CurrentLogMode() >= 3) {
    // FinishCopy logged the failure at level 3 already.
  }
  return ret;
}

int TBackupRun::HandleFullDestination(const TCopyProps& Props, TRunCounters& C, bool Interactive) {
  if (Interactive &&
      ui_.Confirm(_("The destination volume is full!\r\nInsert new media and continue backup?\r\nNext File: ") +
                  Props.RelName)) {
    if (file_ops_.ForceDirLogged(BaseDir) && file_ops_.ForceDirLogged(Props.DDir)) {
      Log.WriteToLog(1, "      " + _("Storage medium changed at: ") + Props.RelName);
      return 2;
    }
  }
  // An error of the run: the summary of errors lists it.
  Log.WriteErrorToLog("B", _("Canceled because of full destination volume") + ": " + Props.RelName);
  ++C.Errors;
  C.FailedBytes += Props.SInfo.Size;
  ui_.Stop();
  BuStatus = bsFull;
  return 1;
}

void TBackupRun::CountCopiedFile(const TCopyProps& Props, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  const int64_t size = Props.SInfo.Size;
  C.CopiedBytes += size;
  ++C.CopiedFiles;
  std::string text;
  if (ArchBit) {
    // A file written while it was copied keeps its archive bit, so the
    // next incremental run takes it again.
    const int32_t attr = XlFileGetAttr(Props.SName);
    const int error =
        attr < 0 ? 2 : ClearArchiveIfUnchanged(Props.SName, Props.SInfo.FileTime, Props.SInfo.Size);
    if (error == 0) {
      text = "(A";
    } else {
      Log.WriteErrorToLog("B", Format(_("Error setting attributes of \"%s\""), {Props.SName}) + " (" +
                                   AttrToLetters(attr) + ")", error);
      ++C.Errors;
      DirKeptArchive = true;
    }
  }
  if (Props.DExist) text += text.empty() ? "(U" : ",U";
  text += (text.empty() ? "(" : " - ") + FormatSizeText(size);
  if (Props.CRatio >= 0 && Props.Compressed)
    text += " - " + Format("%.1f", {Props.CRatio / 10.0}) + "%)";
  else
    text += ")";
  if (task.DeleteSource) {
    const int error = MoveToTrash(Props.SName);
    if (error == 0) {
      text += " - " + _("Source deleted");
      Log.WriteToLog(3, "      " + Format(_("File was moved to Recycle Bin: \"%s\""), {Props.SName}));
    } else {
      Log.WriteErrorToLog("B", _("Could not delete source file: ") + Props.SName, error);
      ++C.Errors;
    }
  }
  ui_.SetStatus(1, FormatCount(_("No files copied"), _("1 file copied"), _("%u files copied"), true, C.CopiedFiles));
  const std::string line = (task.Verify && task.DestMode < dmZipTask) ? _("Copied and verified: \"%s\" %s")
                                                               : _("Copied: \"%s\" %s");
  Log.WriteToLog(2, GetLogIndent(Log.CurrentLogMode()) + Format(line, {Props.RelName, text}));
}

void TBackupRun::UpdateTotalProgress(const TRunCounters& C) {
  if (TotalSize <= 0) return;
  const bool by_size = TSuiteGlobals::Current().ProgramSettings.ViewSettings.SizeProgress;
  const double done = by_size ? double(C.SelectedBytes) : double(C.SelectedFiles);
  ui_.SetTotalProgress(static_cast<int>(100.0 / double(TotalSize) * done));
}

size_t TBackupRun::CopyWindow() const {
  // A speed limit holds for one stream of data.
  if (form_.Task.MaxRate > 0 || CopyWorkers <= 1) return 1;
  return std::max(static_cast<size_t>(CopyWorkers), kCopyWindow);
}

bool TBackupRun::MayDeferSync(const std::string& dir) {
  if (dir != DeferSyncDir) {
    DeferSyncDir = dir;
    DeferSyncDirOk = FileSystemSyncCoversFiles(dir);
  }
  return DeferSyncDirOk;
}

int TBackupRun::MakeCopyDurable(TInFlightCopy& Copy, int code) {
  if (!Copy.DeferredSync) return code;
  if (!Copy.Durable) {
    // The copies written by now (this one included: its worker is done)
    // are on the disk once the file system was synced.
    std::vector<TInFlightCopy*> written;
    for (TInFlightCopy& c : InFlight)
      if (c.DeferredSync && !c.Durable && c.Worker && c.Worker->Done() && !(c.Worker->ErrorCode() & 0x180))
        written.push_back(&c);
    FileSystem& fs = FileSystem::Current();
    const int error = fs.SyncFileSystem(Copy.Props.DDir);
    for (TInFlightCopy* c : written) {
      c->Durable = true;
      // A failed sync names no file: each copy is synced on its own, so
      // that only a copy whose data did not reach the disk fails.
      if (error != 0) c->SyncError = FlushFileToDisk(c->Props.TName);
    }
  }
  if (Copy.SyncError == 0) return code;
  Copy.Props.ErrMsg = FormatSystemErrorText(static_cast<uint32_t>(Copy.SyncError));
  const int reason = Copy.SyncError == ERROR_DISK_FULL ? crDiskFull : crWrite;
  return reason | Copy.Worker->ErrorType();
}

void TBackupRun::SyncPendingFolder() {
  if (UnsyncedFolder.empty()) return;
  if (const int error = SyncFolder(UnsyncedFolder))
    Log.WriteErrorToLog(6, "B", Format(_("Error writing to \"%s\""), {UnsyncedFolder}), error);
  UnsyncedFolder.clear();
}

void TBackupRun::FinishPendingCopy(TRunCounters& C, bool interactive, const std::string& source_root,
                                   bool& stop, bool all) {
  stop = false;
  // Here a one-at-a-time run closes its copy: what the run writes from now
  // on follows that copy's lines.
  if (!InFlight.empty()) InFlight.back().Marked = true;
  // (Questions about a full medium or a time-out come in turn: a full disk
  // stops the copies behind the one that met it, and they start again
  // after it.)
  const size_t room = all ? 0 : CopyWindow() - 1;
  while (InFlight.size() > room && !stop) {
    TInFlightCopy& copy = InFlight.front();
    Log.SetLineSink(nullptr);
    for (;;) {
      if (!copy.Worker) StartWorker(copy);
      const int result = FinishCopy(copy);
      const int handled = HandleCopyResult(result, copy.Props, C, interactive, source_root);
      if (handled == 2) continue;  // a new medium: the copy runs again
      if (handled == 1 || ui_.Stopped()) stop = true;
      break;
    }
    if (stop) {
      // The run ends here: nothing it did after this copy's turn is told,
      // and the copies behind it never were.
      CancelCopies(1, true);
    } else {
      for (const TRunLog::TDeferredLine& line : copy.After) line(Log);
    }
    if (copy.Encryption) SpareEncryptions.push_back(std::move(copy.Encryption));
    InFlight.pop_front();
    UpdateTotalProgress(C);
  }
  if (all || stop) SyncPendingFolder();
  RouteLogLines();
}

}  // namespace sv
