/*
 * Runs one file transfer to completion on its own thread or on a pool thread, and reduces it to
 * one result word, a system error and a ratio. Run calls ExecuteGuarded, whose Execute opens both
 * files, may move a first part inside the kernel, copies the rest through the buffer loops, then
 * closes the destination and applies its properties. Each step returns 0 or a reason code, and the
 * first nonzero code ends the chain. FinishThread turns the code into FError. Run then sets
 * finished_ and FDone under done_mutex_, which WaitFor, the destructor and Abandon rely on.
 */
#include "engine/copy_thread.h"

#include <cmath>
#include <filesystem>

#include "engine/aes_encryption.h"
#include "engine/restore_target.h"
#include "engine/worker_pool.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_properties.h"
#include "foundation/file_security.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"


namespace sv {

namespace {

// The user's temporary folder with a trailing delimiter.
std::string DefaultTempDir() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  // Falls back to /tmp when the system reports an error or an empty path, so the back() below
  // never sees an empty string.
  if (ec || dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// FBufLimit keeps the caller's size because PrepareBuffer later replaces FBufSize with a size
// fitted to the file; a size of 0 or less becomes 1.
TCopyThread::TCopyThread(const std::string& ASourceName, const std::string& ADestName,
                         int ABufSize, TThreadPriority APriority)
    : SourceName(ASourceName),
      DestName(ADestName),
      // Linux paths need no extended-length form.
      SourceNameXL(ASourceName),
      DestNameXL(ADestName),
      fTmpDir(DefaultTempDir()),
      FBufSize(static_cast<uint32_t>(ABufSize > 0 ? ABufSize : 1)),
      FBufLimit(FBufSize),
      FPriority(APriority) {
  InitFileData(SourceFileData);
}

TCopyThread::TCopyThread(const TFileData& ASource, const std::string& ADestName, int ABufSize,
                         TThreadPriority APriority)
    : TCopyThread(ASource.FullPath, ADestName,
                  ASource.StreamData.BufferSize > 0 ? static_cast<int>(ASource.StreamData.BufferSize)
                                                    : ABufSize,
                  APriority) {
  SourceFileData = ASource;
  iSource = ASource.StreamData.FileStream;
  FIStreamSource = true;
}

TCopyThread::~TCopyThread() {
  // Owners wait for Done before freeing; this is the last resort that keeps
  // a running worker from touching a freed object.
  if (thread_.joinable()) {
    FUserBreak = true;
    FEvent.Open();
    thread_.join();
  } else if (pool_) {
    FUserBreak = true;
    FEvent.Open();
    WaitFor();
  }
  // The encryption object is borrowed and may outlive this worker; its callbacks point back here,
  // so they are cleared.
  if (FCrypting) {
    FCrypting->SetOnProgress(nullptr);
    FCrypting->SetEvent(nullptr);
  }
}

void TCopyThread::Start(TWorkerPool* pool) {
  if (thread_.joinable() || pool_ || FDone) return;
  if (pool) {
    pool_ = pool;
    pool->Submit([this](TTransferBuffer& buffer) { Run(&buffer); });
  } else {
    thread_ = std::thread([this] { Run(nullptr); });
  }
}

void TCopyThread::PrepareBuffer(TTransferBuffer& store) {
  // FBuffer points into store, so the store must stay alive for the whole transfer.
  FBufSize = TransferBufferSize(FBufLimit, FSizeHint);
  store.Reserve(FBufSize);
  FBuffer = store.data();
}

void TCopyThread::ExecuteGuarded() {
  Buffer();  // sized before any loop reads FBufSize
  try {
    Execute();
  } catch (const std::exception& e) {
    ReleaseStreams();
    FSysErrMsg = e.what();
    FError = crWrite | FErrFlag;
  } catch (...) {
    ReleaseStreams();
    FError = crWrite | FErrFlag;
  }
}

void TCopyThread::Run(TTransferBuffer* store) {
  if (FOnStart) FOnStart();
  if (store) PrepareBuffer(*store);
  // Done is set below whatever Execute did.
  ExecuteGuarded();
  // keep is declared before the locked block, so it is destroyed after the lock is released; if it
  // holds the last reference the object is freed then, and nothing after that point may touch a
  // member.
  std::shared_ptr<TCopyThread> keep;
  {
    std::lock_guard<std::mutex> lock(done_mutex_);
    finished_ = true;
    FDone = true;
    keep = std::move(keep_alive_);
    done_cv_.notify_all();
  }
  // `keep` may free this object here, on its own (detached) thread.
}

bool TCopyThread::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(done_mutex_);
  // finished_ is read under the same mutex that Run sets it under, so a notification between the
  // check and the wait cannot be lost.
  return done_cv_.wait_for(lock, timeout, [this] { return finished_; });
}

void TCopyThread::WaitFor() const {
  std::unique_lock<std::mutex> lock(done_mutex_);
  done_cv_.wait(lock, [this] { return finished_; });
}

int TCopyThread::Abandon(std::shared_ptr<TCopyThread> worker) {
  if (!worker) return 0;
  worker->CancelThread();
  worker->FEvent.Open();
  const int word = crTimeout | worker->FErrFlag;
  TWorkerPool* held_pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(worker->done_mutex_);
    // Only a worker that is still running is made to own itself; one that already finished is
    // freed normally when the caller's last pointer goes. Run releases keep_alive_ at its end,
    // which breaks the self-reference.
    if (!worker->finished_ && (worker->thread_.joinable() || worker->pool_)) {
      worker->keep_alive_ = worker;
      if (worker->thread_.joinable()) worker->thread_.detach();
      held_pool = worker->pool_;
    }
  }
  // The pool thread stays with the given-up job: the jobs behind it get
  // another one.
  if (held_pool) held_pool->GaveUpJob();
  return word;
}

void TCopyThread::CancelThread() { FUserBreak = true; }

void TCopyThread::SetOnProgress(TFileProgressEvent handler) {
  FOnProgress = std::move(handler);
  if (FCrypting) {
    if (FOnProgress) {
      // The encryption callback passes count before limit; this lambda reorders them for
      // DoProgress.
      FCrypting->SetOnProgress(
          [this](TFileAction a, int64_t count, bool limit) { DoProgress(a, limit, count); });
    } else {
      FCrypting->SetOnProgress(nullptr);
    }
  }
}

void TCopyThread::AttachEncryption(TEncryption* encryption) {
  FCrypting = encryption;
  if (!FCrypting) return;
  FCrypting->SetEvent(&FEvent);
  SetOnProgress(FOnProgress);
}

void TCopyThread::SetPaused(bool value) {
  if (FDone || FPaused == value) return;
  FPaused = value;
  FEvent.SetOpen(!value);
}

void TCopyThread::SetTempDir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty() && std::filesystem::is_directory(dir, ec)) {
    // Any existing directory is taken, with a trailing slash added if it is missing; anything else
    // reverts to the system temporary folder.
    fTmpDir = dir.back() == '/' ? dir : dir + '/';
  } else {
    fTmpDir = DefaultTempDir();
  }
}

