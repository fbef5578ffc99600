// The narrow interface through which the suite reaches files and folders.
// Every method returns 0 or a Windows error code (platform/win_errors.h);
// errno never leaves this layer. One POSIX implementation is the default;
// tests install a wrapper (platform/fault_file_system.h) for one scope with
// ScopedFileSystem, the way platform/time_source.h swaps the clock.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv {

// What statx reports about one entry. Times are UTC.
struct FileStat {
  uint32_t mode = 0;  // st_mode: type and permission bits
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint64_t size = 0;
  uint64_t blocks = 0;        // 512-byte units allocated, valid only when has_blocks
  bool has_blocks = false;
  uint64_t nlink = 0;
  uint64_t dev = 0;
  uint64_t ino = 0;
  timespec atime{};
  timespec mtime{};
  timespec ctime{};
  timespec btime{};        // birth time, valid only when has_btime
  bool has_btime = false;  // the file system keeps birth times

  bool IsDirectory() const;
  bool IsSymlink() const;
  bool IsRegular() const;
};

// One entry of a folder listing ("." and ".." are never listed).
struct DirEntry {
  enum Kind { kFile, kDirectory, kSymlink, kOther };
  std::string name;
  Kind kind = kOther;  // the entry itself; a link is kSymlink whatever it points to
};

enum class OpenAccess { kRead, kWrite, kReadWrite };
enum class OpenDisposition {
  kOpenExisting,  // fails with 2 when missing
  kCreateAlways,  // creates or truncates
  kCreateNew,     // O_EXCL: fails with 80 when present
  kOpenAlways,    // opens or creates, keeps the content
};

struct OpenOptions {
  OpenAccess access = OpenAccess::kRead;
  OpenDisposition disposition = OpenDisposition::kOpenExisting;
  uint32_t permissions = 0666;  // for created files, before the umask
  bool no_follow = false;       // O_NOFOLLOW: refuse a symbolic link as last part
};

// An open file. Closed when destroyed; close errors of a written file are
// reported by Close(), which callers that wrote should call.
class FileHandle {
 public:
  static constexpr int kCopyToNotSupported = 50;  // ERROR_NOT_SUPPORTED

  virtual ~FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Reads up to count bytes; *done is 0 at the end of the file.
  virtual int Read(void* buffer, size_t count, size_t* done) = 0;
  // Writes count bytes, retrying short writes; on failure *done holds what
  // reached the file before the error.
  virtual int Write(const void* buffer, size_t count, size_t* done) = 0;
  // whence is SEEK_SET, SEEK_CUR or SEEK_END; *position receives the result.
  virtual int Seek(int64_t offset, int whence, int64_t* position) = 0;
  virtual int Truncate(int64_t size) = 0;
  virtual int Stat(FileStat* out) = 0;
  // Sets access and modification times of the open file (UTIME_OMIT keeps one).
  virtual int SetTimes(const timespec& atime, const timespec& mtime) = 0;
  // fdatasync, then drops the file's pages from the cache so that the next
  // read comes from the disk (write-through before a verify).
  virtual int SyncAndDropCache() = 0;
  // Moves up to count bytes from this file's position to dest's position
  // inside the kernel (a reflink where the file system offers one); both
  // positions advance. *done is 0 at the end of this file. 50 (not
  // supported) when the pair cannot be copied this way: the caller then
  // reads and writes. Handles that wrap another one never offer it.
  virtual int CopyTo(FileHandle& dest, size_t count, size_t* done) {
    (void)dest;
    (void)count;
    *done = 0;
    return kCopyToNotSupported;
  }
  // Tells the system the file is read from start to end (a hint).
  virtual void AdviseSequential() {}
  // Closes the file; later calls return 6 (invalid handle).
  virtual int Close() = 0;
  virtual const std::string& Path() const = 0;

 protected:
  FileHandle() = default;
};

