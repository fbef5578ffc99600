/*
 * Text routines over paths in which '/' is the sole delimiter. Private helpers recognise the "X:"
 * drive form and "//server/share" prefixes, find the extension dot of the last component, split
 * paths into components and convert between UTF-8 and code points. The public routines build on
 * these helpers and on one another: SamePath and IsPathInDir on AddPathDelimiter, GetExistingDir
 * on GetParentDir, and ExpandRelativePath and GetCommonPath on Split. GetExistingDir stats
 * candidate folders through FileSystem::Current(); every other routine works on the text alone,
 * and none keeps state.
 */
#include "foundation/path_utils.h"

#include <climits>
#include <vector>

#include "foundation/unicode.h"
#include "foundation/wildcards.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// True for "C:", "c:/x" and "C:\x"; "C:x" and "1:" fail because the colon must follow an ASCII
// letter and be followed by nothing or a delimiter.
bool IsDriveLetterForm(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
         (p.size() == 2 || p[2] == '/' || p[2] == '\\');
}

// Exactly two leading slashes: "//srv" qualifies, while "///x" and "//" do not.
bool IsSharePath(std::string_view p) {
  return p.size() > 2 && p[0] == '/' && p[1] == '/' && p[2] != '/';
}

// Offset of the '.' that starts the extension of the last component, or npos.
size_t ExtDot(std::string_view name) {
  // A dot before the last '/' lies in a folder name, so "/dir.old/file" has no extension; with no
  // '/' at all the whole text is the last component.
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return dot;
  if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
  return dot;
}

std::string_view StripDot(std::string_view ext) {
  return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext;
}

// Empty components are kept: "/a//b/" gives "", "a", "", "b", "". The views point into Path, so
// callers must split a string that outlives the returned vector.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      break;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  size_t pos = 0;
  while (pos < s.size()) out.push_back(NextCodePoint(s, pos));
  return out;
}

// To is clamped to the vector size; a From at or past To gives an empty string.
std::string FromCodePoints(const std::vector<char32_t>& cps, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < cps.size(); ++i) AppendUtf8(out, cps[i]);
  return out;
}

bool IsInvalidNameChar(char32_t c) {
  switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
      return true;
    default:
      return c < 32;
  }
}

}  // namespace

// ---- Delimiters and comparison -------------------------------------------------

std::string AddPathDelimiter(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string RemovePathDelimiter(std::string_view path) {
  // Only one slash goes, so "a//" becomes "a/"; a lone "/" is kept because of the size check.
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string RemovePathDelimiters(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

bool HasPathDelimiter(std::string_view path) { return !path.empty() && path.back() == '/'; }

std::string ExtractFileDrive(std::string_view path) {
  if (IsDriveLetterForm(path)) return std::string(path.substr(0, 2));
  if (IsSharePath(path)) {
    // Trace for "//srv/share/x": the server name ends at the '/' at offset 5 and the share name at
    // the '/' at offset 11, giving "//srv/share".
    const size_t server_end = path.find('/', 2);
    if (server_end == std::string_view::npos || server_end == 2) return std::string();
    const size_t share_end = path.find('/', server_end + 1);
    // "//srv//x" has an empty share name and gives ''; with no '/' after the share, substr up to
    // npos returns the whole path, so "//srv/share" is its own drive part.
    if (share_end == server_end + 1) return std::string();
    return std::string(path.substr(0, share_end));
  }
  return std::string();
}

bool SamePath(std::string_view a, std::string_view b) {
  // Appending the delimiter to both sides makes "/a" and "/a/" equal; the comparison is
  // byte-exact, so paths that differ only in case are different.
  return AddPathDelimiter(a) == AddPathDelimiter(b);
}

bool IsSameDir(std::string_view a, std::string_view b) {
  return !a.empty() && SamePath(a, b);
}

bool IsPathInDir(std::string_view dir, std::string_view path) {
  if (dir.empty()) return false;
  const std::string d = AddPathDelimiter(dir);
  const std::string p = AddPathDelimiter(path);
  // Comparing with the delimiter on both ends keeps "/data/" from being a prefix of "/database/";
  // Dir itself matches because both sides become "/data/".
  return p.compare(0, d.size(), d) == 0;
}

bool IsDriveRoot(std::string_view path) {
  std::string_view p = path;
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  // The drive part comes from the untrimmed path but is compared with the trimmed one; "/" trims
  // to '' and so meets the empty drive part of a plain absolute path.
  return ExtractFileDrive(path) == p;
}

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && (path[0] == '/' || IsDriveLetterForm(path));
}

std::string CombinePath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  return AddPathDelimiter(dir) + std::string(name);
}

// ---- Components ------------------------------------------------------------------

std::string GetParentDir(std::string_view path) {
  // Trace: "/a/b/" trims to "/a/b", its last '/' sits at offset 2, no drive part applies, and "/a"
  // is returned; a relative "a/b" gives "a".
  std::string p = RemovePathDelimiter(path);
  if (p == "/") return p;
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    // A slash at offset 0 means the parent is the root ("/a" -> "/"); with no slash at all the
    // text comes back unchanged.
    if (slash == 0) return "/";
    return p;
  }
  const std::string drive = ExtractFileDrive(p);
  // A share root such as "//srv/share", whose last '/' lies inside its drive part, comes back
  // unchanged, as "C:" does through the no-slash case; these fixed points end the climb in
  // GetExistingDir.
  if (!drive.empty() && p.size() <= drive.size()) return p;
  return p.substr(0, slash);
}