void TCopyThread::SetNoWriteCache(bool value) {
  FWriteMode = value ? (FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_WRITE_THROUGH)
                     : FILE_FLAG_SEQUENTIAL_SCAN;
}

void TCopyThread::DoProgress(TFileAction AAction, bool ASpeedLimit, int64_t ACount) {
  if (FOnProgress) FOnProgress(AAction, ACount, ASpeedLimit);
}

bool TCopyThread::SetSysError(int code) {
  if (code == 0) return false;
  // Plain Windows codes are kept with facility 7, as HRESULTs carry them.
  FSysError = (code & 0x07FF0000) != 0 ? code : static_cast<int>(MakeResultCode(7, code));
  return true;
}

void TCopyThread::FinishThread(int ACode) {
  WaitIfPaused();
  if (FCompress && UTotal > 0) {
    // nearbyint rounds ties to even under the default rounding mode.
    FRatio = static_cast<int>(std::nearbyint(static_cast<double>(CTotal) * 1000.0 / UTotal));
  } else {
    // Uncompressed transfers, and compressed ones that read nothing, report 1000.
    FRatio = 1000;
  }
  if (FSysError != 0) FSysErrMsg = FormatSystemErrorText(static_cast<uint32_t>(FSysError));
  // A zero code stays 0 without the operation flag, so ErrorCode 0 means success.
  FError = ACode != 0 ? (ACode | FErrFlag) : 0;
}

