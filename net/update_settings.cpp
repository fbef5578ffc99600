/*
 * Reads and writes the update and proxy settings of an INI file through TMemIniFile, one section
 * for updates and one for the proxy. LoadUpdateSettings reads over the values a TUpdateSettings
 * already holds, which act as defaults, and calls SaveLastUpdateCheck itself when no usable
 * last-check day is stored. Each save function reopens the file through Edit, changes only its own
 * keys and writes the file back, so separate saves keep each other's keys. An empty file name
 * makes every load and save return at once, and write failures are dropped.
 */
#include "net/update_settings.h"

#include <cmath>

#include "engine/password_codec.h"
#include "foundation/format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {

namespace {

constexpr const char* kUpdates = "Updates";
constexpr const char* kProxy = "Proxy";

// Opens the file, lets `change` set keys on the in-memory copy and writes it back. Any
// std::exception from reading, changing or writing is swallowed, so callers never learn whether
// the save reached the disk.
template <typename F>
void Edit(const std::string& file_name, F change) {
  if (file_name.empty()) return;
  try {
    TMemIniFile ini(file_name);
    change(ini);
    // The writes done by `change` only alter the in-memory copy; this call is what puts them into
    // the file.
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Settings that cannot be stored are kept in memory for this run.
  }
}

}  // namespace

void LoadUpdateSettings(const std::string& FileName, TUpdateSettings& s, TDateTime today) {
  if (FileName.empty()) return;
  bool have_date = false;
  try {
    const TMemIniFile ini(FileName);
    s.ServerUrl = ini.ReadString(kUpdates, "ServerUrl", s.ServerUrl);
    if (!s.ServerUrl.empty() && s.ServerUrl.back() != '/') s.ServerUrl += '/';
    s.DownloadDir = ini.ReadString(kUpdates, "DownloadDir", s.DownloadDir);
    s.LastCheckedVersion = ini.ReadString(kUpdates, "LastCheckedVersion", s.LastCheckedVersion);
    // Unlike its neighbours, this key defaults to true rather than to the current s.CleanUpDl, so
    // a missing key resets the flag.
    s.CleanUpDl = ini.ReadBool(kUpdates, "DeleteOlderVersion", true);
    // UseHashCheck is read first, with -1 marking it absent (a stored negative value counts the
    // same); only then is UseMd5Checksum read, defaulting to 2.
    int hash = ini.ReadInteger(kUpdates, "UseHashCheck", -1);
    if (hash < 0) hash = ini.ReadInteger(kUpdates, "UseMd5Checksum", 2);
    // Values outside 0..2 fall back to 2, so a stored 5 becomes 2.
    s.CheckHash = hash >= 0 && hash <= 2 ? hash : 2;
    s.UpdateDay = ini.ReadInteger(kUpdates, "WeekDay", 0);
    // Values outside 0..7 become 0, so a stored 9 becomes 0.
    if (s.UpdateDay < 0 || s.UpdateDay > 7) s.UpdateDay = 0;
    // Only the day number that SaveLastUpdateCheck writes before the ';' is parsed; the readable
    // date after it is ignored.
    std::string last = ini.ReadString(kUpdates, "LastCheck", "");
    std::string day_text = Trim(TakeItem(last, ';'));
    const int64_t day = TakeInt64(day_text, ';', 0);
    // A missing, zero or negative day leaves have_date false, which triggers the fallback below.
    if (day > 0) {
      s.LastUpdateCheck = static_cast<double>(day);
      have_date = true;
    }
    s.AutoUpdate = ini.ReadBool(kUpdates, "AutoUpdate", s.AutoUpdate);
    s.Proxy.UseProxy = ini.ReadBool(kProxy, "UseProxy", s.Proxy.UseProxy);
    s.Proxy.Server = ini.ReadString(kProxy, "Server", s.Proxy.Server);
    s.Proxy.Port = ini.ReadInteger(kProxy, "Port", s.Proxy.Port);
    s.Proxy.Username = ini.ReadString(kProxy, "Username", s.Proxy.Username);
    const std::string pwd = ini.ReadString(kProxy, "Password", "");
    // Only a non-empty stored password replaces the current one; it is decrypted with the same
    // CodecKey that SaveUpdateSettings encrypts with.
    if (!pwd.empty()) s.Proxy.Password = DecryptText(CodecKey(), pwd, false);
  } catch (const std::exception&) {
    // A failure while reading returns before the fallback, so nothing is written back, and fields
    // read before the failure keep their new values.
    return;
  }
  if (!have_date) {
    // floor drops the time of day, so today = 45000.75 gives a last check of 44999, and that value
    // is stored at once.
    s.LastUpdateCheck = std::floor(today) - 1;
    SaveLastUpdateCheck(FileName, s.LastUpdateCheck);
  }
}

void SaveLastCheckedVersion(const std::string& FileName, const TUpdateSettings& s) {
  // One file update writes the download folder, the clean-up flag, the hash mode and the last
  // checked version.
  Edit(FileName, [&s](TMemIniFile& ini) {
    ini.WriteString(kUpdates, "DownloadDir", s.DownloadDir);
    ini.WriteBool(kUpdates, "DeleteOlderVersion", s.CleanUpDl);
    ini.WriteInteger(kUpdates, "UseHashCheck", s.CheckHash);
    ini.WriteString(kUpdates, "LastCheckedVersion", s.LastCheckedVersion);
  });
}

void SaveUpdateDay(const std::string& FileName, int UpdateDay) {
  Edit(FileName, [UpdateDay](TMemIniFile& ini) { ini.WriteInteger(kUpdates, "WeekDay", UpdateDay); });
}

void SaveLastUpdateCheck(const std::string& FileName, TDateTime date) {
  Edit(FileName, [date](TMemIniFile& ini) {
    // Stores the whole day number, then ' ; ', then a readable date; 45000.75 is written as '45000
    // ; ' followed by that day's date.
    ini.WriteString(kUpdates, "LastCheck",
                    std::to_string(static_cast<int64_t>(std::floor(date))) + " ; " +
                        FormatDateTime("yyyy-mm-dd", date));
  });
}

void SaveUpdateSettings(const std::string& FileName, const TUpdateSettings& s) {
  Edit(FileName, [&s](TMemIniFile& ini) {
    ini.WriteBool(kUpdates, "AutoUpdate", s.AutoUpdate);
    ini.WriteBool(kProxy, "UseProxy", s.Proxy.UseProxy);
    ini.WriteString(kProxy, "Server", s.Proxy.Server);
    ini.WriteInteger(kProxy, "Port", s.Proxy.Port);
    ini.WriteString(kProxy, "Username", s.Proxy.Username);
    // The password is written on every save, encrypted with the CodecKey that LoadUpdateSettings
    // decrypts with.
    ini.WriteString(kProxy, "Password", EncryptPassword(CodecKey(), s.Proxy.Password, 64, false));
  });
}

std::string UpdateDownloadedText(const std::string& Version, const std::string& FileName, int CheckHash) {
  // 1 and 2 name the digest used; 0 and any other value report the file as not verified.
  const std::string check = CheckHash == 1   ? _("verified with its published MD5 digest")
                            : CheckHash == 2 ? _("verified with its published SHA-256 digest")
                                             : _("not verified");
  // The three %s placeholders are filled in order from the version, the file name and the check
  // text.
  return Format(_("Download was successful!\r\nThe setup of Savrin Version %s is in\r\n\"%s\"\r\n(%s).\r\n"
                  "Savrin does not start downloaded programs: install the update from there yourself."),
                {Version, FileName, check});
}

}  // namespace sv
