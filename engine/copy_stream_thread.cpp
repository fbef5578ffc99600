/*
 * Copies a fixed number of bytes from one stream to another on a thread of its own, one buffer per
 * round, and leaves a single result word plus a message. Start launches Execute. The pause gate
 * FEvent is waited on before each read and once more before the result is set, and FUserBreak is
 * checked after each write. FDone is set under done_mutex_, so WaitFor cannot miss the wake-up.
 */
#include "engine/copy_stream_thread.h"

#include <algorithm>

#include "engine/copy_result.h"
#include "foundation/translate.h"

namespace sv {

TCopyStreamThread::TCopyStreamThread(TStream& ASource, TStream& ADest, int64_t ALength,
                                     bool ASpeedLimit, int ABufSize)
    : FLength(ALength),
      FSpeedLimit(ASpeedLimit),
      FBufSize(static_cast<uint32_t>(ABufSize > 0 ? ABufSize : 1)),
      FBuffer(FBufSize),
      sSource(ASource),
      sDest(ADest) {}

TCopyStreamThread::~TCopyStreamThread() {
  if (thread_.joinable()) {
    // Opening the gate lets a paused worker reach its cancel check instead of blocking the join.
    FUserBreak = true;
    FEvent.Open();
    thread_.join();
  }
}

void TCopyStreamThread::Start() {
  if (thread_.joinable() || FDone) return;
  thread_ = std::thread([this] {
    try {
      Execute();
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      FError = crHeaderRead | etCopy;
    }
    std::lock_guard<std::mutex> lock(done_mutex_);
    FDone = true;
    done_cv_.notify_all();
  });
}

bool TCopyStreamThread::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(done_mutex_);
  return done_cv_.wait_for(lock, timeout, [this] { return FDone.load(); });
}

void TCopyStreamThread::WaitFor() const {
  std::unique_lock<std::mutex> lock(done_mutex_);
  done_cv_.wait(lock, [this] { return FDone.load(); });
}

void TCopyStreamThread::SetPaused(bool value) {
  if (FDone || FPaused == value) return;
  FPaused = value;
  FEvent.SetOpen(!value);
}

void TCopyStreamThread::Execute() {
  int reason = 0;
  // One round even for a length of 0.
  do {
    // A round is at most one buffer: 10000 bytes left with a 4096-byte buffer gives rounds of
    // 4096, 4096 and 1808.
    const int64_t chunk = std::min<int64_t>(FBufSize, FLength);
    FEvent.Wait();
    int64_t n = 0;
    try {
      n = sSource.Read(FBuffer.data(), chunk);
      // Any short read ends the copy; the destination already holds the earlier rounds.
      if (n != chunk) {
        FSysErrMsg = _("The source ended before all data was read");
        reason = crHeaderRead;
        break;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      reason = crHeaderRead;
      break;
    }
    FTotal += n;
    if (FOnSProgress) FOnSProgress(acCopy, FTotal, FSpeedLimit);
    try {
      if (sDest.Write(FBuffer.data(), n) != n) {
        reason = crShortWrite;
        break;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      reason = crZipWrite;
      break;
    }
    FLength -= n;
    if (FUserBreak) {
      reason = crUserBreak;
      break;
    }
  } while (FLength > 0);
  FEvent.Wait();
  FError = reason != 0 ? (reason | etCopy) : 0;
}

}  // namespace sv
