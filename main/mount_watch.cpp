/*
 * Keeps the last mount table read from an open mountinfo descriptor; the constructor takes the
 * first reading, and each Refresh rereads the file from its start and compares mount points by
 * count with DiffMounts, so it reports only what changed since the previous read.
 */
#include "main/mount_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace sv {

// Counts each mount point per list; a point of `after` is reported once its running count passes
// its count in `before`. Example: before {"/", "/mnt"}, after {"/", "/mnt", "/mnt"} gives Added
// {"/mnt"} and Removed {}.
TMountChange DiffMounts(const std::vector<MountEntry>& before, const std::vector<MountEntry>& after) {
  std::multiset<std::string> old_points, new_points;
  for (const MountEntry& m : before) old_points.insert(m.mount_point);
  for (const MountEntry& m : after) new_points.insert(m.mount_point);
  TMountChange change;
  // Counted, so that a second mount over the same folder counts as well.
  std::multiset<std::string> seen;
  for (const MountEntry& m : after) {
    seen.insert(m.mount_point);
    if (seen.count(m.mount_point) > old_points.count(m.mount_point)) change.Added.push_back(m.mount_point);
  }
  seen.clear();
  for (const MountEntry& m : before) {
    seen.insert(m.mount_point);
    if (seen.count(m.mount_point) > new_points.count(m.mount_point)) change.Removed.push_back(m.mount_point);
  }
  return change;
}

TMountWatch::TMountWatch() {
  fd_ = ::open(MountPaths::Current().mountinfo.c_str(), O_RDONLY | O_CLOEXEC);
  table_ = Read();
}

TMountWatch::~TMountWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<MountEntry> TMountWatch::Read() {
  if (fd_ < 0) return {};
  std::string text;
  char buf[8192];
  // On a failed seek or read the previous table is returned, so Refresh then reports no change;
  // the constructor's table_ is still empty at that point.
  if (::lseek(fd_, 0, SEEK_SET) != 0) return table_;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) return table_;
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return ParseMountInfo(text);
}

TMountChange TMountWatch::Refresh() {
  std::vector<MountEntry> now = Read();
  TMountChange change = DiffMounts(table_, now);
  table_ = std::move(now);
  return change;
}

}  // namespace sv