std::string GetLastDirName(std::string_view path) {
  const std::string p = RemovePathDelimiter(path);
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return p;
  if (p == "/") return std::string();
  return p.substr(slash + 1);
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The result keeps its trailing '/'; a bare name gives ''.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string GetExt(std::string_view name) {
  const size_t dot = ExtDot(name);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string RemoveExt(std::string_view name) {
  const size_t dot = ExtDot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ReplaceExt(std::string_view name, std::string_view ext) {
  if (name.empty()) return std::string();
  std::string out = RemoveExt(name);
  ext = StripDot(ext);
  if (!ext.empty()) out += "." + std::string(ext);
  return out;
}

// Traces: ("a.TXT", "txt", 0) stays as it is, since SameText ignores case; ("a.", ".txt", 2) drops
// the trailing dot and, because Ext already starts with '.', gives "a.txt"; mode 0 with another
// extension falls through to appending, so "a.doc" becomes "a.doc.txt".
std::string AddExt(std::string_view name, std::string_view ext, int mode) {
  if (name.empty() || ext.empty()) return std::string(name);
  if (mode == 0 && SameText(GetExt(name), StripDot(ext))) return std::string(name);
  if (mode == 1) return ReplaceExt(name, ext);
  std::string out(name);
  if (!out.empty() && out.back() == '.') out.pop_back();
  if (ext[0] != '.') out += '.';
  out += ext;
  return out;
}

std::string ComposeName(std::string_view name, std::string_view suffix, std::string_view ext) {
  // The suffix lands before the extension because RemoveExt strips the extension first;
  // ComposeName("a.txt", "_1", "") gives "a_1" with no extension.
  std::string out = RemoveExt(name) + std::string(suffix);
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

std::string AddNameSuffix(std::string_view name, std::string_view suffix) {
  return ComposeName(name, suffix, GetExt(name));
}

std::string CompleteFileName(std::string_view default_dir, std::string_view name,
                             std::string_view default_ext) {
  std::string out(name);
  default_ext = StripDot(default_ext);
  if (out.find('.') == std::string::npos && !default_ext.empty()) out += "." + std::string(default_ext);
  // A relative Name is joined onto DefaultDir with one '/' between them.
  if (!IsAbsolutePath(out) && !default_dir.empty()) out = AddPathDelimiter(default_dir) + out;
  return out;
}

std::string ChangeDriveLetter(std::string_view path, std::string_view drive) {
  if (path.empty() || drive.empty()) return std::string(path);
  std::string out(path);
  // Only the first byte is swapped; the path is not checked for the "X:" form.
  out[0] = drive[0];
  return out;
}

std::string RemoveDrive(std::string_view path) {
  const std::string drive = ExtractFileDrive(path);
  // A plain absolute path has an empty drive part but is still stripped, so "/a/b" loses its
  // leading '/'.
  if (drive.empty() && (path.empty() || path[0] != '/')) return std::string(path);
  std::string_view rest = path.substr(drive.size());
  while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
  return std::string(rest);
}

// ---- Relative and absolute paths -----------------------------------------------------

std::string GetRelativePath(std::string_view base_dir, std::string_view path) {
  if (SamePath(base_dir, path)) return std::string();
  // Trace: base "/data" and path "/data/x/y" share the 6-character prefix "/data/", leaving "x/y".
  // An empty base never gets here (IsPathInDir is false), so with it only an empty Path gives ''.
  if (IsPathInDir(base_dir, path)) return std::string(path.substr(AddPathDelimiter(base_dir).size()));
  return std::string(path);
}

std::string MakeAbsolutePath(std::string_view base_dir, std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  // An empty BaseDir adds no delimiter, so a relative Path comes back relative.
  return AddPathDelimiter(base_dir) + std::string(path);
}

// Trace: base "/a/b" and path "../c/" join to "/a/b/../c/", which splits into "", "a", "b", "..",
// "c", ""; the stack ends as a, c, and the result is "/a/c/". A relative base keeps unmatched
// "..": "x" with "../../y" gives "../y".
std::string ExpandRelativePath(std::string_view base_dir, std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  const std::string joined = (base_dir.empty() ? std::string("/") : AddPathDelimiter(base_dir)) +
                             std::string(path);
  // The leading '/' alone decides absoluteness; empty and "." parts are dropped, so the root comes
  // back through the "/" prefix rather than as a component.
  const bool absolute = joined[0] == '/';
  const bool trailing = joined.back() == '/';
  std::vector<std::string_view> out;
  for (std::string_view part : Split(joined)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (out.empty() || out.back() == "..") {
        if (absolute) return std::string(path);  // above the root
        out.push_back(part);
      } else {
        out.pop_back();
      }
      continue;
    }
    out.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  // An empty Path leaves joined ending in '/', so the trailing delimiter is kept as well.
  if (trailing && !out.empty()) result += '/';
  // A relative join whose components all cancel, such as "x" with "..", gives "."; an absolute one
  // gives "/" instead.
  if (result.empty()) result = ".";
  if (result.size() >= PATH_MAX) return std::string(path);
  return result;
}

std::string GetCommonPath(std::string_view a, std::string_view b) {
  // Trailing delimiters are trimmed first, so "/data/" and "/data" split alike.
  const std::string ta = RemovePathDelimiter(a);
  const std::string tb = RemovePathDelimiter(b);
  if (ta.empty() || tb.empty()) return std::string();
  const std::vector<std::string_view> pa = Split(ta);
  const std::vector<std::string_view> pb = Split(tb);
  size_t n = 0;
  while (n < pa.size() && n < pb.size() && pa[n] == pb[n]) ++n;
  if (n == 0) return std::string();
  std::string out;
  for (size_t i = 0; i < n; ++i) out += std::string(pa[i]) + "/";
  return out;
}

std::string GetExistingDir(std::string_view dir, std::string_view default_dir) {
  if (dir.empty() || !IsAbsolutePath(dir)) return std::string(default_dir);
  auto exists = [](const std::string& p) {
    FileStat st;
    return FileSystem::Current().Stat(p, true, &st) == 0 && st.IsDirectory();
  };
  std::string current(dir);
  if (exists(current)) return current;
  // A share path that does not exist goes straight to the default, so its parent folders are never
  // probed.
  if (IsSharePath(current)) return std::string(default_dir);
  while (true) {
    const std::string parent = GetParentDir(current);
    // GetParentDir returns its input at "/", at a share or drive root and for a name without '/',
    // which ends the loop.
    if (parent == current) break;
    current = parent;
    if (exists(current)) return current;
  }
  return std::string(default_dir);
}

// ---- Names and masks ------------------------------------------------------------------

bool IsValidFileName(std::string_view name) {
  size_t pos = 0;
  while (pos < name.size())
    if (IsInvalidNameChar(NextCodePoint(name, pos))) return false;
  return true;
}

std::string ReplaceInvalidChars(std::string_view name, char32_t c) {
  std::string out;
  size_t pos = 0;
  while (pos < name.size()) {
    const size_t start = pos;
    const char32_t ch = NextCodePoint(name, pos);
    // Valid characters are copied as their original bytes (start to pos), not re-encoded.
    if (IsInvalidNameChar(ch)) AppendUtf8(out, c);
    else out.append(name.substr(start, pos - start));
  }
  return out;
}

bool MatchesFileMask(std::string_view mask, std::string_view file_name) {
  if (mask.empty()) return false;
  try {
    // The arguments reach MatchesMask in the order name, then mask.
    return MatchesMask(file_name, mask);
  } catch (const EMaskError&) {
    return false;  // a malformed mask matches no name
  }
}

bool IsNotDotDir(std::string_view name) { return name != "." && name != ".."; }

bool IsNotDotDirEx(std::string_view name, std::string_view chars) {
  if (!IsNotDotDir(name)) return false;
  if (name.empty()) return true;
  size_t pos = 0;
  // Only the first code point is tested; an empty Chars lets every name except '.' and '..'
  // through.
  const char32_t first = NextCodePoint(name, pos);
  for (char32_t c : CodePoints(chars))
    if (c == first) return false;
  return true;
}

std::string ShortenPath(std::string_view path, int max_len) {
  const std::vector<char32_t> cps = CodePoints(path);
  const size_t len = cps.size();
  // A MaxLen of 3 or less returns the path unshortened, however long it is.
  if (max_len <= 3 || len <= static_cast<size_t>(max_len)) return std::string(path);
  const size_t limit = static_cast<size_t>(max_len);
  // The tail keeps the last MaxLen - 3 code points, so together with "..." it is exactly MaxLen
  // long.
  auto tail = [&]() { return "..." + FromCodePoints(cps, len - (limit - 3), len); };

  // D: the last '/' before the last component (a trailing '/' belongs to it).
  size_t search_end = len;
  if (cps[len - 1] == '/') --search_end;
  size_t d = std::string::npos;
  for (size_t i = search_end; i-- > 0;)
    if (cps[i] == '/') {
      d = i;
      break;
    }
  if (d == std::string::npos) return tail();
  const std::string last = FromCodePoints(cps, d, len);
  const size_t last_len = len - d;
  // Trace: "/home/user/docs/report.txt" (26 characters) with MaxLen 20 gives D = 15 and Last =
  // "/report.txt" (11). The '/' at 10 would need 25 characters; the one at 5 needs 5 + 1 + 3 + 11
  // = 20, so "/home/.../report.txt" is returned. Scanning back from D keeps the longest prefix
  // that fits.
  for (size_t p = d; p-- > 0;) {
    if (cps[p] != '/') continue;
    if (p + 1 + 3 + last_len <= limit) return FromCodePoints(cps, 0, p + 1) + "..." + last;
  }
  return tail();
}

}  // namespace sv
