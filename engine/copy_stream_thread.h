// TCopyStreamThread: a small worker that copies a length of bytes from one
// open stream to another (the zip code uses it for archive parts). It owns
// neither stream. ErrorCode is 0 or the reason ORed with $1000: 4 read
// error, 5 write exception, 7 short write, 128 cancelled.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_progress.h"
#include "engine/pause_gate.h"
#include "foundation/stream.h"

namespace sv {

class TCopyStreamThread {
 public:
  TCopyStreamThread(TStream& ASource, TStream& ADest, int64_t ALength, bool ASpeedLimit,
                    int ABufSize);
  // Cancels and joins a thread that still runs.
  ~TCopyStreamThread();
  TCopyStreamThread(const TCopyStreamThread&) = delete;
  TCopyStreamThread& operator=(const TCopyStreamThread&) = delete;

  void Start();
  // Stops after the current buffer with 128 (the original had no way to
  // stop this worker; a hanging medium must not keep its caller for ever).
  void CancelThread() { FUserBreak = true; }
  bool Done() const { return FDone.load(); }
  bool WaitFor(std::chrono::milliseconds timeout) const;
  void WaitFor() const;

  void SetOnProgress(TFileProgressEvent handler) { FOnSProgress = std::move(handler); }
  void SetPaused(bool value);
  bool Paused() const { return FPaused.load(); }
  int ErrorCode() const { return FError; }
  const std::string& SysErrorMsg() const { return FSysErrMsg; }

 private:
  void Execute();
  TFileProgressEvent FOnSProgress;
  int FError = 0;
  std::string FSysErrMsg;
  int64_t FLength;
  int64_t FTotal = 0;
  bool FSpeedLimit;
  std::atomic<bool> FPaused{false};
  TPauseGate FEvent{true};
  uint32_t FBufSize;
  std::vector<uint8_t> FBuffer;
  TStream& sSource;
  TStream& sDest;
  std::atomic<bool> FUserBreak{false};
  std::thread thread_;
  std::atomic<bool> FDone{false};
  mutable std::mutex done_mutex_;
  mutable std::condition_variable done_cv_;
};

}  // namespace sv
