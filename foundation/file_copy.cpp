#include "foundation/file_copy.h"

#include <algorithm>
#include <memory>
#include <random>

#include "foundation/file_attributes.h"
#include "foundation/file_stream.h"
#include "foundation/file_times.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

constexpr uint32_t kMinBuffer = 4096;

// Same inode on the same device: copying would read what it truncates.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  FileStat sa, sb;
  FileSystem& fs = FileSystem::Current();
  return fs.Stat(a, true, &sa) == 0 && fs.Stat(b, true, &sb) == 0 && sa.dev == sb.dev &&
         sa.ino == sb.ino;
}

std::string TempNameBeside(const std::string& dest) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const size_t slash = dest.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : dest.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
  static const char kHex[] = "0123456789abcdef";
  std::string suffix;
  uint64_t v = rng();
  for (int i = 0; i < 8; ++i, v >>= 4) suffix += kHex[v & 15];
  // Names are limited to 255 bytes: keep the temporary one inside that.
  return folder + "." + name.substr(0, 200) + ".svtmp-" + suffix;
}

// The temporary file of a copy: created exclusively beside the destination,
// removed again unless Commit renamed it over the destination.
class TempTarget {
 public:
  explicit TempTarget(const std::string& dest) : dest_(dest) {}
  ~TempTarget() {
    stream_.reset();
    if (!name_.empty() && !committed_) FileSystem::Current().RemoveFile(name_);
  }
  TempTarget(const TempTarget&) = delete;
  TempTarget& operator=(const TempTarget&) = delete;

  // Opens a fresh temporary file; 0 or the Windows code.
  int Open() {
    for (int attempt = 0;; ++attempt) {
      const std::string candidate = TempNameBeside(dest_);
      try {
        stream_ = std::make_unique<TExtFileStream>(candidate, fmCreateNew);
        name_ = candidate;
        return 0;
      } catch (const EExtFileStreamError& e) {
        if (e.ErrorCode != ERROR_FILE_EXISTS || attempt >= 10) return e.ErrorCode;
      }
    }
  }
  TExtFileStream& stream() { return *stream_; }
  const std::string& name() const { return name_; }

  // Durable data, the old destination's permission bits, then the close.
  int Finish(bool keep_old_mode) {
    FileSystem& fs = FileSystem::Current();
    FileStat old;
    const bool replaces = fs.Stat(dest_, false, &old) == 0;
    // A crash between rename and write-back must not leave an empty file in
    // place of the old destination.
    if (replaces)
      if (const int r = stream_->FlushToDisk()) return r;
    if (const int r = stream_->Close()) return r;
    stream_.reset();
    if (replaces && keep_old_mode && old.IsRegular())
      if (const int r = fs.Chmod(name_, old.mode & 07777)) return r;
    return 0;
  }
  int Commit() {
    const int r = FileSystem::Current().Rename(name_, dest_);
    if (r == 0) committed_ = true;
    return r;
  }

 private:
  std::string dest_;
  std::string name_;
  std::unique_ptr<TExtFileStream> stream_;
  bool committed_ = false;
};

// The block loop shared by both copies: 0, or the code with `reading` telling
// which side failed. Only a read of nothing ends the file: network and FUSE
// file systems deliver short reads before the end, and stopping at one would
// cut the copy short without a word.
int CopyBlocks(TExtFileStream& in, TExtFileStream& out, uint32_t buffer_size, bool& reading) {
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  for (;;) {
    int64_t got = 0;
    reading = true;
    if (const int r = in.Read(buffer.get(), buffer_size, got)) return r;
    reading = false;
    if (got == 0) return 0;
    int64_t put = 0;
    if (const int r = out.Write(buffer.get(), got, put)) return r;
    if (put < got) return ERROR_DISK_FULL;
  }
}

[[noreturn]] void Fail(const char* res, const std::string& name, int code) {
  throw ECopyError(EExtFileStreamError::CreateResFmt(res, code, {name}).Message(), code);
}

}  // namespace

int CopyFileData(const std::string& Source, const std::string& Dest, uint32_t BufferSize) {
  if (SameFile(Source, Dest)) return 0;
  BufferSize = std::max(BufferSize, kMinBuffer);
  std::unique_ptr<TExtFileStream> in;
  try {
    in = std::make_unique<TExtFileStream>(Source, fmOpenRead | fmShareDenyNone);
  } catch (const EExtFileStreamError& e) {
    return e.ErrorCode;
  }
  TempTarget temp(Dest);
  if (const int r = temp.Open()) return r;
  bool reading = false;
  if (const int r = CopyBlocks(*in, temp.stream(), BufferSize, reading)) return r;
  if (const int r = temp.Finish(true)) return r;
  return temp.Commit();
}

void CopyFileWithTimestamp(const std::string& Source, const std::string& Dest, int32_t Attr,
                           uint32_t BufferSize) {
  if (SameFile(Source, Dest)) return;
  FileStat src_stat;
  if (Dest.empty() || FileSystem::Current().Stat(Source, true, &src_stat) != 0 ||
      src_stat.IsDirectory())
    Fail("File not found: \"%s\"", Source, ERROR_FILE_NOT_FOUND);
  BufferSize = std::max(BufferSize, kMinBuffer);
  const FILETIME time = TimespecToFileTime(src_stat.mtime);
  const int32_t attr = Attr < 0 ? FileGetAttr(Source, true) : Attr;

  std::unique_ptr<TExtFileStream> in;
  try {
    in = std::make_unique<TExtFileStream>(Source, fmOpenRead | fmShareDenyNone);
  } catch (const EExtFileStreamError& e) {
    Fail("Error opening \"%s\"", Source, e.ErrorCode);
  }
  TempTarget temp(Dest);
  if (const int r = temp.Open()) Fail("Error creating \"%s\"", Dest, r);
  bool reading = false;
  if (const int r = CopyBlocks(*in, temp.stream(), BufferSize, reading))
    Fail(reading ? "Error reading from \"%s\"" : "Error writing to \"%s\"", reading ? Source : Dest, r);
  in.reset();
  // The source's attributes replace the old destination's, as they did on
  // Windows: its permission bits are not kept.
  if (const int r = temp.Finish(false)) Fail("Error writing to \"%s\"", Dest, r);
  if (const int r = SetFileWriteTime(temp.name(), time, true))
    Fail("Error setting timestamps of \"%s\"", Dest, r);
  if (attr >= 0)
    if (const int r = FileSetAttr(temp.name(), static_cast<uint32_t>(attr), true))
      Fail("Error setting attributes of \"%s\"", Dest, r);
  if (const int r = temp.Commit()) Fail("Error creating \"%s\"", Dest, r);
}

}  // namespace sv
