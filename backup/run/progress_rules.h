// The rules of the progress window that need no window: its options, the
// wait of the result display, the result codes and what they mean to the
// run, and the texts it builds from numbers. The window (backup/run/forms/)
// and its tests use them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backup/run/run_interface.h"
#include "foundation/bu_consts.h"

namespace sv {

// What a run asks of the window when it opens it.
enum TProgressOption { poBackup, poAction, poMinimize, poPause, poAutoTask };
using TProgressOptions = unsigned;
constexpr TProgressOptions ProgressOptionBit(TProgressOption o) { return 1u << o; }

// The kind of item the action line names.
enum TSourceSelection { ssNoSrc, ssFile, ssDir, ssZip, ssTempZip };

// Result codes of the result display (plus kResultShowLog when the user
// pressed "Log").
enum : int {
  kResultDone = 1,
  kResultCancelled = 7,
  kResultShutdown = 9,  // 9..12: the end actions of the action group
  kResultRepeat = 13,
  kResultShowLog = 0x100,
};
// In a wait value: after a cancel or an error the window waits for the
// user instead of counting down.
constexpr int kWaitAfterError = 0x1000;

// How the result display ends.
struct TResultWait {
  bool ReturnAtOnce = false;  // no wait: the result is returned at once
  bool Show = true;           // the result is shown (false only with ReturnAtOnce)
  int Countdown = 0;          // > 0: closes by itself after that many seconds
};
// The wait rule: -1 returns at once (the window is left as it is); below
// -1 the user is waited for only after a cancel or an error, else it
// returns at once; 0 waits for the user; above 0 counts down (Wait & 0xFFF)
// seconds, except after a cancel or an error with kWaitAfterError set,
// which waits for the user.
TResultWait DecideResultWait(TResultStatus mode, int wait);
// The wait value once the user chose an end action in the window although
// the caller preselected none: the program's wait, so that the action is
// not held up by a window that waits for the user.
int WaitForSelectedAction(TResultStatus mode, int wait, int selected, int preselected,
                          int program_wait);

// The code of end action `index` of the action group (0 none .. 4).
int ActionCode(int index);
// The group index of a code (1 and anything unknown: 0).
int ActionIndex(int code);
// The display's result: 13 when "Repeat" is ticked, else 7 after a cancel,
// else the code of the selected end action; + 0x100 for "Log".
int ResultCode(bool repeat, TResultStatus mode, int selected_action, bool log);
// The run's result for a code (0x100 ignored).
inline TBuResult StatusToBuResult(int code) { return ResultCodeToBuResult(code & 0xFF); }

// What the owner of the run is asked when the user presses Cancel: to
// continue, or to cancel this task or this and every following task (the
// wParam of the cancel message, 0 or 1).
enum TCancelChoice { ccContinue = -1, ccThisTask = 0, ccAllTasks = 1 };

// "hh:nn:ss" with the whole hours at least two digits.
std::string FormatElapsed(int64_t seconds);
// The total bar's value: above 98 shows 99 (100 only at the end), clamped
// to 0..100.
int ClampTotal(int percent);
// A hint line that does not fit: `fits` tells whether a text fits. The
// text loses characters from its start while it is longer than 9 and does
// not fit with "..." in front. Returns the text unchanged when it fits.
std::string ShortenHintStart(const std::string& text, const std::function<bool(const std::string&)>& fits);

}  // namespace sv
