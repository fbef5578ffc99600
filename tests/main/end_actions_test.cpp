/*
 * Checks how end actions turn into power-layer requests and when they are held back.
 * FakeSystemServices and FakePower are put in place by ScopedSystemServices and ScopedPower for as
 * long as those scopes live, so every request is recorded as a string in power.Calls and every
 * system-log event in SyslogEntries, and nothing really happens. PerformShutdown and
 * PerformSuspend act at once, while TEndActions only records a decision that PerformAtExit carries
 * out later. TSessionEnd holds off a session end while logoff backups or a running backup still
 * need the machine, and it reacts to logind's announcements.
 */
#include "main/end_actions.h"

#include <gtest/gtest.h>

#include "main/session_end.h"
#include "platform/power.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Builds a login session for the fake's session list; the state decides whether another session
// counts as present.
LoginSession Session(const std::string& id, const std::string& cls, const std::string& state) {
  LoginSession s;
  s.Id = id;
  s.Class = cls;
  s.State = state;
  return s;
}

// Every down and suspend mode, through the power layer's fake: the call
// logind receives. Nothing is shut down.
TEST(EndActions, ModeToLogindCallTable) {
  // When suspend is not smNone, the suspend path is taken and down is ignored.
  struct Case {
    TDownMode down;
    TSuspendMode suspend;
    bool can_hibernate;
    const char* call;  // "" = no call
  };
  const Case cases[] = {
      {dmNone, smNone, true, ""},
      {dmPowerOff, smNone, true, "perform poweroff force"},
      {dmShutdown, smNone, true, "perform poweroff force"},
      {dmRestart, smNone, true, "perform reboot force"},
      {dmLogOff, smNone, true, "perform logoff force"},
      {dmHybrid, smNone, true, "perform hybrid-sleep force"},
      {dmHybrid, smNone, false, "perform poweroff force"},  // no hibernation: off
      {dmIdleOff, smNone, true, "perform poweroff force"},  // alone on the machine
      {dmNone, smStandby, true, "perform suspend"},
      {dmNone, smHibernate, true, "perform hibernate"},
  };
  // Session "2" is our own. Because the dmIdleOff case still powers off, the greeter and
  // background sessions next to it do not count as other people.
  FakeSystemServices sys;
  sys.SessionId = "2";
  sys.Sessions = {Session("2", "user", "active"), Session("c1", "greeter", "online"),
                  Session("9", "background", "online")};
  ScopedSystemServices scoped_sys(sys);
  for (const Case& c : cases) {
    // A fresh power fake for each case, so Calls holds only this case's request. The second field
    // of Caps is whether hibernation is possible, which decides the dmHybrid fallback.
    FakePower power;
    power.Caps = {true, c.can_hibernate};
    ScopedPower scoped(power);
    // The return code is 0 in every row, including dmNone, which makes no call at all.
    const int rc = c.suspend != smNone ? PerformSuspend(c.suspend, iaPrompt, {})
                                       : PerformShutdown(c.down, iaPrompt, {});
    EXPECT_EQ(rc, 0);
    const std::vector<std::string> expected =
        *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(power.Calls, expected) << "down " << c.down << " suspend " << c.suspend;
  }
}

TEST(EndActions, IdleOffOnlyWithoutOtherSessions) {
  struct Case {
    std::vector<LoginSession> sessions;
    int list_result;
    bool shuts_down;
    const char* why;
  };
  const Case cases[] = {
      {{Session("2", "user", "active")}, 0, true, "only our own session"},
      {{Session("2", "user", "active"), Session("5", "user", "online")}, 0, false,
       "another user (or an ssh login) is there"},
      {{Session("2", "user", "active"), Session("5", "user", "closing")}, 0, true,
       "the other session is closing"},
      {{Session("2", "user", "active"), Session("c3", "greeter", "online")}, 0, true,
       "a login screen is nobody"},
      {{}, 50, false, "the sessions cannot be counted"},
  };
  for (const Case& c : cases) {
    FakeSystemServices sys;
    sys.SessionId = "2";
    sys.Sessions = c.sessions;
    // A nonzero result from listing the sessions (50 here) makes the count unknown, and an unknown
    // count blocks the idle shutdown.
    sys.SessionsResult = c.list_result;
    ScopedSystemServices scoped_sys(sys);
    FakePower power;
    ScopedPower scoped(power);
    // PerformShutdown returns 0 even when it decides not to shut down.
    EXPECT_EQ(PerformShutdown(dmIdleOff, iaPrompt, {}), 0) << c.why;
    EXPECT_EQ(power.Calls.size(), c.shuts_down ? 1u : 0u) << c.why;
  }
}

