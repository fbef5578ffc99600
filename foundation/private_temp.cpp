#include "foundation/private_temp.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "foundation/xdg_dirs.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// 0 when `dir` is a real folder owned by us and closed to others (fixing the
// mode if needed), ERROR_ACCESS_DENIED when it is not ours to use.
int CheckOwnDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : LastOsError();
  struct stat st {};
  int rc = 0;
  if (fstat(fd, &st) != 0)
    rc = LastOsError();
  else if (st.st_uid != geteuid())
    rc = ERROR_ACCESS_DENIED;
  else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
    rc = LastOsError();
  close(fd);
  return rc;
}

}  // namespace

int CreatePrivateTempDir(const std::string& base, std::string* dir) {
  std::string root = base.empty() ? std::string("/tmp") : base;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string prefix = (root == "/" ? "" : root) + "/savrin-" + std::to_string(geteuid());
  if (mkdir(prefix.c_str(), 0700) == 0 || errno == EEXIST) {
    if (CheckOwnDir(prefix) == 0) {
      *dir = prefix + "/";
      return 0;
    }
  }
  std::string templ = prefix + "-XXXXXX";
  if (!mkdtemp(templ.data())) return LastOsError();
  *dir = templ + "/";
  return 0;
}

int GetPrivateTempDir(std::string* dir) {
  // Remembered per base folder, so that a random fallback folder is made
  // once and not on every call.
  static std::mutex m;
  static std::map<std::string, std::string> made;
  const std::string base = TXdgEnvironment::FromSystem().TempDir();
  std::lock_guard<std::mutex> lock(m);
  auto it = made.find(base);
  // The folder can be removed behind our back (tmp cleaners): check it again.
  if (it != made.end() && CheckOwnDir(it->second) == 0) {
    *dir = it->second;
    return 0;
  }
  std::string fresh;
  int rc = CreatePrivateTempDir(base, &fresh);
  if (rc != 0) return rc;
  made[base] = fresh;
  *dir = fresh;
  return 0;
}

}  // namespace sv
