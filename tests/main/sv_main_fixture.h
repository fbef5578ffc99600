// The fixture of the SvMain end-to-end tests: the real program started as a
// child with its settings, tasks and logs in a temporary folder, on task
// files written through the task model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/tasks/backup_form.h"
#include "platform/process.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv::test {

class SvMainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = tmp_ / "data/Docs";
    WriteFile(std::filesystem::path(src_) / "a.txt", "alpha");
    WriteFile(std::filesystem::path(src_) / "sub/b.txt", "bravo");
    std::filesystem::create_directories(tmp_.path() / "tasks");
  }

  // Writes tasks/<name>.buj backing up `sources` into backup/<name>.
  std::string WriteTask(const std::string& name, const std::vector<std::string>& sources,
                        const std::function<void(TBackupTaskData&)>& change = nullptr) {
    return WriteFormTask(name, sources, [&change](TBackupForm& form) {
      if (change) change(form.Task);
    });
  }

  // As WriteTask, with the whole form (its source folders too) to change.
  std::string WriteFormTask(const std::string& name, const std::vector<std::string>& sources,
                            const std::function<void(TBackupForm&)>& change) {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = tmp_ / ("backup/" + name);
    form.Task.DestMode = 3;
    form.Task.Compress = false;
    form.Task.CompressAsZip = false;
    form.Task.TaskProtMode = 2;
    form.Task.TaskLogName = tmp_ / ("logs/" + name + ".log");
    form.Task.CreationTime = false;
    test::AddSourceFolders(form, sources);
    if (change) change(form);
    const std::string file = tmp_ / ("tasks/" + name + ".buj");
    EXPECT_TRUE(form.WriteTaskFile(file));
    return file;
  }

  // The program with its settings, tasks and logs in the temporary folder.
  ProcessSpec Spec(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.Program = SV_MAIN_BINARY;
    spec.Args = {SV_MAIN_BINARY, "/ini:" + (tmp_ / "settings/SvMain.ini"),
                 "/taskdir:" + (tmp_ / "tasks"), "/logdir:" + (tmp_ / "logs")};
    spec.Args.insert(spec.Args.end(), args.begin(), args.end());
    if (!env_.empty()) {
      // Started through env(1) with these variables set.
      spec.Args.insert(spec.Args.begin(), env_.begin(), env_.end());
      spec.Args.insert(spec.Args.begin(), "env");
      spec.Program = "/usr/bin/env";
    }
    spec.CaptureOutput = true;
    spec.CaptureErrors = true;
    spec.Input = ChildInput::Null;
    spec.WorkDir = tmp_.path().string();
    return spec;
  }

  // Starts SvMain without waiting.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) {
    std::unique_ptr<ChildProcess> child;
    EXPECT_EQ(ProcessRunner::Current().Start(Spec(args), &child), 0);
    return child;
  }

  // Waits for a started SvMain; its exit code (its output in output_).
  int Finish(ChildProcess& child) {
    child.Wait(-1);
    output_ = child.TakeOutput();
    uint32_t code = 0;
    EXPECT_EQ(child.GetExitCode(&code), 0);
    return static_cast<int>(code);
  }

  // Runs SvMain to its end; returns the exit code.
  int SvMain(const std::vector<std::string>& args) {
    std::unique_ptr<ChildProcess> child = Start(args);
    return child ? Finish(*child) : -1;
  }

  std::string Log(const std::string& name) { return ReadFile(tmp_.path() / "logs" / (name + ".log")); }

  TempDir tmp_;
  std::string src_;
  std::string output_;
  std::vector<std::string> env_;  // NAME=value for SvMain's environment
};

}  // namespace sv::test
