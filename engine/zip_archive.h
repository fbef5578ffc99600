// TZip: the common base of the zip writer (TZipWrite) and the zip reader. It
// holds the open archive file, the entry list with its TPkHeader records,
// the archive's encryption object, the AES extra field to write, the staging
// folder and the callbacks, and offers what both sides need: running a
// worker and waiting for it (with the message pump, the time-out query and
// a clean hand-off of a worker that does not end), copying a count of bytes
// between two streams in a worker, opening the parts of a split archive one
// after another, and encrypting and decrypting entry names.
//
// An archive object belongs to the thread that created it. Workers hold
// shared references to the archive file and the encryption object, so that a
// worker given up after a time-out can never write into a freed object.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_progress.h"
#include "engine/write_file_stream.h"
#include "engine/zip_records.h"
#include "foundation/bu_consts.h"  // TThreadPriority

namespace sv {

class TEncryption;
class TCopyThread;
class TCopyStreamThread;
struct TZipRunner;

// The parameterless time-out query: true ends a wait.
using TTimeoutEvent = std::function<bool()>;

// One stream of a split archive while it is read part by part: a part file
// opened for reading, or the archive file itself (shared with the archive).
struct TZipPart {
  std::shared_ptr<TStream> Stream;
  bool IsArchiveFile = false;
};

// Forwards progress reports of workers to a handler until it is closed; a
// worker given up after a time-out reports into a closed relay.
class TProgressRelay {
 public:
  explicit TProgressRelay(TFileProgressEvent target) : target_(std::move(target)) {}
  void Report(TFileAction action, int64_t count, bool speed_limit);
  // No report reaches the handler after this returns.
  void Close();
  // A handler for a worker that reports through this relay.
  static TFileProgressEvent Handler(const std::shared_ptr<TProgressRelay>& relay);

 private:
  std::mutex mutex_;
  bool open_ = true;
  TFileProgressEvent target_;
};

class TZip {
 public:
  // Opens the archive file ZipName with the open mode (fmCreate for the
  // writer, fmOpenRead for the reader; raises EExtFileStreamError when it
  // cannot), a buffer of BufSize bytes (512 KiB for 0 or less) and, with a
  // password, the encryption object of key mode KeyMode.
  TZip(const std::string& ZipName, uint16_t Mode, int BufSize, int KeyMode,
       const std::string& Password);
  virtual ~TZip();
  TZip(const TZip&) = delete;
  TZip& operator=(const TZip&) = delete;

  // Replaces the encryption object: none for an empty password.
  void InitEncryption(const std::string& Password, int KeyMode);

  bool IsTemp() const { return FIsTemp; }
  void SetIsTemp(bool value) { FIsTemp = value; }
  bool ErrorFlag() const { return FErrorFlag; }
  void SetOnProgress(TFileProgressEvent handler) { FOnProgress = std::move(handler); }
  const TFileProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnTimeout(TTimeoutEvent handler) { FOnTimeout = std::move(handler); }
  TThreadPriority ThreadPriority() const { return FPriority; }
  void SetThreadPriority(TThreadPriority value) { FPriority = value; }
  // An existing folder (stored with a trailing '/'); anything else resets it
  // to the user's temporary folder.
  void SetTempDir(const std::string& dir);
  const std::string& TempDir() const { return fZipTmpDir; }
  int NumberOfSegments() const { return FNumSeg; }
  const std::string& ZipName() const { return ZName; }
  bool Encrypted() const { return FEncrypt; }
  int BufferSize() const { return FBufferSize; }

  // The entry list: display names and their records, in archive order.
  struct TEntry {
    std::string Name;
    std::unique_ptr<TPkHeader> Header;
  };
  const std::vector<TEntry>& Directory() const { return FileList; }
  bool IsEmpty() const { return FileList.empty(); }
  int64_t FilePosition() const;
  void SetFilePosition(int64_t pos);

  // The encrypted-name blob of a stored name: its length (16 bits), the
  // bytes, padding up to 31 bytes for names below 32 bytes, encrypted with
  // the archive's encryption object. False without encryption, for an empty
  // name or when the encryption fails.
  bool EncryptName(const std::string& stored, std::vector<uint8_t>& blob);
  // The stored name of a blob; false when it cannot be decrypted.
  bool DecryptName(const uint8_t* blob, size_t length, std::string& stored);

 protected:
  void DoProgress(TFileAction Action, bool SpeedLimit, int64_t Count);
  // Waits for a worker: wait_for(10 ms) on its condition variable, the
  // message pump and the time-out query each turn. False when the time-out
  // query ended the wait before the worker finished.
  bool WaitForWorker(const std::function<bool(std::chrono::milliseconds)>& wait_for);
  // Runs `worker` (already set up, not started) and waits for it. On a
  // time-out it is cancelled and handed off (TCopyThread::Abandon) with its
  // progress relay closed; the result is then crTimeout with the worker's
  // operation bits, and `timed_out` is set.
  int RunWorker(const std::shared_ptr<TCopyThread>& worker,
                const std::shared_ptr<TProgressRelay>& relay, bool& timed_out);
  // The same for a worker whose work `body` runs on the archive's own
  // long-lived runner thread (one thread start per archive instead of one
  // per entry). On a time-out the runner is handed off with the worker and
  // a new one is started for the next job.
  int RunOnRunner(const std::shared_ptr<TCopyThread>& worker, std::function<void()> body,
                  const std::shared_ptr<TProgressRelay>& relay, bool& timed_out);

  // Copies Count bytes from the current position of Source to that of Dest
  // in a TCopyStreamThread; the low byte of its result word and its message.
  // A time-out gives crTimeout's low byte with `timed_out` set; the worker
  // is then left to end on its own and keeps both streams alive.
  int CopyStream(const std::shared_ptr<TStream>& Source, const std::shared_ptr<TStream>& Dest,
                 std::string& Msg, bool SpeedLimit, int64_t Count, bool& timed_out);

  // Parts of a split archive (numbered from 0; the last one is the archive
  // file). OpenSegment: the archive file for the last part, else the part
  // file opened read-only; 36 when it is missing or cannot be opened.
  // NextSegment: the next part, the archive file positioned at 0 for the
  // last one.
  int OpenSegment(int Part, TZipPart& Stream);
  int NextSegment(int& Part, TZipPart& Stream);

  void ClearFileList() { FileList.clear(); }

  // Act on the worker the archive is waiting for (if any); safe from a
  // message handler and from a progress handler in the worker's thread.
  void CancelWorker();
  void PauseWorker(bool pause);

  int FBufferSize;
  bool FIsTemp = false;
  bool FEncrypt = false;
  bool FEncNames = false;
  bool FErrorFlag = false;
  std::shared_ptr<TEncryption> FEncryption;
  TPKExtraEncField PkExtraCrypt;
  TFileProgressEvent FOnProgress;
  TTimeoutEvent FOnTimeout;
  std::shared_ptr<TZipStream> FStream;
  TThreadPriority FPriority = tpNormal;
  std::string fZipTmpDir;
  std::string FBaseDir;
  std::string ZName;
  int FNumSeg = 1;
  int FCurSeg = 0;
  std::vector<TEntry> FileList;

 private:
  std::mutex worker_mutex_;
  std::shared_ptr<TCopyThread> running_;
  TCopyStreamThread* running_copy_ = nullptr;
  std::shared_ptr<TZipRunner> runner_;
};

}  // namespace sv
