/*
 * Reads one Thunderbird data folder's profile registry into two vectors kept in step by index:
 * names_ holds the raw names used for every lookup, profiles_ the records whose display name may
 * be the translated label. ReadUserProfiles clears both, takes the installation id from the first
 * "install…" section to find that installation's default path in "installs.ini", adds each
 * existing Profile0 to Profile9 folder, and ends by passing the chosen name through SetDefault.
 * SetDefault keeps the Default flag and the label on at most one entry. ThunderbirdDataFolders
 * only lists candidate data folders and reads none of them.
 */
#include "net/mail_profiles.h"

#include <sys/stat.h>

#include <cstdlib>

#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/win_api_services.h"

namespace sv {

namespace {

// The scan skips a missing section instead of stopping, so "Profile0" and "Profile3" are both read
// even when "Profile1" and "Profile2" are absent.
constexpr int kMaxProfiles = 10;

// An empty path is rejected before stat runs; stat follows symbolic links, so a link to a folder
// counts as a folder.
bool IsDir(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Lets two spellings of a folder compare equal: "a/b" and "a/b/" both become "a/b/"; an empty path
// stays empty.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

void TProfileList::Clear() {
  names_.clear();
  profiles_.clear();
}

// Case-insensitive linear search over the raw names, never over the display labels; -1 when the
// name is absent.
int TProfileList::IndexOf(const std::string& AProfile) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], AProfile)) return static_cast<int>(i);
  return -1;
}

bool TProfileList::NotInList(const std::string& AProfile) const { return IndexOf(AProfile) < 0; }

int TProfileList::AddProfile(const std::string& AProfile, const std::string& APath,
                             const std::string& AFull, bool ARelative, bool ADefault) {
  TMailProfile p;
  // DefProfile may already be set from a Default flag, so the entry gets the label as it is added;
  // the empty check stops an empty name from matching an empty DefProfile.
  p.ProfileName = SameText(AProfile, DefProfile) && !DefProfile.empty() ? _("Default user") : AProfile;
  p.Path = APath;
  p.FullPath = AFull;
  p.Relative = ARelative;
  p.Default = ADefault;
  // Only fills an empty DefProfile, so a name already chosen is kept.
  if (DefProfile.empty() && ADefault) DefProfile = AProfile;
  names_.push_back(AProfile);
  profiles_.push_back(std::move(p));
  return Count() - 1;
}

std::string TProfileList::GetProfileName(const std::string& AProfile) const {
  const int i = IndexOf(AProfile);
  return i < 0 ? AProfile : profiles_[static_cast<size_t>(i)].ProfileName;
}

// Every entry gets its raw name back and loses its flag before the one found is marked. DefProfile
// is set even for an unlisted name, and the flags are then left as they were.
void TProfileList::SetDefault(const std::string& AProfile) {
  const int i = IndexOf(AProfile);
  if (i >= 0) {
    for (size_t k = 0; k < names_.size(); ++k) {
      profiles_[k].ProfileName = names_[k];
      profiles_[k].Default = false;
    }
    profiles_[static_cast<size_t>(i)].ProfileName = _("Default user");
    profiles_[static_cast<size_t>(i)].Default = true;
  }
  DefProfile = AProfile;
}

// Always ends in SetDefault, so asking for the default also rewrites labels and flags. The path
// test looks at Path as written, e.g. "Profiles/xyz.default-release".
std::string TProfileList::DefaultProfile() {
  std::string name;
  if (names_.empty()) return name;
  if (names_.size() == 1) {
    name = names_.front();
  } else if (!DefProfile.empty()) {
    name = DefProfile;
  } else if (!NotInList("default-release")) {
    name = names_[static_cast<size_t>(IndexOf("default-release"))];
  } else if (!NotInList("default")) {
    name = names_[static_cast<size_t>(IndexOf("default"))];
  } else {
    name = names_.front();
    for (size_t i = 0; i < profiles_.size(); ++i) {
      if (EndsText(".default-release", profiles_[i].Path)) {
        name = names_[i];
        break;
      }
    }
  }
  SetDefault(name);
  return name;
}

