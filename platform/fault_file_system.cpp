/*
 * Wraps another FileSystem, the POSIX one by default, and makes chosen calls fail so tests can
 * reach error paths. Tests add rules under a mutex: open failures, byte limits on writes or reads,
 * and failures of named operations. Each rule matches by path substring, and an empty substring
 * matches every path. Open reads the rules once and, when a limit or sync rule applies, returns a
 * FaultFileHandle that counts bytes down and reports its faults to the owner; the other calls
 * check the operation rules before forwarding. Each injected fault raises a counter, and errno
 * values are stored as Windows codes.
 */
#include "platform/fault_file_system.h"

#include <algorithm>
#include <limits>

#include "platform/win_errors.h"

namespace sv {
namespace {

bool Matches(const std::string& path, const std::string& part) {
  return part.empty() || path.find(part) != std::string::npos;
}

// Marks an unlimited stream; the count is never decremented while it is the limit.
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// A handle that forwards to the real one and runs out of bytes on the way.
class FaultFileHandle : public FileHandle {
 public:
  // Limits are fixed when the file is opened, so rules changed later do not affect an open handle.
  FaultFileHandle(std::unique_ptr<FileHandle> inner, FaultFileSystem& owner, uint64_t write_left,
                  int write_err, uint64_t read_left, int read_err)
      : inner_(std::move(inner)), owner_(owner), write_left_(write_left), write_err_(write_err),
        read_left_(read_left), read_err_(read_err) {}

  int Read(void* buffer, size_t count, size_t* done) override {
    *done = 0;
    // Once the budget is spent, any read of one or more bytes fails, but a zero-byte read still
    // reaches the inner handle.
    if (read_left_ == 0 && count > 0) {
      owner_.NoteFault();
      return read_err_;
    }
    // Reads are clipped to the bytes left: with a limit of 10, a 64-byte request returns at most
    // 10 bytes and succeeds, and the next read fails.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, read_left_));
    const int r = inner_->Read(buffer, want, done);
    if (read_left_ != kNoLimit) read_left_ -= *done;
    return r;
  }

  int Write(const void* buffer, size_t count, size_t* done) override {
    *done = 0;
    // The part that fits goes to the inner handle, and then the rest fails. With 100 bytes left, a
    // 150-byte write stores 100, leaves *done at 100 and returns write_err_.
    const size_t fits = static_cast<size_t>(std::min<uint64_t>(count, write_left_));
    if (fits > 0) {
      const int r = inner_->Write(buffer, fits, done);
      if (write_left_ != kNoLimit) write_left_ -= *done;
      // An inner error is returned before the limit check, so it is not counted as an injected
      // fault.
      if (r != 0) return r;
    }
    if (fits < count) {
      owner_.NoteFault();
      return write_err_;
    }
    return 0;
  }

  int Seek(int64_t offset, int whence, int64_t* position) override {
    return inner_->Seek(offset, whence, position);
  }
  int Truncate(int64_t size) override { return inner_->Truncate(size); }
  int Stat(FileStat* out) override { return inner_->Stat(out); }
  int SetTimes(const timespec& atime, const timespec& mtime) override {
    return inner_->SetTimes(atime, mtime);
  }
  int SyncAndDropCache() override {
    // A matching kSyncFile rule fails the sync before the inner handle is asked to sync.
    if (const int e = owner_.SyncFault(inner_->Path())) return e;
    return inner_->SyncAndDropCache();
  }
  int Close() override { return inner_->Close(); }
  const std::string& Path() const override { return inner_->Path(); }

 private:
  std::unique_ptr<FileHandle> inner_;
  FaultFileSystem& owner_;
  uint64_t write_left_;
  int write_err_;
  uint64_t read_left_;
  int read_err_;
};

}  // namespace

FaultFileSystem::FaultFileSystem() : FileSystemWrapper(FileSystem::Posix()) {}
FaultFileSystem::FaultFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

// With writes_only set, the rule ignores opens that only read an existing file.
void FaultFileSystem::FailOpen(const std::string& path_part, int err, bool writes_only) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_rules_.push_back({path_part, ErrnoToWinError(err), writes_only});
}

