/*
 * Names, creates and removes staging files and folders. Each name carries the process id and a
 * random suffix, which lets RemoveStaleStaging recognise entries whose process is gone.
 * TStagingStream holds either a memory stream or an exclusively created file that Release deletes.
 */
#include "engine/staging_stream.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <vector>

#include "engine/write_file_stream.h"
#include "foundation/file_utils.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// "<name>.<pid>-<8 letters or digits>": the pid, or 0 for another name.
long StagingOwner(const std::string& file) {
  const size_t dash = file.rfind('-');
  // The part after the last dash must be exactly eight letters or digits (size minus dash is 9).
  if (dash == std::string::npos || file.size() - dash != 9) return 0;
  for (size_t i = dash + 1; i < file.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(file[i]))) return 0;
  const size_t dot = file.rfind('.', dash);
  // A non-empty run of digits must sit between a dot that does not start the name and the dash:
  // "a.txt.4321-k3j9x0ab" gives 4321.
  if (dot == std::string::npos || dot == 0 || dot + 1 == dash) return 0;
  long pid = 0;
  for (size_t i = dot + 1; i < dash; ++i) {
    // The cap keeps the value at most 10^9 + 9, within a 32-bit long; a longer digit run counts as
    // a foreign name.
    if (!std::isdigit(static_cast<unsigned char>(file[i])) || pid > 100000000) return 0;
    pid = pid * 10 + (file[i] - '0');
  }
  return pid;
}

}  // namespace

std::string UniqueStagingName(const std::string& name) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::string suffix(8, 'x');
  for (char& c : suffix) c = kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
  return name + "." + std::to_string(::getpid()) + "-" + suffix;
}

int RemoveStaleStaging(const std::string& dir) {
  FileSystem& fs = FileSystem::Current();
  std::vector<DirEntry> entries;
  if (fs.ListDir(dir, &entries) != 0) return 0;
  int removed = 0;
  for (const DirEntry& e : entries) {
    const long pid = StagingOwner(e.name);
    if ((e.kind != DirEntry::kFile && e.kind != DirEntry::kDirectory) || pid <= 0) continue;
    // Signal 0 only probes the process. The entry is kept unless the probe reports ESRCH, so a
    // permission error also keeps it.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    if (e.kind == DirEntry::kDirectory) {
      DeleteDirectory(path + e.name, true);
      FileStat st;
      // A folder counts as removed only if a later Stat no longer finds it.
      if (fs.Stat(path + e.name, false, &st) != 0) ++removed;
    } else if (fs.RemoveFile(path + e.name) == 0) {
      ++removed;
    }
  }
  return removed;
}

TStagingStream::~TStagingStream() { Release(); }

int TStagingStream::Create(bool in_file, const std::string& temp_dir, const std::string& name,
                           std::string& message) {
  // Any earlier stream and file are discarded first, so the object can be created again.
  Release();
  if (!in_file) {
    stream_ = std::make_unique<TMemoryStream>();
    return 0;
  }
  std::string path = temp_dir;
  if (!path.empty() && path.back() != '/') path += '/';
  // Created exclusively: a link planted there is never written through.
  path += UniqueStagingName(name);
  try {
    stream_ = std::make_unique<TWriteFileStream>(path, false, FILE_FLAG_SEQUENTIAL_SCAN, 0, 0600);
  } catch (const std::exception& e) {
    message = e.what();
    return 0x101;
  }
  // Recorded only once the file exists, so a failed open leaves Release nothing to delete.
  file_ = path;
  return 0;
}

void TStagingStream::Release() {
  try {
    stream_.reset();
  } catch (...) {
    // The close of a file about to be deleted has nothing left to report.
  }
  if (!file_.empty()) {
    FileSystem::Current().RemoveFile(file_);
    file_.clear();
  }
}

TStagingFolder::~TStagingFolder() { Release(); }

int TStagingFolder::Create(const std::string& temp_dir, const std::string& name) {
  Release();
  std::string path = temp_dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += UniqueStagingName(name);
  // Made anew: an existing folder or a planted link is never used.
  if (const int error = FileSystem::Current().MakeDir(path, 0700)) return error;
  dir_ = path + "/";
  return 0;
}

void TStagingFolder::Release() {
  if (dir_.empty()) return;
  // The trailing slash that Create appended is cut before deleting.
  DeleteDirectory(dir_.substr(0, dir_.size() - 1), true);
  dir_.clear();
}

}  // namespace sv
