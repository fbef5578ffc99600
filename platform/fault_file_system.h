// A file system for tests that forwards to another one and injects failures:
// opens refused with a given errno, writes that stop after N bytes (a full
// disk), reads that break after N bytes, and any named operation refused.
// Install it with ScopedFileSystem for one test:
//
//   FaultFileSystem faults;                       // wraps FileSystem::Posix()
//   faults.FailWritesAfter(1000, ENOSPC);
//   ScopedFileSystem use(faults);
//
// A rule applies to paths that contain its `path_part` (empty: every path).
// Errors are given as errno values and reach callers as the Windows codes
// that platform/win_errors.h maps them to, as a real failure would.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace sv {

class FaultFileSystem : public FileSystemWrapper {
 public:
  // Operations that FailOperation can refuse (Open, reads and writes have
  // their own rules).
  enum class Op {
    kStat, kSetTimes, kChmod, kChown, kGetXattr, kSetXattr, kRemoveXattr, kListXattrs,
    kReadLink, kCreateSymlink, kRename, kRemoveFile, kRemoveDir, kMakeDir, kListDir, kRealPath,
    kSyncFileSystem,
    kSyncFile,  // the sync of an open handle of a matching file
  };

  FaultFileSystem();
  explicit FaultFileSystem(FileSystem& target);

  // Opens of matching paths fail with err; with writes_only, only opens that
  // ask for write access or create.
  void FailOpen(const std::string& path_part, int err, bool writes_only = false);
  // Each file of a matching path opened for writing accepts `bytes` bytes in
  // all; the write that crosses the limit stores what fits and fails with err.
  void FailWritesAfter(uint64_t bytes, int err, const std::string& path_part = "");
  // Each matching file delivers `bytes` bytes; the next read fails with err.
  void FailReadsAfter(uint64_t bytes, int err, const std::string& path_part = "");
  // The operation on a matching path (either path of a rename) fails with err.
  void FailOperation(Op op, const std::string& path_part, int err);
  // Removes every rule.
  void Clear();

  // How many times an injected failure was returned.
  int FaultsInjected() const;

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

  // Internal: the handles count an injected failure through this, and ask
  // whether their sync fails.
  void NoteFault();
  int SyncFault(const std::string& path) { return OpFault(Op::kSyncFile, path); }

 private:
  struct OpenRule { std::string path_part; int err; bool writes_only; };
  struct StreamRule { std::string path_part; uint64_t bytes; int err; };
  struct OpRule { Op op; std::string path_part; int err; };

  // The Windows code of the first rule for op that matches path, else 0.
  int OpFault(Op op, const std::string& path);

  mutable std::mutex mutex_;
  std::vector<OpenRule> open_rules_;
  std::vector<StreamRule> write_rules_;
  std::vector<StreamRule> read_rules_;
  std::vector<OpRule> op_rules_;
  int faults_ = 0;
};

}  // namespace sv
