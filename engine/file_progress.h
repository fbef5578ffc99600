// The small types every worker of the transfer engine shares with its
// callers: the phase of a progress report, the progress and status callbacks,
// and the shell-copy modes.
#pragma once

#include <cstdint>
#include <functional>

namespace sv {

// The phase a progress report belongs to; the ordinals are stored nowhere but
// callers switch on them, so the order is fixed.
enum TFileAction {
  acNone,
  acCopy,
  acCompress,
  acUnCompress,
  acEncrypt,
  acDecrypt,
  acVerify,
  acZipVerify,
  acAddVerify,
  acFtpWrite,
  acFtpRead,
  acScan,
  acZipCopy,
  acSegmentCopy,
  acPrepare
};

// Progress report: a negative count opens a phase of that many bytes (-1 when
// the size is unknown), a positive count is the bytes done so far in the
// phase. The speed-limit flag says whether the user's speed limit applies.
using TFileProgressEvent =
    std::function<void(TFileAction action, int64_t count, bool speed_limit)>;

// A parameterless query answering true to stop (the cancel query handed to
// TEncryption).
using TStatusEvent = std::function<bool()>;

// Copy through the desktop's own file copy; bit 0 scmCopy, bit 1 scmQuiet.
enum TShellCopyMode { scmCopy, scmQuiet };
using TShellCopyModes = uint32_t;
constexpr TShellCopyModes ShellCopyBit(TShellCopyMode m) { return 1u << m; }

}  // namespace sv
