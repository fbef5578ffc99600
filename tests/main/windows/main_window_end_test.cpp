// The main window's end actions and the runs' answers to logind, against
// the power layer's fake: nothing here shuts down, suspends or logs off.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <filesystem>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/desktop_entry.h"
#include "main/date_selection.h"
#include "main/session_end.h"
#include "main/windows/edit_settings.h"
#include "main/windows/main_window.h"
#include "platform/desktop.h"
#include "platform/logind_watch.h"
#include "platform/power.h"
#include "platform/system_services.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Drives TBuMainForm's end actions, suspends, logind handling and session-end query against
// FakePower, whose Calls list records each power request as a text line. The fixture installs the
// fake through ScopedPower before the form is built. It also hooks Answer to record every message
// and answer yes, and EndProgramHook to count program ends. Shutdown-type actions are only queued;
// they reach Calls when EndActions().PerformAtExit runs, which AtExit does. Logoff schedules go
// through RunLogoffTasksHook, so a test chooses the run's result and exit state.
class MainWindowEndTest : public ::testing::Test {
 protected:
  MainWindowEndTest() : scoped_(power_) {
    test::UseTestFolders(settings_, tmp_);
    power_.Caps = {true, true};
    form_ = std::make_unique<TBuMainForm>(settings_);
    form_->Answer = [this](const QString& text) {
      told_.push_back(text.toStdString());
      return true;
    };
    form_->EndProgramHook = [this] { ++ended_; };
  }

  // The logoff schedules as a run that returns `result` in `state`.
  void LogoffRunReturns(TBuResult result, int state) {
    // Counts each logoff run, writes the chosen state through exit_state and returns the chosen
    // result.
    form_->RunLogoffTasksHook = [this, result, state](int* exit_state) {
      ++logoff_runs_;
      *exit_state = state;
      return result;
    };
  }
  // What the program's end performs.
  std::vector<std::string> AtExit() {
    // PerformAtExit is called directly, so a test can call it twice and see that a queued action
    // fires only once.
    form_->EndActions().PerformAtExit();
    return power_.Calls;
  }

  test::TempDir tmp_;
  // power_ is declared before scoped_, so it exists when the constructor builds scoped_ from it,
  // and it is destroyed after scoped_.
  FakePower power_;
  ScopedPower scoped_;
  TProgramSettings settings_;
  std::unique_ptr<TBuMainForm> form_;
  std::vector<std::string> told_;
  int ended_ = 0;
  int logoff_runs_ = 0;
};

TEST_F(MainWindowEndTest, ItemsWithoutBackupEndTheProgramAndThenAct) {
  struct Case {
    TDownMode mode;
    const char* call;
  };
  for (const Case& c : {Case{dmPowerOff, "perform poweroff force"},
                        Case{dmHybrid, "perform hybrid-sleep force"},
                        Case{dmRestart, "perform reboot force"}, Case{dmLogOff, "perform logoff force"}}) {
    SCOPED_TRACE(c.call);
    power_.Calls.clear();
    ended_ = 0;
    // Each mode ends the program at once, while its power call waits for the exit step.
    form_->ShutdownWithoutBackup(c.mode);
    EXPECT_EQ(ended_, 1);
    // Nothing happens before the program has ended.
    EXPECT_TRUE(power_.Calls.empty());
    EXPECT_EQ(AtExit(), std::vector<std::string>{c.call});
    // Performed once.
    EXPECT_EQ(AtExit().size(), 1u);
  }
}

TEST_F(MainWindowEndTest, StandbyWithoutBackupSuspendsAtOnce) {
  // Standby acts immediately and does not end the program.
  form_->DoSuspend(smStandby);
  EXPECT_EQ(power_.Calls, (std::vector<std::string>{"perform suspend"}));
  EXPECT_EQ(ended_, 0);
  // A refused suspend is told, not swallowed.
  power_.Result = 5;
  form_->DoSuspend(smHibernate);
  EXPECT_EQ(power_.Calls.back(), "perform hibernate");
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("Error on suspending system!"), std::string::npos) << told_[0];
}

