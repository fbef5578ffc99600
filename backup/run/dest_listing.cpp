/*
 * Keeps the names of one destination folder as read by Load, so that MayExist can answer "surely
 * absent" without a look. Added and Removed keep the set in step with the run's own writes. Any
 * path outside the folder, and every path while the listing is unknown, may exist.
 */
#include "backup/run/dest_listing.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

void TDestListing::Load(const std::string& folder, bool folds_case) {
  Clear();
  if (folds_case || folder.empty()) return;
  std::vector<DirEntry> entries;
  const int r = FileSystem::Current().ListDir(folder, &entries);
  // A folder not there yet holds nothing (the run makes it when it copies).
  if (r != 0 && r != ERROR_FILE_NOT_FOUND && r != ERROR_PATH_NOT_FOUND) return;
  for (DirEntry& e : entries) names_.insert(std::move(e.name));
  folder_ = folder.back() == '/' ? folder : folder + "/";
  known_ = true;
}

void TDestListing::Clear() {
  known_ = false;
  folder_.clear();
  names_.clear();
}

std::string TDestListing::NameIn(const std::string& path) const {
  if (!known_ || path.size() <= folder_.size() || path.compare(0, folder_.size(), folder_) != 0)
    return std::string();
  const std::string name = path.substr(folder_.size());
  // A path in a subfolder gives an empty name, so it always may exist and is never tracked.
  return name.find('/') == std::string::npos ? name : std::string();
}

bool TDestListing::MayExist(const std::string& path) const {
  const std::string name = NameIn(path);
  return name.empty() || names_.count(name) != 0;
}

void TDestListing::Added(const std::string& path) {
  const std::string name = NameIn(path);
  if (!name.empty()) names_.insert(name);
}

void TDestListing::Removed(const std::string& path) {
  const std::string name = NameIn(path);
  if (!name.empty()) names_.erase(name);
}

}  // namespace sv
