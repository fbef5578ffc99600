/*
 * Folder and file helpers over FileSystem::Current() and the FindFirst/FindNext search: they
 * create folder chains, erase files singly or by mask, count files, test folders and delete whole
 * trees. Most report success as a bool or return a Windows code. DeleteDirectoryCounted walks a
 * tree with DeleteDirTree, which removes subfolders depth-first, then a folder's files, then the
 * folder, tallying results in one DeleteCounters. The stream-based helpers catch
 * EExtFileStreamError and return its ErrorCode.
 */
#include "foundation/file_utils.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/file_stream.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// An empty folder gives the bare name, relative to the current folder. A trailing slash is not
// doubled, so Join("a/", "b") is "a/b".
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// True only when the stat succeeds and the entry's kind matches want_dir. follow decides whether a
// link is judged by its target.
bool Exists(const std::string& path, bool follow, bool want_dir) {
  FileStat st;
  return FileSystem::Current().Stat(path, follow, &st) == 0 && st.IsDirectory() == want_dir;
}

// Files (mask $A7: no folders) of Folder matching Mask, erased when keep
// says so.
template <typename Keep>
int32_t EraseMatching(const std::string& Folder, const std::string& Mask, Keep keep) {
  int32_t count = 0;
  TSearchRec rec;
  // Each match is offered to keep, and only accepted matches are erased. count holds the erasures
  // that succeeded.
  for (int r = FindFirst(Join(Folder, Mask), 0xA7, rec); r == 0; r = FindNext(rec)) {
    if (!keep(rec)) continue;
    if (EraseFile(Join(Folder, rec.Name))) ++count;
  }
  FindClose(rec);
  return count;
}

// Running totals shared by every level of one DeleteDirTree recursion. failed counts each listing,
// unlink or rmdir that did not succeed.
struct DeleteCounters {
  int failed = 0;
  int files = 0;
  int folders = 0;
};

// Base stays fixed across the recursion while Sub grows with each level, so an empty Sub marks the
// top folder. Stat does not follow links, so a link reached here is not treated as a folder and
// nothing is deleted through it. A missing entry or a non-folder returns without counting a
// failure.
void DeleteDirTree(const std::string& Base, const std::string& Sub, bool DeleteTop,
                   DeleteCounters& counters) {
  FileSystem& fs = FileSystem::Current();
  const std::string folder = Sub.empty() ? Base : Join(Base, Sub);
  FileStat st;
  if (fs.Stat(folder, false, &st) != 0 || !st.IsDirectory()) return;
  std::vector<DirEntry> entries;
  if (fs.ListDir(folder, &entries) != 0) {
    ++counters.failed;
    return;
  }
  // A read-only folder (no write bits) would keep its entries on Linux,
  // where on Windows the bit never protected them: open it up while its
  // entries go, and put its mode back when the folder itself stays.
  const bool keeps_folder = !DeleteTop && Sub.empty();
  // opened is true only when the folder lacked the owner write bit and adding it succeeded; it
  // later decides whether the mode is put back. Example: mode 040555 gives 0555 | 0200 = 0755.
  const bool opened = (st.mode & S_IWUSR) == 0 && fs.Chmod(folder, (st.mode & 07777) | S_IWUSR) == 0;
  // Subfolders go first, so each has already been emptied, or has recorded its failures, by the
  // time this folder's files are handled.
  for (const DirEntry& e : entries)
    if (e.kind == DirEntry::kDirectory) DeleteDirTree(Base, Join(Sub, e.name), DeleteTop, counters);

  bool file_failed = false;
  for (const DirEntry& e : entries) {
    if (e.kind == DirEntry::kDirectory) continue;
    // Unlinking needs no attribute change on Linux (read-only files go as
    // they are), and a link goes as a link: nothing is done to what it
    // points to.
    const int r = fs.RemoveFile(Join(folder, e.name));
    if (r == 0) {
      ++counters.files;
    } else {
      ++counters.failed;
      file_failed = true;
    }
  }
  // The original mode comes back only when the folder remains: either it is the kept top, or one
  // of its files could not be removed.
  if (opened && (keeps_folder || file_failed)) fs.Chmod(folder, st.mode & 07777);
  // A folder with a file left in it is not removed, and no extra failure is counted for it. A
  // subfolder that could not be emptied still makes RemoveDir below fail, and that failure is
  // counted.
  if (file_failed) return;
  if (!keeps_folder) {
    const int r = fs.RemoveDir(folder);
    if (r == 0) ++counters.folders;
    else ++counters.failed;
  }
}

}  // namespace

