/*
 * Converts between a TExternalProg's packed Wait value and the controls of one program group, and
 * derives other forms of a command line: its program, its history form, and how a history entry
 * goes back into an edit. ExtProgToView splits Wait into the time-out under epTimeoutMask and the
 * flag bits; ExtProgFromView packs them again. The two history rules differ: the before-program's
 * rule looks for a path with blanks and no options, the after-program's rule for a blank-holding
 * path with a real extension.
 */
#include "ui/add_programs_rules.h"

#include <algorithm>

#include "foundation/string_utils.h"

namespace sv {

TExtProgView ExtProgToView(const TExternalProg& prog, int seconds) {
  TExtProgView view;
  view.Command = prog.Command;
  view.Enabled = (prog.Wait & epEnabled) != 0;
  view.IgnoreTimeout = (prog.Wait & epIgnoreTimeout) != 0;
  view.RunAsAdmin = (prog.Wait & epRunAsAdmin) != 0;
  view.ShowConsole = (prog.Wait & epShowConsole) != 0;
  const int timeout = prog.Wait & epTimeoutMask;
  view.LimitWait = timeout != 0;
  // With no stored time-out the seconds edit keeps the caller's value: a time-out of 0 with
  // seconds 5 shows 5 with LimitWait false.
  view.Seconds = timeout != 0 ? timeout : seconds;
  return view;
}

void ExtProgFromView(const TExtProgView& view, TExternalProg& prog) {
  prog.Command = view.Command;
  // An unlimited wait stores 0 in the time-out bits; a limit is clamped to 1..3600, so 0 seconds
  // becomes 1 and 5000 becomes 3600, and a limited wait never reads back as unlimited.
  int32_t wait = view.LimitWait ? std::clamp(view.Seconds, kExtProgWaitMin, kExtProgWaitMax) : 0;
  if (view.Enabled && !view.Command.empty()) wait |= epEnabled;
  if (view.IgnoreTimeout) wait |= epIgnoreTimeout;
  if (view.RunAsAdmin) wait |= epRunAsAdmin;
  if (view.ShowConsole) wait |= epShowConsole;
  prog.Wait = wait;
}

std::string CommandProgram(std::string_view command) {
  std::string s = Trim(command);
  // A leading double quote hands the text to TakeQuotedItem with blank as separator and double
  // quote as quote character; otherwise TakeItem splits at the first blank.
  if (!s.empty() && s.front() == '"') return TakeQuotedItem(s, U' ', U'"');
  return TakeItem(s, U' ');
}

std::string UnquoteCommand(std::string_view command) {
  // Only one pair goes and only when no quote is inside, so "\"a b\"" becomes "a b" while "\"a\"
  // \"b\"" stays as it is.
  if (command.size() >= 2 && command.front() == '"' && command.back() == '"' &&
      command.substr(1, command.size() - 2).find('"') == std::string_view::npos)
    return std::string(command.substr(1, command.size() - 2));
  return std::string(command);
}

std::string PreCommandFromHistory(std::string_view entry) {
  // Dots are counted from the second character, so a leading dot does not count; "C:\\Program
  // Files\\x.exe" gets quoted, while "tool.exe /q" keeps its form because of " /".
  const bool is_path_with_blanks =
      entry.find('"') == std::string_view::npos && entry.find(' ') != std::string_view::npos &&
      entry.size() > 1 && std::count(entry.begin() + 1, entry.end(), '.') == 1 &&
      entry.find('-') == std::string_view::npos && entry.find(" /") == std::string_view::npos;
  return is_path_with_blanks ? "\"" + std::string(entry) + "\"" : std::string(entry);
}

std::string PostCommandFromHistory(std::string_view entry) {
  if (entry.find('"') != std::string_view::npos) return std::string(entry);
  const size_t name = entry.find_last_of("/\\");
  const size_t dot = entry.rfind('.');
  // No dot, or a last dot before the last path separator, means there is no extension and the
  // entry stays as it is.
  if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name))
    return std::string(entry);
  const std::string_view ext = entry.substr(dot);
  // An extension holding a blank means the dot is in an argument: "run.bat x y" ends in ".bat x y"
  // and is kept, while "C:\\My Tools\\run.bat" gets quoted.
  if (ext.size() <= 1 || ext.find(' ') != std::string_view::npos) return std::string(entry);
  return entry.find(' ') != std::string_view::npos ? "\"" + std::string(entry) + "\""
                                                   : std::string(entry);
}

}  // namespace sv
