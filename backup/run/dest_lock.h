// TDestinationLock: one backup run at a time writes into a destination
// folder. Two runs of one task, or two tasks with one destination, would
// otherwise clear, synchronise and replace each other's files.
//
// The lock is a flock(2) on a small file named after the folder's path in
// a private folder of the user that does not depend on the environment
// (/tmp/savrin-<uid>-locks, else ~/.cache/savrin-locks of the account), so
// a scheduled run and one started in a session see each other. A run takes it exclusively for its destination
// folder and shared for every folder above it, so a run into "/bak" and one
// into "/bak/docs" exclude each other too (the first would synchronise the
// second's files away), while runs into "/bak/a" and "/bak/b" do not. The
// kernel drops the locks when the process ends, however it ends, and the
// descriptors are closed on exec, so no program the run starts keeps them.
#pragma once

#include <string>
#include <vector>

namespace sv {

class TDestinationLock {
 public:
  TDestinationLock() = default;
  ~TDestinationLock();
  TDestinationLock(const TDestinationLock&) = delete;
  TDestinationLock& operator=(const TDestinationLock&) = delete;

  // Takes the lock of `folder` (absolute; it need not exist yet) without
  // waiting. 0 when held; ERROR_LOCK_VIOLATION (33) when another run holds
  // the folder, a folder above it or one below it; another Windows code
  // when the lock files cannot be made (then nothing is held).
  int Acquire(const std::string& folder);
  // Drops whatever this object holds.
  void Release();
  bool Held() const { return !fds_.empty(); }

  // The folder the lock files are made in (with trailing '/'); "" when
  // none can be made.
  static std::string LockDir();

 private:
  std::vector<int> fds_;
};

}  // namespace sv