// Trailing delimiters are dropped first, and an empty path fails. Parents are created top-down by
// recursing on the part before the last slash; a slash at index 0, as in "/a", ends the recursion
// at the root. A MakeDir that reports the entry exists still succeeds when the entry is a folder,
// for example one created by someone else in between.
bool ForceDirectories(const std::string& Path) {
  const std::string path = RemovePathDelimiters(Path);
  if (path.empty()) return false;
  if (Exists(path, true, true)) return true;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(path.substr(0, slash)))
    return false;
  const int r = FileSystem::Current().MakeDir(path, 0777);
  return r == 0 || (r == ERROR_FILE_EXISTS && Exists(path, true, true));
}

// Creates or truncates Path and writes only a UTF-8 byte order mark. Close's code is returned, so
// a failure reported at close is not lost, and an open failure arrives as the exception's code.
int CreateUtf8File(const std::string& Path) {
  try {
    TExtFileStream f(Path, fmCreate);
    static const char kBom[3] = {'\xEF', '\xBB', '\xBF'};
    int64_t done = 0;
    if (const int r = f.Write(kBom, 3, done)) return r;
    return f.Close();
  } catch (const EExtFileStreamError& e) {
    return e.ErrorCode;
  }
}

bool EraseFile(const std::string& Path) {
  FileSystem& fs = FileSystem::Current();
  FileStat st;
  // A path that cannot be stat'ed, without following links, counts as already gone and gives true.
  // A link is removed itself.
  if (fs.Stat(Path, false, &st) != 0) return true;
  // Windows needs the read-only bit cleared first; unlink does not, so the
  // file's attributes are left as they are.
  return fs.RemoveFile(Path) == 0;
}

// Takes the same steps as EraseFile: no entry gives true, otherwise the result of the unlink.
bool DeleteExistingFile(const std::string& Path) {
  FileSystem& fs = FileSystem::Current();
  FileStat st;
  if (fs.Stat(Path, false, &st) != 0) return true;
  return fs.RemoveFile(Path) == 0;
}

// Follows links, so a link to a regular file counts. An empty path is false without any stat.
bool IsRegularFile(const std::string& Path) {
  FileStat st;
  return !Path.empty() && FileSystem::Current().Stat(Path, true, &st) == 0 && st.IsRegular();
}

std::string CurrentDir() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // An empty string when the current folder cannot be read.
  return ec ? std::string() : cwd.string();
}

int32_t DeleteMatchingFiles(const std::string& Folder, const std::string& Mask) {
  return EraseMatching(Folder, Mask, [](const TSearchRec&) { return true; });
}

int32_t DeleteOlderFiles(const std::string& Folder, const std::string& Mask, TDateTime Limit) {
  // Only files whose TimeStamp is strictly earlier than Limit are erased; one stamped exactly at
  // Limit stays.
  return EraseMatching(Folder, Mask, [Limit](const TSearchRec& rec) { return rec.TimeStamp < Limit; });
}

bool IsDirEmpty(const std::string& Path) {
  std::vector<DirEntry> entries;
  const int r = FileSystem::Current().ListDir(RemovePathDelimiters(Path), &entries);
  // A missing folder counts as empty; any other listing failure counts as not empty.
  if (r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND) return true;
  return r == 0 && entries.empty();
}

bool HasNoSubDirs(const std::string& Path) {
  TSearchRec rec;
  bool none = true;
  // The search stops at the first folder entry. A search that fails at once leaves the answer
  // true.
  for (int r = FindFirst(Join(Path, "*"), static_cast<int32_t>(faAnyFile), rec); r == 0;
       r = FindNext(rec)) {
    if (rec.Attr & static_cast<int32_t>(faDirectory)) {
      none = false;
      break;
    }
  }
  FindClose(rec);
  return none;
}

