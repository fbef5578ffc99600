// TCopyThread: the base of every worker of the transfer engine. A worker
// moves the data of one file (copy, compress, encrypt, restore, compare) in
// its own std::thread, buffer by buffer, computing the CRC-32 of the plain
// data; it reports progress, can be paused and cancelled between two buffers
// and ends with one result word (engine/copy_result.h).
//
// Use: construct, set the properties, Start(), then poll Done() (or
// WaitFor()) while the front end keeps processing its messages; read
// ErrorCode(), SysErrorMsg(), Ratio() afterwards. A TEncryption handed to a
// worker stays the caller's and must outlive the worker.
//
// A worker that does not finish in time can be given up with Abandon(): it is
// cancelled, kept alive by shared ownership until its thread has ended, and
// detached, so the caller never blocks on it and no thread is ever killed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/compression_streams.h"
#include "engine/copy_result.h"
#include "engine/file_progress.h"
#include "engine/pause_gate.h"
#include "engine/transfer_buffer.h"
#include "engine/write_file_stream.h"
#include "foundation/bu_consts.h"  // TThreadPriority
#include "foundation/file_data.h"
#include "foundation/file_times.h"

namespace sv {

class TRestoreTarget;

class TEncryption;
class TWorkerPool;

class TCopyThread {
 public:
  TCopyThread(const std::string& ASourceName, const std::string& ADestName, int ABufSize,
              TThreadPriority APriority = tpNormal);
  // A source that is an open stream (a portable device): ASource describes
  // it and holds the stream in StreamData; the buffer takes the size the
  // stream asks for (ABufSize when it asks for none). Nothing is opened or
  // tested on the source side; its alternate streams, summary and
  // permissions are not copied.
  TCopyThread(const TFileData& ASource, const std::string& ADestName, int ABufSize,
              TThreadPriority APriority = tpNormal);
  // Cancels and joins a thread that still runs (never kills it).
  virtual ~TCopyThread();
  TCopyThread(const TCopyThread&) = delete;
  TCopyThread& operator=(const TCopyThread&) = delete;

  // Starts the thread; once only. With a pool the transfer runs on one of
  // its threads (with that thread's buffer) instead of a thread of its own.
  void Start(TWorkerPool* pool = nullptr);
  // The size the source is expected to have (the scan knows it): the
  // buffer is then no larger than the file needs. Set before Start().
  void SetSizeHint(int64_t size) { FSizeHint = size; }
  // Called on the worker's thread when the transfer begins (a pooled worker
  // may wait for a free thread first). Set before Start().
  void SetOnStart(std::function<void()> handler) { FOnStart = std::move(handler); }
  // The copy is closed without waiting for the disk; its owner makes it
  // durable before the name it stands for is given to it (many copies with
  // one sync). A verified copy is still synced before it is read back.
  bool DeferSync = false;
  // Asks the worker to stop after the current buffer; it ends with 128.
  virtual void CancelThread();
  // True once CancelThread was called (any thread may ask).
  bool Cancelled() const { return FUserBreak.load(); }
  // True once the worker has finished (the result fields are final).
  bool Done() const { return FDone.load(); }
  // Waits until Done or the time-out passed; returns Done. Wakes on a
  // condition variable, not by polling.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  void WaitFor() const;

  // Gives up a worker that hangs: cancels it, resumes it, and detaches its
  // thread, which keeps the object alive until it ends. Returns the result
  // word the caller records for the file (the time-out reason with the
  // worker's operation bits): the destination is to be counted as failed.
  // A TEncryption attached to the worker is still used until the thread
  // ends; its owner keeps it for the rest of the run. A pooled worker's
  // thread no longer counts against its pool's limit.
  static int Abandon(std::shared_ptr<TCopyThread> worker);

