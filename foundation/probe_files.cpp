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

bool FolderFoldsCase(const std::string& folder) {
  FileSystem& fs = FileSystem::Current();
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::mt19937 engine{std::random_device{}()};
  const std::string lower = ".svcase-" + std::to_string(engine() % 100000000) + "-probe";
  std::string upper = lower;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::unique_ptr<FileHandle> handle;
  if (CreateProbeFile(dir + lower, &handle) != 0) return false;
  handle->Close();
  handle.reset();
  FileStat st;
  const bool folds = fs.Stat(dir + upper, false, &st) == 0;
  fs.RemoveFile(dir + lower);
  return folds;
}

}  // namespace sv
