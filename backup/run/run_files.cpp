/*
 * Runs three file tasks through FileSystem::Current(): writing a whole file, reading up to a limit
 * of its first bytes, and listing a folder's entries of one kind. Each returns 0, or the first
 * error code from opening, writing, reading, listing or closing.
 */
#include "backup/run/run_files.h"

#include <memory>

namespace sv {

int WriteWholeFile(const std::string& path, const std::string& content) {
  OpenOptions options;
  options.access = OpenAccess::kWrite;
  options.disposition = OpenDisposition::kCreateAlways;
  options.no_follow = true;
  std::unique_ptr<FileHandle> file;
  if (const int error = FileSystem::Current().Open(path, options, &file)) return error;
  size_t written = 0;
  const int error = file->Write(content.data(), content.size(), &written);
  const int closed = file->Close();
  // Close is always attempted. A write error takes precedence over a close error.
  return error != 0 ? error : closed;
}

int ReadFileStart(const std::string& path, size_t limit, std::string& content) {
  content.clear();
  std::unique_ptr<FileHandle> file;
  if (const int error = FileSystem::Current().Open(path, OpenOptions(), &file)) return error;
  // The buffer is sized to the limit, filled by repeated reads, and then trimmed. On a read error
  // it keeps the bytes read so far.
  content.resize(limit);
  size_t filled = 0;
  while (filled < limit) {
    size_t done = 0;
    if (const int error = file->Read(content.data() + filled, limit - filled, &done)) {
      content.resize(filled);
      return error;
    }
    // A read of 0 bytes is taken as the end of the file.
    if (done == 0) break;
    filled += done;
  }
  content.resize(filled);
  return 0;
}

int ListFolder(const std::string& path, DirEntry::Kind kind, std::vector<std::string>& names) {
  names.clear();
  std::vector<DirEntry> entries;
  if (const int error = FileSystem::Current().ListDir(path, &entries)) return error;
  for (const DirEntry& e : entries)
    if (e.kind == kind) names.push_back(e.name);
  return 0;
}

}  // namespace sv
