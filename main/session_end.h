// The end of the desktop session as the main window handles it: a logout,
// shutdown or restart request (the session manager's commit-data request,
// SIGTERM, logind) is refused once while backups are to run at logoff or a
// backup is running; the backups run on the next idle turn, and then the
// program ends and carries out the request itself through TEndActions.
//
// While the session end waits, a shutdown inhibitor with the reason text
// tells the desktop why; while a backup runs, TRunInhibitor holds a delay
// lock so that logind announces a shutdown or sleep before it happens
// instead of cutting the run off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "main/end_actions.h"
#include "platform/logind_watch.h"

namespace sv {

// What the session is ending for, as far as the caller can tell. A
// session manager's request does not say whether the machine shuts down or
// restarts (kUnknown); logind's scheduled shutdown does.
enum class TEndRequestKind { kUnknown, kLogOff, kShutdown, kRestart };

// The kind of a shutdown logind has scheduled, from the text of its file
// "/run/systemd/shutdown/scheduled" (MODE=poweroff, reboot, halt, kexec);
// kUnknown for anything else.
TEndRequestKind ParseScheduledShutdown(const std::string& text);
// The same, read from logind's file; kUnknown when there is none.
TEndRequestKind ScheduledShutdownKind(
    const std::string& file = "/run/systemd/shutdown/scheduled");

class TSessionEnd {
 public:
  // The settings the handling reads (program settings and own schedules).
  bool LogOffActive = false;        // an own schedule runs at logoff
  TDownMode DownMode = dmShutdown;  // setting "Shutdown"
  bool LockComputer = false;        // lock the screen during logoff backups
  int ShutdownDelay = 0;            // seconds to wait after the logoff backups

  // State.
  bool IdleBackup = false;     // logoff backups are due on the next idle turn
  bool CanEndSession = false;  // they are done: the session may end
  bool RunActive = false;      // a backup runs in this window (TRunInhibitor)
  bool EndAfterRun = false;    // an end request waits for that run

  // `actions` receives the down mode; `owner` identifies the inhibitor
  // locks of this window. Both are borrowed.
  TSessionEnd(TEndActions& actions, uintptr_t owner);
  ~TSessionEnd();
  TSessionEnd(const TSessionEnd&) = delete;
  TSessionEnd& operator=(const TSessionEnd&) = delete;

  // The session is asked to end. True: it may end now. False: the request
  // is refused, the shutdown inhibitor holds the reason, and the request is
  // remembered: the down mode is the logoff for kLogOff, a restart for
  // kRestart, otherwise the setting DownMode (hybrid becomes shutdown while
  // the screen is locked during backups). A second request while the first
  // waits keeps what the first asked for unless it says what it wants
  // itself, so a restart is not lost to a later request of unknown kind.
  // Also writes the event 0x4000000C with the reason word once per wait.
  bool QueryEndSession(TEndRequestKind kind);

  // What the idle turn needs of the window.
  struct TIdleHooks {
    std::function<void()> BringToFront;
    std::function<void()> RunLogoffTasks;
    std::function<void(int seconds)> Wait;  // processes messages meanwhile
  };
  // The idle turn: when logoff backups are due, locks the screen when
  // asked, runs them, waits ShutdownDelay seconds, lifts the inhibitor and
  // returns true: the window ends the program, which performs the down
  // mode. False when nothing was due.
  bool PerformIdleBackup(const TIdleHooks& hooks);

  // The window's backup run has ended. True when an end request waited for
  // it: the inhibitor is lifted and the window ends the program, which
  // performs the remembered down mode.
  bool RunFinished();

  // The mode the remembered request will carry out.
  TDownMode PendingMode() const { return actions_.LogOffMode; }

  // What the window does with an announcement of logind (LogindWatch),
  // which waits for the run's delay lock: a shutdown cannot be refused any
  // more, so a running backup is cancelled cleanly (its log, summary and
  // lock file finished) and its lock goes with it; before a sleep (a
  // closed lid does not ask) the run pauses and lets its lock go, after it
  // the run takes the lock again and goes on. Nothing without a run.
  enum class TLogindReaction { kNone, kCancelRun, kPauseRun, kResumeRun };
  TLogindReaction OnLogindEvent(const LogindEvent& event) const;

 private:
  TDownMode ModeFor(TEndRequestKind kind) const;
  void Remember(TEndRequestKind kind);

  TEndActions& actions_;
  uintptr_t owner_;
  bool waiting_ = false;  // a request is refused and remembered
  bool blocked_ = false;  // the shutdown inhibitor is held
};

// Held by the window while a backup runs: a delay inhibitor on shutdown and
// sleep ("Backup in progress") and RunActive of the session-end handling.
// The lock goes with the object however the run ends.
class TRunInhibitor {
 public:
  TRunInhibitor(TSessionEnd& session, uintptr_t owner, const std::string& reason);
  ~TRunInhibitor();
  TRunInhibitor(const TRunInhibitor&) = delete;
  TRunInhibitor& operator=(const TRunInhibitor&) = delete;

  // 0 when the lock is held, else the Windows code of the attempt (the run
  // goes on without it).
  int Result() const { return result_; }
  // Lets the lock go while the run is paused for a sleep, and takes it
  // again after it (0 or the code of the attempt).
  void LetGo();
  int Retake();

 private:
  TSessionEnd& session_;
  uintptr_t owner_;
  std::string reason_;
  int result_;
};

}  // namespace sv
