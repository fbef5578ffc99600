// The end actions of the main window: what a run's result, the tray menu or
// an "end:" request turns into (shut down, restart, log off, hybrid sleep,
// standby, hibernate, lock), and the calls that perform them through
// Power::Current() (logind; tests install a FakePower, so nothing is ever
// shut down by a test).
//
// The user's error mask ("erractions") is applied on every road to an end
// action, not only in headless runs: after a run that ended in a state the
// mask names, no end action follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/bu_consts.h"
#include "platform/power.h"

namespace sv {

// ---- The error mask ("erractions") ------------------------------------------------

// Bits of the mask: a set bit suppresses the end action after the exit
// state it names. kErrActionCancelled is our own addition: the other five
// never suppress after state 5, and without it nothing could keep a run
// the user cancelled from shutting the machine down afterwards.
enum : int {
  kErrActionTaskNotFound = 1,   // exit state 1
  kErrActionDestination = 2,    // exit state 2
  kErrActionSource = 4,         // exit state 3
  kErrActionInvalidTask = 8,    // exit state 6
  kErrActionErrors = 16,        // exit state 4
  kErrActionCancelled = 32,     // exit state 5
};

// True when `mask` suppresses the end action after `exit_state`. State 0
// never suppresses; an empty mask suppresses nothing.
bool ErrActionsSuppress(int mask, int exit_state);

// ---- Mode -> logind -----------------------------------------------------------------

// One request to the power layer. `Force` overrides other programs'
// inhibitor locks (a shutdown the user asked for closes programs that hang,
// as the Windows calls with "force if hung" do); suspends never force.
struct TPowerRequest {
  PowerAction Action = PowerAction::kPowerOff;
  bool Force = false;
  bool operator==(const TPowerRequest&) const = default;
};

// The request that performs a down mode: power off, shut down and idle-off
// power off, restart reboots, hybrid is logind's hybrid sleep where the
// machine can both suspend and hibernate (else a power off, as a hybrid
// shutdown is a shutdown), log off and every other value end the session.
// dmNone has no request (false).
bool DownModeRequest(TDownMode mode, const PowerCapabilities& caps, TPowerRequest* request);
// Standby suspends, hibernation hibernates; smNone has no request.
bool SuspendModeRequest(TSuspendMode mode, TPowerRequest* request);

// The translated word for the session-end texts: "shutdown" for power off,
// shutdown and hybrid, "restart" for restart, "logoff" for everything else.
std::string EndReasonWord(TDownMode mode);

// Another interactive or remote user session is open besides this
// process's own session (logind's sessions of class "user" that are not
// closing). A store that cannot be read counts as another session.
bool OtherSessionsExist();

// ---- Performers -----------------------------------------------------------------------

// Where a failed end action is told: `ShowError` (only for interaction
// modes that show errors) and the event log (when the source is there).
struct TEndActionReport {
  std::function<void(const std::string& text)> ShowError;
};

// The interaction modes that show errors: iaPrompt, iaErrorPrompt,
// iaQuietError.
bool InteractionShowsErrors(TInteraction interaction);

// Performs a down mode. dmIdleOff does nothing (returns 0) while another
// session is open. On failure: "Error on shutting down or logging off!" with
// the system text through the report, the error event 0xC0000012, and the
// Windows code is returned.
int PerformShutdown(TDownMode mode, TInteraction interaction, const TEndActionReport& report);
// Performs standby or hibernation; failure as above with "Error on
// suspending system!" and the event 0xC0000013.
int PerformSuspend(TSuspendMode mode, TInteraction interaction, const TEndActionReport& report);

// ---- The main window's end-action state ---------------------------------------------

// What the window must do after PerformAction or a tray item.
enum class TEndStep {
  kNone,        // nothing: no action, suppressed, or a failed run
  kEndProgram,  // close the program; PerformAtExit then carries out the down mode
  kSuspended,   // standby or hibernation was requested at once
};

// LogOffMode, SuspendMode and DownTask of the main window with the rules
// that set and perform them. One object per window, used on its thread.
class TEndActions {
 public:
  int ErrActions = 0;                // the command line's erractions mask
  TInteraction Interaction = iaPrompt;  // how failures are told
  TEndActionReport Report;

  TDownMode LogOffMode = dmNone;
  TSuspendMode SuspendMode = smNone;
  bool DownTask = false;  // a down mode is performed when the program ends

  // After a run that returned `result` and ended with `exit_state`:
  // brShutdown ends the program for dmShutdown, brLogOff for dmLogOff,
  // brStandby and brHibernate suspend at once; anything else, or a state
  // the error mask names, does nothing.
  TEndStep PerformAction(TBuResult result, int exit_state);
  // The program is to end and then perform `mode` (end:, tray items).
  void RequestDown(TDownMode mode);
  // The tray's "back up, then shut down": after the logoff backups that
  // returned `result` with `exit_state`, the down mode is kept only when the
  // run did not fail (brError) and the mask does not name the state.
  bool BackupThenDown(TDownMode mode, TBuResult result, int exit_state);
  // The same for standby or hibernation, performed at once when kept.
  bool BackupThenSuspend(TSuspendMode mode, TBuResult result, int exit_state);
  // When the program ends: performs the pending down mode once (DownTask is
  // cleared). 0 or the Windows code of the failure.
  int PerformAtExit();
};

}  // namespace sv
