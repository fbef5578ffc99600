#include "main/session_end.h"

#include <fstream>
#include <sstream>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"

namespace sv {
namespace {

constexpr int kEventSessionEndIntercepted = 0x4000000C;

}  // namespace

TEndRequestKind ParseScheduledShutdown(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("MODE=", 0) != 0) continue;
    const std::string mode = line.substr(5);
    if (mode == "reboot" || mode == "kexec") return TEndRequestKind::kRestart;
    if (mode == "poweroff" || mode == "halt") return TEndRequestKind::kShutdown;
    return TEndRequestKind::kUnknown;
  }
  return TEndRequestKind::kUnknown;
}

TEndRequestKind ScheduledShutdownKind(const std::string& file) {
  std::ifstream in(file);
  if (!in) return TEndRequestKind::kUnknown;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseScheduledShutdown(text.str());
}

TSessionEnd::TSessionEnd(TEndActions& actions, uintptr_t owner)
    : actions_(actions), owner_(owner) {}

TSessionEnd::~TSessionEnd() {
  if (blocked_) Power::Current().UnblockShutdown(owner_);
}

TDownMode TSessionEnd::ModeFor(TEndRequestKind kind) const {
  switch (kind) {
    case TEndRequestKind::kLogOff: return dmLogOff;
    case TEndRequestKind::kRestart: return dmRestart;
    default: break;
  }
  TDownMode mode = DownMode;
  // An explicit shutdown is never turned into a restart or a logoff by the
  // setting; only its kind of shutdown comes from there.
  if (kind == TEndRequestKind::kShutdown && mode != dmPowerOff && mode != dmShutdown &&
      mode != dmHybrid && mode != dmIdleOff)
    mode = dmShutdown;
  // Hybrid sleep keeps the session; with the screen locked for the backups
  // the user asked for the machine to be off.
  if (mode == dmHybrid && LockComputer) mode = dmShutdown;
  if (mode == dmNone) mode = dmShutdown;
  return mode;
}

void TSessionEnd::Remember(TEndRequestKind kind) {
  // A repeated request that does not say what it is keeps the first one's
  // mode: a restart stays a restart.
  if (waiting_ && kind == TEndRequestKind::kUnknown) return;
  const TDownMode mode = ModeFor(kind);
  actions_.RequestDown(mode);
  const std::string word = EndReasonWord(mode);
  const std::string reason =
      Format(_("is interrupting %s process to perform backups!\r\nThe %s will be continued "
               "automatically afterwards!"),
             {word, word});
  // The new reason replaces the old one once it is held.
  if (Power::Current().BlockShutdown(owner_, reason) == 0) blocked_ = true;
  if (!waiting_ && EventSourceRegistered("Savrin"))
    WriteEventLog("Savrin", 4, 1, {word}, kEventSessionEndIntercepted);
  waiting_ = true;
}

bool TSessionEnd::QueryEndSession(TEndRequestKind kind) {
  const bool logoff_backups_due = LogOffActive && !CanEndSession;
  if (!RunActive && !logoff_backups_due) return true;
  const bool first = !waiting_;
  Remember(kind);
  if (RunActive) EndAfterRun = true;
  // The logoff backups are started once, however often the session asks.
  if (first && logoff_backups_due) IdleBackup = true;
  return false;
}

bool TSessionEnd::PerformIdleBackup(const TIdleHooks& hooks) {
  if (!IdleBackup || RunActive) return false;
  IdleBackup = false;
  if (hooks.BringToFront) hooks.BringToFront();
  if (LockComputer) Power::Current().Perform(PowerAction::kLock, false);
  if (hooks.RunLogoffTasks) hooks.RunLogoffTasks();
  if (ShutdownDelay > 0 && hooks.Wait) hooks.Wait(ShutdownDelay);
  if (blocked_) {
    Power::Current().UnblockShutdown(owner_);
    blocked_ = false;
  }
  CanEndSession = true;
  EndAfterRun = false;
  waiting_ = false;
  return true;
}

bool TSessionEnd::RunFinished() {
  if (!EndAfterRun || RunActive) return false;
  // Logoff backups still due come first; the idle turn ends the program.
  if (IdleBackup) return false;
  EndAfterRun = false;
  waiting_ = false;
  if (blocked_) {
    Power::Current().UnblockShutdown(owner_);
    blocked_ = false;
  }
  CanEndSession = true;
  return true;
}

TSessionEnd::TLogindReaction TSessionEnd::OnLogindEvent(const LogindEvent& event) const {
  if (!RunActive) return TLogindReaction::kNone;
  if (event.Signal == LogindEvent::kPrepareForShutdown)
    return event.Start ? TLogindReaction::kCancelRun : TLogindReaction::kNone;
  return event.Start ? TLogindReaction::kPauseRun : TLogindReaction::kResumeRun;
}

TRunInhibitor::TRunInhibitor(TSessionEnd& session, uintptr_t owner, const std::string& reason)
    : session_(session),
      owner_(owner),
      reason_(reason),
      result_(Power::Current().HoldInhibitor(owner, "shutdown:sleep", InhibitMode::kDelay,
                                             reason)) {
  session_.RunActive = true;
}

void TRunInhibitor::LetGo() {
  if (result_ == 0) Power::Current().ReleaseInhibitor(owner_);
  result_ = -1;
}

int TRunInhibitor::Retake() {
  if (result_ == 0) return 0;
  result_ = Power::Current().HoldInhibitor(owner_, "shutdown:sleep", InhibitMode::kDelay, reason_);
  return result_;
}

TRunInhibitor::~TRunInhibitor() {
  session_.RunActive = false;
  if (result_ == 0) Power::Current().ReleaseInhibitor(owner_);
}

}  // namespace sv
