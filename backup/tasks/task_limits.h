// The bounds of the numbers a task file holds. A task file is input like
// any other: a damaged or hostile one must not make a run allocate
// gigabytes, loop for minutes over sections that are not there, or split an
// archive into millions of parts. Values outside a bound are brought to it
// when the task is read (TBackupForm::ReadTaskFile).
#pragma once

#include <algorithm>
#include <cstdint>

namespace sv {

// Copy buffer of the workers, in bytes; 0 or less means the program's.
inline constexpr int32_t kMinTaskBufferSize = 4096;
inline constexpr int32_t kMaxTaskBufferSize = 64 * 1024 * 1024;
// Copy time-out in seconds (0 = none).
inline constexpr int32_t kMaxCopyTimeout = 3600;
// Copy time-outs tolerated before the run stops.
inline constexpr int32_t kMaxTimeOutCount = 1000;
// Source folders ("Dir" sections), sub-folders of one folder ("SubDir"
// keys) and folder masks ("Mask" keys) read from one task.
inline constexpr int32_t kMaxDirCount = 10000;
inline constexpr int32_t kMaxListCount = 100000;
// Tolerance of time comparisons in seconds (one day).
inline constexpr int32_t kMaxTimespan = 86400;
// Smallest part of a split zip archive (0 = not split), as zip -s allows.
inline constexpr int64_t kMinZipPartSize = 65536;

// The character that replaces characters not allowed in file names: a
// printable character of the basic plane that is itself allowed, and not
// '.' (a name of replaced characters only would become "." or ".."); '~'
// for anything else. A '/' here would turn a file name into a path that
// leaves the destination.
inline char32_t SafeReplacementChar(int64_t c) {
  constexpr char32_t kDefault = U'~';
  if (c < 32 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0xFFFF || (c >= 0xD800 && c < 0xE000))
    return kDefault;
  for (char bad : {'"', '*', '/', ':', '<', '>', '?', '\\', '|', '.'})
    if (c == bad) return kDefault;
  return static_cast<char32_t>(c);
}

// v brought into [lo, hi].
inline int32_t BoundTo(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

}  // namespace sv
