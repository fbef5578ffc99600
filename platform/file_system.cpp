/*
 * Implements the file layer on Linux system calls. PosixFileSystem turns each path operation into
 * one or a few calls, and PosixFileHandle wraps one descriptor from open until Close. Failures
 * leave as Windows codes through LastOsError or XattrError, so errno stays inside. One
 * PosixFileSystem object is the starting value of a process-wide atomic pointer: Current() reads
 * that pointer and ScopedFileSystem swaps it. FileSystemWrapper forwards each call to its target
 * and is the base that wrappers override.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/unique_fd.h"
#include "platform/win_errors.h"

namespace sv {

bool FileStat::IsDirectory() const { return S_ISDIR(mode); }
bool FileStat::IsSymlink() const { return S_ISLNK(mode); }
bool FileStat::IsRegular() const { return S_ISREG(mode); }

namespace {

// errno of the last failed call as a Windows code; xattr "not there" and
// "not supported" get the codes the callers test for.
int XattrError() {
  // Linux reports an absent attribute as ENODATA; mapping it to ERROR_FILE_NOT_FOUND gives callers
  // the 2 that the interface promises, and ENOTSUP becomes the 50 meaning no xattr support.
  if (errno == ENODATA) return ERROR_FILE_NOT_FOUND;
  if (errno == ENOTSUP) return ERROR_NOT_SUPPORTED;
  return LastOsError();
}

// Owns fd_ from construction until Close or destruction. The methods test fd_ < 0 first, so after
// Close they answer ERROR_INVALID_HANDLE instead of using a descriptor number the process may have
// handed out again.
class PosixFileHandle : public FileHandle {
 public:
  PosixFileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileHandle() override { Close(); }

  int Read(void* buffer, size_t count, size_t* done) override {
    *done = 0;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    ssize_t n;
    // A single read(2), retried only on EINTR. A short count is passed on as it is, and n == 0
    // leaves *done at 0, which callers take as the end of the file.
    do n = ::read(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return LastOsError();
    *done = static_cast<size_t>(n);
    return 0;
  }

  int Write(const void* buffer, size_t count, size_t* done) override {
    *done = 0;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const auto* p = static_cast<const char*>(buffer);
    // write(2) may take fewer bytes than asked, so the loop resumes at the first byte not yet
    // written. For example, count 4096 with a first write of 1000 continues at p + 1000 for 3096
    // bytes. On an error, *done keeps the total that was already stored.
    while (*done < count) {
      const ssize_t n = ::write(fd_, p + *done, count - *done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastOsError();
      }
      // A write that stores nothing and reports no error would make the loop spin forever, so it
      // is reported as a full disk.
      if (n == 0) return ERROR_DISK_FULL;
      *done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Seek(int64_t offset, int whence, int64_t* position) override {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const off_t r = ::lseek(fd_, offset, whence);
    if (r < 0) return LastOsError();
    // position may be null when the caller only moves the offset.
    if (position) *position = r;
    return 0;
  }

  int Truncate(int64_t size) override {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    int r;
    do r = ::ftruncate(fd_, size);
    while (r < 0 && errno == EINTR);
    return r < 0 ? LastOsError() : 0;
  }

  int Stat(FileStat* out) override;

  int SetTimes(const timespec& atime, const timespec& mtime) override {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    // futimens expects access time first, then modification time.
    const timespec times[2] = {atime, mtime};
    return ::futimens(fd_, times) < 0 ? LastOsError() : 0;
  }

  int SyncAndDropCache() override {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    int r;
    do r = ::fdatasync(fd_);
    while (r < 0 && errno == EINTR);
    if (r < 0 && errno != EINVAL) return LastOsError();  // EINVAL: pipes, special files
    // The advice is a hint; a file system that ignores it still has the data.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    return 0;
  }

  int CopyTo(FileHandle& dest, size_t count, size_t* done) override {
    *done = 0;
    // copy_file_range needs two real descriptors. A destination that is not a PosixFileHandle,
    // such as a wrapped handle, fails the cast and gets kCopyToNotSupported, so the caller falls
    // back to reading and writing.
    auto* to = dynamic_cast<PosixFileHandle*>(&dest);
    if (fd_ < 0 || !to || to->fd_ < 0) return kCopyToNotSupported;
    ssize_t n;
    // Null offsets make the kernel read and advance both descriptors' own file positions, as the
    // interface requires.
    do n = ::copy_file_range(fd_, nullptr, to->fd_, nullptr, count, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      // Kernels and file systems that cannot do it say so in these ways.
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
          errno == EBADF)
        return kCopyToNotSupported;
      return LastOsError();
    }
    *done = static_cast<size_t>(n);
    return 0;
  }

  void AdviseSequential() override {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }

  int Close() override {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const int r = ::close(fd_);
    // fd_ is cleared before the result is examined, so a second Close, or the destructor after
    // Close, never closes the same number again.
    fd_ = -1;
    // close never retries on EINTR on Linux: the descriptor is gone already.
    return (r < 0 && errno != EINTR) ? LastOsError() : 0;
  }

  const std::string& Path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
};

// Copies the statx fields into FileStat. Blocks and birth time are flagged through has_blocks and
// has_btime from the mask the kernel returned, because the kernel may leave those fields unfilled.
void FillStat(const struct statx& sx, FileStat* out) {
  out->mode = sx.stx_mode;
  out->uid = sx.stx_uid;
  out->gid = sx.stx_gid;
  out->size = sx.stx_size;
  out->blocks = sx.stx_blocks;
  out->has_blocks = (sx.stx_mask & STATX_BLOCKS) != 0;
  out->nlink = sx.stx_nlink;
  // Major goes in the high 32 bits and minor in the low ones. For example, major 8 and minor 1
  // give 0x800000001, so dev values compare equal only for the same device pair.
  out->dev = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  out->ino = sx.stx_ino;
  out->atime = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
  out->mtime = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
  out->ctime = {static_cast<time_t>(sx.stx_ctime.tv_sec), static_cast<long>(sx.stx_ctime.tv_nsec)};
  out->has_btime = (sx.stx_mask & STATX_BTIME) != 0;
  if (out->has_btime)
    out->btime = {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
  else
    out->btime = {};
}

// Birth time is requested on top of the basic set; where it is unavailable the kernel clears
// STATX_BTIME in stx_mask, which FillStat checks.
constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

int PosixFileHandle::Stat(FileStat* out) {
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  struct statx sx{};
  // With AT_EMPTY_PATH and an empty path, statx describes the descriptor itself. The handle's file
  // is therefore reported even if its path was renamed or removed since the open.
  if (::statx(fd_, "", AT_EMPTY_PATH, kStatxMask, &sx) < 0) return LastOsError();
  FillStat(sx, out);
  return 0;
}

class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, const OpenOptions& options,
           std::unique_ptr<FileHandle>* out) override {
    out->reset();
    // An empty path is rejected before open(2), so it yields ERROR_PATH_NOT_FOUND regardless of
    // what the kernel would say.
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    // O_CLOEXEC keeps the descriptor out of any child process the suite starts.
    int flags = O_CLOEXEC;
    switch (options.access) {
      case OpenAccess::kRead: flags |= O_RDONLY; break;
      case OpenAccess::kWrite: flags |= O_WRONLY; break;
      case OpenAccess::kReadWrite: flags |= O_RDWR; break;
    }
    switch (options.disposition) {
      case OpenDisposition::kOpenExisting: break;
      case OpenDisposition::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
      case OpenDisposition::kCreateNew: flags |= O_CREAT | O_EXCL; break;
      case OpenDisposition::kOpenAlways: flags |= O_CREAT; break;
    }
    if (options.no_follow) flags |= O_NOFOLLOW;
    // Opening a FIFO for reading waits for a writer that may never come: a
    // file swapped for one after it was looked at must not stall the run.
    const bool plain_read = options.access == OpenAccess::kRead;
    if (plain_read) flags |= O_NONBLOCK;
    int fd;
    do fd = ::open(path.c_str(), flags, options.permissions);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && plain_read && errno == EWOULDBLOCK) {
      // A lease on the file (a file server's) is broken only by an open that
      // may wait: that wait ends.
      do fd = ::open(path.c_str(), flags & ~O_NONBLOCK, options.permissions);
      while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return LastOsError();
    if (plain_read) ::fcntl(fd, F_SETFL, 0);  // reads block as usual again
    *out = std::make_unique<PosixFileHandle>(fd, path);
    return 0;
  }

  int Stat(const std::string& path, bool follow, FileStat* out) override {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    struct statx sx{};
    if (::statx(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, kStatxMask, &sx) < 0)
      return LastOsError();
    FillStat(sx, out);
    return 0;
  }

  int SetTimes(const std::string& path, bool follow, const timespec& atime,
               const timespec& mtime) override {
    const timespec times[2] = {atime, mtime};
    return ::utimensat(AT_FDCWD, path.c_str(), times, follow ? 0 : AT_SYMLINK_NOFOLLOW) < 0
               ? LastOsError()
               : 0;
  }

  int Chmod(const std::string& path, uint32_t mode) override {
    return ::chmod(path.c_str(), mode) < 0 ? LastOsError() : 0;
  }

  int Chown(const std::string& path, bool follow, uint32_t uid, uint32_t gid) override {
    // follow picks chown, which acts on a link's target; otherwise lchown changes the link itself.
    const int r = follow ? ::chown(path.c_str(), uid, gid) : ::lchown(path.c_str(), uid, gid);
    return r < 0 ? LastOsError() : 0;
  }

  int GetXattr(const std::string& path, const std::string& name, bool follow,
               std::string* value) override {
    value->clear();
    // Asks for the size, then reads into a buffer of that size. If the value grew between the two
    // calls, the read fails with ERANGE and the loop asks again. If it shrank, the string is cut
    // to the n bytes returned.
    for (;;) {
      const ssize_t size = follow ? ::getxattr(path.c_str(), name.c_str(), nullptr, 0)
                                  : ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
      if (size < 0) return XattrError();
      value->resize(static_cast<size_t>(size));
      // A zero-length value is returned as an empty string without a second call.
      if (size == 0) return 0;
      const ssize_t n = follow ? ::getxattr(path.c_str(), name.c_str(), value->data(), value->size())
                               : ::lgetxattr(path.c_str(), name.c_str(), value->data(), value->size());
      if (n >= 0) {
        value->resize(static_cast<size_t>(n));
        return 0;
      }
      if (errno != ERANGE) {  // ERANGE: the value grew in between; ask again
        value->clear();
        return XattrError();
      }
    }
  }

  int SetXattr(const std::string& path, const std::string& name, const std::string& value,
               bool follow) override {
    const int r = follow ? ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0)
                         : ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0);
    return r < 0 ? XattrError() : 0;
  }

  int RemoveXattr(const std::string& path, const std::string& name, bool follow) override {
    const int r = follow ? ::removexattr(path.c_str(), name.c_str())
                         : ::lremovexattr(path.c_str(), name.c_str());
    return r < 0 ? XattrError() : 0;
  }

  int ListXattrs(const std::string& path, bool follow, std::vector<std::string>* names) override {
    names->clear();
    std::string buf;
    // Same size-then-read loop as GetXattr, retried while the list grows in between with ERANGE.
    for (;;) {
      const ssize_t size = follow ? ::listxattr(path.c_str(), nullptr, 0)
                                  : ::llistxattr(path.c_str(), nullptr, 0);
      if (size < 0) return XattrError();
      if (size == 0) return 0;
      buf.resize(static_cast<size_t>(size));
      const ssize_t n = follow ? ::listxattr(path.c_str(), buf.data(), buf.size())
                               : ::llistxattr(path.c_str(), buf.data(), buf.size());
      if (n >= 0) {
        buf.resize(static_cast<size_t>(n));
        break;
      }
      if (errno != ERANGE) return XattrError();
    }
    // The kernel returns names each ending in NUL: "user.a\0user.b\0" gives two names. Empty
    // pieces are skipped, and a last name without a NUL still counts.
    for (size_t start = 0; start < buf.size();) {
      const size_t end = buf.find('\0', start);
      const size_t stop = end == std::string::npos ? buf.size() : end;
      if (stop > start) names->push_back(buf.substr(start, stop - start));
      start = stop + 1;
    }
    return 0;
  }

  int ReadLink(const std::string& path, std::string* target) override {
    target->clear();
    // readlink neither terminates nor reports truncation. A result that fills the whole buffer may
    // therefore be cut, so the buffer doubles (256, 512, 1024, ...) until n is smaller than its
    // size.
    std::string buf(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
      if (n < 0) return LastOsError();
      if (static_cast<size_t>(n) < buf.size()) {
        buf.resize(static_cast<size_t>(n));
        *target = std::move(buf);
        return 0;
      }
      buf.resize(buf.size() * 2);
    }
  }

  int CreateSymlink(const std::string& target, const std::string& link) override {
    return ::symlink(target.c_str(), link.c_str()) < 0 ? LastOsError() : 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) < 0 ? LastOsError() : 0;
  }

  int RemoveFile(const std::string& path) override {
    return ::unlink(path.c_str()) < 0 ? LastOsError() : 0;
  }

  int RemoveDir(const std::string& path) override {
    if (::rmdir(path.c_str()) == 0) return 0;
    // Some file systems say EEXIST for a folder that is not empty.
    return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : LastOsError();
  }

  int MakeDir(const std::string& path, uint32_t mode) override {
    return ::mkdir(path.c_str(), mode) < 0 ? LastOsError() : 0;
  }

  int ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return LastOsError();
    const int dfd = ::dirfd(dir);
    int result = 0;
    // readdir returns null both at the end and on an error, so errno is zeroed before each call.
    // Only a nonzero errno sets result; the entries read before the error stay in the vector.
    for (;;) {
      errno = 0;
      const dirent* e = ::readdir(dir);
      if (!e) {
        if (errno != 0) result = LastOsError();
        break;
      }
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = name;
      unsigned char type = e->d_type;
      // Some file systems leave d_type unknown. In that case an fstatat relative to the open
      // folder, without following links, supplies the type. If that also fails, the entry becomes
      // kOther.
      if (type == DT_UNKNOWN) {
        struct stat st{};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = IFTODT(st.st_mode);
      }
      switch (type) {
        case DT_REG: entry.kind = DirEntry::kFile; break;
        case DT_DIR: entry.kind = DirEntry::kDirectory; break;
        case DT_LNK: entry.kind = DirEntry::kSymlink; break;
        default: entry.kind = DirEntry::kOther; break;
      }
      entries->push_back(std::move(entry));
    }
    ::closedir(dir);
    return result;
  }

  int RealPath(const std::string& path, std::string* out) override {
    out->clear();
    // With a null buffer, realpath allocates the result; it is copied into out and then freed.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return LastOsError();
    *out = resolved;
    std::free(resolved);
    return 0;
  }

  int SyncFileSystem(const std::string& path) override {
    // syncfs only needs some descriptor on the file system, and an empty path stands for the
    // working folder. O_NONBLOCK keeps the open from waiting when the path names a FIFO.
    const UniqueFd fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return LastOsError();
    int r;
    do r = ::syncfs(fd.get());
    while (r < 0 && errno == EINTR);
    return r < 0 ? LastOsError() : 0;
  }
};

PosixFileSystem g_posix;
// g_current starts at the single PosixFileSystem. Being atomic, it can be read by Current() on one
// thread while a test swaps it on another.
std::atomic<FileSystem*> g_current{&g_posix};

}  // namespace

FileSystem& FileSystem::Current() { return *g_current.load(); }
FileSystem& FileSystem::Posix() { return g_posix; }

// exchange installs fs and captures the previous pointer in one step, and the destructor stores
// that pointer back. Nested scopes must therefore end innermost first, or an outer one would
// reinstall a file system that was already removed.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_current.exchange(&fs)) {}
ScopedFileSystem::~ScopedFileSystem() { g_current.store(previous_); }

// Each forwarding method passes arguments and result through unchanged. A subclass that overrides
// only some calls keeps the target's behaviour for the rest.
int FileSystemWrapper::Open(const std::string& path, const OpenOptions& options,
                            std::unique_ptr<FileHandle>* out) {
  return target_.Open(path, options, out);
}
int FileSystemWrapper::Stat(const std::string& path, bool follow, FileStat* out) {
  return target_.Stat(path, follow, out);
}
int FileSystemWrapper::SetTimes(const std::string& path, bool follow, const timespec& atime,
                                const timespec& mtime) {
  return target_.SetTimes(path, follow, atime, mtime);
}
int FileSystemWrapper::Chmod(const std::string& path, uint32_t mode) {
  return target_.Chmod(path, mode);
}
int FileSystemWrapper::Chown(const std::string& path, bool follow, uint32_t uid, uint32_t gid) {
  return target_.Chown(path, follow, uid, gid);
}
int FileSystemWrapper::GetXattr(const std::string& path, const std::string& name, bool follow,
                                std::string* value) {
  return target_.GetXattr(path, name, follow, value);
}
int FileSystemWrapper::SetXattr(const std::string& path, const std::string& name,
                                const std::string& value, bool follow) {
  return target_.SetXattr(path, name, value, follow);
}
int FileSystemWrapper::RemoveXattr(const std::string& path, const std::string& name, bool follow) {
  return target_.RemoveXattr(path, name, follow);
}
int FileSystemWrapper::ListXattrs(const std::string& path, bool follow,
                                  std::vector<std::string>* names) {
  return target_.ListXattrs(path, follow, names);
}
int FileSystemWrapper::ReadLink(const std::string& path, std::string* target) {
  return target_.ReadLink(path, target);
}
int FileSystemWrapper::CreateSymlink(const std::string& target, const std::string& link) {
  return target_.CreateSymlink(target, link);
}
int FileSystemWrapper::Rename(const std::string& from, const std::string& to) {
  return target_.Rename(from, to);
}
int FileSystemWrapper::RemoveFile(const std::string& path) { return target_.RemoveFile(path); }
int FileSystemWrapper::RemoveDir(const std::string& path) { return target_.RemoveDir(path); }
int FileSystemWrapper::MakeDir(const std::string& path, uint32_t mode) {
  return target_.MakeDir(path, mode);
}
int FileSystemWrapper::ListDir(const std::string& path, std::vector<DirEntry>* entries) {
  return target_.ListDir(path, entries);
}
int FileSystemWrapper::RealPath(const std::string& path, std::string* out) {
  return target_.RealPath(path, out);
}
int FileSystemWrapper::SyncFileSystem(const std::string& path) {
  return target_.SyncFileSystem(path);
}

}  // namespace sv
