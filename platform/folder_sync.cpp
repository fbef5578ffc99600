#include "platform/folder_sync.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "platform/win_errors.h"

namespace sv {

int SyncFolder(const std::string& path) {
  const UniqueFd fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return LastOsError();
  int r;
  do r = ::fsync(fd.get());
  while (r < 0 && errno == EINTR);
  return (r < 0 && errno != EINVAL) ? LastOsError() : 0;
}

bool FileSystemSyncCoversFiles(const std::string& path) {
  struct statfs info {};
  if (::statfs(path.empty() ? "." : path.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
    case 0x4D44UL:      // vfat
    case 0x2011BAB0UL:  // exfat
    case 0x7366746EUL:  // ntfs3
    case 0x794C7630UL:  // overlay (syncs its upper file system)
    case 0x01021994UL:  // tmpfs (nothing to write)
      return true;
    default:
      return false;
  }
}

}  // namespace sv