TEST_F(MainWindowEndTest, ItemsWithBackupFollowTheErrorMask) {
  struct Case {
    int mask;
    TBuResult result;
    int state;
    bool acts;
  };
  const Case cases[] = {
      {0, brOK, 0, true},                         // a good run
      {0, brOK, 4, true},                         // errors, but the mask is empty
      {kErrActionErrors, brOK, 4, false},         // the mask names errors
      {kErrActionErrors, brOK, 2, true},          // ... but not the destination
      {kErrActionCancelled, brOK, 5, false},      // a cancelled run
      {0, brError, 4, false},                     // a failed run never acts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mask << " " << c.result << " " << c.state);
    // Each case runs twice, once through BackupThenSuspend and once through BackupThenDown, with
    // the same mask and run result.
    for (bool suspend : {false, true}) {
      power_.Calls.clear();
      ended_ = 0;
      // EndActions is reset so that an action queued by the previous pass cannot carry into this
      // one.
      form_->EndActions() = TEndActions{};
      form_->EndActions().ErrActions = c.mask;
      LogoffRunReturns(c.result, c.state);
      if (suspend) {
        form_->BackupThenSuspend(smStandby);
        EXPECT_EQ(power_.Calls, c.acts ? std::vector<std::string>{"perform suspend"}
                                       : std::vector<std::string>{});
        // A suspend never ends the program, even when it acts.
        EXPECT_EQ(ended_, 0);
      } else {
        // BackupThenDown returns whether it acted. Acting ends the program once and queues exactly
        // one exit call.
        EXPECT_EQ(form_->BackupThenDown(dmShutdown), c.acts);
        EXPECT_EQ(ended_, c.acts ? 1 : 0);
        EXPECT_EQ(AtExit().size(), c.acts ? 1u : 0u);
      }
    }
  }
}

// A run of the window with the progress window and a run body of the test.
struct WindowRun {
  TZeigFortschritt window;
  TWindowRunInterface ui;
  // window is declared before ui, so it is constructed first and exists when ui is built from it.
  explicit WindowRun(QWidget* parent) : window(parent, DialogIcons()), ui(window) {}
};

TEST_F(MainWindowEndTest, RunHoldsTheInhibitorAndAnswersLogind) {
  // The form's address, written as a decimal number, identifies the owner in every inhibit,
  // release, block and unblock line.
  const std::string owner = std::to_string(reinterpret_cast<uintptr_t>(form_.get()));
  WindowRun run(form_.get());
  std::vector<std::string> during;
  bool paused_in_sleep = false, cancelled = false;
  int state = -1;
  // The body runs while the run is active, so during captures only the calls made on entering the
  // run.
  const TBuResult r = form_->RunInWindow(run.ui, [&] {
    during = power_.Calls;
    EXPECT_TRUE(form_->SessionEnd().RunActive);
    // A sleep announcement pauses the run and releases the lock; its end resumes the run and takes
    // the lock again.
    form_->OnLogindEvent({LogindEvent::kPrepareForSleep, true, ""});
    paused_in_sleep = run.ui.Paused();
    form_->OnLogindEvent({LogindEvent::kPrepareForSleep, false, ""});
    EXPECT_FALSE(run.ui.Paused());
    EXPECT_FALSE(run.ui.CancelAll());
    // A shutdown announcement cancels the whole run, which then reports exit state 5.
    form_->OnLogindEvent({LogindEvent::kPrepareForShutdown, true, "poweroff"});
    cancelled = run.ui.CancelAll();
    return brOK;
  }, &state);
  EXPECT_EQ(r, brOK);
  ASSERT_EQ(during.size(), 1u);
  // rfind with position 0 is a prefix test: the first call must begin with "inhibit <owner>
  // shutdown:sleep delay".
  EXPECT_EQ(during[0].rfind("inhibit " + owner + " shutdown:sleep delay", 0), 0u) << during[0];
  EXPECT_TRUE(paused_in_sleep);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(state, 5);
  // The lock went for the sleep, came back after it and went with the run.
  ASSERT_EQ(power_.Calls.size(), 4u);
  EXPECT_EQ(power_.Calls[1], "release " + owner);
  EXPECT_EQ(power_.Calls[2].rfind("inhibit " + owner, 0), 0u);
  EXPECT_EQ(power_.Calls[3], "release " + owner);
  EXPECT_FALSE(form_->SessionEnd().RunActive);
  // Without a run an announcement changes nothing.
  power_.Calls.clear();
  // With no run active, the announcement has no lock to release and no run to cancel.
  form_->OnLogindEvent({LogindEvent::kPrepareForShutdown, true, ""});
  EXPECT_TRUE(power_.Calls.empty());
}

