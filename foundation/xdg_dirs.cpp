/*
 * Resolves the XDG base folders and the user folders from a TXdgEnvironment snapshot instead of
 * reading the process directly. From fills the snapshot through SystemServices. Each accessor uses
 * its variable when that is an absolute path and otherwise a default below Home, with trailing
 * delimiters removed. ReadUserDirs parses user-dirs.dirs through ReadShellAssignments and
 * UnquoteValue, keeping only XDG_<KIND>_DIR entries whose value is rooted at $HOME or is absolute.
 * XdgUserDir looks in that map first and falls back to folders built from Home.
 */
#include "foundation/xdg_dirs.h"


#include "foundation/path_utils.h"
#include "foundation/shell_assignments.h"
#include "foundation/string_utils.h"
#include "platform/system_services.h"

namespace sv {
namespace {

// An empty value counts as not absolute, so an unset variable falls back to its default.
bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string BelowHome(const std::string& home, const char* rel) {
  // Without a home folder there is no default, so ConfigHome can be "" and UserDirsFile then gives
  // "" too.
  if (home.empty()) return {};
  // Trailing delimiters of home go first, so "/home/u/" with "/.config" gives "/home/u/.config"
  // rather than a doubled slash.
  return RemovePathDelimiters(home) + rel;
}

// The value of a shell assignment: a double-quoted text with backslash
// escapes, or a bare word. false for an unterminated quote.
bool UnquoteValue(const std::string& raw, std::string* out) {
  out->clear();
  if (raw.empty() || raw[0] != '"') {
    *out = raw;
    return true;
  }
  for (size_t i = 1; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      // Only blanks or a '#' comment may follow the closing quote: "x" # note is accepted, "x"y is
      // rejected.
      std::string rest = Trim(raw.substr(i + 1));
      return rest.empty() || rest[0] == '#';
    }
    // A backslash takes the next character literally, so \" stays in the value as a quote. A
    // backslash as the very last byte is kept as is, and the loop then ends without a closing
    // quote.
    if (c == '\\' && i + 1 < raw.size()) c = raw[++i];
    out->push_back(c);
  }
  return false;
}

}  // namespace

std::string TXdgEnvironment::ConfigHome() const {
  return IsAbsolute(XdgConfigHome) ? RemovePathDelimiters(XdgConfigHome)
                                   : BelowHome(Home, "/.config");
}

std::string TXdgEnvironment::DataHome() const {
  return IsAbsolute(XdgDataHome) ? RemovePathDelimiters(XdgDataHome)
                                 : BelowHome(Home, "/.local/share");
}

std::string TXdgEnvironment::CacheHome() const {
  return IsAbsolute(XdgCacheHome) ? RemovePathDelimiters(XdgCacheHome)
                                  : BelowHome(Home, "/.cache");
}

std::string TXdgEnvironment::TempDir() const {
  // TMPDIR needs no home folder: a missing or relative value always gives "/tmp".
  return IsAbsolute(TmpDir) ? RemovePathDelimiters(TmpDir) : "/tmp";
}

std::string TXdgEnvironment::UserDirsFile() const {
  std::string config = ConfigHome();
  return config.empty() ? std::string() : config + "/user-dirs.dirs";
}

TXdgEnvironment TXdgEnvironment::From(const SystemServices& services) {
  TXdgEnvironment env;
  // Home comes from HomeDir, not from GetEnv like the other fields.
  env.Home = services.HomeDir();
  services.GetEnv("XDG_CONFIG_HOME", &env.XdgConfigHome);
  services.GetEnv("XDG_DATA_HOME", &env.XdgDataHome);
  services.GetEnv("XDG_CACHE_HOME", &env.XdgCacheHome);
  services.GetEnv("XDG_RUNTIME_DIR", &env.XdgRuntimeDir);
  services.GetEnv("TMPDIR", &env.TmpDir);
  return env;
}

TXdgEnvironment TXdgEnvironment::FromSystem() { return From(SystemServices::Current()); }

std::map<std::string, std::string> ReadUserDirs(const std::string& file, const std::string& home) {
  std::map<std::string, std::string> dirs;
  std::vector<std::pair<std::string, std::string>> lines;
  ReadShellAssignments(file, &lines);  // an unreadable file holds no folders
  for (const auto& [name, raw] : lines) {
    // A name must be longer than 8 characters so that KIND is not empty: "XDG__DIR" is skipped,
    // while "XDG_DESKTOP_DIR" passes.
    if (name.size() <= 8 || name.compare(0, 4, "XDG_") != 0 ||
        name.compare(name.size() - 4, 4, "_DIR") != 0)
      continue;
    std::string value;
    if (!UnquoteValue(raw, &value)) continue;
    std::string path;
    // Only "$HOME" itself or "$HOME/..." is expanded; "$HOMEX" fails this test and is then dropped
    // as not absolute.
    if (value == "$HOME" || value.compare(0, 6, "$HOME/") == 0) {
      if (home.empty()) continue;
      // substr(5) keeps the part after "$HOME": with home "/home/u/", "$HOME/Documents" becomes
      // "/home/u/Documents", and "$HOME" alone becomes "/home/u".
      path = RemovePathDelimiters(home) + value.substr(5);
    } else if (IsAbsolute(value)) {
      path = value;
    } else {
      continue;
    }
    // KIND is the text between "XDG_" and "_DIR" ("XDG_MUSIC_DIR" gives "MUSIC"). When a kind
    // appears twice, the later line wins.
    dirs[name.substr(4, name.size() - 8)] = RemovePathDelimiters(path);
  }
  return dirs;
}

std::string XdgUserDir(const TXdgEnvironment& env, const std::string& kind) {
  std::string file = env.UserDirsFile();
  // An empty file name means there is no config folder, so only the fallbacks below apply.
  if (!file.empty()) {
    auto dirs = ReadUserDirs(file, env.Home);
    auto it = dirs.find(kind);
    if (it != dirs.end()) return it->second;
  }
  if (env.Home.empty()) return {};
  if (kind == "DESKTOP") return BelowHome(env.Home, "/Desktop");
  // Every kind other than "DESKTOP" that is missing from the file resolves to the home folder
  // itself.
  return RemovePathDelimiters(env.Home);
}

}  // namespace sv
