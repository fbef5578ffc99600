// The state line of a backup task's destination (local drive with its free
// space, server, not available), found in a worker thread: resolving a
// volume label or asking an absent network share for its space can hang in
// the system call for a long time, and the task list must stay live
// meanwhile. A query that is still running when another task is described
// is abandoned, never waited for: its late result is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sv {

struct TDestinationState {
  int State = 0;       // 0 local drive, 1 server, 2 not available
  std::string Text;    // the line to show
  bool Final = true;   // false: a server's free space follows in a second report
};

class TDestinationStateQuery {
 public:
  // The state and text of a destination (GetDestinationState).
  using TStateFn = std::function<std::string(const std::string& dest, int& state)>;
  // Free and total bytes of a path; false when it cannot be read.
  using TSpaceFn = std::function<bool(const std::string& path, uint64_t& free, uint64_t& total)>;
  // Called in the worker thread with the query's number and what it found,
  // never after the query was superseded or this object destroyed.
  using TReport = std::function<void(uint64_t query, const TDestinationState& state)>;

  explicit TDestinationStateQuery(TReport report, TStateFn state = {}, TSpaceFn space = {});
  // Abandons running queries (their results go nowhere). A query that ends
  // soon is waited for, briefly, so that no thread of this object still
  // reads the program's settings and texts after the window or the
  // program has gone; one that hangs on a share is left to end on its own.
  ~TDestinationStateQuery();
  TDestinationStateQuery(const TDestinationStateQuery&) = delete;
  TDestinationStateQuery& operator=(const TDestinationStateQuery&) = delete;

  // Starts a query for `dest`; every earlier one is abandoned. Returns its
  // number.
  uint64_t Start(const std::string& dest);
  // Abandons the running query.
  void Cancel();
  // The number of the query whose results count.
  uint64_t Current() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  TStateFn state_;
  TSpaceFn space_;
};

}  // namespace sv