void FaultFileSystem::FailWritesAfter(uint64_t bytes, int err, const std::string& path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  write_rules_.push_back({path_part, bytes, ErrnoToWinError(err)});
}

void FaultFileSystem::FailReadsAfter(uint64_t bytes, int err, const std::string& path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  read_rules_.push_back({path_part, bytes, ErrnoToWinError(err)});
}

void FaultFileSystem::FailOperation(Op op, const std::string& path_part, int err) {
  std::lock_guard<std::mutex> lock(mutex_);
  op_rules_.push_back({op, path_part, ErrnoToWinError(err)});
}

void FaultFileSystem::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_rules_.clear();
  write_rules_.clear();
  read_rules_.clear();
  op_rules_.clear();
}

int FaultFileSystem::FaultsInjected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

// Handles call this when they inject a fault; it takes the same mutex as the rule lists.
void FaultFileSystem::NoteFault() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++faults_;
}

// The first matching rule in the order added wins. Rules are never used up, so the same call fails
// every time.
int FaultFileSystem::OpFault(Op op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const OpRule& rule : op_rules_) {
    if (rule.op == op && Matches(path, rule.path_part)) {
      ++faults_;
      return rule.err;
    }
  }
  return 0;
}

int FaultFileSystem::Open(const std::string& path, const OpenOptions& options,
                          std::unique_ptr<FileHandle>* out) {
  out->reset();
  // An open counts as writing if it asks for any write access or may create or replace the file.
  const bool writes = options.access != OpenAccess::kRead ||
                      options.disposition != OpenDisposition::kOpenExisting;
  uint64_t write_left = kNoLimit, read_left = kNoLimit;
  int write_err = 0, read_err = 0;
  bool sync_rule = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const OpenRule& rule : open_rules_) {
      // Open rules are checked first and end the open without reaching the inner file system.
      if (Matches(path, rule.path_part) && (writes || !rule.writes_only)) {
        ++faults_;
        return rule.err;
      }
    }
    if (options.access != OpenAccess::kRead) {
      for (const StreamRule& rule : write_rules_) {
        // Of several matching write limits, the smallest applies, together with its own error
        // code.
        if (Matches(path, rule.path_part) && rule.bytes < write_left) {
          write_left = rule.bytes;
          write_err = rule.err;
        }
      }
    }
    for (const OpRule& rule : op_rules_)
      if (rule.op == Op::kSyncFile && Matches(path, rule.path_part)) sync_rule = true;
    // Only a write-only open escapes read limits; read and read-write opens both get them.
    if (options.access != OpenAccess::kWrite) {
      for (const StreamRule& rule : read_rules_) {
        if (Matches(path, rule.path_part) && rule.bytes < read_left) {
          read_left = rule.bytes;
          read_err = rule.err;
        }
      }
    }
  }
  std::unique_ptr<FileHandle> inner;
  // The inner open runs after the lock is released; only the rule lookup is guarded.
  const int r = FileSystemWrapper::Open(path, options, &inner);
  // An inner failure is returned unchanged and is not counted as a fault.
  if (r != 0) return r;
  // A handle without any limit or sync rule is returned unwrapped.
  if (write_left == kNoLimit && read_left == kNoLimit && !sync_rule) {
    *out = std::move(inner);
  } else {
    *out = std::make_unique<FaultFileHandle>(std::move(inner), *this, write_left, write_err,
                                             read_left, read_err);
  }
  return 0;
}

