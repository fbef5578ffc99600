// The parallel runner of the main window: a thread of its own starts one
// child of the program per backup task ("<program> <options> /xinst:<n>
// <task>", through ProcessRunner::Current()) and watches them until all
// have ended, while the window stays usable. Tasks can be added while it
// runs; pausing holds back the start of new children, so that a list is
// added completely before the first of it starts.
//
// The window keeps one runner while its thread runs and adds later
// parallel starts to it; once Finished() it is replaced by a new one.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sv {

class ChildProcess;

class TWindowRunTasks {
 public:
  // One task and the exit state of its child: -1 while it has not ended,
  // 5 when it could not be started or a signal ended it (as in
  // main/command_jobs.h).
  struct TTaskState {
    std::string Task;
    int ExitState = -1;
  };

  TWindowRunTasks(std::string program, std::vector<std::string> options);
  // Stops watching (running children go on by themselves) and joins the
  // thread.
  ~TWindowRunTasks();
  TWindowRunTasks(const TWindowRunTasks&) = delete;
  TWindowRunTasks& operator=(const TWindowRunTasks&) = delete;

  // While paused no new child starts; the thread does not end either.
  void SetPaused(bool paused);
  // Adds a task file unless it was added before; it starts at once unless
  // paused. The thread is started with the first task.
  void AddTask(const std::string& file);
  // The thread ran and has ended: every child it started has ended.
  bool Finished() const;
  // Waits until Finished() (for closing and tests). Returns at once when
  // nothing was ever started.
  void WaitFinished();
  // The tasks in the order they were added, with their states.
  std::vector<TTaskState> States() const;
  // Called on the runner's thread when a child ends (task, exit state), and
  // once with an empty task when the runner has finished. Set before the
  // first task.
  std::function<void(const std::string& task, int exit_state)> OnChildEnded;

 private:
  struct TChild;
  void Run();
  void StartPending();

  std::string program_;
  std::vector<std::string> options_;
  mutable std::mutex m_;
  std::condition_variable wake_;
  std::vector<TTaskState> tasks_;
  std::vector<std::unique_ptr<TChild>> running_;
  size_t next_ = 0;  // the first task not started yet
  bool paused_ = false;
  bool stop_ = false;
  bool started_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace sv
