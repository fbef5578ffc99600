// The suite's private temporary folder. A fixed name in a shared /tmp can be
// taken over by another user (a planted folder or link would receive our
// staging files), so the folder is "savrin-<uid>" only when it is ours:
// a real folder, owned by the effective user, with no access for others.
// Otherwise a fresh folder with a random name is made instead.
#pragma once

#include <string>

namespace sv {

// Makes or checks the private folder below `base` and returns it with a
// trailing '/' in `dir`. An existing "savrin-<uid>" that is ours but open to
// others is closed to mode 0700; one that is not ours is left alone and a
// new "savrin-<uid>-XXXXXX" is made. Returns 0 or a Windows error code.
int CreatePrivateTempDir(const std::string& base, std::string* dir);

// CreatePrivateTempDir below the current temporary folder ($TMPDIR or
// /tmp); the folder is made once per process and then remembered.
int GetPrivateTempDir(std::string* dir);

}  // namespace sv