// The file operations of the suite. Paths are passed as they are: relative
// paths resolve against the working folder. `follow` selects whether a
// symbolic link as the last part is followed (stat) or handled itself (lstat).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, const OpenOptions& options,
                   std::unique_ptr<FileHandle>* out) = 0;
  virtual int Stat(const std::string& path, bool follow, FileStat* out) = 0;
  // Sets access and modification times (UTIME_OMIT in tv_nsec keeps one).
  virtual int SetTimes(const std::string& path, bool follow, const timespec& atime,
                       const timespec& mtime) = 0;
  // Permission bits of the entry (links are always followed; Linux has no lchmod).
  virtual int Chmod(const std::string& path, uint32_t mode) = 0;
  virtual int Chown(const std::string& path, bool follow, uint32_t uid, uint32_t gid) = 0;

  // Extended attributes. A missing attribute is 2; a file system without
  // xattr support answers 50 (not supported).
  virtual int GetXattr(const std::string& path, const std::string& name, bool follow,
                       std::string* value) = 0;
  virtual int SetXattr(const std::string& path, const std::string& name,
                       const std::string& value, bool follow) = 0;
  virtual int RemoveXattr(const std::string& path, const std::string& name, bool follow) = 0;
  virtual int ListXattrs(const std::string& path, bool follow,
                         std::vector<std::string>* names) = 0;

  virtual int ReadLink(const std::string& path, std::string* target) = 0;
  virtual int CreateSymlink(const std::string& target, const std::string& link) = 0;
  // Atomic replace of `to` when it exists (rename(2)).
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file or a symbolic link (never what a link points to).
  virtual int RemoveFile(const std::string& path) = 0;
  virtual int RemoveDir(const std::string& path) = 0;
  virtual int MakeDir(const std::string& path, uint32_t mode) = 0;
  // Entries of a folder in the order the file system gives them.
  virtual int ListDir(const std::string& path, std::vector<DirEntry>* entries) = 0;
  // The absolute path with links resolved (realpath).
  virtual int RealPath(const std::string& path, std::string* out) = 0;
  // Writes everything the file system holding `path` (a folder or a file)
  // has in the cache to its disk and waits for it (syncfs): one call makes
  // many files written before it durable at once.
  virtual int SyncFileSystem(const std::string& path) = 0;

  // The process-wide file system: the POSIX one unless a test installed another.
  static FileSystem& Current();
  // The POSIX implementation itself (for wrappers that forward to it).
  static FileSystem& Posix();
};

// Installs `fs` as FileSystem::Current() for the lifetime of this object and
// restores the previous one afterwards. Tests only.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// Forwards every call to a target file system; wrappers override what they change.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  int Open(const std::string& path, const OpenOptions& options,
           std::unique_ptr<FileHandle>* out) override;
  int Stat(const std::string& path, bool follow, FileStat* out) override;
  int SetTimes(const std::string& path, bool follow, const timespec& atime,
               const timespec& mtime) override;
  int Chmod(const std::string& path, uint32_t mode) override;
  int Chown(const std::string& path, bool follow, uint32_t uid, uint32_t gid) override;
  int GetXattr(const std::string& path, const std::string& name, bool follow,
               std::string* value) override;
  int SetXattr(const std::string& path, const std::string& name, const std::string& value,
               bool follow) override;
  int RemoveXattr(const std::string& path, const std::string& name, bool follow) override;
  int ListXattrs(const std::string& path, bool follow, std::vector<std::string>* names) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int CreateSymlink(const std::string& target, const std::string& link) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RemoveFile(const std::string& path) override;
  int RemoveDir(const std::string& path) override;
  int MakeDir(const std::string& path, uint32_t mode) override;
  int ListDir(const std::string& path, std::vector<DirEntry>* entries) override;
  int RealPath(const std::string& path, std::string* out) override;
  int SyncFileSystem(const std::string& path) override;

 protected:
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace sv
