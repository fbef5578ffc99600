/*
 * Gives Linux answers to Windows-style service calls: version checks, folders, user and computer
 * names, logon sessions, program versions, event logging, shutdown and power control, and the
 * alternate data streams of a file. User, session and environment data come from
 * SystemServices::Current(), the clock from TimeSource::Current() and power actions from
 * Power::Current(). Every time is returned as a local TDateTime, counted in days since 1899-12-30,
 * and 0 stands for "unknown". A stream search is built once by FindFirstAltStream into a
 * TAltStreamSearch that the handle shares, and FindNextAltStream then hands its entries out one by
 * one.
 */
#include "foundation/win_api_services.h"

#include <sys/xattr.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>

#include "foundation/xdg_dirs.h"
#include "platform/system_services.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"

namespace sv {

// Holds a list of stream names with their sizes, taken when the search starts; `next` is the index
// of the entry NextStream returns next.
struct TAltStreamSearch {
  std::vector<std::pair<std::string, int64_t>> streams;
  size_t next = 0;
};

namespace {

// ListStreams leaves this attribute out, so it never shows up as a stream.
constexpr const char* kOwnAttribute = "user.savrin.attrib";

std::string ToLowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Shifts the year so that it starts in March and the leap day falls at its end. For 1970-01-01
  // the trace is y=1969, era=4, yoe=369, doy=306 and doe=135080, so 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Seconds since 1970 UTC as local TDateTime (days since 1899-12-30).
double UnixToLocalDateTime(int64_t seconds, double fraction) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // If the time cannot be converted, the result is 0, the same value callers treat as an unknown
  // time.
  if (!localtime_r(&t, &tm)) return 0;
  // The epoch offset is DaysFromCivil(1899,12,30) = -25569, so 1970-01-01 comes out as day 25569.
  const int64_t days = DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                     static_cast<unsigned>(tm.tm_mday)) -
                       DaysFromCivil(1899, 12, 30);
  const double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fraction;
  return static_cast<double>(days) + secs / 86400.0;
}

double NowAsDateTime() {
  auto now = TimeSource::Current().Now();
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  // These two lines do floor division, so the fraction is never negative. For us = -1500000, secs
  // drops from -1 to -2 and the fraction becomes 0.5.
  int64_t secs = us / 1000000;
  if (us % 1000000 < 0) --secs;
  return UnixToLocalDateTime(secs, static_cast<double>(us - secs * 1000000) / 1e6);
}

double SessionLogonTime(const LoginSession& s) {
  // When the realtime value is missing or not positive, the result is 0; the session functions
  // then replace it with the current time.
  if (s.RealtimeUsec <= 0) return 0;
  return UnixToLocalDateTime(s.RealtimeUsec / 1000000,
                             static_cast<double>(s.RealtimeUsec % 1000000) / 1e6);
}

// Remote interactive logons are counted as interactive too, so the session list includes remote
// desktops.
bool IsInteractive(int logon_type) {
  return logon_type == LOGON32_LOGON_INTERACTIVE ||
         logon_type == LOGON32_LOGON_REMOTE_INTERACTIVE;
}

TSessionData ToSessionData(const LoginSession& s, const std::string& domain) {
  TSessionData d;
  d.UserLuid = s.Id;
  d.UserName = s.UserName;
  d.Domain = domain;
  d.LogonType = LogonTypeOfSession(s.Type, s.Class, s.Remote);
  d.LogonTime = SessionLogonTime(s);
  return d;
}

std::string ExecutablePath() {
  std::error_code ec;
  // The result is "" when the link cannot be read, and IsOwnProgram then answers false.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string CompiledVersion() {
#if defined(SV_VERSION_MAJOR)
  // The version always has four parts, and the last one is ".0"; StripLastVersionPart cuts it off
  // for the shorter product version.
  return std::to_string(SV_VERSION_MAJOR) + "." + std::to_string(SV_VERSION_MINOR) + "." +
         std::to_string(SV_VERSION_PATCH) + ".0";
#else
  return "0.0.0.0";
#endif
}

// The running program, or a program of the suite beside it.
bool IsOwnProgram(const std::string& file_name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string exe = ExecutablePath();
  // Only regular files qualify. A file that is the running program (equivalent also follows links)
  // matches. So does any file in the program's folder whose name starts with "Sv".
  if (exe.empty() || !fs::is_regular_file(file_name, ec)) return false;
  if (fs::equivalent(file_name, exe, ec)) return true;
  fs::path file = fs::weakly_canonical(file_name, ec);
  if (ec || file.parent_path() != fs::path(exe).parent_path()) return false;
  return file.filename().string().rfind("Sv", 0) == 0;
}