  // Properties set before Start().
  void SetOnProgress(TFileProgressEvent handler);
  void SetPaused(bool value);
  bool Paused() const { return FPaused.load(); }
  void SetTempDir(const std::string& dir);
  const std::string& TempDir() const { return fTmpDir; }
  void SetNoWriteCache(bool value);
  bool CheckTime = true;
  bool CopyAttr = true;
  bool CopyCreationTime = false;
  bool CopyPermissions = false;
  bool CopyStorage = false;
  bool CopyAltStreams = false;
  bool CopyTimeStamp = true;
  bool Overwrite = false;
  bool ResetArchiveBit = false;
  uint32_t VerifyDelay = 5;  // seconds of retries when re-opening for a verify
  TShellCopyModes ShellCopy = 0;
  // Permission bits a created destination starts with (before the umask);
  // 0600 keeps a copy private until its owner sets the source's mode.
  uint32_t DestRights = 0666;
  // Verify after writing (flushes to the disk before re-reading).
  void SetVerify(bool value) { FVerify = value; }
  void SetCompressionLevel(TZCompressionLevel level) { FCompLevel = level; }

  // Results, final once Done().
  int ErrorCode() const { return FError; }
  int ErrorType() const { return FErrFlag; }
  int Ratio() const { return FRatio; }
  const std::string& SysErrorMsg() const { return FSysErrMsg; }
  uint32_t Crc() const { return FCrc; }

 protected:
  // Sizes the buffer for this transfer in `store`.
  void PrepareBuffer(TTransferBuffer& store);
  // The transfer; every Execute ends with FinishThread(code).
  virtual void Execute();
  // Waits while paused, computes Ratio, the system error text and ErrorCode,
  // and marks the worker done.
  virtual void FinishThread(int ACode);
  // Hands a report to OnProgress (in the worker's thread).
  virtual void DoProgress(TFileAction AAction, bool ASpeedLimit, int64_t ACount);
  // Frees both streams, swallowing close errors (the first error counts).
  virtual void ReleaseStreams();
  // Frees sDest alone, swallowing a close error (the first error counts).
  void ReleaseDest();

  // The source side. OpenSource fills SourceFileData and SrcSize and opens
  // sSource (270 missing, 258 not opened); for a stream source SrcSize is
  // the size it was described with. ReadSource reads up to count bytes of
  // source data (0 or 260, with SysErrorMsg); a short read is no error.
  // Workers whose source is a server override both.
  virtual int OpenSource();
  virtual int ReadSource(void* buffer, int64_t count, int64_t& bytes_read);
  // The file part of OpenSource: opens SourceNameXL for reading into sSource
  // and sets SrcSize; 258 with the message when that fails (sSource empty).
  int OpenSourceFile();

  // Shared routines; each returns a reason code or 0.
  // OpenSource, then OpenDest.
  int OpenFiles();
  // Creates the destination as TWriteFileStream in sDest (257 for an empty
  // name or a failure, with the message); with Overwrite an existing one is
  // first set to archive only (262 when that fails).
  int OpenDest();
  int CloseAndSetProperties(bool copy_summary, bool copy_streams, uint32_t attributes,
                            const TFileTimestamps& timestamps, bool copy_permissions);
  // Ends the writing of sDest: on the disk first when `flush`, then closed.
  // A network file system may report a failed write only at the close, so
  // that is a write error too. 0, 261 or 263 (full disk) with the system
  // error kept; sDest stays set. The first error counts.
  int FlushAndCloseDest(bool flush);
  // Ends a restore written into `target`'s temporary file: FlushAndCloseDest
  // (flushed when a file is replaced, so the data is safe before the
  // rename), sDest freed, then the temporary file renamed over the target
  // (261 when that fails). 0 or the reason code.
  int CommitRestoreTarget(TRestoreTarget& target);
  int FinishFileCopy(bool copy_summary, bool copy_streams, bool copy_permissions);
  int CopyDocSummary();
  int CopyFileData();