void TCopyThread::Execute() { FinishThread(CopyFileData()); }

void TCopyThread::ReleaseStreams() {
  try {
    sSource.reset();
  } catch (...) {
  }
  ReleaseDest();
}

void TCopyThread::ReleaseDest() {
  try {
    sDest.reset();
  } catch (...) {
  }
}

int TCopyThread::VerifyEncryptedDest(int64_t length) {
  if (!FCrypting) return crVerify;
  const TOpResult r =
      FCrypting->DecryptStreamEx(*sDest, nullptr, length, true, [this] { return IsUserBreak(); });
  // A cancel seen during decryption is reported as a cancel, not as a failed verify.
  if (r == orUserBreak) return crUserBreak;
  return r == orOk ? 0 : crVerify;
}

int TCopyThread::WriteErrorCode(const std::exception& e) {
  FSysErrMsg = e.what();
  if (auto w = dynamic_cast<const EWriteFileStreamError*>(&e)) {
    // Only these two system codes count as a full disk; any other write exception, or an exception
    // of another type, is a plain write error.
    if (w->ErrorCode == ERROR_DISK_FULL || w->ErrorCode == ERROR_HANDLE_DISK_FULL)
      return crDiskFull;
  }
  return crWrite;
}

int TCopyThread::OpenSource() {
  if (FIStreamSource) {
    // Nothing is opened: the stream came with the description, and its size is taken as given.
    SrcSize = SourceFileData.FileSize;
    return 0;
  }
  if (!GetFileData(SourceNameXL, SourceFileData)) return crNotFound;
  return OpenSourceFile();
}

int TCopyThread::OpenSourceFile() {
  try {
    sSource = std::make_unique<TExtFileStream>(SourceNameXL, fmOpenRead | fmShareDenyNone);
    FileStat st;
    // Without a handle or a successful stat, the size comes from the stream and the source is not
    // treated as sparse.
    if (sSource->Handle() && sSource->Handle()->Stat(&st) == 0) {
      SrcSize = static_cast<int64_t>(st.size);
      // A sparse source (fewer blocks than its size needs) keeps its holes.
      FSparseSource = st.has_blocks && st.IsRegular() && st.blocks * 512 < st.size;
    } else {
      SrcSize = sSource->GetSize();
    }
    // Read-ahead pays for files of several rounds.
    if (SrcSize > static_cast<int64_t>(FBufSize)) sSource->AdviseSequential();
  } catch (const std::exception& e) {
    sSource.reset();
    FSysErrMsg = e.what();
    return crOpen;
  }
  return 0;
}

int TCopyThread::ReadSource(void* buffer, int64_t count, int64_t& bytes_read) {
  bytes_read = 0;
  if (FIStreamSource) {
    try {
      // A stream source without a stream reads 0 bytes and returns no error.
      bytes_read = iSource ? iSource->Read(buffer, count) : 0;
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return crRead;
    }
    return 0;
  }
  if (!sSource) {
    FSysErrMsg = FormatSystemErrorText(ERROR_INVALID_HANDLE);
    return crRead;
  }
  int code = sSource->Read(buffer, count, bytes_read);
  if (code != 0) {
    SetSysError(code);
    return crRead;
  }
  return 0;
}

int TCopyThread::OpenFiles() {
  if (int code = OpenSource()) return code;
  return OpenDest();
}

int TCopyThread::OpenDest() {
  if (DestName.empty()) return crCreate;
  FileStat st;
  // The attribute is reset only when the destination exists; a missing one is simply created.
  if (Overwrite && FileSystem::Current().Stat(DestNameXL, true, &st) == 0) {
    // A read-only destination cannot be replaced; archive only clears that.
    if (int code = FileSetAttr(DestNameXL, faArchive)) {
      SetSysError(code);
      return crClearAttr;
    }
  }
  try {
    sDest = std::make_unique<TWriteFileStream>(DestNameXL, Overwrite, FWriteMode, 0, DestRights);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crCreate;
  }
  return 0;
}

