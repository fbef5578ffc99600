// The guard of a source walk: own places, loops, depth, special files.
#include "backup/run/source_walk_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "backup/run/dest_links.h"
#include "foundation/file_links.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {

bool TSourceWalkGuard::IdOf(const std::string& path, bool follow, TId& id) {
  FileStat st;
  // Device and inode from a stat; `follow` decides whether links are resolved. On failure `id`
  // stays untouched and false is returned.
  if (FileSystem::Current().Stat(RemovePathDelimiters(path), follow, &st) != 0) return false;
  id.dev = st.dev;
  id.ino = st.ino;
  return true;
}

bool TSourceWalkGuard::IsPathInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  // Both sides get a trailing delimiter, so "/a/bc" is not inside "/a/b". The comparison is on the
  // strings only, with no resolving.
  const std::string p = AddPathDelimiter(path), f = AddPathDelimiter(folder);
  return p.compare(0, f.size(), f) == 0;
}

std::string TSourceWalkGuard::Canonical(const std::string& path) {
  std::error_code ec;
  // weakly_canonical resolves the part that exists and keeps a missing tail as written; on error
  // the path is returned unchanged, delimiters stripped.
  const std::filesystem::path p = std::filesystem::weakly_canonical(RemovePathDelimiters(path), ec);
  return ec ? RemovePathDelimiters(path) : RemovePathDelimiters(p.string());
}

void TSourceWalkGuard::AddOwnFolder(const std::string& path) {
  if (path.empty()) return;
  TId id;
  // An existing folder is matched by identity, so links and bind mounts to it are caught too. A
  // missing one is kept by canonical name, so it still matches if the run creates it.
  if (IdOf(path, true, id))
    own_folders_.push_back(id);
  else
    own_folder_names_.push_back(Canonical(path));  // made during the run, if at all
}

void TSourceWalkGuard::AddOwnFile(const std::string& path) {
  if (path.empty()) return;
  TId id;
  // A file that cannot be stat'ed is not recorded; a second registration of the same file is
  // ignored.
  if (IdOf(path, true, id) && std::find(own_files_.begin(), own_files_.end(), id) == own_files_.end())
    own_files_.push_back(id);
}

TSourceWalkGuard::TRefusal TSourceWalkGuard::Enter(const std::string& path) {
  // The depth is the number of open folders, 0 for the root. Up to kMaxDepth + 1 nested folders
  // can be entered before wrTooDeep.
  const size_t depth = open_.size();
  if (depth > size_t(kMaxDepth)) return wrTooDeep;
  TId id;
  const bool known = IdOf(path, true, id);
  if (depth > 0) {
    // The root itself is what the user asked for, even when it is one of
    // the run's folders; below it the run's own folders are left out.
    if (known && std::find(own_folders_.begin(), own_folders_.end(), id) != own_folders_.end())
      return wrOwnFolder;
    if (!own_folder_names_.empty()) {
      const std::string name = Canonical(path);
      if (std::find(own_folder_names_.begin(), own_folder_names_.end(), name) != own_folder_names_.end())
        return wrOwnFolder;
    }
    // A loop is a folder whose identity is already open further up the stack.
    if (known && std::find(open_.begin(), open_.end(), id) != open_.end()) return wrLoop;
  }
  // A folder whose identity is unknown still gets an entry, so each wrEnter is matched by exactly
  // one Leave.
  open_.push_back(known ? id : TId{});
  return wrEnter;
}

void TSourceWalkGuard::Leave() {
  // A Leave without a matching Enter does nothing.
  if (!open_.empty()) open_.pop_back();
}

bool TSourceWalkGuard::IsRecursiveLink(const std::string& link, const std::string& target,
                                       const std::string& holder) {
  // A link whose target cannot be read is treated as recursive and never followed.
  if (target.empty()) return true;
  const std::string real_target = Canonical(target);
  const std::string link_path = RemovePathDelimiters(link);
  // The link's parent is its path up to and including the last '/'. Example: link /src/a/l with
  // holder /src/a. Target /src/a/x lies inside the holder, refused. Target /src holds the parent,
  // refused. Target /src/b is followed.
  const std::string parent = Canonical(link_path.substr(0, link_path.find_last_of('/') + 1));
  return IsPathInside(real_target, Canonical(holder)) || IsPathInside(parent, real_target);
}

bool TSourceWalkGuard::MayWalkSelectionFolder(const std::string& folder, bool is_root, bool follow_links,
                                              const std::string& link_root, int depth,
                                              std::string& root_below) {
  const std::string path = RemovePathDelimiters(folder);
  FileStat st;
  // The stat follows links, so a broken link or a link to a file is not walked.
  if (FileSystem::Current().Stat(path, true, &st) != 0 || !st.IsDirectory()) return false;
  if (depth > kMaxDepth) return false;
  root_below = path;
  // The root is never judged as a link, even when it is one.
  if (!is_root && IsSymbolicLink(path)) {
    std::string target;
    GetLinkTargetOrEmpty(path, target);
    // Without follow_links every folder link below the root is skipped. A followed link's target,
    // as read from the link, becomes the reference for links below it.
    if (!follow_links || IsRecursiveLink(folder, target, link_root)) return false;
    root_below = target;
  }
  return true;
}

bool TSourceWalkGuard::IsFolderEntry(const std::string& path, const DirEntry& e) {
  if (e.kind == DirEntry::kDirectory) return true;
  // Other entry kinds are never folders; a link is one only when its target is a directory.
  if (e.kind != DirEntry::kSymlink) return false;
  FileStat st;
  return FileSystem::Current().Stat(path, true, &st) == 0 && st.IsDirectory();
}

bool TSourceWalkGuard::IsOwnFile(const std::string& path) const {
  // The empty check spares a stat for every file when nothing has been registered.
  if (own_files_.empty()) return false;
  TId id;
  return IdOf(path, true, id) && std::find(own_files_.begin(), own_files_.end(), id) != own_files_.end();
}

bool TSourceWalkGuard::IsOwnFile(const FileStat& st) const {
  const TId id{st.dev, st.ino};
  return std::find(own_files_.begin(), own_files_.end(), id) != own_files_.end();
}

std::string TSourceWalkGuard::SpecialFileKind(const std::string& path) {
  FileStat st;
  // A file that cannot be stat'ed gets an empty kind, so this test does not skip it.
  if (FileSystem::Current().Stat(path, true, &st) != 0) return std::string();
  return SpecialFileKind(st);
}

std::string TSourceWalkGuard::SpecialFileKind(const FileStat& st) {
  if (S_ISFIFO(st.mode)) return "FIFO";
  if (S_ISSOCK(st.mode)) return _("socket");
  if (S_ISCHR(st.mode) || S_ISBLK(st.mode)) return _("device");
  return std::string();
}

std::string TSourceWalkGuard::RefusalText(TRefusal why, const std::string& path) {
  switch (why) {
    case wrOwnFolder:
      return "      " + Format(_("Left out: \"%s\" (destination, log or temporary folder of this backup)"), {path});
    case wrLoop:
      return "      " + Format(_("Left out: \"%s\" (leads back into a folder above it)"), {path});
    case wrTooDeep:
      // Unlike the other refusal lines, this one gets no six-blank indent; wrEnter gives an empty
      // text.
      return Format(_("Left out: \"%s\" (more than %u folder levels deep)"), {path, int64_t(kMaxDepth)});
    default: return std::string();
  }
}

std::string TSourceWalkGuard::SpecialFileText(const std::string& kind, const std::string& path) {
  return "      " + Format(_("Skipped - not a regular file (%s): \"%s\""), {kind, path});
}

}  // namespace sv