  // The buffer loops (transfer_loops.cpp). A source of nullptr reads through
  // ReadSource; a destination of nullptr only computes the CRC.
  int CopyStreamData(TStream* source, TStream* dest, bool speed_limit, int64_t length);
  // The first part of a plain copy, moved inside the kernel from sSource to
  // sDest in rounds of the caller's buffer size (progress, pause and cancel
  // as in the loops); `left` keeps what is still to be copied when the
  // system cannot go on this way (the loops then read and write the rest,
  // and meet any error again). 0 or 128.
  int CopyInKernel(int64_t& left);
  // Writes count bytes to dest, seeking over 64 KiB blocks of zeros.
  void WriteKeepingHoles(TStream& dest, const uint8_t* buf, int64_t count);
  int CompareStreams(TStream& first, TStream& second, bool speed_limit);
  int DeflateStream(TStream* source, TStream& dest, bool speed_limit);
  int InflateStream(TStream& source, TStream* dest, bool speed_limit, int64_t length);
  int InflateGzData(TStream& source, TStream* dest, bool speed_limit);
  int OpenDestForVerify(const std::string& file_name);
  int VerifyCopy();
  // The read-back check of encrypted data: decrypts `length` bytes of sDest
  // from its position (header and code included) without keeping them.
  // 0, 128 (cancelled) or 268 (wrong code, or no encryption object).
  int VerifyEncryptedDest(int64_t length);

  // Runs Execute in the calling thread. An exception no routine converted
  // still ends the worker as a failure (261 with the error flag), never as
  // a success, with both streams freed.
  void ExecuteGuarded();
  // Stores a Windows code as the system error; false for 0.
  bool SetSysError(int code);
  // The cancel query given to TEncryption.
  bool IsUserBreak() const { return FUserBreak.load(); }
  // The wait at the start of every round.
  void WaitIfPaused() const { FEvent.Wait(); }
  // Converts a write exception: 263 for a full disk, else 261.
  int WriteErrorCode(const std::exception& e);
  // Attaches an encryption object (borrowed): it waits on this worker's
  // pause gate and reports through DoProgress.
  void AttachEncryption(TEncryption* encryption);

  TFileProgressEvent FOnProgress;
  std::function<void()> FOnStart;
  bool FCompress = false;
  int FSysError = 0;
  std::atomic<bool> FPaused{false};
  TPauseGate FEvent{true};
  int FError = 0;
  int FErrFlag = etCopy;
  std::string FSysErrMsg;
  std::string SourceName, DestName;
  std::string SourceNameXL, DestNameXL;
  std::string fTmpDir;
  TFileData SourceFileData;
  bool FIStreamSource = false;
  std::shared_ptr<TStream> iSource;  // the stream of a stream source
  // The transfer buffer of FBufSize bytes: a pool thread's when the
  // transfer runs on one, else the worker's own, made when first asked for.
  uint8_t* Buffer() {
    if (!FBuffer) PrepareBuffer(own_buffer_);
    return FBuffer;
  }
  uint8_t* FBuffer = nullptr;
  std::unique_ptr<TExtFileStream> sSource;
  std::unique_ptr<TExtFileStream> sDest;
  int64_t SrcSize = 0;
  uint32_t FWriteMode = FILE_FLAG_SEQUENTIAL_SCAN;
  uint32_t FBufSize;   // bytes per round of this transfer
  uint32_t FBufLimit;  // the caller's buffer size
  int64_t FSizeHint = -1;
  // Zero runs of the data are left as holes in the destination (a plain
  // copy of a sparse source stays sparse).
  bool FKeepHoles = false;
  bool FSparseSource = false;  // found when the source was opened
  // A plain copy that nothing checks by its CRC may move its data inside
  // the kernel (the CRC is then not computed).
  bool FInKernelCopy = false;
  std::atomic<bool> FUserBreak{false};
  bool FVerify = false;
  TZCompressionLevel FCompLevel = zcDefault;
  uint32_t FCrc = 0;
  int64_t UTotal = 0;
  int64_t CTotal = 0;
  int FRatio = -1;
  TEncryption* FCrypting = nullptr;
  // Recorded only: the threads of one process share the scheduling class.
  TThreadPriority FPriority;

 private:

  void Run(TTransferBuffer* store);
  TTransferBuffer own_buffer_;  // used when no pool lends one
  TWorkerPool* pool_ = nullptr;  // the pool the transfer was handed to
  std::thread thread_;
  std::atomic<bool> FDone{false};
  mutable std::mutex done_mutex_;
  mutable std::condition_variable done_cv_;
  bool finished_ = false;                    // guarded by done_mutex_
  std::shared_ptr<TCopyThread> keep_alive_;  // set by Abandon, guarded by done_mutex_
};

}  // namespace sv
