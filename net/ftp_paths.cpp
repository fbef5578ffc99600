/*
 * String helpers for "/"-separated FTP paths: they add or remove single slashes, split off the
 * last name or the parent, join two parts and cut a base folder off a path. ExtractRemoteParent
 * and ExtractRemoteRelativePath also take "\" as a separator.
 */
#include "net/ftp_paths.h"

#include "foundation/string_utils.h"

namespace sv {

std::string IncludeTrailingSlash(std::string_view s) {
  if (s.empty() || s.back() == '/') return std::string(s);
  return std::string(s) + "/";
}

std::string IncludeLeadingSlash(std::string_view s) {
  if (!s.empty() && s.front() == '/') return std::string(s);
  return "/" + std::string(s);
}

std::string ExcludeTrailingSlash(std::string_view s) {
  // Only one slash is removed, so "a//" becomes "a/".
  if (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

bool StartsWithSlash(std::string_view s) { return !s.empty() && s.front() == '/'; }

std::string ExtractRemoteName(std::string_view delimiters, std::string_view s) {
  const size_t pos = s.find_last_of(delimiters);
  return std::string(pos == std::string_view::npos ? s : s.substr(pos + 1));
}

std::string ExtractRemoteParent(std::string_view s) {
  const size_t pos = s.find_last_of("/\\");
  // Position 0 means the parent is the root, which comes back empty: "/a" gives "" while "a/b/c"
  // gives "a/b".
  if (pos == std::string_view::npos || pos == 0) return std::string();
  return std::string(s.substr(0, pos));
}

std::string JoinRemotePath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  return IncludeTrailingSlash(dir) + std::string(name);
}

std::string ExtractRemoteRelativePath(std::string_view base_dir, std::string_view path) {
  const std::string base = ReplaceStr(base_dir, "\\", "/");
  const std::string p = ReplaceStr(path, "\\", "/");
  // The match is by characters, not by path segments, and the result keeps the separator after the
  // base: base "/data" and path "/Data/x" give "/x".
  if (!StartsText(base, p)) return std::string();
  return p.substr(base.size());
}

}  // namespace sv
