/*
 * Maps end-action requests onto power-layer calls and holds the main window's pending down mode.
 * ErrActionsSuppress applies the error mask on each path. DownModeRequest and SuspendModeRequest
 * turn modes into TPowerRequest values, which PerformShutdown and PerformSuspend hand to
 * Power::Current(), reporting any failure through ReportFailure. TEndActions keeps LogOffMode and
 * DownTask from a run's result until the program exits. Suspends are performed at once, and
 * SuspendMode is reset right after.
 */
#include "main/end_actions.h"

#include <vector>

#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"
#include "platform/system_services.h"

namespace sv {
namespace {

constexpr const char* kEventSource = "Savrin";
constexpr int kEventShutdownFailed = static_cast<int>(0xC0000012);
constexpr int kEventSuspendFailed = static_cast<int>(0xC0000013);

// Formats the translated text with the system message for `code`. The message is shown only when
// the interaction mode shows errors and a ShowError callback is set. It is written to the event
// log only when the source is registered. Neither step changes the code the caller returns.
void ReportFailure(const char* text, int code, int event_id, TInteraction interaction,
                   const TEndActionReport& report) {
  const std::string message = Format(_(text), {SystemErrorMessage(static_cast<uint32_t>(code))});
  if (InteractionShowsErrors(interaction) && report.ShowError) report.ShowError(message);
  if (EventSourceRegistered(kEventSource))
    WriteEventLog(kEventSource, 1, 1, {message}, event_id);
}

// Only these four results can lead to an end action; PerformAction checks this before it consults
// the mask.
bool ResultIsEndAction(TBuResult result) {
  return result == brShutdown || result == brLogOff || result == brStandby ||
         result == brHibernate;
}

}  // namespace

// Exit states without a bit, including 0, never suppress. For example, mask 16 suppresses only
// after state 4, and mask 0 suppresses nothing.
bool ErrActionsSuppress(int mask, int exit_state) {
  switch (exit_state) {
    case kExitTaskNotFound: return (mask & kErrActionTaskNotFound) != 0;
    case kExitDestNotFound: return (mask & kErrActionDestination) != 0;
    case kExitSourceNotFound: return (mask & kErrActionSource) != 0;
    case kExitInvalidTask: return (mask & kErrActionInvalidTask) != 0;
    case kExitErrors: return (mask & kErrActionErrors) != 0;
    case kExitAborted: return (mask & kErrActionCancelled) != 0;
    default: return false;
  }
}

bool DownModeRequest(TDownMode mode, const PowerCapabilities& caps, TPowerRequest* request) {
  switch (mode) {
    case dmNone: return false;
    case dmPowerOff:
    case dmShutdown:
    // Idle-off powers off just like shutdown; its check for other sessions is made earlier, in
    // PerformShutdown.
    case dmIdleOff: *request = {PowerAction::kPowerOff, true}; return true;
    case dmRestart: *request = {PowerAction::kReboot, true}; return true;
    case dmHybrid:
      // Hybrid sleep writes the hibernation image and then sleeps; a machine
      // that cannot do both is switched off instead.
      *request = caps.CanSuspend && caps.CanHibernate
                     ? TPowerRequest{PowerAction::kHybridSleep, true}
                     : TPowerRequest{PowerAction::kPowerOff, true};
      return true;
    case dmLogOff:
    // dmLogOff and any unlisted mode end the session with force.
    default: *request = {PowerAction::kLogOff, true}; return true;
  }
}

bool SuspendModeRequest(TSuspendMode mode, TPowerRequest* request) {
  switch (mode) {
    case smStandby: *request = {PowerAction::kSuspend, false}; return true;
    case smHibernate: *request = {PowerAction::kHibernate, false}; return true;
    default: return false;
  }
}

std::string EndReasonWord(TDownMode mode) {
  switch (mode) {
    case dmPowerOff:
    case dmShutdown:
    case dmHybrid: return _("shutdown");
    case dmRestart: return _("restart");
    default: return _("logoff");
  }
}

bool OtherSessionsExist() {
  const SystemServices& sys = SystemServices::Current();
  std::vector<LoginSession> sessions;
  // A failure to list sessions answers true, so idle-off leaves the machine running rather than
  // switching it off.
  if (sys.ListSessions(&sessions) != 0) return true;
  const std::string own = sys.CurrentSessionId();
  for (const LoginSession& s : sessions) {
    if (s.Id == own) continue;
    // Greeters, lock screens and background sessions (cron, systemd --user)
    // are nobody at the keyboard or on the line.
    if (s.Class != "user") continue;
    if (s.State == "closing") continue;
    return true;
  }
  return false;
}

bool InteractionShowsErrors(TInteraction interaction) {
  return interaction == iaPrompt || interaction == iaErrorPrompt || interaction == iaQuietError;
}

int PerformShutdown(TDownMode mode, TInteraction interaction, const TEndActionReport& report) {
  // Idle-off returns 0 while someone else is logged in, before the capabilities are even read.
  if (mode == dmIdleOff && OtherSessionsExist()) return 0;
  Power& power = Power::Current();
  PowerCapabilities caps;
  // When the query fails, caps is reset to its defaults so that no partly filled values are used.
  if (!power.Capabilities(&caps)) caps = {};
  TPowerRequest request;
  if (!DownModeRequest(mode, caps, &request)) return 0;
  const int code = power.Perform(request.Action, request.Force);
  if (code != 0)
    ReportFailure("Error on shutting down or logging off!\r\n%s", code, kEventShutdownFailed,
                  interaction, report);
  return code;
}

int PerformSuspend(TSuspendMode mode, TInteraction interaction, const TEndActionReport& report) {
  TPowerRequest request;
  if (!SuspendModeRequest(mode, &request)) return 0;
  const int code = Power::Current().Perform(request.Action, request.Force);
  if (code != 0)
    ReportFailure("Error on suspending system!\r\n%s", code, kEventSuspendFailed, interaction,
                  report);
  return code;
}

TEndStep TEndActions::PerformAction(TBuResult result, int exit_state) {
  // Suppression is checked before the switch, so a masked exit state returns kNone even for
  // brShutdown.
  if (!ResultIsEndAction(result) || ErrActionsSuppress(ErrActions, exit_state))
    return TEndStep::kNone;
  switch (result) {
    case brShutdown: RequestDown(dmShutdown); return TEndStep::kEndProgram;
    case brLogOff: RequestDown(dmLogOff); return TEndStep::kEndProgram;
    case brStandby:
    case brHibernate:
      // SuspendMode is set only for this call and reset afterwards, so it is never left pending.
      // The failure code from PerformSuspend is not passed on.
      SuspendMode = result == brStandby ? smStandby : smHibernate;
      PerformSuspend(SuspendMode, Interaction, Report);
      SuspendMode = smNone;
      return TEndStep::kSuspended;
    default: return TEndStep::kNone;
  }
}

void TEndActions::RequestDown(TDownMode mode) {
  LogOffMode = mode;
  DownTask = mode != dmNone;
}

bool TEndActions::BackupThenDown(TDownMode mode, TBuResult result, int exit_state) {
  LogOffMode = mode;
  // A failed run or a masked state clears DownTask, while LogOffMode still holds the mode.
  // PerformAtExit looks only at DownTask.
  DownTask = result != brError && !ErrActionsSuppress(ErrActions, exit_state);
  return result != brError;
}

bool TEndActions::BackupThenSuspend(TSuspendMode mode, TBuResult result, int exit_state) {
  SuspendMode = mode;
  if (result != brError && !ErrActionsSuppress(ErrActions, exit_state))
    PerformSuspend(SuspendMode, Interaction, Report);
  SuspendMode = smNone;
  return result != brError;
}

int TEndActions::PerformAtExit() {
  if (!DownTask) return 0;
  // Both fields are cleared before the action is performed, so a second call returns 0 even when
  // the first one failed.
  DownTask = false;
  const TDownMode mode = LogOffMode;
  LogOffMode = dmNone;
  return PerformShutdown(mode, Interaction, Report);
}

}  // namespace sv