// Links are not followed, so a link to a folder gives false.
bool IsDirectoryEntry(const std::string& Path) { return Exists(RemovePathDelimiters(Path), false, true); }

bool CanListDirectory(const std::string& Path, int& Result) {
  const std::string path = RemovePathDelimiters(Path);
  // The path is first checked as a folder, following links, so a missing path or a non-folder
  // gives ERROR_PATH_NOT_FOUND. Otherwise Result is the listing's own code.
  if (!Exists(path, true, true)) {
    Result = ERROR_PATH_NOT_FOUND;
    return false;
  }
  std::vector<DirEntry> entries;
  Result = FileSystem::Current().ListDir(path, &entries);
  return Result == 0;
}

bool IsDirReadable(const std::string& Path) {
  int result = 0;
  return CanListDirectory(Path, result);
}

bool PathNotFound(const std::string& Path) {
  FileStat st;
  const int r = FileSystem::Current().Stat(Path, true, &st);
  // Only "not there" codes count. A stat refused for access or any other reason gives false.
  return r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND || r == ERROR_INVALID_NAME;
}

// Count and Size are added to, not reset, so the caller must zero them, as CountDirFiles does.
// Matching files are counted at each level first; subfolders then come from ListDir regardless of
// the mask, so Ext filters files but never folders. For example, Ext "txt" searches with "*.txt".
void ScanDirFiles(const std::string& Path, bool Recursive, const std::string& Ext, int32_t& Count,
                  int64_t& Size) {
  const std::string mask = Ext.empty() ? "*" : "*." + Ext;
  TSearchRec rec;
  for (int r = FindFirst(Join(Path, mask), 0xA7, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & static_cast<int32_t>(faDirectory)) continue;  // a link to a folder
    ++Count;
    Size += rec.Size;
  }
  FindClose(rec);
  if (!Recursive) return;
  std::vector<DirEntry> entries;
  // A folder that cannot be listed ends the descent there without any error.
  if (FileSystem::Current().ListDir(Path, &entries) != 0) return;
  for (const DirEntry& e : entries)
    if (e.kind == DirEntry::kDirectory) ScanDirFiles(Join(Path, e.name), true, Ext, Count, Size);
}

int32_t CountDirFiles(const std::string& Path, bool Recursive, const std::string& Ext) {
  int32_t count = 0;
  int64_t size = 0;
  ScanDirFiles(Path, Recursive, Ext, count, size);
  return count;
}

// A link at Path is never followed. With DeleteTop it is unlinked and counted as one file; without
// DeleteTop nothing happens. The result is the number of failures, with 0 meaning done, and a
// missing Path gives 0 with both counts at 0.
int DeleteDirectoryCounted(const std::string& Path, bool DeleteTop, int& Folders, int& Files) {
  Folders = Files = 0;
  const std::string path = RemovePathDelimiters(Path);
  FileStat st;
  if (FileSystem::Current().Stat(path, false, &st) == 0 && st.IsSymlink()) {
    if (!DeleteTop) return 0;
    if (FileSystem::Current().RemoveFile(path) != 0) return 1;
    ++Files;
    return 0;
  }
  DeleteCounters counters;
  DeleteDirTree(path, "", DeleteTop, counters);
  Folders = counters.folders;
  Files = counters.files;
  return counters.failed;
}

bool DeleteDirectory(const std::string& Path, bool DeleteTop) {
  int folders = 0, files = 0;
  return DeleteDirectoryCounted(Path, DeleteTop, folders, files) == 0;
}

int FlushFileToDisk(const std::string& Path) {
  try {
    // The file is opened read-only, since only the flush and the close are needed.
    TExtFileStream f(Path, fmOpenRead | fmShareDenyNone);
    const int r = f.FlushToDisk();
    const int c = f.Close();
    // The flush error takes precedence; Close's code is returned only when the flush succeeded.
    return r != 0 ? r : c;
  } catch (const EExtFileStreamError& e) {
    return e.ErrorCode;
  }
}

}  // namespace sv
