// TProfileList: the profiles the Thunderbird mail client has registered for
// the user, read from its "profiles.ini" and "installs.ini" (read only),
// with the rules that pick the default profile. The task editor backs up
// the chosen profile's folder.
//
// The INI texts are read as the suite reads every text file: a byte-order
// mark decides, else UTF-8 when the bytes decode, else Windows-1252; so a
// file written in UTF-8 without a mark gives its names unharmed.
#pragma once

#include <string>
#include <vector>

namespace sv {

struct TMailProfile {
  std::string ProfileName;  // "Default user" (translated) for the default, else the name
  std::string Path;         // as written in "profiles.ini"
  std::string FullPath;     // the profile folder
  bool Default = false;
  bool Relative = false;
};

class TProfileList {
 public:
  // Reads "profiles.ini" of the data folder ProfilePath (with trailing
  // "/"): the sections "Profile0" to "Profile9" whose folders exist, and
  // the default of the installation named in "installs.ini". True when at
  // least one profile was found; replaces the list.
  bool ReadUserProfiles(const std::string& ProfilePath);
  void Clear();

  // Appends a profile; `DefProfile` becomes AProfile when it is empty and
  // ADefault is set. The index of the new entry.
  int AddProfile(const std::string& AProfile, const std::string& APath, const std::string& AFull,
                 bool ARelative, bool ADefault);
  bool NotInList(const std::string& AProfile) const;
  // "Default user" for the default profile, the name itself otherwise (also
  // when it is not listed).
  std::string GetProfileName(const std::string& AProfile) const;
  void SetDefault(const std::string& AProfile);
  // The default profile by the rules (a single entry, the flagged one,
  // "default-release", "default", a path ending ".default-release", the
  // first one); made the default. Empty for an empty list.
  std::string DefaultProfile();
  // Makes the first profile whose folder is APath the default.
  void SetDefaultFromPath(const std::string& APath);

  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Name(int i) const { return names_[static_cast<size_t>(i)]; }
  const TMailProfile& Profile(int i) const { return profiles_[static_cast<size_t>(i)]; }
  int IndexOf(const std::string& AProfile) const;

  std::string DefProfile;
  std::string TbProf;  // full name of "profiles.ini"

 private:
  std::vector<std::string> names_;
  std::vector<TMailProfile> profiles_;
};

// The data folders (with trailing "/") where Thunderbird keeps its
// "profiles.ini" on this system, the existing ones first: ~/.thunderbird,
// the Flatpak and Snap folders, $XDG_CONFIG_HOME/thunderbird.
std::vector<std::string> ThunderbirdDataFolders();

}  // namespace sv
