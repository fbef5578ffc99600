// SvMain end to end with shadow copies on a loop-mounted btrfs image: a task
// read from a snapshot, and the snapshot of a run that was killed, which the
// next start of SvMain removes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backup/tasks/backup_form.h"
#include "foundation/ini_file.h"
#include "platform/process.h"
#include "tests/support/loop_image.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class SvMainShadowCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!image_.Ok()) GTEST_SKIP() << image_.Why();
    home_ = image_.CreateSubvolume("home");
    ASSERT_FALSE(home_.empty());
    WriteFile(fs::path(home_) / "Docs/a.txt", "alpha");
    fs::create_directories(tmp_.path() / "settings");
    fs::create_directories(tmp_.path() / "tasks");
    // LogFiles bit 0: write the shadow-copy log.
    TUnicodeIniFile ini(tmp_ / "settings/SvMain.ini", true, false);
    ini.WriteInteger("Config", "LogFiles", 1);
  }

  // tasks/docs.buj: the folder Docs of the subvolume, read from a snapshot.
  void WriteTask() {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = tmp_ / "backup";
    form.Task.DestMode = 3;
    form.Task.Compress = false;
    form.Task.CompressAsZip = false;
    form.Task.TaskProtMode = 2;
    form.Task.TaskLogName = tmp_ / "logs/docs.log";
    form.Task.UseVss = true;
    auto entry = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    entry->VPath = entry->SPath = home_ + "/Docs";
    form.AddDir(std::move(entry));
    ASSERT_TRUE(form.WriteTaskFile(tmp_ / "tasks/docs.buj"));
  }

  std::unique_ptr<ChildProcess> StartSvMain() {
    ProcessSpec spec;
    spec.Program = SV_MAIN_BINARY;
    spec.Args = {SV_MAIN_BINARY, "/ini:" + (tmp_ / "settings/SvMain.ini"), "/taskdir:" + (tmp_ / "tasks"),
                 "/logdir:" + (tmp_ / "logs"), "/force", "docs"};
    spec.CaptureOutput = spec.CaptureErrors = true;
    spec.Input = ChildInput::Null;
    spec.WorkDir = tmp_.path().string();
    std::unique_ptr<ChildProcess> child;
    EXPECT_EQ(ProcessRunner::Current().Start(spec, &child), 0);
    return child;
  }

  int RunSvMain() {
    std::unique_ptr<ChildProcess> child = StartSvMain();
    if (!child) return -1;
    child->Wait(-1);
    uint32_t code = 0;
    EXPECT_EQ(child->GetExitCode(&code), 0);
    return static_cast<int>(code);
  }

  std::string Log() { return ReadFile(tmp_.path() / "logs/docs.log"); }
  std::string VssLog() { return ReadFile(tmp_.path() / "logs/SvVss.log"); }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  // Starts the run of tasks/docs.buj over many files and sends `signal` as
  // soon as its snapshot exists (once more when the run was faster than the
  // test), then waits for the end of SvMain; its exit code in `code`. True
  // when the signal came while the snapshot existed.
  bool SignalWhileSnapshotExists(int signal, uint32_t* code) {
    for (int i = 0; i < 300; ++i)
      WriteFile(fs::path(home_) / "Docs/many" / ("f" + std::to_string(i) + ".txt"), std::string(100, 'x'));
    WriteTask();
    for (int attempt = 0; attempt < 5; ++attempt) {
      // Every attempt copies all files: the run lasts as long as the first.
      fs::remove_all(tmp_.path() / "backup");
      std::unique_ptr<ChildProcess> child = StartSvMain();
      if (!child) return false;
      bool ended = false;
      while (image_.Snapshots().empty() && !(ended = child->Wait(0)))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (ended) continue;
      kill(child->Pid(), signal);
      child->Wait(-1);  // and reaped: a killed process is gone
      child->GetExitCode(code);
      // A signal that SvMain answers came after the run's last look at it
      // (the snapshot was being removed when the test saw it): again.
      if (signal != SIGKILL && *code == 0) continue;
      return true;
    }
    return false;
  }

  test::TempDir tmp_;
  test::LoopImage image_{"btrfs"};
  std::string home_;
};

TEST_F(SvMainShadowCopyTest, BacksUpFromASnapshotAndRemovesIt) {
  WriteTask();
  ASSERT_EQ(RunSvMain(), 0) << Log();
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/Docs/a.txt"), "alpha");
  EXPECT_TRUE(image_.Snapshots().empty());
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "  ### Volume Shadow Copy was created: " + image_.SnapshotFolder() + "/savrin-snapshot-"))
      << log;
  EXPECT_TRUE(Has(log, "  ### Deleting Volume Shadow Copy for drive ")) << log;
  const std::string vss = VssLog();
  EXPECT_TRUE(Has(vss, "\r\nShadow copy set successfully created\r\n")) << vss;
  EXPECT_TRUE(Has(vss, "\r\nCompleting the backup ...\r\n")) << vss;
}

TEST_F(SvMainShadowCopyTest, SnapshotOfAKilledRunIsRemovedByTheNextStart) {
  uint32_t code = 0;
  ASSERT_TRUE(SignalWhileSnapshotExists(SIGKILL, &code)) << "no run was caught while its snapshot existed";
  // Another test's SvMain started meanwhile may have removed the leftover
  // already: snapshots of runs that are gone are removed at every start.
  const std::vector<std::string> leftover = image_.Snapshots();
  ASSERT_LE(leftover.size(), 1u);
  ASSERT_EQ(RunSvMain(), 0) << Log();
  EXPECT_TRUE(image_.Snapshots().empty());
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/Docs/many/f299.txt"), std::string(100, 'x'));
  // Another test's SvMain may have removed the leftover first; if ours did,
  // its log says so.
  const std::string vss = VssLog();
  if (!leftover.empty() && Has(vss, "left by an earlier run")) {
    EXPECT_TRUE(Has(vss, "Removed the snapshot left by an earlier run: " + image_.SnapshotFolder() + "/" +
                             leftover[0] + "\r\n"))
        << vss;
  }
}

TEST_F(SvMainShadowCopyTest, CancelledRunRemovesItsSnapshot) {
  uint32_t code = 0;
  ASSERT_TRUE(SignalWhileSnapshotExists(SIGTERM, &code)) << "no run was caught while its snapshot existed";
  EXPECT_EQ(code, 5u) << Log();
  EXPECT_TRUE(image_.Snapshots().empty());
  EXPECT_TRUE(Has(Log(), "  ### Deleting Volume Shadow Copy for drive ")) << Log();
}

}  // namespace
}  // namespace sv
