// "Check for update ..." of the main menu against a loopback HTTP server:
// the result the user is told for a newer version, none, and a server that
// cannot be reached. The last check date goes into "SvMain.cfg".
#include <QAction>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/mem_ini_file.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_window.h"
#include "net/update_check.h"
#include "tests/net/ftp_test_servers.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

class MainWindowUpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.TaskDir = tmp_ / "Tasks/";
    settings_.IniName = tmp_ / "settings/SvMain.ini";
    std::filesystem::create_directories(tmp_.path() / "settings");
    std::filesystem::create_directories(tmp_.path() / "Tasks");
    std::filesystem::create_directories(tmp_.path() / "www/svmain/download");
    settings_.AutoTasks.resize(16);
    form_ = std::make_unique<TBuMainForm>(settings_);
    TMenuPrompts& p = form_->MainMenu().Prompts;
    p.Info = [this](QPoint, const std::string& text) { told_.push_back("info: " + text); };
    p.Error = [this](QPoint, const std::string& text) { told_.push_back("error: " + text); };
  }
  void ServerAt(const std::string& url) {
    test::WriteFile(cfg_, "[Updates]\r\nServerUrl=" + url + "\r\n");
  }
  void Check() {
    QAction* item = form_->menuBar()->findChild<QAction*>("pmiUpdate");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }

  test::TempDir tmp_;
  const std::string cfg_ = tmp_ / "settings/SvMain.cfg";
  TProgramSettings settings_;
  std::unique_ptr<TBuMainForm> form_;
  std::vector<std::string> told_;
};

TEST_F(MainWindowUpdateCheckTest, TellsOfANewerVersionOrNone) {
  test::TTestFtpServer server;
  ASSERT_TRUE(server.StartScript(tmp_.path(), "http_test_server.py", {"--root", (tmp_ / "www")}));
  ServerAt("http://127.0.0.1:" + std::to_string(server.Port()) + "/svmain/download");  // no slash: added
  struct Case {
    const char* published;
    const char* told;
  };
  for (const Case& c : {Case{"99.1.2\r\nBetter backups\r\n", "info: There is an update available to\r\nSavrin Version 99.1.2"},
                        Case{"0.9|old", "info: There is no new update available!"}}) {
    SCOPED_TRACE(c.published);
    test::WriteFile(tmp_ / "www/svmain/download/sv-setup-64.ver", c.published);
    told_.clear();
    Check();
    EXPECT_EQ(told_, std::vector<std::string>{c.told});
  }
  // The day of the check is kept.
  TMemIniFile cfg(cfg_);
  EXPECT_FALSE(cfg.ReadString("Updates", "LastCheck", "").empty());
}

TEST_F(MainWindowUpdateCheckTest, AServerThatCannotBeReachedIsReportedWithTheReason) {
  ServerAt("http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/svmain/download/");
  Check();
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].rfind("error: Update server is not available!\r\n", 0), 0u) << told_[0];
  EXPECT_GT(told_[0].size(), std::string("error: Update server is not available!\r\n").size()) << told_[0];
}

}  // namespace
}  // namespace sv
