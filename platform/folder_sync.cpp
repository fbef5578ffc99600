#include "platform/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_errors.h"

namespace sv {

int SyncFolder(const std::string& path) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastOsError();
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  const int code = (r < 0 && errno != EINVAL) ? LastOsError() : 0;
  ::close(fd);
  return code;
}

}  // namespace sv
