// The one sanitiser for the names of zip entries, and the check that an
// entry's file stays inside the folder it is extracted into. Every path the
// zip reader lists or extracts goes through SanitizeZipMemberPath; every
// file or folder it creates below a target folder goes through
// ZipMemberTarget first.
//
// Rules (the safest reading that keeps ordinary archives working):
// - '\' counts as a separator (archives made on Windows);
// - a leading drive ("C:"), share ("//srv/share") or root ("/") is
//   stripped, as the zip format has always done for absolute names;
// - empty and "." components are dropped ("a//./b" is "a/b");
// - a ".." component, a NUL byte or a name that is empty after stripping
//   rejects the entry: it is listed (with those components left out) but
//   never extracted. Stripping ".." instead would silently put the file
//   somewhere else, possibly over another entry.
#pragma once

#include <string>
#include <string_view>

namespace sv {

struct TZipMemberPath {
  // The relative path with '/' separators; a trailing '/' when the name
  // had one (a folder entry).
  std::string Path;
  // The name must not be extracted; Reason says why.
  bool Rejected = false;
  std::string Reason;
  // A drive, share, root, empty or "." part was removed.
  bool Stripped = false;
  bool TrailingSeparator = false;
};

// The sanitised form of a decoded (UTF-8) entry name.
TZipMemberPath SanitizeZipMemberPath(std::string_view name);

// The path of entry `name` below `target_dir`: the name is sanitised (a
// rejected name is refused), joined below the folder, and the deepest
// existing folder on the way is resolved (links followed) and must lie
// inside the resolved target folder, so a link planted in the target cannot
// lead out of it. With create_parents the missing folders are then created
// (the target folder too). 0 and `path`, or a Windows code (123 for a
// rejected name, 5 for a path that leads outside, 3 for a target folder
// that does not exist and is not created) with `message`.
int ZipMemberTarget(const std::string& target_dir, std::string_view name, bool create_parents,
                    std::string& path, std::string& message);

}  // namespace sv
