// A backup onto a network share named by its UNC text: the share is mounted
// through gio (answered by a fake runner), written through its mount, and
// unmounted at the end, with the lines the log shows for each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"
#include "foundation/error_texts.h"
#include "foundation/network_shares.h"
#include "platform/fake_process_runner.h"
#include "platform/system_services.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Fixture whose fake runner offers only gio; the handler records each call's arguments and input
// data, then answers as an unmount, a mount or a failed mount.
class NetworkDestRunTest : public test::BackupRunFixture {
 protected:
  NetworkDestRunTest() : system_scope_(system_), runner_scope_(runner_) {
    // XDG_RUNTIME_DIR points into runtime_, so the gvfs mount folder returned by Share() lies
    // inside this test's own tree.
    system_.Env["XDG_RUNTIME_DIR"] = runtime_.path().string();
    system_.Env["HOME"] = (tmp_ / "home");
    runner_.SetPrograms({"gio"});
    runner_.SetHandler([this](const ProcessSpec& spec) {
      calls_.push_back(spec.Args);
      inputs_.push_back(spec.InputData);
      // An unmount call has exactly four arguments with "-u" third; every other call is taken as a
      // mount.
      const bool unmount = spec.Args.size() == 4 && spec.Args[2] == "-u";
      if (unmount) {
        fs::remove_all(Share());
        return FakeOutcome();
      }
      // With logon_ok_ false the mount fails with exit code 2 and gio's permission-denied text.
      if (!logon_ok_) {
        FakeOutcome o;
        o.ExitCode = 2;
        o.Output = "gio: smb://srv/data/: Failed to mount Windows share: Permission denied\n";
        return o;
      }
      fs::create_directories(Share());
      return FakeOutcome();
    });
    CloseNetConnection();
  }
  ~NetworkDestRunTest() override { CloseNetConnection(); }

  std::string Share() { return runtime_ / "gvfs/smb-share:server=srv,share=data,user=bob"; }

  void WriteShareTask() {
    WriteSourceTree();
    WritePlainTask({src_}, [](TBackupTaskData& t) {
      t.Destination = "//srv/data/backup";
      t.UserAccount = "bob";
      // With no stored password the unattended run has to answer gio's questions with empty lines.
      t.UserPwd.clear();  // no stored password
    });
  }

  test::TempDir runtime_;
  FakeSystemServices system_;
  ScopedSystemServices system_scope_;
  FakeProcessRunner runner_;
  ScopedProcessRunner runner_scope_;
  std::vector<std::vector<std::string>> calls_;
  std::vector<std::string> inputs_;
  bool logon_ok_ = true;
  THeadlessRunInterface ui_;
};

TEST_F(NetworkDestRunTest, UnattendedRunConnectsWithoutAPasswordAndDisconnectsAtTheEnd) {
  WriteShareTask();
  EXPECT_EQ(RunTask(ui_, iaQuiet), 0) << Log();
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "  ==> Connected as \"bob\"")) << log;
  EXPECT_TRUE(Has(log, "  ==> Connection as \"bob\" to \"//srv/data\" was terminated")) << log;
  // The copies went through the mount, which is gone again.
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_.front()[1], "mount");
  // gio reads its answers from input: the user name bob, then two empty lines.
  EXPECT_EQ(inputs_.front(), "bob\n\n\n");
  EXPECT_EQ(calls_.back()[2], "-u");
  EXPECT_FALSE(fs::exists(Share()));
  // The UNC text must not have been written to as a local path.
  EXPECT_FALSE(fs::exists("/srv/data/backup"));
}

TEST_F(NetworkDestRunTest, FailedLogonShowsTheSystemsText) {
  logon_ok_ = false;
  WriteShareTask();
  // The failed connection gives exit state 2.
  EXPECT_EQ(RunTask(ui_, iaQuiet), 2) << Log();
  const std::string log = Log();
  // The log carries the system's error text for code 1326, not gio's own output line.
  EXPECT_TRUE(Has(log, "  *** Error connecting to network resource: " + SystemErrorMessage(1326))) << log;
  EXPECT_FALSE(Has(log, "Connected as")) << log;
  EXPECT_FALSE(Has(log, "was terminated")) << log;
}

}  // namespace
}  // namespace sv
