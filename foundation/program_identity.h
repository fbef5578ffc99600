// Who the running program is: its folder and name (from /proc/self/exe), its
// title and version text (the version compiled in from the CMake project
// version), and the user folders every program starts from.
//
// The identity is read once, on first use. Tests that need another program
// folder or name install one with ScopedProgramIdentity.
#pragma once

#include <string>

#include "foundation/win_api_services.h"

namespace sv {

// Folder of the program file, with trailing '/'.
const std::string& AppPath();
// File name of the program without folder and extension ("SvMain").
const std::string& AppName();

// Sets another program folder and name for this object's lifetime (tests).
class ScopedProgramIdentity {
 public:
  ScopedProgramIdentity(std::string app_path, std::string app_name);
  ~ScopedProgramIdentity();
  ScopedProgramIdentity(const ScopedProgramIdentity&) = delete;
  ScopedProgramIdentity& operator=(const ScopedProgramIdentity&) = delete;

 private:
  std::string path_, name_;
};

// The version compiled into the program: "major.minor.patch.0".
std::string CompiledProgramVersion();

// The version information filled by InitProgramInfo (empty before).
const TFileVersionInfo& ProgramVersionInfo();

// The roaming application-data folder ($XDG_CONFIG_HOME), without trailing
// '/'; '' when it cannot be named.
std::string GetUserAppDataDir();
// Application-data folder + '/' + sub_dir; with create the folder is made
// with all missing parents. AppPath() when the application-data folder is
// unknown or cannot be created.
std::string GetAppDataSubDir(const std::string& sub_dir, bool create);
// The Documents folder and the program-files folder, without trailing '/'.
std::string GetUserDocumentsDir();
std::string GetProgramFilesDir();

// "Version" (translated) + ' ' + version cut to its first `parts` dotted
// components: ("6.4.11.0", 2) -> "Version 6.4".
std::string FormatVersionText(const std::string& version, int parts);
// FormatVersionText of the program's version: ProgramVersionInfo().Version
// when filled, else the compiled-in version (default_version when that is
// empty).
std::string GetProgramVersionText(int parts, const std::string& default_version);

// Result of InitProgramInfo.
struct TProgramInfoText {
  std::string Title;          // ProgramVersionInfo().InternalName
  std::string VersionSuffix;  // " (Version 6.4)"
  std::string Date;           // modification date of the program file, yyyy-mm-dd
};

// Fills ProgramVersionInfo(): the compiled-in version, title as InternalName,
// default_legal_text as Copyright, and the version text (parts components)
// in Comments. default_version is used only when no version is compiled in.
TProgramInfoText InitProgramInfo(const std::string& title, const std::string& default_version,
                                 const std::string& default_legal_text, int parts);
// InitProgramInfo; title + suffix ("Savrin (Version 6.4)").
std::string GetTitleWithVersion(const std::string& title, const std::string& default_version,
                                const std::string& default_legal_text, int parts,
                                std::string* date = nullptr);

}  // namespace sv
