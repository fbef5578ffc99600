#include "main/destination_state.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/destinations.h"
#include "main/task_description.h"
#include "platform/mounts.h"

namespace sv {

struct TDestinationStateQuery::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  TReport report;  // cleared when the owner goes
  uint64_t current = 0;
  int running = 0;  // query threads not ended yet

  // Reports under the lock, so that the owner's destructor (which clears
  // `report` under it) is never overtaken by a late result.
  bool Report(uint64_t query, const TDestinationState& state) {
    std::lock_guard lock(mutex);
    if (!report || query != current) return false;
    report(query, state);
    return true;
  }
};

TDestinationStateQuery::TDestinationStateQuery(TReport report, TStateFn state, TSpaceFn space)
    : shared_(std::make_shared<Shared>()), state_(std::move(state)), space_(std::move(space)) {
  shared_->report = std::move(report);
  if (!state_) state_ = [](const std::string& dest, int& s) { return GetDestinationState(dest, s); };
  if (!space_) {
    space_ = [](const std::string& path, uint64_t& free, uint64_t& total) {
      uint32_t name_max = 0;
      return QueryVolumeSpace(path, free, total, name_max) == 0;
    };
  }
}

TDestinationStateQuery::~TDestinationStateQuery() {
  std::unique_lock lock(shared_->mutex);
  shared_->report = nullptr;
  ++shared_->current;
  shared_->ended.wait_for(lock, std::chrono::seconds(1), [this] { return shared_->running == 0; });
}

uint64_t TDestinationStateQuery::Start(const std::string& dest) {
  uint64_t query;
  {
    std::lock_guard lock(shared_->mutex);
    query = ++shared_->current;
    ++shared_->running;
  }
  // Detached: a query stuck on an unreachable share must not hold up the
  // window, nor its end; it keeps only what it shares with this object.
  std::thread([shared = shared_, state_fn = state_, space_fn = space_, dest, query] {
    [&] {
      TDestinationState st;
      st.Text = state_fn(dest, st.State);
      st.Final = st.State != 1;
      if (!shared->Report(query, st) || st.Final) return;
      uint64_t free = 0, total = 0;
      const bool ok = space_fn(dest, free, total);
      shared->Report(query, {1, NetVolumeText(ok, free, total), true});
    }();
    std::lock_guard lock(shared->mutex);
    --shared->running;
    shared->ended.notify_all();
  }).detach();
  return query;
}

void TDestinationStateQuery::Cancel() {
  std::lock_guard lock(shared_->mutex);
  ++shared_->current;
}

uint64_t TDestinationStateQuery::Current() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->current;
}

}  // namespace sv