int TCopyThread::FlushAndCloseDest(bool flush) {
  int result = 0;
  if (flush) {
    if (int code = sDest->FlushToDisk()) {
      SetSysError(code);
      result = crWrite;
    }
  }
  // A close error is recorded only if the flush succeeded, and only ERROR_DISK_FULL at the close
  // maps to the full-disk reason.
  if (int code = sDest->Close(); code != 0 && result == 0) {
    SetSysError(code);
    result = code == ERROR_DISK_FULL ? crDiskFull : crWrite;
  }
  return result;
}

int TCopyThread::CommitRestoreTarget(TRestoreTarget& target) {
  // The destination is closed and freed before Commit, so the temporary file is complete and no
  // longer held open by this worker when it is renamed.
  const int result = FlushAndCloseDest(target.Replaces());
  ReleaseDest();
  if (result != 0) return result;
  if (int code = target.Commit()) {
    SetSysError(code);
    return crWrite;
  }
  return 0;
}

int TCopyThread::CloseAndSetProperties(bool copy_summary, bool copy_streams,
                                       uint32_t attributes, const TFileTimestamps& timestamps,
                                       bool copy_permissions) {
  int result = 0;
  // On the disk before the caller renames the file into place (here, or by
  // the caller for a deferred sync): a crash must never leave a name that
  // stands for lost data.
  if (sDest) result = FlushAndCloseDest(!DeferSync || FVerify);
  ReleaseStreams();
  if (result != 0) return result;

  // A stream source has no streams, summary or permissions of its own.
  if (copy_streams && !FIStreamSource) {
    if (int code = sv::CopyAltStreams(SourceNameXL, DestNameXL)) {
      SetSysError(code);
      return cwAltStreams;
    }
  }
  if (copy_summary && !FIStreamSource) {
    if (int code = CopyDocSummary()) return code;
  }
  if (copy_permissions && !FIStreamSource) {
    if (int code = CopyFileAcl(SourceNameXL, DestNameXL)) {
      SetSysError(code);
      return cwPermissions;
    }
  }
  if (CopyTimeStamp) {
    if (int code = SetFileTimestamps(DestNameXL, timestamps, CheckTime, false, CopyCreationTime)) {
      SetSysError(code);
      return cwTimeStamp;
    }
  }
  if (CopyAttr) {
    uint32_t wanted = attributes;
    if (ResetArchiveBit) wanted &= ~static_cast<uint32_t>(faArchive);
    int32_t current = FileGetAttr(DestNameXL, false);
    // Only settable bits are compared; the attributes are written when they differ or when the
    // current ones cannot be read (a negative result).
    if (current < 0 || (static_cast<uint32_t>(current) & kSettableAttributes) !=
                           (wanted & kSettableAttributes)) {
      if (int code = FileSetAttr(DestNameXL, wanted, false)) {
        SetSysError(code);
        return cwAttributes;
      }
    }
  }
  return 0;
}

int TCopyThread::FinishFileCopy(bool copy_summary, bool copy_streams, bool copy_permissions) {
  return CloseAndSetProperties(copy_summary, copy_streams, SourceFileData.FileAttr,
                               SourceFileData.TimeStamps, copy_permissions);
}

int TCopyThread::CopyDocSummary() {
  int32_t hr = CopyFileSummary(SourceName, DestName);
  if (hr == 0) return 0;
  FSysError = hr;
  return cwSummary;
}

int TCopyThread::CopyFileData() {
  if (int code = OpenFiles()) {
    ReleaseStreams();
    return code;
  }
  FKeepHoles = !FIStreamSource && FSparseSource;
  // A negative count of the source size goes to the handler before any data.
  DoProgress(acCopy, false, -SrcSize);
  int64_t left = SrcSize;
  // The in-kernel path is skipped for a hole-keeping copy and for a stream source; when it stops
  // early, left holds the rest for the loop below.
  if (FInKernelCopy && !FKeepHoles && !FIStreamSource) {
    if (int code = CopyInKernel(left)) {
      ReleaseStreams();
      return code;
    }
  }
  if (int code = CopyStreamData(nullptr, sDest.get(), true, left)) {
    ReleaseStreams();
    return code;
  }
  return FinishFileCopy(CopyStorage, CopyAltStreams, CopyPermissions);
}

}  // namespace sv