TEST_F(MainWindowEndTest, RunsOwnEndActionFollowsTheErrorMask) {
  struct Case {
    int mask;
    bool cancel;
    bool acts;
  };
  // With kErrActionCancelled set, a cancelled run drops the brShutdown it returned. Without a
  // cancel, the same mask lets the shutdown through.
  for (const Case& c : {Case{0, false, true}, Case{kErrActionCancelled, true, false},
                        Case{kErrActionCancelled, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.mask << " " << c.cancel);
    ended_ = 0;
    form_->EndActions() = TEndActions{};
    form_->EndActions().ErrActions = c.mask;
    WindowRun run(form_.get());
    // The task chose a shutdown at its end.
    form_->RunInWindow(run.ui, [&] {
      // The cancel happens inside the body, so the run is already marked cancelled when it returns
      // brShutdown.
      if (c.cancel) run.ui.CancelRun(true);
      return brShutdown;
    });
    EXPECT_EQ(ended_, c.acts ? 1 : 0);
    // Acting records the task's own shutdown as DownTask with LogOffMode dmShutdown; not acting
    // leaves dmNone.
    EXPECT_EQ(form_->EndActions().DownTask, c.acts);
    EXPECT_EQ(form_->EndActions().LogOffMode, c.acts ? dmShutdown : dmNone);
  }
}

TEST_F(MainWindowEndTest, SessionEndWaitsForTheRunAndThenPerformsTheSettingsMode) {
  const std::string owner = std::to_string(reinterpret_cast<uintptr_t>(form_.get()));
  // The restart mode chosen here is what the exit step must perform after the session end,
  // "perform reboot force".
  settings_.Settings.ShutdownSettings.DownMode = dmRestart;
  // Nothing runs and no logoff schedule: the session may end at once.
  EXPECT_TRUE(form_->QueryEndSession());
  EXPECT_TRUE(power_.Calls.empty());
  WindowRun run(form_.get());
  bool refused = false;
  form_->RunInWindow(run.ui, [&] {
    // While a run is active, the query refuses, so the session waits and the program ends only
    // when the run returns.
    refused = !form_->QueryEndSession();
    // The run goes on; the program ends after it.
    EXPECT_EQ(ended_, 0);
    return brOK;
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(ended_, 1);
  ASSERT_GE(power_.Calls.size(), 2u);
  // Only the prefix of the block line is checked, because the test does not pin down the rest of
  // it.
  EXPECT_NE(std::find_if(power_.Calls.begin(), power_.Calls.end(),
                         [&](const std::string& c) { return c.rfind("block " + owner + " ", 0) == 0; }),
            power_.Calls.end());
  EXPECT_NE(std::find(power_.Calls.begin(), power_.Calls.end(), "unblock " + owner), power_.Calls.end());
  power_.Calls.clear();
  EXPECT_EQ(AtExit(), std::vector<std::string>{"perform reboot force"});
}

TEST_F(MainWindowEndTest, SessionEndRunsTheLogoffSchedulesFirst) {
  // With logoff schedules active, the query refuses and leaves the schedule run for a later idle
  // turn rather than running it inside the query.
  settings_.LogOffActive = true;
  LogoffRunReturns(brOK, 0);
  EXPECT_FALSE(form_->QueryEndSession());
  EXPECT_EQ(logoff_runs_, 0);
  // The next idle turn runs them and ends the program.
  for (int i = 0; i < 500 && ended_ == 0; ++i) QTest::qWait(20);
  EXPECT_EQ(logoff_runs_, 1);
  EXPECT_EQ(ended_, 1);
  // The finished logoff run leaves a shutdown queued as the end action.
  EXPECT_EQ(form_->EndActions().LogOffMode, dmShutdown);
  // Once done, a later request lets the session end.
  EXPECT_TRUE(form_->QueryEndSession());
  EXPECT_EQ(logoff_runs_, 1);
}

TEST(MainWindowLogsTest, FirstShowDeletesOldLogsOnlyWhenAutomaticWithAnAge) {
  struct Case {
    int mode, count, auto_;
    bool deletes;
  };
  const Case cases[] = {
      {duMonths, 6, 2, true},   // automatic, six months
      {duMonths, 6, 1, false},  // on demand only
      {duFixed, 6, 2, false},   // a fixed day is never taken unasked
      {duDays, 0, 2, false},    // no age
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.count << " " << c.auto_);
    test::TempDir tmp;
    TProgramSettings settings;
    test::UseTestFolders(settings, tmp);
    settings.LogDir = tmp / "logs/";
    fs::create_directories(tmp.path() / "logs");
    // The fields are mode, count, the automatic setting (2 automatic, 1 on demand) and a trailing
    // zero.
    settings.Settings.LogSettings.LogDelSettings = {c.mode, c.count, c.auto_, 0};
    // The suite's rotated error log and another program's log, both old.
    const fs::path old_log = tmp.path() / "logs/SvErrors 2020-03-01.log";
    const fs::path foreign = tmp.path() / "logs/notes.log";
    const fs::path new_log = tmp.path() / "logs/SvErrors.log";
    test::WriteFile(old_log, "old run\n");
    test::WriteFile(foreign, "not ours\n");
    test::WriteFile(new_log, "new run\n");
    // Six years back from the new log's time is far past a six-month age.
    const auto years_ago = fs::last_write_time(new_log) - std::chrono::hours(24 * 365 * 6);
    fs::last_write_time(old_log, years_ago);
    fs::last_write_time(foreign, years_ago);
    TBuMainForm form(settings);
    form.show();
    QCoreApplication::processEvents();
    // The foreign log is just as old and must survive. So must the current SvErrors.log. Only the
    // rotated error log is a candidate for deletion.
    EXPECT_EQ(fs::exists(old_log), !c.deletes);
    EXPECT_TRUE(fs::exists(new_log));
    EXPECT_TRUE(fs::exists(foreign));
    // Nothing old is left for a second pass.
    EXPECT_EQ(form.DeleteOldLogsAtStart(), 0);
  }
}

TEST(PreferencesFolderEntryTest, HookWritesTheDesktopFileIntoTheUsersDataFolder) {
  test::TempDir dir;
  FakeSystemServices sys;
  FakeDesktop desktop;
  sys.Home = dir / "home";
  sys.Env["HOME"] = dir / "home";
  sys.Env["XDG_CONFIG_HOME"] = dir / "home/.config";
  sys.Env["XDG_DATA_HOME"] = dir / "home/.local/share";
  sys.Env["XDG_DATA_DIRS"] = dir / "usr/share";
  ScopedSystemServices scoped_sys(sys);
  ScopedDesktop scoped_desktop(desktop);
  TProgramSettings ps;
  ps.IniName = dir / "settings/SvMain.ini";
  const TPrefsContext ctx = MakePrefsContext(ps);
  // Asserted first, so that none of the three callbacks below is called while empty.
  ASSERT_TRUE(ctx.FolderMenuPerUser && ctx.FolderMenuMachineWide && ctx.SetFolderContextMenu);
  const std::string file = dir / "home/.local/share/applications/savrin-backup-folder.desktop";
  EXPECT_FALSE(ctx.FolderMenuPerUser());
  // With false, the call writes the per-user desktop file and returns 0; the folder menu then
  // reads as per-user only.
  ASSERT_EQ(ctx.SetFolderContextMenu(false), 0);
  EXPECT_TRUE(ctx.FolderMenuPerUser());
  EXPECT_FALSE(ctx.FolderMenuMachineWide());
  const std::string text = test::ReadFile(file);
  EXPECT_NE(text.find("MimeType=inode/directory;\n"), std::string::npos) << text;
  // The entry's command ends with the hide and dir options and the %f field code, which desktop
  // entries expand to one file path.
  EXPECT_NE(text.find(" /hide /dir:%f\n"), std::string::npos) << text;
  // With true, the call removes the per-user file again.
  ASSERT_EQ(ctx.SetFolderContextMenu(true), 0);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace sv
