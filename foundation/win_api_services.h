// The operating-system services the suite asks for beyond files and windows:
// version tests, system and user folders, user and computer names, the SID
// text, administrator tests, login sessions, the event log (syslog), power
// and shutdown blocking (logind), version information of the suite's own
// programs, and alternate data streams (user.* extended attributes).
//
// Everything goes through the platform interfaces (SystemServices, Power),
// so tests install fakes. Routines that return a code return 0 or a Windows
// error code; the others answer false, 0 or '' and never throw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/power.h"

namespace sv {

// A window as the platform layer sees it: an opaque key (the front end
// passes its window id). The core never dereferences it.
using TWindowHandle = std::uintptr_t;

struct TFileVersionInfo {
  std::string Company;
  std::string Description;
  std::string Version;
  std::string InternalName;
  std::string Copyright;
  std::string Comments;
  std::string ProductName;
  std::string ProductVersion;
};

struct TAltStreamSearch;  // the remaining names of a stream search

// One alternate data stream: Name as Windows reports it (":name:$DATA"),
// Size in bytes. FindHandle is the running search; resetting it closes it.
struct TWin32FindStream {
  std::shared_ptr<TAltStreamSearch> FindHandle;
  int64_t Size = 0;
  std::string Name;
};

// Windows logon types the callers test for.
enum : int {
  LOGON32_LOGON_INTERACTIVE = 2,
  LOGON32_LOGON_NETWORK = 3,
  LOGON32_LOGON_BATCH = 4,
  LOGON32_LOGON_SERVICE = 5,
  LOGON32_LOGON_REMOTE_INTERACTIVE = 10,
};

// One login session. UserLuid is the logind session id.
struct TSessionData {
  std::string UserLuid;
  std::string UserName;
  std::string Domain;     // the computer name (local accounts)
  int LogonType = 0;
  double LogonTime = 0;   // TDateTime, local time; 0 when unknown
};
using TSessionList = std::vector<TSessionData>;

// Versions: a Linux system has everything these ask for.
bool IsNT4OrLater();
bool IsWin2000OrLater();
bool IsVistaOrLater();
// The machine is 64-bit (uname: x86_64, aarch64, ppc64, s390x, riscv64 ...).
bool IsWindows64();
// This program is a 64-bit build.
bool Is64BitProcess();
bool IsWine();

// "/usr", "/usr/bin", and the temporary folder ($TMPDIR or /tmp) with a
// trailing '/'.
std::string GetWindowsDir();
std::string GetSystemDir();
std::string GetTempDir();

// Login name of the effective user.
std::string GetUserLoginName();
// Name formats: 2 (SAM compatible) gives "<computer>\<user>"; others false.
bool GetUserNameExText(int format, std::string& name);
// "<computer>\<user>", or the login name when the computer has no name.
std::string GetDomainUserName();
std::string GetLocalComputerName();
// $HOME (or the passwd folder); '' when unknown.
std::string GetUserProfileDir();
// $ALLUSERSPROFILE, else /var/lib.
std::string GetAllUsersProfileDir();
// $PUBLIC, else XDG_PUBLICSHARE_DIR when user-dirs.dirs sets it; ''.
std::string GetPublicDir();

// Version information exists only for the suite's own programs (the running
// executable and the programs beside it, named "Sv..."): the compiled-in
// version. False for every other file, with all fields empty.
bool GetFileVersionRec(const std::string& file_name, TFileVersionInfo& info);
// Version without its last dotted part ("6.4.11.0" → "6.4.11"); Default when
// the file has no version information.
std::string GetProgramVersion(const std::string& file_name, const std::string& default_value);
// "6.4.11.0" → "6.4.11", "6.4" → "6", "6" → "6".
std::string StripLastVersionPart(const std::string& version);

// Writes one event to syslog with Source as ident: type 1 error, 2 warning,
// 16 audit failure as warning, others as information; the insertion strings
// joined by blanks. 0 also when no syslog listens (nothing is written then),
// else the Windows error of the write.
int WriteEventLog(const std::string& source, int event_type, int category,
                  const std::vector<std::string>& strings, int event_id);
// Syslog is there to write to.
bool EventSourceRegistered(const std::string& source);

// 544 (administrators): IsAdmin; 545 (users): true; others false.
bool IsMemberOfBuiltinGroup(int rid);
// The effective uid is 0.
bool IsAdmin();
// The same: elevation is a start through pkexec, which runs as root.
bool IsElevated();
// "S-1-22-1-<uid>" of the effective user.
std::string GetUserSidText();
// Privileges are no per-process switches here: true for every name of the
// form "Se...Privilege" (what an action may do is decided when it runs),
// false for other names.
bool SetPrivilege(const std::string& name, bool enable);

// The logon type of a logind session: 10 remote, 4 batch (background
// sessions of cron and timers), 5 the user's service manager, 0 greeters
// and lock screens, 2 the others.
int LogonTypeOfSession(const std::string& type, const std::string& session_class, bool remote);
// The logon type of the first session of UserName (case ignored); 0 when
// there is none or the sessions cannot be read.
int GetUserLogonType(const std::string& user_name);
// For the user of this process: no DISPLAY and no WAYLAND_DISPLAY in the
// environment. For another user: GetUserLogonType = 4.
bool IsBatchLogon(const std::string& user_name);
// The session of this process (or the active one of its user) when it is
// interactive or remote interactive and active.
bool GetActiveSessionData(TSessionData& data);
// LogonTime of GetActiveSessionData; the current time when it fails.
double GetLogonTime();
// The interactive and remote-interactive sessions other than this process's
// own that are not closing. False when the sessions cannot be read.
bool GetSessionList(TSessionList& list);
// The number of entries of GetSessionList, -1 when it fails.
int GetSessionCount();

// A shutdown inhibitor with Reason for Window, and its release.
bool BlockShutdown(TWindowHandle window, const std::string& reason);
bool UnblockShutdown(TWindowHandle window);
// Suspend to RAM, or to disk with Hibernate; Force ignores inhibitors.
// DisableWakeEvents has no equivalent.
bool PowerSuspend(bool hibernate, bool force, bool disable_wake_events);
bool GetPowerCapabilities(PowerCapabilities& caps);

// Streams of a file: its user.* extended attributes except the suite's own
// attribute word. 0 with the first stream; 38 (ERROR_HANDLE_EOF) when there
// is none; another Windows error code when the file cannot be read.
int FindFirstAltStream(const std::string& file_name, TWin32FindStream& data);
// The next stream; 38 after the last.
int FindNextAltStream(TWin32FindStream& data);

// A FILETIME (100 ns since 1601-01-01 UTC) as local TDateTime; 0 when it
// cannot be converted.
double FileTimeToDateTimeDef(uint64_t file_time);

}  // namespace sv
