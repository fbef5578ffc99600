// A program a backup task runs before or after the backup.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// Bits of TExternalProg::Wait.
constexpr int32_t epTimeoutMask = 0x0FFF;   // time-out in seconds, 0 = until it ends
constexpr int32_t epShowConsole = 0x1000;   // show console output
constexpr int32_t epEnabled = 0x2000;       // the program is run
constexpr int32_t epIgnoreTimeout = 0x4000;
constexpr int32_t epRunAsAdmin = 0x8000;    // ask to run it as administrator

struct TExternalProg {
  std::string Command;
  // Before the backup: the lowest exit code that cancels it. After the
  // backup: do not run when 1 cancelled, 2 errors, 4 nothing to back up;
  // 8 ignore the exit code.
  int32_t ErrorLevel = 1;
  int32_t Wait = 0;
  bool operator==(const TExternalProg&) const = default;
};

// Bits of ErrorLevel for the program after the backup.
constexpr int32_t epSkipWhenCancelled = 0x1;
constexpr int32_t epSkipOnErrors = 0x2;
constexpr int32_t epSkipWhenNothingToDo = 0x4;
constexpr int32_t epIgnoreExitCode = 0x8;

// An empty, disabled program with the given error level.
inline void InitExternalProg(int32_t ErrorLevel, TExternalProg& Prog) {
  Prog.Command.clear();
  Prog.Wait = 0;
  Prog.ErrorLevel = ErrorLevel;
}

}  // namespace sv
