/*
 * Runs task files as parallel child processes of the program on one worker thread. AddTask appends
 * a file and starts the thread when none is running, joining a finished one first. The thread
 * starts every task not yet started unless paused, polls the children, records each exit state in
 * tasks_ and reports it through OnChildEnded. The mutex m_ guards tasks_ and the switches; wake_
 * wakes the worker while it waits paused, and wakes WaitFinished when the thread ends.
 */
#include "main/window_run_tasks.h"

#include <chrono>

#include "foundation/bu_consts.h"
#include "main/command_jobs.h"
#include "platform/process.h"

namespace sv {

struct TWindowRunTasks::TChild {
  size_t Index = 0;
  std::unique_ptr<ChildProcess> Process;
};

namespace {

int ChildState(ChildProcess& child) {
  uint32_t code = kStillActive;
  // A failing query counts as an aborted child.
  if (child.GetExitCode(&code) != 0) return kExitAborted;
  return ChildExitState(code);
}

}  // namespace

TWindowRunTasks::TWindowRunTasks(std::string program, std::vector<std::string> options)
    : program_(std::move(program)), options_(std::move(options)) {}

TWindowRunTasks::~TWindowRunTasks() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TWindowRunTasks::SetPaused(bool paused) {
  {
    std::lock_guard<std::mutex> lock(m_);
    paused_ = paused;
  }
  wake_.notify_all();
}

void TWindowRunTasks::AddTask(const std::string& file) {
  std::unique_lock<std::mutex> lock(m_);
  // A file already listed (exact comparison) is ignored, so each file runs at most once per
  // object.
  for (const TTaskState& t : tasks_)
    if (t.Task == file) return;
  tasks_.push_back({file, -1});
  if (finished_ && thread_.joinable()) {
    // The thread ended meanwhile: a new one takes the task.
    lock.unlock();
    thread_.join();
    lock.lock();
    finished_ = false;
    started_ = false;
  }
  if (!started_) {
    started_ = true;
    // next_ is not reset, so a restarted thread starts only the tasks added since the last run.
    thread_ = std::thread([this] { Run(); });
  }
  lock.unlock();
  wake_.notify_all();
}

bool TWindowRunTasks::Finished() const {
  std::lock_guard<std::mutex> lock(m_);
  return finished_;
}

void TWindowRunTasks::WaitFinished() {
  std::unique_lock<std::mutex> lock(m_);
  // Returns at once when no thread was ever started; otherwise waits until the run finishes or is
  // stopped.
  if (!started_) return;
  wake_.wait(lock, [this] { return finished_ || stop_; });
}

std::vector<TWindowRunTasks::TTaskState> TWindowRunTasks::States() const {
  std::lock_guard<std::mutex> lock(m_);
  return tasks_;
}

void TWindowRunTasks::Run() {
  // The children are this thread's alone; the lock guards the task list
  // and the switches the window sets.
  std::vector<TChild> running;
  ProcessRunner& runner = ProcessRunner::Current();
  const auto ended = [this](size_t index, int state) {
    std::string task;
    {
      std::lock_guard<std::mutex> lock(m_);
      tasks_[index].ExitState = state;
      task = tasks_[index].Task;
    }
    // The state is stored under the lock, but the callback is called outside it, so the callback
    // can call States without blocking.
    if (OnChildEnded) OnChildEnded(task, state);
  };
  for (;;) {
    std::vector<std::pair<size_t, std::string>> to_start;
    {
      std::unique_lock<std::mutex> lock(m_);
      if (stop_) break;
      // While paused nothing new starts, but running children are still polled.
      if (!paused_)
        for (; next_ < tasks_.size(); ++next_) to_start.emplace_back(next_, tasks_[next_].Task);
      if (to_start.empty() && running.empty()) {
        if (!paused_) {
          finished_ = true;
          break;
        }
        // Paused with nothing running: the thread rechecks every 200 ms and stays alive until it
        // is resumed or stopped.
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        continue;
      }
    }
    for (const auto& [index, task] : to_start) {
      ProcessSpec spec;
      spec.Program = program_;
      spec.Args = {program_};
      spec.Args.insert(spec.Args.end(), options_.begin(), options_.end());
      // Children are numbered from 1 by their position in the task list.
      spec.Args.push_back("/xinst:" + std::to_string(index + 1));
      spec.Args.push_back(task);
      spec.Input = ChildInput::Null;
      TChild child;
      child.Index = index;
      if (runner.Start(spec, &child.Process) != 0 || !child.Process) {
        // A failed start is reported at once as aborted, and the other tasks go on.
        ended(index, kExitAborted);
        continue;
      }
      running.push_back(std::move(child));
    }
    // Each child is looked at briefly, so that new tasks start soon.
    const int slice = running.size() > 1 ? 20 : 100;
    for (size_t i = 0; i < running.size();) {
      if (!running[i].Process->Wait(slice)) {
        ++i;
        continue;
      }
      ended(running[i].Index, ChildState(*running[i].Process));
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  wake_.notify_all();
  bool finished;
  {
    std::lock_guard<std::mutex> lock(m_);
    finished = finished_;
  }
  // An empty task name with state 0 reports the end of the whole run; nothing is sent when the
  // loop left through stop_.
  if (finished && OnChildEnded) OnChildEnded(std::string(), 0);
}

}  // namespace sv
