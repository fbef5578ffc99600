// Notices volumes coming and going: the kernel marks the mount table
// (/proc/self/mountinfo) readable with an exceptional condition (POLLPRI)
// whenever a file system is mounted or unmounted, so a window watches that
// file descriptor and asks Refresh which mount points came and went, e.g. a
// USB disk that holds a backup destination.
#pragma once

#include <string>
#include <vector>

#include "platform/mounts.h"

namespace sv {

struct TMountChange {
  std::vector<std::string> Added;    // mount points, in table order
  std::vector<std::string> Removed;
  bool Empty() const { return Added.empty() && Removed.empty(); }
};

// The mount points of `after` that `before` lacks and the other way round.
TMountChange DiffMounts(const std::vector<MountEntry>& before, const std::vector<MountEntry>& after);

class TMountWatch {
 public:
  // Opens and reads the mount table of MountPaths::Current().
  TMountWatch();
  ~TMountWatch();
  TMountWatch(const TMountWatch&) = delete;
  TMountWatch& operator=(const TMountWatch&) = delete;

  // The descriptor to watch for POLLPRI; -1 when the table cannot be opened.
  int Fd() const { return fd_; }
  // Reads the table again (which also clears the kernel's mark) and tells
  // what changed since the last read.
  TMountChange Refresh();

 private:
  std::vector<MountEntry> Read();

  int fd_ = -1;
  std::vector<MountEntry> table_;
};

}  // namespace sv
