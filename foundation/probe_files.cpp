/*
 * Finds out what a folder's file system does by trying it: a hidden probe with a random name is
 * created exclusively through FileSystem::Current(), looked up under the same name in upper case,
 * and removed again. A successful lookup under the other case means the folder folds case.
 */
#include "foundation/probe_files.h"

#include <unistd.h>

#include <memory>
#include <random>

#include "platform/file_system.h"

namespace sv {

int CreateProbeFile(const std::string& path, std::unique_ptr<FileHandle>* out) {
  OpenOptions options;
  options.access = OpenAccess::kWrite;
  options.disposition = OpenDisposition::kCreateNew;
  options.permissions = 0600;
  options.no_follow = true;
  return FileSystem::Current().Open(path, options, out);
}

std::string ProbeFileName(const std::string& stem) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 engine{std::random_device{}()};
  std::string name = "." + stem + ".svtmp-";
  // sizeof counts the terminating NUL, so the modulus is 36, the number of letters and digits.
  for (int i = 0; i < 8; ++i) name += kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
  return name;
}

bool FolderFoldsCase(const std::string& folder) {
  FileSystem& fs = FileSystem::Current();
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string lower = ProbeFileName("svcase");
  std::string upper = lower;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::unique_ptr<FileHandle> handle;
  if (CreateProbeFile(dir + lower, &handle) != 0) return false;
  // The probe is closed and released before the lookup and the removal.
  handle->Close();
  handle.reset();
  FileStat st;
  const bool folds = fs.Stat(dir + upper, false, &st) == 0;
  fs.RemoveFile(dir + lower);
  return folds;
}

}  // namespace sv
