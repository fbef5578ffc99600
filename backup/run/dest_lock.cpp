// The destination lock of a backup run.
#include "backup/run/dest_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "foundation/path_utils.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// FNV-1a: a stable name for a path, the same in every build.
std::string PathKey(const std::string& path) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : path) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return std::string(buf) + ".lock";
}

// A folder of our own: made with mode 0700, a real folder owned by us.
bool OwnFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// Locks one key; the descriptor, or -1 with `error` set.
int LockKey(const std::string& dir, const std::string& path, bool exclusive, int& error) {
  const std::string name = dir + PathKey(path);
  for (int attempt = 0;; ++attempt) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = LastOsError();
      return -1;
    }
    int rc;
    do {
      rc = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      error = errno == EWOULDBLOCK ? int(ERROR_LOCK_VIOLATION) : LastOsError();
      close(fd);
      return -1;
    }
    // A cleaner of temporary folders may have deleted the file between the
    // open and the lock: a lock on a file without a name holds nothing.
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      // A file in use is never an old one to such a cleaner.
      futimens(fd, nullptr);
      return fd;
    }
    close(fd);
    if (attempt == 3) {
      error = ERROR_LOCK_VIOLATION;
      return -1;
    }
  }
}

}  // namespace

TDestinationLock::~TDestinationLock() { Release(); }

std::string TDestinationLock::LockDir() {
  // One place per user, whatever the environment of the run: a run started
  // by a schedule has another $XDG_RUNTIME_DIR and $TMPDIR than one started
  // in a desktop session, and both must find each other's locks. A fixed
  // folder in /tmp (emptied at start-up, so the lock files of folders long
  // gone do not pile up), or, when another user holds that name, one in the
  // home folder of the account (not $HOME).
  const std::string temp = "/tmp/savrin-" + std::to_string(geteuid()) + "-locks";
  if (OwnFolder(temp)) return temp + "/";
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::string();
  const std::string cache = AddPathDelimiter(found->pw_dir) + ".cache";
  if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return OwnFolder(cache + "/savrin-locks") ? cache + "/savrin-locks/" : std::string();
}

int TDestinationLock::Acquire(const std::string& folder) {
  Release();
  const std::string dir = LockDir();
  if (dir.empty()) return ERROR_ACCESS_DENIED;
  // One name for one folder, however it is written.
  std::error_code ec;
  std::string path = std::filesystem::weakly_canonical(folder, ec).string();
  if (ec || path.empty()) path = folder;
  path = RemovePathDelimiters(path);
  if (path.empty()) path = "/";
  // Shared on every folder above, from the top, then exclusive on the folder.
  std::vector<std::string> chain;
  for (std::string p = path;;) {
    chain.insert(chain.begin(), p);
    if (p == "/" || p.empty()) break;
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) break;
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
  for (size_t i = 0; i < chain.size(); ++i) {
    int error = 0;
    const int fd = LockKey(dir, chain[i], i + 1 == chain.size(), error);
    if (fd < 0) {
      Release();
      return error;
    }
    fds_.push_back(fd);
  }
  return 0;
}

void TDestinationLock::Release() {
  for (int fd : fds_) close(fd);
  fds_.clear();
}

}  // namespace sv
