// The rules of the external-programs dialog (TAddProgramsDialog) without
// its window: how the bits of a TExternalProg show in one program group and
// come back from it, which item of a command line is the program, and how
// a history entry is put into the command edit. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/external_prog.h"

namespace sv {

inline constexpr int kExtProgWaitMin = 1, kExtProgWaitMax = 3600, kExtProgWaitInitial = 5;
inline constexpr int kExtProgLevelMin = 1, kExtProgLevelMax = 255;

// One program group as the user sees it.
struct TExtProgView {
  std::string Command;
  bool Enabled = false;    // the group's check box
  bool LimitWait = false;  // "Do not wait more than" (else wait until it ends)
  int Seconds = kExtProgWaitInitial;
  bool IgnoreTimeout = false, RunAsAdmin = false, ShowConsole = false;
};
// A time-out that is not 0 selects "Do not wait more than" with its value;
// otherwise the seconds edit keeps `seconds`.
TExtProgView ExtProgToView(const TExternalProg& prog, int seconds = kExtProgWaitInitial);
// The command and the Wait bits of a group; an empty command is stored
// disabled. The error level is the caller's.
void ExtProgFromView(const TExtProgView& view, TExternalProg& prog);

// The program of a command line: its first item, a double-quoted item
// without its quotes, else the text before the first blank.
std::string CommandProgram(std::string_view command);
// One pair of enclosing double quotes removed when the whole text is one
// quoted item (what goes into the history).
std::string UnquoteCommand(std::string_view command);

// A history entry put into the before-program's edit: an entry without a
// double quote that holds a blank, exactly one "." after its first
// character, no "-" and no word beginning with "/" after a blank (no
// option) is a program path with blanks and gets enclosed in double quotes.
std::string PreCommandFromHistory(std::string_view entry);
// The same for the after-program: an entry without a double quote whose
// extension is not empty and holds no blank gets enclosed in double quotes
// when it holds a blank.
std::string PostCommandFromHistory(std::string_view entry);

}  // namespace sv
