// Shared fixture for whole runs of backup tasks through TBackupRun::DoBackupJob
// on real folders in a temporary tree.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "backup/run/run_interface.h"
#include "backup/tasks/backup_form.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tests/support/test_support.h"

namespace sv::test {

// Ticks each folder of `sources` as a source of the task (backed up whole).
inline void AddSourceFolders(TBackupForm& form, const std::vector<std::string>& sources) {
  for (const std::string& s : sources) {
    auto entry = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    entry->VPath = s;
    entry->SPath = s;
    form.AddDir(std::move(entry));
  }
}

// A temporary tree with a settings folder, the log folder "logs/", the source
// "data/Docs" and the destination "backup". The task file lies in task_folder
// (relative, with a trailing '/'; then also the suite's task folder) or, when
// task_folder is empty, in the root with no task folder configured. The task
// writes its long log to log_file below the root.
class BackupRunFixture : public ::testing::Test {
 protected:
  using TaskChange = std::function<void(TBackupTaskData&)>;

  explicit BackupRunFixture(const std::string& task_folder = "tasks/",
                            const std::string& log_file = "logs/run.log")
      : scoped_(globals_) {
    globals_.SettingsDir = tmp_ / "settings/";
    globals_.ProgramSettings.Directories.LogDir = tmp_ / "logs/";
    if (!task_folder.empty()) globals_.ProgramSettings.Directories.TaskDir = tmp_ / task_folder;
    globals_.ProgramSettings.OtherSettings.MaxWaitTime = 0;
    std::filesystem::create_directories(tmp_.path() / "settings");
    if (!task_folder.empty()) std::filesystem::create_directories(tmp_.path() / task_folder);
    src_ = tmp_ / "data/Docs";
    dest_ = tmp_ / "backup";
    task_ = tmp_ / (task_folder + "Docs.buj");
    log_ = tmp_ / log_file;
  }

  // The usual source: a.txt, sub/b.txt and sub/deep/c.dat (3000 bytes).
  void WriteSourceTree() {
    WriteFile(std::filesystem::path(src_) / "a.txt", "alpha");
    WriteFile(std::filesystem::path(src_) / "sub/b.txt", "bravo bravo");
    WriteFile(std::filesystem::path(src_) / "sub/deep/c.dat", std::string(3000, 'c'));
  }

  // Writes the task file: destination, long log with summary, the given
  // source folders, then whatever change sets.
  void WriteTask(const std::vector<std::string>& sources, const TaskChange& change) {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = dest_;
    form.Task.TaskProtMode = 2 | 0x80;
    form.Task.TaskLogName = log_;
    AddSourceFolders(form, sources);
    if (change) change(form.Task);
    ASSERT_TRUE(form.WriteTaskFile(task_));
  }

  // As WriteTask, as plain copies in the mode-3 layout (by last folder name)
  // without creation times, before change.
  void WritePlainTask(const std::vector<std::string>& sources, const TaskChange& change) {
    WriteTask(sources, [&change](TBackupTaskData& t) {
      t.DestMode = 3;
      t.Compress = false;
      t.CompressAsZip = false;
      t.CreationTime = false;
      if (change) change(t);
    });
  }

  // Runs the task file in a fresh form; the run's exit state. What the run
  // returned and recorded in the task is kept in result_, backup_count_ and
  // last_backup_.
  int RunTask(THeadlessRunInterface& ui, TInteraction ia = iaQuiet) {
    TBackupForm form;
    TBackupRun run(form, ui);
    if (prepare_run_) prepare_run_(run);
    result_ = run.DoBackupJob(0, ia, task_);
    backup_count_ = form.Task.BackupCount;
    last_backup_ = form.Task.LastBackupTime;
    return run.ExitState();
  }

  // Runs the task file quietly with `workers` copies written at once; the
  // run's exit state.
  int RunWithWorkers(int workers) {
    TBackupForm form;
    THeadlessRunInterface ui;
    TBackupRun run(form, ui);
    run.SetCopyWorkers(workers);
    run.DoBackupJob(0, iaQuiet, task_);
    return run.ExitState();
  }

  std::string Log() { return ReadFile(log_); }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  // Called with the run before it starts (test seams of the run).
  std::function<void(TBackupRun&)> prepare_run_;
  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  std::string src_, dest_, task_, log_;
  TBuResult result_ = brError;
  int backup_count_ = 0;
  TDateTime last_backup_ = 0;
};

}  // namespace sv::test
