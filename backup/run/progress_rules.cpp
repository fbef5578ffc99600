// The window-free rules of the progress window.
#include "backup/run/progress_rules.h"

#include <algorithm>
#include <cstdio>

#include "foundation/unicode.h"

namespace sv {

TResultWait DecideResultWait(TResultStatus mode, int wait) {
  const bool bad = mode == psCancel || mode == psError;
  TResultWait r;
  if (wait == -1 || (wait < -1 && !bad)) {
    r.ReturnAtOnce = true;
    r.Show = wait < -1 ? false : true;
    return r;
  }
  if (wait <= 0) return r;  // waits for the user
  if (bad && (wait & kWaitAfterError) != 0) return r;
  r.Countdown = wait & 0xFFF;
  return r;
}

int WaitForSelectedAction(TResultStatus mode, int wait, int selected, int preselected,
                          int program_wait) {
  // The program's wait replaces the given one only if all of these hold: the run was not
  // cancelled, the wait is not negative, the user picked an action and the caller preselected
  // none.
  if (mode != psCancel && wait >= 0 && selected > 0 && preselected == 0) return program_wait;
  return wait;
}

int ActionCode(int index) { return index >= 1 && index <= 4 ? 8 + index : kResultDone; }

int ActionIndex(int code) {
  const int c = code & 0xFF;
  // Only the low byte counts, so 0x10A (the log flag plus 10) gives index 2.
  return c >= 9 && c <= 12 ? c - 8 : 0;
}

int ResultCode(bool repeat, TResultStatus mode, int selected_action, bool log) {
  // Repeat outranks a cancel, and a cancel outranks the action. For example, no repeat, psOK,
  // action 1 and log give 9 + 0x100 = 0x109.
  int code = repeat ? kResultRepeat : mode == psCancel ? kResultCancelled : ActionCode(selected_action);
  if (log) code += kResultShowLog;
  return code;
}

std::string FormatElapsed(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>((seconds / 60) % 60), static_cast<long long>(seconds % 60));
  return buf;
}

// Anything above 98 becomes 99, so this never returns 100. Negative values give 0.
int ClampTotal(int percent) { return std::clamp(percent > 98 ? 99 : percent, 0, 100); }

std::string ShortenHintStart(const std::string& text,
                             const std::function<bool(const std::string&)>& fits) {
  if (fits(text)) return text;
  std::string rest = text;
  // One UTF-8 character is dropped from the start per pass. The loop stops at 9 characters even if
  // the text still does not fit.
  while (Utf8Length(rest) > 9) {
    rest = Utf8Substr(rest, 1);
    if (fits("..." + rest)) break;
  }
  return "..." + rest;
}

}  // namespace sv
