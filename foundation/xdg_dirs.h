// The XDG base directories and the user folders of user-dirs.dirs, resolved
// from an environment the caller passes, so that tests use fixtures and a
// fake home. TXdgEnvironment::FromSystem() reads the process's own.
#pragma once

#include <map>
#include <string>

namespace sv {

class SystemServices;

// The environment values the folder rules read. Values are taken as given;
// the accessors apply the XDG rules (relative paths are ignored, empty means
// the default below the home folder).
struct TXdgEnvironment {
  std::string Home;           // $HOME (or the passwd entry's folder)
  std::string XdgConfigHome;  // $XDG_CONFIG_HOME
  std::string XdgDataHome;    // $XDG_DATA_HOME
  std::string XdgCacheHome;   // $XDG_CACHE_HOME
  std::string XdgRuntimeDir;  // $XDG_RUNTIME_DIR
  std::string TmpDir;         // $TMPDIR

  // $XDG_CONFIG_HOME, else Home + "/.config".
  std::string ConfigHome() const;
  // $XDG_DATA_HOME, else Home + "/.local/share".
  std::string DataHome() const;
  // $XDG_CACHE_HOME, else Home + "/.cache".
  std::string CacheHome() const;
  // $TMPDIR when it is an absolute path, else "/tmp"; no trailing '/'.
  std::string TempDir() const;
  // ConfigHome() + "/user-dirs.dirs".
  std::string UserDirsFile() const;

  // The environment of SystemServices::Current() (the process, or a fake).
  static TXdgEnvironment FromSystem();
  static TXdgEnvironment From(const SystemServices& services);
};

// Reads a user-dirs.dirs file: lines NAME="value" where NAME is
// XDG_<KIND>_DIR; the result maps KIND ("DESKTOP", "DOCUMENTS", ...) to the
// folder, with a leading $HOME replaced by `home` and trailing '/' removed.
// Values that are neither below $HOME nor absolute are dropped, as are
// comments and malformed lines. A missing file gives an empty map.
std::map<std::string, std::string> ReadUserDirs(const std::string& file, const std::string& home);

// The folder of user-dirs kind `kind` ("DOCUMENTS") for `env`; when the file
// lacks it, Home + "/Desktop" for "DESKTOP" and Home for the others (the
// fallback of xdg-user-dir). "" when `env` has no home either.
std::string XdgUserDir(const TXdgEnvironment& env, const std::string& kind);

}  // namespace sv
