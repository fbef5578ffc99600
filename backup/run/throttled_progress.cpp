// The progress handler that holds a transfer to the task's speed limit.
#include "backup/run/throttled_progress.h"

#include <utility>

namespace sv {

TFileProgressEvent ThrottledProgress(std::shared_ptr<TSpeedLimit> limit, std::function<bool()> stop,
                                     std::function<void()> alive) {
  return [limit = std::move(limit), stop = std::move(stop), alive = std::move(alive)](
             TFileAction, int64_t count, bool speed_limit) {
    if (alive) alive();
    limit->Report(count, speed_limit, stop, alive);
  };
}

}  // namespace sv
