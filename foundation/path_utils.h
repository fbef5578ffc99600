// Path-text routines: trailing delimiters, extensions, name suffixes,
// relative and absolute paths, common and existing parent folders, display
// shortening and file-name checks.
//
// Conventions:
// - '/' is the only delimiter; '\' is an ordinary character.
// - Path identity is exact: comparisons of paths are case-sensitive, as the
//   file systems are. Extensions compared for a type (AddExt) and masks
//   (MatchesFileMask) ignore case.
// - The drive part of a path (ExtractFileDrive) is "//server/share" for a
//   share path, "X:" for the Windows drive form stored tasks may carry, and
//   '' otherwise; "/" is the root every absolute path lies under.
// - An empty path stays empty where a delimiter would be added.
// - Extensions are returned without their dot; routines that take one accept
//   it with or without a leading dot.
// - Lengths (ShortenPath) count characters (code points).
// Only GetExistingDir asks the file system anything.
#pragma once

#include <string>
#include <string_view>

namespace sv {

constexpr char PathDelim = '/';

// ---- Delimiters and comparison -------------------------------------------------

// Path with a trailing '/' added when missing; '' stays ''.
std::string AddPathDelimiter(std::string_view path);
// Path without one trailing '/' (the root "/" stays).
std::string RemovePathDelimiter(std::string_view path);
// Path without any trailing '/' (the root "/" stays).
std::string RemovePathDelimiters(std::string_view path);
bool HasPathDelimiter(std::string_view path);
// "//server/share", "X:" or ''.
std::string ExtractFileDrive(std::string_view path);
// The two paths, each with a trailing '/', are equal; two empty paths are.
bool SamePath(std::string_view a, std::string_view b);
// False when A is empty; else as SamePath.
bool IsSameDir(std::string_view a, std::string_view b);
// False when Dir is empty; else Path is Dir itself or lies below it
// ('/data' does not hold '/database').
bool IsPathInDir(std::string_view dir, std::string_view path);
// The path names a root: its drive part equals the path without its
// trailing '/' ("/", "", "X:", "X:/" and "//srv/share/" are roots).
bool IsDriveRoot(std::string_view path);
// Not empty and beginning with '/', or in the Windows drive form "X:".
bool IsAbsolutePath(std::string_view path);
// AddPathDelimiter(Dir) + Name; Name alone for an empty Dir, Dir alone for
// an empty Name.
std::string CombinePath(std::string_view dir, std::string_view name);

// ---- Components ------------------------------------------------------------------

// Path without a trailing '/' and without its last component:
// '/a/b/' -> '/a', '/a' -> '/', '/' -> '/'. A relative name without a '/'
// after its first character is returned as it is ('a' -> 'a').
std::string GetParentDir(std::string_view path);
// The last component after removing a trailing '/'.
std::string GetLastDirName(std::string_view path);
// The name part (text after the last '/') and the folder part (up to and
// including the last '/').
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);
// Text after the last '.' of the last component; '' without one
// ('/dir.old/file' -> '', '.profile' -> 'profile', 'a.' -> '').
std::string GetExt(std::string_view name);
// Name without the last '.' of its last component and what follows.
std::string RemoveExt(std::string_view name);
// '' for an empty Name; RemoveExt(Name) + '.' + Ext (no dot for empty Ext).
std::string ReplaceExt(std::string_view name, std::string_view ext);
// Mode 0: Name unchanged when it has Ext already (ignoring case), else Ext
// appended; mode 1: ReplaceExt; other modes: Ext appended. Appending drops
// one trailing '.' of Name. Name returned unchanged when Name or Ext is empty.
std::string AddExt(std::string_view name, std::string_view ext, int mode);
// RemoveExt(Name) + Suffix + Ext (a '.' put in front of Ext when missing).
std::string ComposeName(std::string_view name, std::string_view suffix, std::string_view ext);
// 'a/b.txt' with '_1' -> 'a/b_1.txt'.
std::string AddNameSuffix(std::string_view name, std::string_view suffix);
// Appends '.' + DefaultExt when Name holds no '.', and puts DefaultDir in
// front of a Name that is not absolute.
std::string CompleteFileName(std::string_view default_dir, std::string_view name,
                             std::string_view default_ext);
inline std::string BuildFileName(std::string_view default_dir, std::string_view name,
                                 std::string_view default_ext) {
  return CompleteFileName(default_dir, name, default_ext);
}
// The first character of Path replaced by the first of Drive; unchanged
// when either is empty (a medium found under another drive letter).
std::string ChangeDriveLetter(std::string_view path, std::string_view drive);
// Path relative to its drive part: '/a/b' -> 'a/b', '//srv/share/x' -> 'x',
// 'C:/a' -> 'a'; a relative path is unchanged.
std::string RemoveDrive(std::string_view path);

// ---- Relative and absolute paths -----------------------------------------------------

// '' when both name the same folder; the part of Path below BaseDir when it
// lies there; otherwise Path unchanged.
std::string GetRelativePath(std::string_view base_dir, std::string_view path);
// Path when absolute, else AddPathDelimiter(BaseDir) + Path.
std::string MakeAbsolutePath(std::string_view base_dir, std::string_view path);
// Path when absolute, else BaseDir + '/' + Path with '.' and '..' resolved
// (an empty BaseDir gives '/' + Path); Path unchanged when the result would
// exceed PATH_MAX or climb above the root.
std::string ExpandRelativePath(std::string_view base_dir, std::string_view path);
// The longest run of whole leading components A and B share, with a
// trailing '/' ('/data/x/a', '/data/y' -> '/data/'); '' when none.
std::string GetCommonPath(std::string_view a, std::string_view b);
// The first existing folder among Dir and its parents (without trailing
// '/'); Default when Dir is empty, relative or a missing share path.
std::string GetExistingDir(std::string_view dir, std::string_view default_dir);

// ---- Names and masks ------------------------------------------------------------------

// No character below #32, '"', '*', '/', ':', '<', '>', '?', '\' or '|'
// (names must also be valid on the FAT and NTFS media backups go to).
// An empty name counts as valid.
bool IsValidFileName(std::string_view name);
// Each such character replaced by C.
std::string ReplaceInvalidChars(std::string_view name, char32_t c);
// Wildcard match ignoring case (foundation/wildcards.h): '*' any run, '?'
// one character, '[...]' a set with ranges ('[a-c]') and negation
// ('[!a-c]'). False for an empty or malformed Mask; never throws.
bool MatchesFileMask(std::string_view mask, std::string_view file_name);
// Name is neither '.' nor '..'.
bool IsNotDotDir(std::string_view name);
// IsNotDotDir and Name does not begin with any listed character.
bool IsNotDotDirEx(std::string_view name, std::string_view chars);
// A display form of at most MaxLen characters: middle folders replaced by
// "...", or "..." + the tail of the path.
std::string ShortenPath(std::string_view path, int max_len);

}  // namespace sv