int ListStreams(const std::string& file_name, TAltStreamSearch* search) {
  // The first call only asks for the size of the name list; the second call fills the list, which
  // is then trimmed to the length actually returned.
  ssize_t size = llistxattr(file_name.c_str(), nullptr, 0);
  if (size < 0) {
    // A file system without extended attributes has no streams.
    if (errno == ENOTSUP) return 0;
    return LastOsError();
  }
  std::string names(static_cast<size_t>(size), '\0');
  size = llistxattr(file_name.c_str(), names.data(), names.size());
  if (size < 0) return LastOsError();
  names.resize(static_cast<size_t>(size));
  for (size_t pos = 0; pos < names.size();) {
    // The names are stored NUL-separated. Each one is read up to its NUL, and pos then jumps past
    // that NUL.
    std::string name = names.c_str() + pos;
    pos += name.size() + 1;
    // Only attributes in the "user." namespace count as streams, and the suite's own attribute is
    // skipped.
    if (name.rfind("user.", 0) != 0 || name == kOwnAttribute) continue;
    ssize_t value_size = lgetxattr(file_name.c_str(), name.c_str(), nullptr, 0);
    if (value_size < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return LastOsError();
    }
    // For example, "user.foo" with a 12-byte value becomes ":foo:$DATA" with size 12.
    search->streams.emplace_back(":" + name.substr(5) + ":$DATA", value_size);
  }
  return 0;
}

int NextStream(TWin32FindStream& data) {
  auto& s = *data.FindHandle;
  // ERROR_HANDLE_EOF signals that the snapshot has run out, including a file that has no streams
  // at all.
  if (s.next >= s.streams.size()) return ERROR_HANDLE_EOF;
  data.Name = s.streams[s.next].first;
  data.Size = s.streams[s.next].second;
  ++s.next;
  return 0;
}

}  // namespace

bool IsNT4OrLater() { return true; }
bool IsWin2000OrLater() { return true; }
bool IsVistaOrLater() { return true; }

bool IsWindows64() {
  const std::string m = SystemServices::Current().Uname().Machine;
  // The test catches machine names that contain "64" (such as x86_64 or aarch64) plus s390x; every
  // other name counts as 32-bit.
  return m.find("64") != std::string::npos || m == "s390x";
}

bool Is64BitProcess() { return sizeof(void*) == 8; }
bool IsWine() { return false; }

std::string GetWindowsDir() { return "/usr"; }
std::string GetSystemDir() { return "/usr/bin"; }
std::string GetTempDir() { return TXdgEnvironment::FromSystem().TempDir() + "/"; }

std::string GetUserLoginName() { return SystemServices::Current().UserName(); }

bool GetUserNameExText(int format, std::string& name) {
  constexpr int kNameSamCompatible = 2;
  if (format != kNameSamCompatible) return false;
  const auto& sys = SystemServices::Current();
  std::string user = sys.UserName(), computer = sys.ComputerName();
  if (user.empty() || computer.empty()) return false;
  name = computer + "\\" + user;
  return true;
}

std::string GetDomainUserName() {
  std::string name;
  if (GetUserNameExText(2, name)) return name;
  return GetUserLoginName();
}

std::string GetLocalComputerName() { return SystemServices::Current().ComputerName(); }

std::string GetUserProfileDir() { return SystemServices::Current().HomeDir(); }

std::string GetAllUsersProfileDir() {
  std::string value;
  // A non-empty ALLUSERSPROFILE variable takes precedence over the fixed default folder.
  if (SystemServices::Current().GetEnv("ALLUSERSPROFILE", &value) && !value.empty()) return value;
  return "/var/lib";
}

std::string GetPublicDir() {
  std::string value;
  if (SystemServices::Current().GetEnv("PUBLIC", &value) && !value.empty()) return value;
  TXdgEnvironment env = TXdgEnvironment::FromSystem();
  // Reads the PUBLICSHARE entry of the XDG user-dirs file; the result is "" when there is no such
  // entry.
  auto dirs = ReadUserDirs(env.UserDirsFile(), env.Home);
  auto it = dirs.find("PUBLICSHARE");
  return it == dirs.end() ? std::string() : it->second;
}

