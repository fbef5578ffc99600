// TWorkerPool: threads that run the transfers of many files, one after the
// other, each with its own data buffer kept from file to file. A job is
// handed to an idle thread; a new thread is made only when none is idle, so
// the pool grows to the number of jobs its owner keeps in flight (plus any
// job that hangs and was given up), or to its limit: jobs beyond it wait
// their turn in the order they came. Idle threads wait on a condition.
//
// The threads share their state with the pool: a thread that still runs a
// given-up job when the pool goes is left to end on its own.
#pragma once

#include <functional>
#include <memory>

#include "engine/transfer_buffer.h"

namespace sv {

class TWorkerPool {
 public:
  using TJob = std::function<void(TTransferBuffer&)>;

  TWorkerPool();
  // Idle threads are joined; busy ones are left to finish their job.
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Runs `job` on a pool thread with that thread's buffer.
  void Submit(TJob job);
  // At most `count` threads (0: no limit); already made threads stay.
  void SetMaxThreads(int count);
  // A job that hangs was given up (TCopyThread::Abandon says so): its thread
  // no longer counts against the limit, so that the jobs behind it still run.
  void GaveUpJob();
  // Threads made so far, and those waiting for a job (for tests).
  int ThreadCount() const;
  int IdleCount() const;

 private:
  struct TState;
  // Under the lock: a new thread for the waiting jobs, unless at the limit.
  void MakeThreadIfAllowed();
  std::shared_ptr<TState> state_;
};

}  // namespace sv
