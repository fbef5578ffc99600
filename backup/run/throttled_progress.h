// The progress handler that holds a transfer of a run to the task's speed
// limit (MaxRate): plain and packed copies and the entries of zip archives.
#pragma once

#include <functional>
#include <memory>

#include "engine/file_progress.h"
#include "engine/speed_limit.h"

namespace sv {

// Every report calls `alive`, and so does every slice of a wait, so that a
// time-out watch sees the transfer as alive while the limit holds it back.
// Reports that run ahead of `limit` wait until they are back at the limit or
// `stop` returns true. The handler runs in the thread of the worker that
// reports (never the run's own thread), so waiting there only slows that
// worker; `stop` and `alive` must be safe from that thread.
TFileProgressEvent ThrottledProgress(std::shared_ptr<TSpeedLimit> limit, std::function<bool()> stop,
                                     std::function<void()> alive);

}  // namespace sv
