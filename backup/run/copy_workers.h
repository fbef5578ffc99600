// The pending copy of the backup run: what a worker was started with and
// what is needed to close it (rename into place, properties, counters).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/run/run_log.h"
#include "backup/run/step_progress.h"
#include "engine/aes_encryption.h"
#include "engine/copy_dispatcher.h"
#include "foundation/file_search.h"
#include "foundation/file_times.h"

namespace sv {

// Results of FinishCopy besides a copy-engine code.
enum : int {
  fcCopied = 2,          // written and in place
  fcDestFull = 3,        // destination full
  fcTimeout = 0x111,     // worker gave up (273)
  fcNotRenamed = 0x123,  // temporary file not renamed (291)
  fcNotDeleted = 0x126,  // old version not removed (294)
  fcWarning = 0x200,     // warning without own text (512)
};

struct TCopyProps {
  std::string SName;   // source as found
  std::string RName;   // the path the worker reads (drive replacement applied)
  std::string DName;   // destination without the form's extension
  std::string EName;   // final destination name
  std::string TName;   // the name the worker writes
  std::string DDir;    // destination folder
  std::string RelName; // source path relative to the source root
  std::string ErrMsg;
  TFileInfo SInfo;
  TFileTimestamps Timestamps;
  bool DExist = false;
  FILETIME LwTime = 0;
  int CRatio = -1;
  bool Compressed = false;
};

// One copy on its way. The run may start the copies of several files
// before it closes the first: each keeps the lines the run wrote after the
// point where a one-at-a-time run would have closed it, and they are
// written after its own lines, so the log reads the same either way.
struct TInFlightCopy {
  TCopyProps Props;
  bool Compress = false;
  std::unique_ptr<TWinCopyThread> Worker;   // null: (re)started when it is closed
  std::unique_ptr<TEncryption> Encryption;  // the worker's own; null without encryption
  // Tick (ms) of the worker's last progress report; shared with its
  // handler, which may outlive a worker that was given up.
  std::shared_ptr<std::atomic<int64_t>> Tick = std::make_shared<std::atomic<int64_t>>(0);
  // How far the worker is (for the progress window).
  std::shared_ptr<TStepBytes> Bytes = std::make_shared<TStepBytes>();
  bool Marked = false;  // the run went past the point where it would close it
  // Written with its sync left to the run (MakeCopyDurable), and whether
  // that was done; the error of the sync (0: on the disk).
  bool DeferredSync = false;
  bool Durable = false;
  int SyncError = 0;
  std::vector<TRunLog::TDeferredLine> After;  // lines written after that point
};

// Copies a run writes at once when nothing asks for one at a time: the
// processors, at least 2 (a copy waits for the disk), at most 8.
int DefaultCopyWorkers();

// Copies written and not yet closed that a run keeps at most (each with its
// cipher object when encrypted; an idle one holds no buffer), and the size up to
// which a copy leaves its sync to the run: a larger one is synced by its
// worker, which also drops its pages from the cache.
constexpr size_t kCopyWindow = 64;
constexpr int64_t kDeferredSyncMaxSize = 1 << 20;

}  // namespace sv
