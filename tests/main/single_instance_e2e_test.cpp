// Two real SvMain processes with windows (offscreen): the first opens its
// main window as the user's one instance, a second start hands its task over
// and ends, a batch start runs beside it.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/ini_file.h"
#include "tests/main/sv_main_fixture.h"

namespace sv::test {
namespace {

class SingleInstanceE2eTest : public SvMainFixture {
 protected:
  // SvMain with a display of its own and its settings below a home folder
  // of the test (no "ini:", which would skip the instance check).
  std::unique_ptr<ChildProcess> StartPlain(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.Program = "/usr/bin/env";
    spec.Args = {"env",
                 "HOME=" + (tmp_ / "home"),
                 "XDG_CONFIG_HOME=" + (tmp_ / "home/.config"),
                 "XDG_DATA_HOME=" + (tmp_ / "home/.local/share"),
                 "XDG_RUNTIME_DIR=" + (tmp_ / "run"),
                 "DISPLAY=localhost:99",
                 "WAYLAND_DISPLAY=",
                 "QT_QPA_PLATFORM=offscreen",
                 SV_MAIN_BINARY};
    spec.Args.insert(spec.Args.end(), args.begin(), args.end());
    spec.CaptureOutput = true;
    spec.CaptureErrors = true;
    spec.Input = ChildInput::Null;
    spec.WorkDir = tmp_.path().string();
    std::unique_ptr<ChildProcess> child;
    EXPECT_EQ(ProcessRunner::Current().Start(spec, &child), 0);
    return child;
  }

  bool SocketThere() {
    for (const auto& e : std::filesystem::directory_iterator(tmp_.path() / "run"))
      if (e.path().extension() == ".sock") return true;
    return false;
  }

  std::string SettingsFile() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path() / "home"))
      if (e.path().filename() == "SvMain.ini") return e.path().string();
    return {};
  }

  int ExitCode(ChildProcess& child) {
    uint32_t code = 0;
    EXPECT_EQ(child.GetExitCode(&code), 0);
    return static_cast<int>(code);
  }
};

TEST_F(SingleInstanceE2eTest, SecondStartHandsItsTaskToTheFirstAndBatchStartsRunBeside) {
#ifndef SV_MAIN_HAS_WINDOWS
  GTEST_SKIP() << "SvMain is built without windows";
#else
  std::filesystem::create_directories(tmp_.path() / "run");
  std::filesystem::permissions(tmp_.path() / "run", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(tmp_.path() / "home");
  // A path far beyond 255 characters, with blanks and umlauts.
  const std::string restore_task = tmp_ / ("tasks/Rücksicherungen der Familie " + std::string(120, 'r') +
                                           "/Monatliche Rücksicherung " + std::string(150, 'm') + ".rsj");
  WriteFile(restore_task, "[Restore]\r\n");
  ASSERT_GT(restore_task.size(), 255u);

  std::unique_ptr<ChildProcess> first = StartPlain({});
  ASSERT_TRUE(first);
  for (int i = 0; i < 600 && !SocketThere() && !first->Wait(0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(SocketThere()) << first->TakeOutput();

  std::unique_ptr<ChildProcess> second = StartPlain({restore_task});
  ASSERT_TRUE(second->Wait(60000));
  EXPECT_EQ(ExitCode(*second), 0) << second->TakeOutput();

  // A plain start only brings the first to the front.
  std::unique_ptr<ChildProcess> third = StartPlain({});
  ASSERT_TRUE(third->Wait(60000));
  EXPECT_EQ(ExitCode(*third), 0) << third->TakeOutput();

  // A batch start never asks: it runs its task while the first one runs.
  const std::string task = WriteTask("Docs", {src_});
  std::unique_ptr<ChildProcess> batch = StartPlain({"/force", task});
  ASSERT_TRUE(batch->Wait(120000));
  EXPECT_EQ(ExitCode(*batch), 0) << batch->TakeOutput();
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/Docs/Docs/a.txt"), "alpha");

  EXPECT_FALSE(first->Wait(0)) << "the first instance ended early";
  ::kill(first->Pid(), SIGTERM);
  ASSERT_TRUE(first->Wait(60000));
  EXPECT_EQ(ExitCode(*first), 0) << first->TakeOutput();

  // The handed task went whole into the first one's restore list.
  const std::string ini = SettingsFile();
  ASSERT_FALSE(ini.empty());
  const TUnicodeIniFile settings = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(settings.ReadString("MyRestore", "LastFile", ""), restore_task);
  EXPECT_EQ(settings.ReadInteger("MyRestore", "Count", 0), 1);
  EXPECT_FALSE(SocketThere());
#endif
}

}  // namespace
}  // namespace sv::test
