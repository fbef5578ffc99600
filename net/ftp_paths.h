// Routines on remote paths ("/" separated) of FTP servers.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// S with "/" appended, unless S is empty or already ends with "/".
std::string IncludeTrailingSlash(std::string_view s);
// "/" followed by S, unless S already begins with "/"; "" gives "/".
std::string IncludeLeadingSlash(std::string_view s);
// S without one trailing "/".
std::string ExcludeTrailingSlash(std::string_view s);
bool StartsWithSlash(std::string_view s);
// The part of S after the last character that is one of Delimiters; all of
// S when there is none.
std::string ExtractRemoteName(std::string_view delimiters, std::string_view s);
// The part of S before its last "/" or "\"; empty when there is none or it
// is the first character.
std::string ExtractRemoteParent(std::string_view s);
// Name below Dir: one "/" between them ("/" and "a" give "/a"); Name alone
// when Dir is empty, Dir alone when Name is.
std::string JoinRemotePath(std::string_view dir, std::string_view name);
// Both with "\" turned into "/"; when Path begins with BaseDir (ignoring
// case) the rest of Path, else "".
std::string ExtractRemoteRelativePath(std::string_view base_dir, std::string_view path);

}  // namespace sv