int FaultFileSystem::Stat(const std::string& path, bool follow, FileStat* out) {
  if (int e = OpFault(Op::kStat, path)) return e;
  return FileSystemWrapper::Stat(path, follow, out);
}
int FaultFileSystem::SetTimes(const std::string& path, bool follow, const timespec& atime,
                              const timespec& mtime) {
  if (int e = OpFault(Op::kSetTimes, path)) return e;
  return FileSystemWrapper::SetTimes(path, follow, atime, mtime);
}
int FaultFileSystem::Chmod(const std::string& path, uint32_t mode) {
  if (int e = OpFault(Op::kChmod, path)) return e;
  return FileSystemWrapper::Chmod(path, mode);
}
int FaultFileSystem::Chown(const std::string& path, bool follow, uint32_t uid, uint32_t gid) {
  if (int e = OpFault(Op::kChown, path)) return e;
  return FileSystemWrapper::Chown(path, follow, uid, gid);
}
int FaultFileSystem::GetXattr(const std::string& path, const std::string& name, bool follow,
                              std::string* value) {
  if (int e = OpFault(Op::kGetXattr, path)) return e;
  return FileSystemWrapper::GetXattr(path, name, follow, value);
}
int FaultFileSystem::SetXattr(const std::string& path, const std::string& name,
                              const std::string& value, bool follow) {
  if (int e = OpFault(Op::kSetXattr, path)) return e;
  return FileSystemWrapper::SetXattr(path, name, value, follow);
}
int FaultFileSystem::RemoveXattr(const std::string& path, const std::string& name, bool follow) {
  if (int e = OpFault(Op::kRemoveXattr, path)) return e;
  return FileSystemWrapper::RemoveXattr(path, name, follow);
}
int FaultFileSystem::ListXattrs(const std::string& path, bool follow,
                                std::vector<std::string>* names) {
  if (int e = OpFault(Op::kListXattrs, path)) return e;
  return FileSystemWrapper::ListXattrs(path, follow, names);
}
int FaultFileSystem::ReadLink(const std::string& path, std::string* target) {
  if (int e = OpFault(Op::kReadLink, path)) return e;
  return FileSystemWrapper::ReadLink(path, target);
}
int FaultFileSystem::CreateSymlink(const std::string& target, const std::string& link) {
  // The rule is matched against the link's path, not its target.
  if (int e = OpFault(Op::kCreateSymlink, link)) return e;
  return FileSystemWrapper::CreateSymlink(target, link);
}
int FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  // Both paths are checked against the rename rules, the source first.
  if (int e = OpFault(Op::kRename, from)) return e;
  if (int e = OpFault(Op::kRename, to)) return e;
  return FileSystemWrapper::Rename(from, to);
}
int FaultFileSystem::RemoveFile(const std::string& path) {
  if (int e = OpFault(Op::kRemoveFile, path)) return e;
  return FileSystemWrapper::RemoveFile(path);
}
int FaultFileSystem::RemoveDir(const std::string& path) {
  if (int e = OpFault(Op::kRemoveDir, path)) return e;
  return FileSystemWrapper::RemoveDir(path);
}
int FaultFileSystem::MakeDir(const std::string& path, uint32_t mode) {
  if (int e = OpFault(Op::kMakeDir, path)) return e;
  return FileSystemWrapper::MakeDir(path, mode);
}
int FaultFileSystem::ListDir(const std::string& path, std::vector<DirEntry>* entries) {
  if (int e = OpFault(Op::kListDir, path)) return e;
  return FileSystemWrapper::ListDir(path, entries);
}
int FaultFileSystem::RealPath(const std::string& path, std::string* out) {
  if (int e = OpFault(Op::kRealPath, path)) return e;
  return FileSystemWrapper::RealPath(path, out);
}
int FaultFileSystem::SyncFileSystem(const std::string& path) {
  // kSyncFileSystem is separate from kSyncFile, which only affects open handles.
  if (int e = OpFault(Op::kSyncFileSystem, path)) return e;
  return FileSystemWrapper::SyncFileSystem(path);
}

}  // namespace sv