bool GetFileVersionRec(const std::string& file_name, TFileVersionInfo& info) {
  info = TFileVersionInfo();
  // Other files get false, and their info is left reset to its defaults.
  if (!IsOwnProgram(file_name)) return false;
  const std::string name = std::filesystem::path(file_name).stem().string();
  const std::string version = CompiledVersion();
  info.Company = "Savrin";
  info.Description = name;
  info.Version = version;
  info.InternalName = name;
  info.ProductName = "Savrin";
  info.ProductVersion = StripLastVersionPart(version);
  return true;
}

std::string StripLastVersionPart(const std::string& version) {
  size_t dot = version.rfind('.');
  return dot == std::string::npos ? version : version.substr(0, dot);
}

std::string GetProgramVersion(const std::string& file_name, const std::string& default_value) {
  TFileVersionInfo info;
  if (!GetFileVersionRec(file_name, info) || info.Version.empty()) return default_value;
  return StripLastVersionPart(info.Version);
}

int WriteEventLog(const std::string& source, int event_type, int /*category*/,
                  const std::vector<std::string>& strings, int /*event_id*/) {
  auto& sys = SystemServices::Current();
  if (!sys.SyslogAvailable()) return 0;
  // Event type 1 maps to an error, types 2 and 16 to a warning, and every other type to info. The
  // strings are joined with single spaces. The function returns 0 without writing anything when
  // syslog is unavailable.
  int priority = LOG_INFO;
  if (event_type == 1) priority = LOG_ERR;
  else if (event_type == 2 || event_type == 16) priority = LOG_WARNING;
  std::string message;
  for (const auto& s : strings) {
    if (!message.empty()) message += ' ';
    message += s;
  }
  return sys.WriteSyslog(source, priority, message);
}

bool EventSourceRegistered(const std::string& /*source*/) {
  return SystemServices::Current().SyslogAvailable();
}

bool IsMemberOfBuiltinGroup(int rid) {
  // For rid 544 the answer comes from the admin check. Rid 545 always gives true, and every other
  // rid gives false.
  if (rid == 544) return IsAdmin();
  return rid == 545;
}

bool IsAdmin() { return SystemServices::Current().IsAdmin(); }
bool IsElevated() { return SystemServices::Current().IsAdmin(); }

std::string GetUserSidText() {
  // The SID text is formed from the numeric user id with a fixed prefix.
  return "S-1-22-1-" + std::to_string(SystemServices::Current().UserId());
}

bool SetPrivilege(const std::string& name, bool /*enable*/) {
  // Only the shape of the name is checked, and `enable` is ignored. "SeBackupPrivilege" passes,
  // while "SePrivilege" (11 characters) fails.
  return name.size() > 11 && name.compare(0, 2, "Se") == 0 &&
         name.compare(name.size() - 9, 9, "Privilege") == 0;
}

int LogonTypeOfSession(const std::string& type, const std::string& session_class, bool remote) {
  // The order of these checks matters. Greeter and lock-screen sessions give 0, "manager…" classes
  // give service, and "background…" classes or an unspecified type give batch; only after that
  // does the remote flag decide between remote and local interactive.
  if (session_class == "greeter" || session_class == "lock-screen") return 0;
  if (session_class.rfind("manager", 0) == 0) return LOGON32_LOGON_SERVICE;
  if (session_class.rfind("background", 0) == 0 || type == "unspecified")
    return LOGON32_LOGON_BATCH;
  if (remote) return LOGON32_LOGON_REMOTE_INTERACTIVE;
  return LOGON32_LOGON_INTERACTIVE;
}

int GetUserLogonType(const std::string& user_name) {
  std::vector<LoginSession> sessions;
  if (SystemServices::Current().ListSessions(&sessions) != 0) return 0;
  // Names are compared ignoring ASCII case, and the first matching session decides the result.
  const std::string wanted = ToLowerAscii(user_name);
  for (const auto& s : sessions)
    if (ToLowerAscii(s.UserName) == wanted) return LogonTypeOfSession(s.Type, s.Class, s.Remote);
  return 0;
}

bool IsBatchLogon(const std::string& user_name) {
  auto& sys = SystemServices::Current();
  // For the current user, the absence of both an X11 and a Wayland display means batch; any other
  // user is judged by the session list.
  if (ToLowerAscii(user_name) == ToLowerAscii(sys.UserName())) {
    std::string value;
    bool x11 = sys.GetEnv("DISPLAY", &value) && !value.empty();
    bool wayland = sys.GetEnv("WAYLAND_DISPLAY", &value) && !value.empty();
    return !x11 && !wayland;
  }
  return GetUserLogonType(user_name) == LOGON32_LOGON_BATCH;
}

