// The update and proxy settings SvMain keeps in "SvMain.cfg" (a plain INI
// file): section "Updates" (download folder, last offered version, older
// setups deleted, hash check, weekday and date of the weekly check, the
// automatic check) and section "Proxy" (password through the INI password
// codec). Nothing is written when the file name is empty.
#pragma once

#include <string>

#include "foundation/date_time.h"
#include "net/ext_http.h"

namespace sv {

// The folder on the maker's server that holds the version file.
inline constexpr const char* kUpdateServerUrl = "https://savrin.example.org/svmain/download/";

struct TUpdateSettings {
  // The folder URL of the update server (key "ServerUrl" of "Updates"; kept
  // in the file only when set there, for a mirror or a local test server).
  std::string ServerUrl = kUpdateServerUrl;
  std::string DownloadDir;
  std::string LastCheckedVersion;
  bool CleanUpDl = true;       // DeleteOlderVersion
  int CheckHash = 2;           // UseHashCheck: 0 none, 1 MD5, 2 SHA-256
  int UpdateDay = 0;           // WeekDay: 1 Monday .. 7 Sunday, 0 not chosen
  TDateTime LastUpdateCheck = 0;
  bool AutoUpdate = true;      // the program setting CheckUpdates
  THttpProxyParams Proxy;
};

// Reads both sections over `s` (its values are the read defaults). A
// missing or unreadable file leaves `s`; without a valid LastCheck the
// last check becomes yesterday (`today` - 1) and is written back.
void LoadUpdateSettings(const std::string& FileName, TUpdateSettings& s, TDateTime today);
// DownloadDir, DeleteOlderVersion, UseHashCheck and LastCheckedVersion.
void SaveLastCheckedVersion(const std::string& FileName, const TUpdateSettings& s);
void SaveUpdateDay(const std::string& FileName, int UpdateDay);
// LastCheck as "<day number> ; yyyy-mm-dd".
void SaveLastUpdateCheck(const std::string& FileName, TDateTime date);
// AutoUpdate and the whole Proxy section.
void SaveUpdateSettings(const std::string& FileName, const TUpdateSettings& s);

// What the user is told after a verified download: the suite does not start
// the setup; the text names the version, the file and how it was checked.
std::string UpdateDownloadedText(const std::string& Version, const std::string& FileName, int CheckHash);

}  // namespace sv