// The error mask against every exit state: the headless table (state 5 is
// never suppressed by the five classic bits) plus the bit for a cancelled
// run.
TEST(EndActions, ErrActionsTable) {
  // Each bit of the mask suppresses one exit state: 1 suppresses 1, 2 suppresses 2, 4 suppresses
  // 3, 8 suppresses 6, 16 suppresses 4, and 32 suppresses 5. State 0 is never suppressed, so 63
  // with state 5 is suppressed while 31 with state 5 is not.
  const struct {
    int mask;
    int state;
    bool suppressed;
  } cases[] = {
      {0, 0, false}, {0, 4, false}, {0, 5, false},
      {1, 1, true},  {1, 2, false}, {2, 2, true},  {4, 3, true},  {8, 6, true},
      {16, 4, true}, {16, 5, false}, {16, 0, false}, {31, 5, false}, {31, 0, false},
      {32, 5, true}, {32, 4, false}, {63, 5, true},  {63, 3, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrActionsSuppress(c.mask, c.state), c.suppressed)
        << "mask " << c.mask << " state " << c.state;
}

// The window's roads to an end action: a failed or cancelled run never
// shuts down when the mask names its state.
TEST(EndActions, WindowRunsRespectTheErrorMask) {
  FakeSystemServices sys;
  ScopedSystemServices scoped_sys(sys);
  const struct {
    TBuResult result;
    int state;
    int mask;
    // kEndProgram for a shutdown or logoff, kSuspended for a hibernation, and kNone when the mask
    // suppresses the state or the result asks for no end action.
    TEndStep step;
    const char* call;
  } cases[] = {
      {brShutdown, 0, 16, TEndStep::kEndProgram, "perform poweroff force"},
      {brShutdown, 4, 16, TEndStep::kNone, ""},
      {brShutdown, 4, 0, TEndStep::kEndProgram, "perform poweroff force"},
      {brShutdown, 5, 16, TEndStep::kEndProgram, "perform poweroff force"},
      {brShutdown, 5, 32, TEndStep::kNone, ""},
      {brLogOff, 2, 2, TEndStep::kNone, ""},
      {brLogOff, 0, 2, TEndStep::kEndProgram, "perform logoff force"},
      {brStandby, 3, 4, TEndStep::kNone, ""},
      {brHibernate, 0, 4, TEndStep::kSuspended, "perform hibernate"},
      {brError, 0, 0, TEndStep::kNone, ""},
      {brOK, 0, 0, TEndStep::kNone, ""},
  };
  for (const auto& c : cases) {
    FakePower power;
    ScopedPower scoped(power);
    TEndActions actions;
    actions.ErrActions = c.mask;
    // PerformAction only decides. The request reaches power.Calls from PerformAtExit, which is
    // called for kNone too and then makes no request.
    EXPECT_EQ(actions.PerformAction(c.result, c.state), c.step) << c.result << "/" << c.state;
    actions.PerformAtExit();
    const std::vector<std::string> expected =
        *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(power.Calls, expected) << c.result << "/" << c.state;
  }
}

TEST(EndActions, TrayBackupThenDownOrSuspendSkipsAfterFailure) {
  FakeSystemServices sys;
  ScopedSystemServices scoped_sys(sys);
  {
    FakePower power;
    ScopedPower scoped(power);
    TEndActions actions;
    // Without a mask, a failed run (brError) queues nothing, and both calls return false.
    EXPECT_FALSE(actions.BackupThenDown(dmRestart, brError, 4));
    EXPECT_FALSE(actions.DownTask);
    EXPECT_FALSE(actions.BackupThenSuspend(smStandby, brError, 4));
    actions.PerformAtExit();
    EXPECT_TRUE(power.Calls.empty());
  }
  {
    FakePower power;
    ScopedPower scoped(power);
    TEndActions actions;
    actions.ErrActions = kErrActionErrors;
    // A true return with state 4 means the run ended, but the mask suppresses the restart, so
    // DownTask stays false. Only state 0 further down queues it.
    EXPECT_TRUE(actions.BackupThenDown(dmRestart, brOK, 4));  // run ended, with errors
    EXPECT_FALSE(actions.DownTask);
    EXPECT_TRUE(actions.BackupThenSuspend(smHibernate, brOK, 4));
    EXPECT_TRUE(power.Calls.empty());
    EXPECT_TRUE(actions.BackupThenDown(dmRestart, brOK, 0));
    EXPECT_TRUE(actions.DownTask);
    // The second PerformAtExit returns 0 without a second request, so the reboot appears once in
    // Calls.
    EXPECT_EQ(actions.PerformAtExit(), 0);
    EXPECT_EQ(actions.PerformAtExit(), 0);  // once only
    EXPECT_EQ(power.Calls, (std::vector<std::string>{"perform reboot force"}));
  }
}

TEST(EndActions, RefusedRequestIsReportedAndLogged) {
  FakeSystemServices sys;
  ScopedSystemServices scoped_sys(sys);
  FakePower power;
  // Every request to the power fake fails with 5, which both Perform functions pass back
  // unchanged.
  power.Result = 5;
  ScopedPower scoped(power);
  for (TInteraction ia : {iaPrompt, iaQuiet}) {
    std::vector<std::string> shown;
    // The report receives the text of each error that is shown. It is called only for iaPrompt,
    // while the system log gets one entry per failed request in both modes.
    TEndActionReport report{[&shown](const std::string& t) { shown.push_back(t); }};
    sys.SyslogEntries.clear();
    EXPECT_EQ(PerformShutdown(dmShutdown, ia, report), 5);
    EXPECT_EQ(PerformSuspend(smStandby, ia, report), 5);
    ASSERT_EQ(sys.SyslogEntries.size(), 2u);
    EXPECT_NE(sys.SyslogEntries[0].Message.find("Error on shutting down or logging off!"),
              std::string::npos);
    EXPECT_NE(sys.SyslogEntries[1].Message.find("Error on suspending system!"),
              std::string::npos);
    // Only an interaction that shows errors shows them.
    EXPECT_EQ(shown.size(), ia == iaPrompt ? 2u : 0u);
  }
}

// ---- Session end -----------------------------------------------------------------

// Fake system services and a fake power layer in place while it lives,
// with the end actions a session end works on.
struct FakeEnd {
  // Each scope is declared right after the fake it installs, so it is destroyed before that fake.
  // The actions are declared last and are destroyed first.
  FakeSystemServices sys;
  ScopedSystemServices scoped_sys{sys};
  FakePower power;
  ScopedPower scoped_power{power};
  TEndActions actions;
};

TEST(SessionEnd, WithoutLogoffBackupsTheSessionMayEnd) {
  FakeEnd end;
  // The 7 is the id the session end uses in its "block" and "unblock" requests to the power layer.
  TSessionEnd session(end.actions, 7);
  // Without LogOffActive the end is allowed at once: nothing is blocked and no down task is
  // queued.
  EXPECT_TRUE(session.QueryEndSession(TEndRequestKind::kLogOff));
  EXPECT_FALSE(end.actions.DownTask);
  EXPECT_TRUE(end.power.Calls.empty());
}

TEST(SessionEnd, LogoffBackupsRunOnceThenTheProgramEndsAndLogsOff) {
  FakeEnd end;
  TSessionEnd session(end.actions, 7);
  session.LogOffActive = true;
  session.LockComputer = true;
  session.ShutdownDelay = 3;
  // With logoff backups pending, the first request is refused, the end is blocked under id 7, and
  // IdleBackup is set. The repeated request is refused again but adds no second system-log event.
  EXPECT_FALSE(session.QueryEndSession(TEndRequestKind::kLogOff));
  EXPECT_FALSE(session.QueryEndSession(TEndRequestKind::kUnknown));  // asked again
  EXPECT_TRUE(session.IdleBackup);
  int runs = 0, waited = 0;
  TSessionEnd::TIdleHooks hooks;
  hooks.RunLogoffTasks = [&] { ++runs; };
  hooks.Wait = [&](int s) { waited += s; };
  // The logoff tasks run once and ShutdownDelay seconds are waited through the hooks. A second
  // call returns false and repeats neither step.
  EXPECT_TRUE(session.PerformIdleBackup(hooks));
  EXPECT_FALSE(session.PerformIdleBackup(hooks));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(waited, 3);
  EXPECT_TRUE(session.QueryEndSession(TEndRequestKind::kLogOff));  // done: may end
  end.actions.PerformAtExit();
  // The block comes first, then the lock because LockComputer is set, then the unblock. The logoff
  // itself waits for PerformAtExit.
  ASSERT_EQ(end.power.Calls.size(), 4u);
  EXPECT_EQ(end.power.Calls[0].rfind("block 7 is interrupting logoff process", 0), 0u)
      << end.power.Calls[0];
  EXPECT_EQ(end.power.Calls[1], "perform lock");
  EXPECT_EQ(end.power.Calls[2], "unblock 7");
  EXPECT_EQ(end.power.Calls[3], "perform logoff force");
  ASSERT_EQ(end.sys.SyslogEntries.size(), 1u);  // one event per intercepted end
  EXPECT_EQ(end.sys.SyslogEntries[0].Message, "logoff");
}

// A restart request stays a restart when the session asks again without
// saying what for, and a request of unknown kind takes the setting, with
// hybrid sleep turned into a shutdown while the screen is locked.
TEST(SessionEnd, PendingRestartIsRememberedThroughASecondRequest) {
  FakeSystemServices sys;
  ScopedSystemServices scoped_sys(sys);
  const struct {
    std::vector<TEndRequestKind> requests;
    TDownMode setting;
    bool lock;
    TDownMode performed;
  } cases[] = {
      {{TEndRequestKind::kRestart, TEndRequestKind::kUnknown}, dmShutdown, false, dmRestart},
      {{TEndRequestKind::kUnknown, TEndRequestKind::kRestart}, dmShutdown, false, dmRestart},
      {{TEndRequestKind::kUnknown}, dmRestart, false, dmRestart},
      {{TEndRequestKind::kShutdown}, dmRestart, false, dmShutdown},
      {{TEndRequestKind::kUnknown}, dmHybrid, true, dmShutdown},
      {{TEndRequestKind::kUnknown}, dmHybrid, false, dmHybrid},
      {{TEndRequestKind::kRestart, TEndRequestKind::kLogOff}, dmShutdown, false, dmLogOff},
  };
  // A request of known kind replaces the pending mode, while kUnknown keeps an earlier restart.
  // For example, kRestart then kUnknown gives dmRestart, and kRestart then kLogOff gives dmLogOff.
  // With no earlier kind, kUnknown takes DownMode, and dmHybrid becomes dmShutdown when
  // LockComputer is set.
  for (const auto& c : cases) {
    FakePower power;
    ScopedPower scoped(power);
    TEndActions actions;
    TSessionEnd session(actions, 1);
    session.LogOffActive = true;
    session.DownMode = c.setting;
    session.LockComputer = c.lock;
    for (TEndRequestKind k : c.requests) EXPECT_FALSE(session.QueryEndSession(k));
    EXPECT_EQ(session.PendingMode(), c.performed);
    // Empty hooks are enough: the idle backup still succeeds and queues the pending mode as the
    // down task.
    EXPECT_TRUE(session.PerformIdleBackup({}));
    EXPECT_TRUE(actions.DownTask);
    EXPECT_EQ(actions.LogOffMode, c.performed);
  }
}

// A backup running in the window is not cut off by a logout: the request
// waits for the run, which holds a delay lock on shutdown and sleep.
TEST(SessionEnd, RunningBackupHoldsOffTheEndUntilItFinishes) {
  FakeEnd end;
  TSessionEnd session(end.actions, 4);
  {
    // The inhibitor takes a delay lock on shutdown and sleep under id 9. While it lives, a logoff
    // request is refused and RunFinished stays false.
    TRunInhibitor run(session, 9, "Backup in progress");
    EXPECT_EQ(run.Result(), 0);
    EXPECT_FALSE(session.QueryEndSession(TEndRequestKind::kLogOff));
    EXPECT_FALSE(session.RunFinished());  // still running
  }
  // Destroying the inhibitor releases its lock. RunFinished reports the finished run once and then
  // returns false, after which the end is allowed.
  EXPECT_TRUE(session.RunFinished());
  EXPECT_FALSE(session.RunFinished());
  EXPECT_TRUE(session.QueryEndSession(TEndRequestKind::kLogOff));
  end.actions.PerformAtExit();
  // The order shows the lock is taken before the block and released before the unblock, and the
  // logoff comes last, from PerformAtExit.
  ASSERT_EQ(end.power.Calls.size(), 5u);
  EXPECT_EQ(end.power.Calls[0], "inhibit 9 shutdown:sleep delay Backup in progress");
  EXPECT_EQ(end.power.Calls[1].rfind("block 4 ", 0), 0u);
  EXPECT_EQ(end.power.Calls[2], "release 9");
  EXPECT_EQ(end.power.Calls[3], "unblock 4");
  EXPECT_EQ(end.power.Calls[4], "perform logoff force");
}

TEST(SessionEnd, ScheduledShutdownKind) {
  // The MODE line decides the kind: reboot and kexec mean a restart, poweroff and halt mean a
  // shutdown, and a trailing carriage return is tolerated. Any other mode, or no MODE line at all,
  // is unknown.
  EXPECT_EQ(ParseScheduledShutdown("USEC=1700000000000000\nWARN_WALL=1\nMODE=reboot\n"),
            TEndRequestKind::kRestart);
  EXPECT_EQ(ParseScheduledShutdown("MODE=poweroff\n"), TEndRequestKind::kShutdown);
  EXPECT_EQ(ParseScheduledShutdown("MODE=halt\r\n"), TEndRequestKind::kShutdown);
  EXPECT_EQ(ParseScheduledShutdown("MODE=dry-run\n"), TEndRequestKind::kUnknown);
  EXPECT_EQ(ParseScheduledShutdown(""), TEndRequestKind::kUnknown);
  test::TempDir dir;
  test::WriteFile(dir / "scheduled", "MODE=kexec\n");
  EXPECT_EQ(ScheduledShutdownKind(dir / "scheduled"), TEndRequestKind::kRestart);
  // A file that cannot be read gives kUnknown rather than an error.
  EXPECT_EQ(ScheduledShutdownKind(dir / "missing"), TEndRequestKind::kUnknown);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// logind's announcements while a backup runs: a shutdown cancels the run,
// a sleep pauses it and lets its lock go until the machine is back.
TEST(SessionEnd, LogindAnnouncementsDuringARun) {
  FakeEnd end;
  TSessionEnd session(end.actions, 4);
  using R = TSessionEnd::TLogindReaction;
  const LogindEvent sleep{LogindEvent::kPrepareForSleep, true, ""};
  const LogindEvent wake{LogindEvent::kPrepareForSleep, false, ""};
  const LogindEvent reboot{LogindEvent::kPrepareForShutdown, true, "reboot"};
  // Without a run there is nothing to pause or cancel, so every announcement gets kNone.
  EXPECT_EQ(session.OnLogindEvent(sleep), R::kNone);  // no run: nothing to do
  EXPECT_EQ(session.OnLogindEvent(reboot), R::kNone);
  {
    TRunInhibitor run(session, 9, "Backup in progress");
    EXPECT_EQ(session.OnLogindEvent(sleep), R::kPauseRun);
    // LetGo releases the lock so the sleep can proceed, and Retake takes it again after the wake,
    // returning 0 on success. That is why Calls holds two inhibit and release pairs.
    run.LetGo();
    EXPECT_EQ(session.OnLogindEvent(wake), R::kResumeRun);
    EXPECT_EQ(run.Retake(), 0);
    // A shutdown announcement during a run cancels the run, and the scope's end releases the
    // retaken lock.
    EXPECT_EQ(session.OnLogindEvent(reboot), R::kCancelRun);
  }
  EXPECT_EQ(end.power.Calls, (std::vector<std::string>{
                                 "inhibit 9 shutdown:sleep delay Backup in progress", "release 9",
                                 "inhibit 9 shutdown:sleep delay Backup in progress", "release 9"}));
}

}  // namespace
}  // namespace sv
