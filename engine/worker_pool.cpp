#include "engine/worker_pool.h"

#include "engine/allocator_tuning.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sv {

struct TWorkerPool::TState {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<TJob> jobs;
  int idle = 0;
  int threads = 0;
  int max_threads = 0;  // 0: no limit
  int given_up = 0;     // threads held by jobs that were given up
  bool stop = false;
  std::vector<std::thread> handles;
  std::vector<bool> busy;  // by thread, as `handles`

  static void Loop(const std::shared_ptr<TState>& self, size_t index) {
    TTransferBuffer buffer;
    std::unique_lock<std::mutex> lock(self->mutex);
    for (;;) {
      ++self->idle;
      self->cv.wait(lock, [&] { return self->stop || !self->jobs.empty(); });
      --self->idle;
      if (self->jobs.empty()) break;
      TJob job = std::move(self->jobs.front());
      self->jobs.pop_front();
      self->busy[index] = true;
      lock.unlock();
      job(buffer);
      job = nullptr;
      lock.lock();
      self->busy[index] = false;
    }
  }
};

TWorkerPool::TWorkerPool() : state_(std::make_shared<TState>()) { TuneAllocatorOnce(); }

TWorkerPool::~TWorkerPool() {
  std::vector<std::thread> handles;
  std::vector<bool> busy;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
    handles = std::move(state_->handles);
    busy = state_->busy;
  }
  state_->cv.notify_all();
  for (size_t i = 0; i < handles.size(); ++i) {
    // A thread still in a job that was given up keeps the shared state and
    // ends by itself; the others are between jobs and end at once.
    if (busy[i])
      handles[i].detach();
    else
      handles[i].join();
  }
}

void TWorkerPool::Submit(TJob job) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  if (state_->idle >= static_cast<int>(state_->jobs.size())) {
    state_->cv.notify_one();
    return;
  }
  MakeThreadIfAllowed();
}

void TWorkerPool::MakeThreadIfAllowed() {
  const int limit = state_->max_threads;
  // At the limit the job waits for the first thread that is free.
  if (limit > 0 && state_->threads - state_->given_up >= limit) return;
  ++state_->threads;
  std::shared_ptr<TState> state = state_;
  const size_t index = state_->handles.size();
  state_->busy.push_back(false);
  state_->handles.emplace_back([state, index] { TState::Loop(state, index); });
}

void TWorkerPool::SetMaxThreads(int count) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->max_threads = count > 0 ? count : 0;
}

void TWorkerPool::GaveUpJob() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  ++state_->given_up;
  // A job still waiting gets the thread the hung one no longer counts for.
  if (static_cast<int>(state_->jobs.size()) > state_->idle) MakeThreadIfAllowed();
}

int TWorkerPool::ThreadCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->threads;
}

int TWorkerPool::IdleCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->idle;
}

}  // namespace sv