bool GetActiveSessionData(TSessionData& data) {
  auto& sys = SystemServices::Current();
  std::vector<LoginSession> sessions;
  if (sys.ListSessions(&sessions) != 0) return false;
  const std::string own = sys.CurrentSessionId();
  const LoginSession* found = nullptr;
  auto usable = [](const LoginSession& s) {
    return IsInteractive(LogonTypeOfSession(s.Type, s.Class, s.Remote)) &&
           (s.Active || s.State == "active");
  };
  // The process's own session is preferred when it is usable. Otherwise the first usable session
  // of the same uid is taken.
  for (const auto& s : sessions)
    if (!own.empty() && s.Id == own && usable(s)) found = &s;
  if (!found)
    for (const auto& s : sessions)
      if (!found && s.Uid == sys.UserId() && usable(s)) found = &s;
  if (!found) return false;
  data = ToSessionData(*found, sys.ComputerName());
  // An unknown logon time becomes the current time, so the result is never 0.
  if (data.LogonTime == 0) data.LogonTime = NowAsDateTime();
  return true;
}

double GetLogonTime() {
  TSessionData data;
  if (GetActiveSessionData(data)) return data.LogonTime;
  return NowAsDateTime();
}

bool GetSessionList(TSessionList& list) {
  auto& sys = SystemServices::Current();
  std::vector<LoginSession> sessions;
  if (sys.ListSessions(&sessions) != 0) return false;
  const std::string own = sys.CurrentSessionId();
  const std::string domain = sys.ComputerName();
  list.clear();
  for (const auto& s : sessions) {
    // The list leaves out the caller's own session, sessions that are closing, and any session
    // that is not interactive.
    if (s.Id == own || s.State == "closing") continue;
    TSessionData d = ToSessionData(s, domain);
    if (!IsInteractive(d.LogonType)) continue;
    if (d.LogonTime == 0) d.LogonTime = NowAsDateTime();
    list.push_back(std::move(d));
  }
  return true;
}

int GetSessionCount() {
  TSessionList list;
  // Returns -1 when the sessions cannot be listed, which tells that failure apart from a count of
  // 0.
  if (!GetSessionList(list)) return -1;
  return static_cast<int>(list.size());
}

bool BlockShutdown(TWindowHandle window, const std::string& reason) {
  return Power::Current().BlockShutdown(window, reason) == 0;
}

bool UnblockShutdown(TWindowHandle window) {
  return Power::Current().UnblockShutdown(window) == 0;
}

bool PowerSuspend(bool hibernate, bool force, bool /*disable_wake_events*/) {
  return Power::Current().Perform(hibernate ? PowerAction::kHibernate : PowerAction::kSuspend,
                                  force) == 0;
}

bool GetPowerCapabilities(PowerCapabilities& caps) {
  return Power::Current().Capabilities(&caps);
}

int FindFirstAltStream(const std::string& file_name, TWin32FindStream& data) {
  data = TWin32FindStream();
  // The shared_ptr lets copies of data keep the snapshot alive.
  auto search = std::make_shared<TAltStreamSearch>();
  int rc = ListStreams(file_name, search.get());
  if (rc != 0) return rc;
  data.FindHandle = std::move(search);
  rc = NextStream(data);
  // When there are no streams, the handle is released and ERROR_HANDLE_EOF is returned; on a
  // listing error, data stays in its reset state.
  if (rc != 0) data.FindHandle.reset();
  return rc;
}

int FindNextAltStream(TWin32FindStream& data) {
  if (!data.FindHandle) return ERROR_INVALID_HANDLE;
  return NextStream(data);
}

double FileTimeToDateTimeDef(uint64_t file_time) {
  // The file time counts 100 ns ticks since 1601, and 11644473600 seconds separate 1601 from 1970.
  // For example, 116444736000000000 gives 0 seconds, which is 1970-01-01 local time.
  constexpr uint64_t kTicksPerSecond = 10000000;
  constexpr int64_t kSecondsTo1970 = 11644473600LL;
  const int64_t seconds = static_cast<int64_t>(file_time / kTicksPerSecond) - kSecondsTo1970;
  // Beyond year 30827 Windows cannot convert either.
  if (file_time >= 0x7FFFFFFFFFFFFFFFULL) return 0;
  // The ticks left after whole seconds become the fraction of a second.
  return UnixToLocalDateTime(seconds,
                             static_cast<double>(file_time % kTicksPerSecond) / kTicksPerSecond);
}

}  // namespace sv
