/*
 * Turns a raw entry name into a relative '/'-separated path, and maps that path below a resolved
 * target folder without leaving it. SanitizeZipMemberPath converts '\' to '/', strips a leading
 * drive or share, drops empty and "." parts and rejects names with ".." or NUL. ZipMemberTarget
 * sanitises first and makes sure the target folder exists, creating it when asked. It then
 * resolves the folder with RealPath and walks the entry's existing folders one at a time,
 * resolving each and requiring it to stay inside the resolved root. Only after that does it create
 * the missing rest. The returned path starts from the resolved form of the deepest existing
 * folder.
 */
#include "engine/zip_member_path.h"

#include <vector>

#include "foundation/translate.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// `inner` is `outer` or lies below it (both resolved, no trailing '/').
bool LiesIn(const std::string& outer, const std::string& inner) {
  // A root of "/" contains every absolute path; the general test below would wrongly require a
  // second '/' after it.
  if (outer == "/") return !inner.empty() && inner[0] == '/';
  // A matching prefix alone is not enough: "/tmp/ab" starts with "/tmp/a" but is not below it,
  // which the '/' check right after the prefix rules out.
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          inner[outer.size()] == '/');
}

// Empty pieces are skipped, so "a//b/" gives {"a", "b"}.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

TZipMemberPath SanitizeZipMemberPath(std::string_view name) {
  TZipMemberPath r;
  std::string s(name);
  // The entry is rejected, but the name is still cut at the NUL and sanitised, so it can be
  // listed.
  if (s.find('\0') != std::string::npos) {
    r.Rejected = true;
    r.Reason = _("The entry's name contains a NUL character");
    s = s.substr(0, s.find('\0'));
  }
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  // Taken after '\' became '/' and before any stripping, so "dir\" also counts as a folder entry.
  r.TrailingSeparator = !s.empty() && s.back() == '/';
  size_t lead = 0;
  // A share ("//srv/share/..."): server and share go with the leading slashes.
  if (s.size() > 2 && s[0] == '/' && s[1] == '/' && s[2] != '/') {
    size_t server_end = s.find('/', 2);
    size_t share_end = server_end == std::string::npos ? s.size() : s.find('/', server_end + 1);
    lead = share_end == std::string::npos ? s.size() : share_end;
    r.Stripped = true;
  } else if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
    // "C:foo" and "C:/foo" both lose the drive; a slash left at the front of the rest becomes an
    // empty part and is dropped.
    lead = 2;
    r.Stripped = true;
  }
  std::string out;
  bool dotdot = false;
  const std::string rest = s.substr(lead);
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t slash = rest.find('/', start);
    const size_t end = slash == std::string::npos ? rest.size() : slash;
    const std::string part = rest.substr(start, end - start);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == "..") {
      dotdot = true;
    } else {
      if (!out.empty()) out += '/';
      out += part;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Only the first reason is kept, so a NUL outranks "..".
  if (dotdot && !r.Rejected) {
    r.Rejected = true;
    r.Reason = _("The entry's name leads out of its folder (\"..\")");
  }
  // For example "/", "C:" or "./." end up empty.
  if (out.empty() && !r.Rejected) {
    r.Rejected = true;
    r.Reason = _("The entry has no name below its folder");
  }
  r.Path = out;
  if (r.TrailingSeparator && !out.empty()) r.Path += '/';
  // A name that lost only empty or "." parts also counts as stripped, since "a//b" gives "a/b".
  // With ".." the difference comes from the rejected part, so the flag is not set for it.
  if (!dotdot && r.Path != rest) r.Stripped = true;
  return r;
}

int ZipMemberTarget(const std::string& target_dir, std::string_view name, bool create_parents,
                    std::string& path, std::string& message) {
  path.clear();
  message.clear();
  const TZipMemberPath member = SanitizeZipMemberPath(name);
  if (member.Rejected) {
    message = member.Reason;
    return ERROR_INVALID_NAME;
  }
  FileSystem& fs = FileSystem::Current();
  // An empty target means the current folder; trailing slashes go, but "/" stays "/".
  std::string root = target_dir.empty() ? std::string(".") : target_dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  FileStat st;
  if (fs.Stat(root, true, &st) != 0) {
    if (!create_parents) {
      message = _("The target folder does not exist");
      return ERROR_PATH_NOT_FOUND;
    }
    // Create the target folder step by step from its deepest existing parent.
    std::vector<std::string> missing;
    std::string probe = root;
    // Collects the missing ancestors deepest first, then creates them outermost first. For
    // "/a/b/c" with only "/a" present it makes "/a/b", then "/a/b/c". An "already exists" code is
    // accepted because another process may create the folder meanwhile.
    while (fs.Stat(probe, true, &st) != 0) {
      missing.push_back(probe);
      const size_t slash = probe.rfind('/');
      if (slash == std::string::npos || slash == 0) break;
      probe = probe.substr(0, slash);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      int code = fs.MakeDir(*it, 0777);
      if (code != 0 && code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
        message = _("The target folder cannot be created");
        return code;
      }
    }
  }
  std::string real_root;
  // real_root is the reference for every containment check below, so a link in the target folder's
  // own path does not make its contents look outside.
  if (int code = fs.RealPath(root, &real_root)) {
    message = _("The target folder cannot be resolved");
    return code;
  }
  if (fs.Stat(real_root, true, &st) != 0 || !st.IsDirectory()) {
    message = _("The target is no folder");
    return ERROR_PATH_NOT_FOUND;
  }

  const std::vector<std::string> parts = Components(member.Path);
  // Folders on the way: every part but the file's own name; all of them for
  // a folder entry.
  const size_t folders = member.TrailingSeparator ? parts.size() : parts.size() - 1;
  std::string current = real_root;
  const auto join = [](const std::string& dir, const std::string& part) {
    return dir == "/" ? "/" + part : dir + "/" + part;
  };
  size_t i = 0;
  // current becomes each folder's resolved path, so the next part is joined onto where the link
  // really leads, and each such place is checked again.
  for (; i < folders; ++i) {
    const std::string next = join(current, parts[i]);
    if (fs.Stat(next, false, &st) != 0) break;  // missing from here on: ours to create
    std::string real;
    if (fs.RealPath(next, &real) != 0 || !LiesIn(real_root, real)) {
      message = _("The entry's folder leads outside the target folder");
      return ERROR_ACCESS_DENIED;
    }
    FileStat target;
    if (fs.Stat(real, true, &target) != 0 || !target.IsDirectory()) {
      message = _("A file is in the way of the entry's folder");
      return ERROR_PATH_NOT_FOUND;
    }
    current = real;
  }
  // Once one folder is missing, none below it can exist, so the rest of the parts are created
  // under the last checked folder.
  if (create_parents) {
    for (; i < folders; ++i) {
      current = join(current, parts[i]);
      const int code = fs.MakeDir(current, 0777);
      if (code != 0 && code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
        message = _("The entry's folder cannot be created");
        return code;
      }
      // Created by someone else meanwhile: it must still be a plain folder.
      if (fs.Stat(current, false, &st) != 0 || !st.IsDirectory()) {
        message = _("The entry's folder leads outside the target folder");
        return ERROR_ACCESS_DENIED;
      }
    }
  } else {
    // Without create_parents the missing tail is joined unresolved, and the returned path may name
    // folders that do not exist yet.
    for (; i < folders; ++i) current = join(current, parts[i]);
  }
  // A folder entry's path is its deepest folder itself; a file's name is joined onto that folder.
  path = member.TrailingSeparator ? current : join(current, parts.back());
  return 0;
}

}  // namespace sv
