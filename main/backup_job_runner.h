// The backup run behind SvMain's command-line jobs: one task form, one
// headless run interface and one run for the whole process, reused task
// after task (the run starts every task from a clean state). SIGINT and
// SIGTERM cancel the running task and every task after it.
#pragma once

#include <functional>
#include <memory>

#include "main/command_jobs.h"

namespace sv {

class TBackupForm;
class TBackupRun;
class TTaskPrompts;
class THeadlessRunInterface;
class TProgramMailReport;
class TRunInterface;

// A front end with windows: the interface the runs talk to and the way a
// run is executed (its own thread while the windows stay live).
class TRunFrontEnd {
 public:
  virtual ~TRunFrontEnd() = default;
  virtual TRunInterface& Ui() = 0;
  // Before and after each task: its schedule number and interaction.
  virtual void BeforeRun(int /*Nr*/, TInteraction /*interaction*/, int /*wait_seconds*/) {}
  virtual void AfterRun() {}
  // Runs `run` and returns once it ended.
  virtual void Execute(const std::function<void()>& run) { run(); }
  // The user cancelled this and every following task.
  virtual bool CancelAll() const { return false; }
};

class TRunBackupJobRunner : public TBackupJobRunner {
 public:
  // `wait_seconds`: the program's setting for messages that close by
  // themselves (a /wait: value replaces it).
  // `front` (may be null: headless) must outlive the runner.
  explicit TRunBackupJobRunner(int wait_seconds, TRunFrontEnd* front = nullptr);
  ~TRunBackupJobRunner() override;
  TRunBackupJobRunner(const TRunBackupJobRunner&) = delete;
  TRunBackupJobRunner& operator=(const TRunBackupJobRunner&) = delete;

  // Hands the command line's run values to the task form and the run.
  void Prepare(const TCommandLine& cl) override;
  void SetEndAction(TBuResult action) override;
  TBuResult RunBackupJob(int Nr, TInteraction interaction, const std::string& path,
                         TThreadPriority priority, int& exit_state) override;
  bool Cancelled() const override;
  // The task routines' questions go to `prompts` (null: the headless answers).
  void SetTaskPrompts(TTaskPrompts* prompts);

 private:
  std::unique_ptr<TBackupForm> form_;
  // Also with windows: it turns SIGINT and SIGTERM into a cancel.
  std::unique_ptr<THeadlessRunInterface> ui_;
  TRunFrontEnd* front_;
  std::unique_ptr<TBackupRun> run_;
  std::unique_ptr<TProgramMailReport> mail_;
  int wait_seconds_;
};

}  // namespace sv
