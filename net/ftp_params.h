// The FTP connection settings of a task (backup, verify, restore and
// clean-up tasks) and their two task-file sections, "Ftp" and "Proxy".
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ini_file.h"
#include "foundation/string_utils.h"

namespace sv {

// The FTP proxy. Mode is the proxy type by its stored ordinal: 0 no proxy,
// 1 USER user@host, 2 SITE with logon, 3 OPEN, 4 USER user@proxyuser@host,
// 5 transparent, 6 USER hostuser@host plus the proxy user.
struct TFtpProxyParams {
  std::string Server;
  std::string Username;
  std::string Password;  // plain in memory, encoded only in the file
  int32_t Port = 2121;
  int32_t Mode = 0;
  bool operator==(const TFtpProxyParams&) const = default;
};

struct TFtpParams {
  std::string Caption;  // carried, never used
  std::string Host;
  std::string Username;
  std::string Directory;     // remote folder, '/' separated, may hold placeholders
  std::string InvalidChars;  // characters the client escapes in remote names
  std::string Fingerprint;   // stored MD5 fingerprint of the server certificate
  std::string Password;      // plain in memory, encoded only in the file
  int32_t Port = 21;
  int32_t SecureMode = 0;  // 0 none, 1 explicit if available, 2 explicit, 3 implicit
  int32_t TimeOffset = 0;  // minutes added to times set on the server
  int32_t ConnTimeout = 60000;      // ms
  int32_t ConnAttempts = 1;
  int32_t ResponseTimeOut = 60000;  // ms
  int32_t CertVerify = 0;  // 0 none, 1 ask, 2 compare with Fingerprint
  int32_t KeepAlive = 0;
  int32_t KeepAliveCmd = 0;
  bool UseTimeOffset = false;
  bool Quotes = false;
  bool Passive = true;
  bool UseHost = false;
  bool WriteLog = false;
  bool ForceUtf8 = false;
  bool UseIPv6 = false;
  bool UseExts = false;
  bool UseOpts = false;
  TTextChange CaseMode = tcNone;
  TFtpProxyParams Proxy;
  bool operator==(const TFtpParams&) const = default;
};

// The defaults: port 21, passive, 60 s time-outs, one attempt, no TLS, all
// texts empty, TimeOffset the local zone's current offset from UTC in
// minutes (not applied), proxy off on port 2121. Caption is left alone.
void InitFtpParams(TFtpParams& FtpPar);

// Reads `Section` (the callers pass "Ftp") and section "Proxy" into FtpPar
// without resetting it first: the defaults of TimeOffset and ConnTimeout
// come from what the record held (call InitFtpParams before). Passwords are
// decoded with the INI password codec. Never raises for missing keys.
void ReadFtpParams(const TMemIniFile& IniFile, const std::string& Section, TFtpParams& FtpPar);

// Erases `Section` and writes every setting, then the keys of "Proxy"
// (that section is not erased). Passwords are encoded with padding 64.
void WriteFtpParams(TMemIniFile& IniFile, const std::string& Section, const TFtpParams& FtpPar);

// InitFtpParams, then ReadFtpParams of section "Ftp" when the file exists.
void LoadFtpParams(const std::string& FileName, TFtpParams& FtpPar);

// The server certificate the user accepted during a run becomes the pin of
// the task file `FileName` (key PeerFingerprint of section "Ftp"); nothing
// else of the file changes. The file is stored whole or not at all (the
// INI writer's temporary name, sync and rename). False, with the reason in
// `error`, when the file is missing or cannot be stored.
bool StoreFtpPin(const std::string& FileName, const std::string& Fingerprint, std::string& error);

// "ftp://host:port/dir" ("ftps" for a secure mode, "[host]" with IPv6);
// empty without a host. Carries neither user name nor password.
std::string MakeFtpUrl(const TFtpParams& FtpPar, const std::string& Dir);
std::string FtpParamsToUrl(const TFtpParams& FtpPar);
// The destination text of the "Ftp" section of an open task file, and of a
// task file by name (empty when it does not exist or names no host).
std::string ReadFtpUrl(const TMemIniFile& IniFile);
std::string GetTaskFtpUrl(const std::string& FileName);

// The stored form of TimeOffset: offset + 720, bit 12 set when applied.
int32_t PackFtpTimeOffset(int32_t TimeOffset, bool UseTimeOffset);
void UnpackFtpTimeOffset(int32_t Value, int32_t& TimeOffset, bool& UseTimeOffset);

}  // namespace sv