// Compares with Path as written in "profiles.ini", not FullPath, ignoring case and a trailing
// slash; when nothing matches, nothing changes.
void TProfileList::SetDefaultFromPath(const std::string& APath) {
  const std::string wanted = WithSlash(APath);
  for (size_t i = 0; i < profiles_.size(); ++i) {
    if (SameText(WithSlash(profiles_[i].Path), wanted)) {
      SetDefault(names_[i]);
      return;
    }
  }
}

bool TProfileList::ReadUserProfiles(const std::string& ProfilePath) {
  Clear();
  DefProfile.clear();
  // TbProf is set even when the file is missing and false is returned.
  TbProf = ProfilePath + "profiles.ini";
  if (!IsFile(TbProf)) return false;
  try {
    TMemIniFile ini(TbProf);
    std::string install_default;
    for (const std::string& section : ini.ReadSections()) {
      if (!StartsText("install", section)) continue;
      // Takes the text after the seven letters of "install", e.g. section "InstallABC" gives the
      // key "ABC" into "installs.ini"; only the first such section is used.
      const std::string id = section.substr(7);
      if (!id.empty() && IsFile(ProfilePath + "installs.ini")) {
        TMemIniFile installs(ProfilePath + "installs.ini");
        install_default = installs.ReadString(id, "Default", "");
      }
      break;
    }
    for (int i = 0; i < kMaxProfiles; ++i) {
      const std::string section = "Profile" + std::to_string(i);
      if (!ini.SectionExists(section)) continue;
      const std::string name = ini.ReadString(section, "Name", "default-release");
      const std::string path = ini.ReadString(section, "Path", "");
      const bool relative = ini.ReadBool(section, "IsRelative", true);
      const bool is_default = ini.ReadBool(section, "Default", false);
      // Set before the folder check, so the flag is kept even for a profile whose folder is
      // missing; a later flagged section replaces an earlier one.
      if (is_default) DefProfile = name;
      // ProfilePath must end with "/" for the join to give a valid folder.
      const std::string full = relative ? ProfilePath + path : path;
      // A name already listed (ignoring case) keeps its first entry; later duplicates are dropped.
      if (IsDir(full) && NotInList(name)) AddProfile(name, path, full, relative, is_default);
    }
    // The installation's default path takes precedence over the Default flags; when no path
    // matches, the flagged name stays. Only when nothing is flagged does the first entry become
    // the default.
    if (!install_default.empty()) {
      SetDefaultFromPath(install_default);
    } else if (DefProfile.empty() && !names_.empty()) {
      DefProfile = names_.front();
    }
  } catch (const std::exception&) {
    // Any exception while reading empties the list, so the result is false.
    Clear();
  }
  // The flagged default's display name follows the final choice.
  if (!DefProfile.empty() && !NotInList(DefProfile)) SetDefault(DefProfile);
  return !names_.empty();
}

// HOME is the base of three of the four candidates; an unset or empty XDG_CONFIG_HOME falls back
// to "~/.config/". Folders with a "profiles.ini" keep their candidate order and are followed by
// the rest, so four entries always come back.
std::vector<std::string> ThunderbirdDataFolders() {
  const std::string home = WithSlash(GetUserProfileDir());
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = xdg && *xdg ? WithSlash(xdg) : home + ".config/";
  const std::vector<std::string> candidates = {
      home + ".thunderbird/", home + ".var/app/org.mozilla.Thunderbird/.thunderbird/",
      home + "snap/thunderbird/common/.thunderbird/", config + "thunderbird/"};
  std::vector<std::string> existing, missing;
  for (const std::string& c : candidates) (IsFile(c + "profiles.ini") ? existing : missing).push_back(c);
  existing.insert(existing.end(), missing.begin(), missing.end());
  return existing;
}

}  // namespace sv
