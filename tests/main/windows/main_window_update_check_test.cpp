// "Check for update ..." of the main menu against a loopback HTTP server:
// the result the user is told for a newer version, none, and a server that
// cannot be reached. The last check date goes into "SvMain.cfg".
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/mem_ini_file.h"
#include "platform/time_source.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_window.h"
#include "main/windows/update_dialogs.h"
#include "net/update_check.h"
#include "net/update_settings.h"
#include "ui/msg_dialog_rules.h"
#include "tests/net/ftp_test_servers.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

class MainWindowUpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseTestFolders(settings_, tmp_);
    std::filesystem::create_directories(tmp_.path() / "www/svmain/download");
    form_ = std::make_unique<TBuMainForm>(settings_);
    TMenuPrompts& p = form_->MainMenu().Prompts;
    p.Info = [this](QPoint, const std::string& text) { told_.push_back("info: " + text); };
    p.Error = [this](QPoint, const std::string& text) { told_.push_back("error: " + text); };
    p.UpdateDialog = [this](const std::string& version, bool, bool, bool&, int&) {
      told_.push_back("offer " + version);
      return mrCancel;
    };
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
  for (const Case& c : {Case{"99.1.2\r\nBetter backups\r\n", "offer 99.1.2"},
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

// A newer version found by "Check for update ...": the offer, the setup's
// place and its download against the loopback server, verified before it
// takes the setup's name.
class UpdateDownloadTest : public MainWindowUpdateCheckTest {
 protected:
  void SetUp() override {
    MainWindowUpdateCheckTest::SetUp();
    for (int i = 0; i < 64 * 1024; ++i) setup_ += static_cast<char>("MZ setup\x01\xff"[i % 10]);
    Publish("sv-setup-64.ver", "99.1.2\r\nBetter backups\r\n");
    Publish("sv-setup-64.loc", "sv-setup-64-99.1.2.exe\r\n");
    Publish("sv-setup-64-99.1.2.exe", setup_);
    Publish("sv-setup-64-99.1.2.sha256",
            test::CommandOutput("sha256sum " + test::ShellQuote(tmp_ / "www/svmain/download/sv-setup-64-99.1.2.exe")));
    ASSERT_TRUE(server_.StartScript(tmp_.path(), "http_test_server.py", {"--root", (tmp_ / "www")}));
    base_ = "http://127.0.0.1:" + std::to_string(server_.Port());
    test::WriteFile(cfg_, "[Updates]\r\nServerUrl=" + base_ + "/svmain/download/\r\nDownloadDir=" + dl_ +
                              "\r\nDeleteOlderVersion=0\r\nUseHashCheck=1\r\n");
    // What the user had downloaded before.
    test::WriteFile(dl_ + "sv-setup-64-6.0.exe", "old setup");
    test::WriteFile(dl_ + "notes.txt", "keep");
    TMenuPrompts& p = form_->MainMenu().Prompts;
    p.UpdateDialog = [this](const std::string& version, bool show_neg, bool, bool& clean, int& hash) {
      told_.push_back("offer " + version + (show_neg ? " with No" : ""));
      if (answer_ == mrYes) {
        clean = true;
        hash = 2;
      }
      return answer_;
    };
    p.ChooseSetupFile = [this](std::string& file) {
      told_.push_back("save as " + file);
      return true;
    };
  }
  void Publish(const std::string& name, const std::string& text) {
    test::WriteFile(tmp_ / ("www/svmain/download/" + name), text);
  }
  std::string Stored(const char* key) { return TMemIniFile(cfg_).ReadString("Updates", key, "-"); }

  test::TTestFtpServer server_;
  std::string base_;
  std::string setup_;
  const std::string dl_ = tmp_ / "Setups ü/";
  const std::string file_ = dl_ + "sv-setup-64-99.1.2.exe";
  int answer_ = mrYes;
};

TEST_F(UpdateDownloadTest, AVerifiedDownloadTakesTheSetupsPlaceAndOlderOnesGo) {
  Check();
  ASSERT_EQ(told_.size(), 3u) << told_.back();
  EXPECT_EQ(told_[0], "offer 99.1.2");  // a manual check offers no "No"
  EXPECT_EQ(told_[1], "save as " + file_);
  EXPECT_EQ(told_[2], "info: " + UpdateDownloadedText("99.1.2", file_, 2));
  EXPECT_EQ(test::ReadFile(file_), setup_);
  EXPECT_FALSE(std::filesystem::exists(dl_ + "sv-setup-64-6.0.exe"));
  EXPECT_EQ(test::ReadFile(dl_ + "notes.txt"), "keep");
  // The choices of the dialog and the version offered are kept.
  EXPECT_EQ(Stored("LastCheckedVersion"), "99.1.2");
  EXPECT_EQ(Stored("UseHashCheck"), "2");
  EXPECT_EQ(Stored("DeleteOlderVersion"), "1");
  EXPECT_EQ(Stored("DownloadDir"), dl_);
}

TEST_F(UpdateDownloadTest, ACorruptedDownloadIsRefusedAndLeavesNothing) {
  // The setup on the server is not the one its digest was published for.
  Publish("sv-setup-64-99.1.2.exe", setup_.substr(0, setup_.size() - 1) + "!");
  test::WriteFile(file_, "the user's own file");
  Check();
  ASSERT_EQ(told_.size(), 3u);
  EXPECT_EQ(told_[2], "error: Error on downloading update (SHA256 verification failed!)\r\nfrom \"" + base_ +
                          "/svmain/download/sv-setup-64-99.1.2.exe\"\r\nto \"" + file_ + "\"");
  EXPECT_EQ(test::ReadFile(file_), "the user's own file");
  EXPECT_EQ(test::ReadFile(dl_ + "sv-setup-64-6.0.exe"), "old setup");
  EXPECT_FALSE(std::filesystem::exists(file_ + ".download"));
  EXPECT_EQ(Stored("LastCheckedVersion"), "99.1.2");
}

TEST_F(UpdateDownloadTest, AStoppedDownloadLeavesNothing) {
  // The server sends half the setup and then hangs: the user stops it.
  Publish("sv-setup-64.loc", base_ + "/stall/svmain/download|sv-setup-64-99.1.2.exe");
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<TDownloadWindow*>(w); d && d->isVisible() && d->pbDownload->value() > 0) {
        poll->stop();
        poll->deleteLater();
        d->btStop->click();
      }
  });
  poll->start();
  Check();
  ASSERT_EQ(told_.size(), 3u);
  EXPECT_EQ(told_[2].rfind("error: Error on downloading update (Terminated by user)", 0), 0u) << told_[2];
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_FALSE(std::filesystem::exists(file_ + ".download"));
  EXPECT_EQ(test::ReadFile(dl_ + "sv-setup-64-6.0.exe"), "old setup");
}

