/*
 * Holds the FTP settings of a task file. InitFtpParams resets a TFtpParams record to its defaults,
 * and ReadFtpParams overlays that record with the keys of one section and of "Proxy".
 * WriteFtpParams stores the record back, passing passwords through the INI password codec and
 * packing the time offset into one integer. LoadFtpParams and ReadFtpUrl run Init before Read,
 * because Read takes some of its defaults from the record it fills. StoreFtpPin changes only the
 * pinned fingerprint key of an existing file, and MakeFtpUrl with its wrappers turns a record into
 * the destination text of a task.
 */
#include "net/ftp_params.h"

#include <sys/stat.h>

#include "engine/password_codec.h"
#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/ftp_paths.h"

namespace sv {

namespace {

constexpr const char* kProxySection = "Proxy";
constexpr const char* kPinKey = "PeerFingerprint";
constexpr int kPasswordPad = 64;

// Undoes the quoting of ReplChar: only a value wrapped in double quotes changes, losing the outer
// quotes and reading each doubled quote inside as one, so the stored text "x""y" gives x"y; a
// one-character value comes back unchanged.
std::string Dequote(const std::string& s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return s;
  return ReplaceStr(s.substr(1, s.size() - 2), "\"\"", "\"");
}

std::string EncodePassword(const std::string& password) {
  return EncryptPassword(CodecKey(), password, kPasswordPad, false);
}

std::string DecodePassword(const std::string& text) {
  return DecryptText(CodecKey(), text, false);
}

}  // namespace

// Adding 720 maps any offset from -720 to 3375 minutes onto 0..4095 in the low 12 bits, and bit 12
// (0x1000) carries the applied flag: -60 applied gives 660 | 4096 = 4756.
int32_t PackFtpTimeOffset(int32_t TimeOffset, bool UseTimeOffset) {
  int32_t v = TimeOffset + 720;
  if (UseTimeOffset) v |= 0x1000;
  return v;
}

// Reverses PackFtpTimeOffset: for 4756 the flag comes from 0x1000, and 4756 & 0xFFF = 660, minus
// 720, gives -60; an offset outside -720..3375 does not come back as it went in, because only 12
// bits hold it.
void UnpackFtpTimeOffset(int32_t Value, int32_t& TimeOffset, bool& UseTimeOffset) {
  UseTimeOffset = (Value & 0x1000) != 0;
  TimeOffset = (Value & 0xFFF) - 720;
}

void InitFtpParams(TFtpParams& FtpPar) {
  // Caption is moved out and back so the reset to a default-constructed record keeps it.
  std::string caption = std::move(FtpPar.Caption);
  FtpPar = TFtpParams();
  FtpPar.Caption = std::move(caption);
  // The UTC day count minus the Unix epoch, times 86400, gives Unix seconds; the zone offset at
  // that moment divided by 60 becomes TimeOffset in minutes, while UseTimeOffset stays false, so
  // it is only a preset.
  const int64_t now = static_cast<int64_t>((UtcNow() - UnixDateDelta) * 86400.0);
  FtpPar.TimeOffset = static_cast<int32_t>(UtcOffsetAt(now) / 60);
}

void ReadFtpParams(const TMemIniFile& IniFile, const std::string& Section, TFtpParams& FtpPar) {
  const TMemIniFile& ini = IniFile;
  FtpPar.Host = ini.ReadString(Section, "Host", "");
  FtpPar.Port = ini.ReadInteger(Section, "Port", 21);
  FtpPar.Username = ini.ReadString(Section, "Username", "");
  FtpPar.Password = DecodePassword(ini.ReadString(Section, "Password", ""));
  FtpPar.Directory = ini.ReadString(Section, "SubDir", "");
  FtpPar.SecureMode = ini.ReadInteger(Section, "UseFTPS", 0);
  FtpPar.Passive = ini.ReadBool(Section, "Passive", true);
  FtpPar.ForceUtf8 = ini.ReadBool(Section, "ForceUtf8", false);
  FtpPar.UseIPv6 = ini.ReadBool(Section, "UseIPv6", false);
  FtpPar.UseOpts = ini.ReadBool(Section, "UseOpts", false);
  FtpPar.UseExts = ini.ReadBool(Section, "UseExtensions", false);
  FtpPar.UseHost = ini.ReadBool(Section, "UseHost", false);
  // A missing key falls back to the record's offset plus 720 without bit 12, the packed form of
  // "current offset, not applied"; after InitFtpParams this gives the local zone offset.
  UnpackFtpTimeOffset(ini.ReadInteger(Section, "TimeOffset", FtpPar.TimeOffset + 720),
                      FtpPar.TimeOffset, FtpPar.UseTimeOffset);
  FtpPar.ConnAttempts = ini.ReadInteger(Section, "Retry", 1);
  // The default here is the ResponseTimeOut already in the record, since Timeout is read only
  // afterwards; after InitFtpParams that is 60000.
  FtpPar.ConnTimeout = ini.ReadInteger(Section, "ConnTimeout", FtpPar.ResponseTimeOut);
  FtpPar.ResponseTimeOut = ini.ReadInteger(Section, "Timeout", 60000);
  FtpPar.CertVerify = ini.ReadInteger(Section, "PeerVerify", 0);
  FtpPar.Fingerprint = ini.ReadString(Section, kPinKey, "");
  FtpPar.KeepAlive = ini.ReadInteger(Section, "KeepAlive", 0);
  FtpPar.WriteLog = ini.ReadBool(Section, "LogFile", false);
  const int32_t names = ini.ReadInteger(Section, "ChangeNames", 1);
  // ChangeNames 1, also the value for a missing key, gives tcLower, 2 gives tcUpper, and any other
  // number tcNone.
  FtpPar.CaseMode = (names == 1) ? tcLower : (names == 2) ? tcUpper : tcNone;
  // Stored in quotes when it holds a blank; taking them off here keeps the
  // value from growing a level of quotes with every save.
  FtpPar.InvalidChars = Dequote(ini.ReadString(Section, "ReplChar", ""));
  FtpPar.Quotes = ini.ReadBool(Section, "Quotes", false);

  // The proxy keys come from the fixed "Proxy" section whatever Section is.
  FtpPar.Proxy.Server = ini.ReadString(kProxySection, "Server", "");
  FtpPar.Proxy.Port = ini.ReadInteger(kProxySection, "Port", 2121);
  FtpPar.Proxy.Username = ini.ReadString(kProxySection, "Username", "");
  FtpPar.Proxy.Password = DecodePassword(ini.ReadString(kProxySection, "Password", ""));
  FtpPar.Proxy.Mode = ini.ReadInteger(kProxySection, "ProxyType", 0);
}

void WriteFtpParams(TMemIniFile& IniFile, const std::string& Section, const TFtpParams& FtpPar) {
  TMemIniFile& ini = IniFile;
  // Erasing first drops keys that are no longer written; "Proxy" is only overwritten key by key,
  // so other keys there remain.
  ini.EraseSection(Section);
  ini.WriteString(Section, "Host", FtpPar.Host);
  ini.WriteInteger(Section, "Port", FtpPar.Port);
  ini.WriteString(Section, "Username", FtpPar.Username);
  ini.WriteString(Section, "Password", EncodePassword(FtpPar.Password));
  ini.WriteString(Section, "SubDir", FtpPar.Directory);
  ini.WriteInteger(Section, "UseFTPS", FtpPar.SecureMode);
  ini.WriteBool(Section, "Passive", FtpPar.Passive);
  ini.WriteBool(Section, "ForceUtf8", FtpPar.ForceUtf8);
  ini.WriteBool(Section, "UseIPv6", FtpPar.UseIPv6);
  ini.WriteBool(Section, "UseOpts", FtpPar.UseOpts);
  ini.WriteBool(Section, "UseExtensions", FtpPar.UseExts);
  ini.WriteBool(Section, "UseHost", FtpPar.UseHost);
  ini.WriteInteger(Section, "TimeOffset", PackFtpTimeOffset(FtpPar.TimeOffset, FtpPar.UseTimeOffset));
  ini.WriteInteger(Section, "Retry", FtpPar.ConnAttempts);
  ini.WriteInteger(Section, "ConnTimeout", FtpPar.ConnTimeout);
  ini.WriteInteger(Section, "Timeout", FtpPar.ResponseTimeOut);
  ini.WriteInteger(Section, "PeerVerify", FtpPar.CertVerify);
  ini.WriteString(Section, kPinKey, FtpPar.Fingerprint);
  ini.WriteInteger(Section, "KeepAlive", FtpPar.KeepAlive);
  ini.WriteBool(Section, "LogFile", FtpPar.WriteLog);
  ini.WriteInteger(Section, "ChangeNames", static_cast<int32_t>(FtpPar.CaseMode));
  // The quoted form written here is what Dequote takes apart on reading.
  ini.WriteString(Section, "ReplChar", QuoteIfSpace(FtpPar.InvalidChars));
  ini.WriteBool(Section, "Quotes", FtpPar.Quotes);

  ini.WriteString(kProxySection, "Server", FtpPar.Proxy.Server);
  ini.WriteInteger(kProxySection, "Port", FtpPar.Proxy.Port);
  ini.WriteString(kProxySection, "Username", FtpPar.Proxy.Username);
  ini.WriteString(kProxySection, "Password", EncodePassword(FtpPar.Proxy.Password));
  ini.WriteInteger(kProxySection, "ProxyType", FtpPar.Proxy.Mode);
}

void LoadFtpParams(const std::string& FileName, TFtpParams& FtpPar) {
  InitFtpParams(FtpPar);
  struct stat st;
  // A missing file leaves the defaults of InitFtpParams and is not an error.
  if (::stat(FileName.c_str(), &st) != 0) return;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(FileName);
  ReadFtpParams(ini, "Ftp", FtpPar);
}

bool StoreFtpPin(const std::string& FileName, const std::string& Fingerprint, std::string& error) {
  error.clear();
  // Only an existing regular file is changed; a missing one reports the translated "File not
  // found" followed by the name.
  if (!IsRegularFile(FileName)) {
    error = _("File not found") + ": " + FileName;
    return false;
  }
  // Exceptions from opening, writing or closing the INI file become a false result with their
  // message in error.
  try {
    TUnicodeIniFile ini(FileName, true, false);
    ini.WriteString("Ftp", kPinKey, Fingerprint);
    ini.Close();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::string MakeFtpUrl(const TFtpParams& FtpPar, const std::string& Dir) {
  if (FtpPar.Host.empty()) return std::string();
  // Any SecureMode above 0 gives the ftps scheme; IPv6 hosts are put in brackets so the colon
  // before the port is not read as part of the address.
  std::string url = FtpPar.SecureMode <= 0 ? "ftp" : "ftps";
  if (FtpPar.UseIPv6) {
    url += "://[" + FtpPar.Host + "]:";
  } else {
    url += "://" + FtpPar.Host + ":";
  }
  return url + std::to_string(FtpPar.Port) + IncludeLeadingSlash(Dir);
}

std::string FtpParamsToUrl(const TFtpParams& FtpPar) { return MakeFtpUrl(FtpPar, FtpPar.Directory); }

std::string ReadFtpUrl(const TMemIniFile& IniFile) {
  TFtpParams params;
  // Init before Read so the TimeOffset and ConnTimeout defaults are the usual ones; only Host,
  // SecureMode, UseIPv6, Port and Directory reach the result.
  InitFtpParams(params);
  ReadFtpParams(IniFile, "Ftp", params);
  return FtpParamsToUrl(params);
}

std::string GetTaskFtpUrl(const std::string& FileName) {
  TFtpParams params;
  // A task file that does not exist yields a record without a host, and so an empty string.
  LoadFtpParams(FileName, params);
  return FtpParamsToUrl(params);
}

}  // namespace sv