TEST_F(UpdateDownloadTest, LaterKeepsNothing) {
  answer_ = mrCancel;
  Check();
  EXPECT_EQ(told_, std::vector<std::string>{"offer 99.1.2"});
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(Stored("LastCheckedVersion"), "-");
  EXPECT_EQ(Stored("UseHashCheck"), "1");
}

// The weekly check at start-up, by a clock the test sets: due on the chosen
// weekday a week after the last check, on any day after more than a week.
class AutoUpdateCheckTest : public UpdateDownloadTest {
 protected:
  // Noon of a day of June 2020 (the 10th is a Wednesday).
  static std::chrono::system_clock::time_point June(int day) {
    using namespace std::chrono;
    return sys_days{year{2020} / 6 / day} + hours{12};
  }
  // Starts the check as the window's first show does and lets it end.
  bool StartCheck(int day, bool update_check = true) {
    FixedTimeSource clock(June(day));
    ScopedTimeSource scoped(clock);
    const bool started = form_->MainMenu().AutoCheckForUpdate(update_check);
    while (form_->MainMenu().IsUpdating()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return started;
  }
  void Settings(int weekday, int last_check_day, bool automatic = true) {
    test::WriteFile(cfg_, "[Updates]\r\nServerUrl=" + base_ + "/svmain/download/\r\nWeekDay=" +
                              std::to_string(weekday) + "\r\nAutoUpdate=" + (automatic ? "1" : "0") + "\r\n");
    SaveLastUpdateCheck(cfg_, EncodeDate(2020, 6, last_check_day));
  }
};

TEST_F(AutoUpdateCheckTest, DueOnTheWeekdayAfterAWeekOrOnAnyDayAfterMore) {
  answer_ = mrCancel;
  struct Case {
    int today, last_check;
    bool due;
    const char* stored;  // the last check afterwards
  };
  // Wednesday is the weekday of the check.
  for (const Case& c : {Case{10, 3, true, "2020-06-10"},    // Wednesday, a week later
                        Case{9, 2, false, "2020-06-02"},    // Tuesday, a week later
                        Case{10, 4, false, "2020-06-04"},   // Wednesday, six days later
                        Case{11, 3, true, "2020-06-10"},    // Thursday, eight days later: back to Wednesday
                        Case{16, 5, true, "2020-06-10"}}) { // Tuesday, eleven days later
    SCOPED_TRACE(c.today);
    Settings(3, c.last_check);
    told_.clear();
    EXPECT_EQ(StartCheck(c.today), c.due);
    EXPECT_EQ(told_, c.due ? std::vector<std::string>{"offer 99.1.2 with No"} : std::vector<std::string>{});
    EXPECT_NE(Stored("LastCheck").find(c.stored), std::string::npos) << Stored("LastCheck");
  }
  // Switched off in the preferences, or by "/noupdate": no check.
  told_.clear();
  Settings(3, 1, false);
  EXPECT_FALSE(StartCheck(10));
  Settings(3, 1);
  EXPECT_FALSE(StartCheck(10, false));
  EXPECT_TRUE(told_.empty());
  EXPECT_NE(Stored("LastCheck").find("2020-06-01"), std::string::npos);
}

TEST_F(AutoUpdateCheckTest, ADeclinedVersionIsNotOfferedAgainByTheWeeklyCheck) {
  answer_ = mrNo;
  Settings(3, 3);
  EXPECT_TRUE(StartCheck(10));
  EXPECT_EQ(told_, std::vector<std::string>{"offer 99.1.2 with No"});
  EXPECT_EQ(Stored("LastCheckedVersion"), "99.1.2");
  EXPECT_FALSE(std::filesystem::exists(file_));
  // A week later the same version is there: not offered again.
  told_.clear();
  EXPECT_TRUE(StartCheck(17));
  EXPECT_TRUE(told_.empty()) << told_[0];
  // A newer one is.
  Publish("sv-setup-64.ver", "99.2\r\n");
  EXPECT_TRUE(StartCheck(24));
  EXPECT_EQ(told_, std::vector<std::string>{"offer 99.2 with No"});
  // Asked for, the declined version is offered again.
  Publish("sv-setup-64.ver", "99.1.2\r\n");
  told_.clear();
  answer_ = mrCancel;
  Check();
  EXPECT_EQ(told_, std::vector<std::string>{"offer 99.1.2"});
}

TEST_F(AutoUpdateCheckTest, AWeekdayIsChosenOnce) {
  test::WriteFile(cfg_, "[Updates]\r\nServerUrl=" + base_ + "/svmain/download/\r\nAutoUpdate=0\r\n");
  EXPECT_FALSE(StartCheck(10));
  const int day = TMemIniFile(cfg_).ReadInteger("Updates", "WeekDay", 0);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 7);
  EXPECT_FALSE(StartCheck(11));
  EXPECT_EQ(TMemIniFile(cfg_).ReadInteger("Updates", "WeekDay", 0), day);
}

}  // namespace
}  // namespace sv
