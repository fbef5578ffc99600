/*
 * Gives the suite its view of the user, host, environment, login sessions and syslog.
 * RealSystemServices answers from the running system, FakeSystemServices from fields a test fills,
 * and Current returns whichever one the latest live ScopedSystemServices installed. Login sessions
 * are read from the files in a sessions folder: each is parsed as KEY=VALUE lines into a
 * LoginSession, and the list is sorted by id. Failures reach callers as Windows error codes.
 */
#include "platform/system_services.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/win_errors.h"

namespace sv {
namespace {

// Returns the home folder or the name from the passwd entry of uid, or empty when there is no
// entry. The buffer starts at the size the system suggests (16384 when it gives none) and doubles
// on ERANGE while below 1 MiB, so 16384 is retried as 32768, 65536 and so on.
std::string PasswdField(uid_t uid, bool home) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  while (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!result) return {};
  const char* field = home ? pw.pw_dir : pw.pw_name;
  return field ? field : "";
}

// The empty string is not a number.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numeric ids in numeric order, then the others ("c1") by text.
bool SessionIdLess(const LoginSession& a, const LoginSession& b) {
  // Digit ids of different lengths compare by length, so "9" sorts before "10"; ids of equal
  // length compare as text, and "c1" sorts after every numeric id.
  bool da = AllDigits(a.Id), db = AllDigits(b.Id);
  if (da != db) return da;
  if (da && a.Id.size() != b.Id.size()) return a.Id.size() < b.Id.size();
  return a.Id < b.Id;
}

int64_t ToInt64(const std::string& s) {
  // Up to 18 digits always fit in int64, so stoll cannot throw; "-5", "12a" and 19 digits or more
  // all give 0.
  if (!AllDigits(s) || s.size() > 18) return 0;
  return std::stoll(s);
}

class RealSystemServices : public SystemServices {
 public:
  std::string UserName() const override { return PasswdField(geteuid(), false); }
  uint32_t UserId() const override { return geteuid(); }
  std::string HomeDir() const override {
    const char* home = std::getenv("HOME");
    // HOME wins over the passwd entry when it is set and not empty.
    if (home && *home) return home;
    return PasswdField(geteuid(), true);
  }
  std::string ComputerName() const override {
    char name[256] = {};
    // gethostname may leave a truncated name without a terminator; the zeroed array and the size
    // one short of it keep a final NUL.
    if (gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
  }
  bool IsAdmin() const override { return geteuid() == 0; }
  bool GetEnv(const std::string& name, std::string* value) const override {
    const char* v = std::getenv(name.c_str());
    if (!v) return false;
    *value = v;
    return true;
  }
  int ListSessions(std::vector<LoginSession>* sessions) const override {
    return ReadLoginSessions("/run/systemd/sessions", sessions);
  }
  std::string CurrentSessionId() const override {
    // Prefers XDG_SESSION_ID, then the kernel's audit session id, and gives empty when neither
    // gives one.
    const char* id = std::getenv("XDG_SESSION_ID");
    if (id && *id) return id;
    std::ifstream in("/proc/self/sessionid");
    std::string audit;
    // 4294967295 is the kernel's "no audit session".
    if (in >> audit && AllDigits(audit) && audit != "4294967295") return audit;
    return {};
  }
  UnameInfo Uname() const override {
    utsname u{};
    if (uname(&u) != 0) return {};
    return {u.sysname, u.release, u.version, u.machine};
  }
  bool SyslogAvailable() const override {
    struct stat st {};
    // Only checks that the socket path exists, not that a logger listens on it.
    return stat("/dev/log", &st) == 0;
  }
  int WriteSyslog(const std::string& ident, int priority, const std::string& message) override {
    // openlog keeps the ident pointer and the connection process-wide, so
    // writers take turns and close again.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    openlog(ident.c_str(), LOG_PID, LOG_USER);
    syslog(priority, "%s", message.c_str());
    closelog();
    // syslog reports no failure, so this is always 0.
    return 0;
  }
};

RealSystemServices g_real;
// Current points at the real services until a ScopedSystemServices replaces them.
std::atomic<SystemServices*> g_current{&g_real};

}  // namespace

SystemServices& SystemServices::Current() { return *g_current.load(); }

// Swaps the fake in and keeps the one it replaced, for the destructor to restore.
ScopedSystemServices::ScopedSystemServices(SystemServices& fake)
    : previous_(g_current.exchange(&fake)) {}
ScopedSystemServices::~ScopedSystemServices() { g_current.store(previous_); }

bool FakeSystemServices::GetEnv(const std::string& name, std::string* value) const {
  auto it = Env.find(name);
  if (it == Env.end()) return false;
  *value = it->second;
  return true;
}

int FakeSystemServices::ListSessions(std::vector<LoginSession>* sessions) const {
  // A nonzero SessionsResult is returned without touching sessions, so a test can simulate a
  // failed listing.
  if (SessionsResult != 0) return SessionsResult;
  *sessions = Sessions;
  return 0;
}

int FakeSystemServices::WriteSyslog(const std::string& ident, int priority,
                                    const std::string& message) {
  // A nonzero SyslogResult records nothing, as a failed write.
  if (SyslogResult != 0) return SyslogResult;
  SyslogEntries.push_back({ident, priority, message});
  return 0;
}

int ReadLoginSessionFile(const std::string& file, LoginSession* session) {
  std::ifstream in(file);
  if (!in) return LastOsError();
  LoginSession s;
  // The session id is the file's name; lines without '=' and unknown keys are skipped, a repeated
  // key keeps its last value, and numbers that ToInt64 rejects become 0.
  s.Id = std::filesystem::path(file).filename().string();
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "UID") s.Uid = static_cast<uint32_t>(ToInt64(value));
    else if (key == "USER") s.UserName = value;
    else if (key == "TYPE") s.Type = value;
    else if (key == "CLASS") s.Class = value;
    else if (key == "STATE") s.State = value;
    else if (key == "SERVICE") s.Service = value;
    else if (key == "REMOTE_HOST") s.RemoteHost = value;
    else if (key == "ACTIVE") s.Active = value == "1";
    else if (key == "REMOTE") s.Remote = value == "1";
    else if (key == "REALTIME") s.RealtimeUsec = ToInt64(value);
    else if (key == "LEADER") s.Leader = static_cast<pid_t>(ToInt64(value));
  }
  // End of file sets only failbit; badbit means a read error.
  if (in.bad()) return ERROR_READ_FAULT;
  *session = std::move(s);
  return 0;
}

int ReadLoginSessions(const std::string& dir, std::vector<LoginSession>* sessions) {
  std::error_code ec;
  // A dir that is not a folder, or cannot be checked, reports ERROR_NOT_SUPPORTED.
  if (!std::filesystem::is_directory(dir, ec)) return ERROR_NOT_SUPPORTED;
  std::vector<LoginSession> found;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return ErrnoToWinError(ec.value());
  for (; it != end; it.increment(ec)) {
    // An iteration error ends the listing with that error, and the sessions read so far are
    // dropped.
    if (ec) return ErrnoToWinError(ec.value());
    const auto& entry = *it;
    std::error_code type_ec;
    // Entries whose type cannot be read are skipped as well.
    if (!entry.is_regular_file(type_ec)) continue;
    std::string name = entry.path().filename().string();
    // logind keeps a ".ref" FIFO beside each session file.
    if (name.find('.') != std::string::npos) continue;
    LoginSession s;
    int rc = ReadLoginSessionFile(entry.path().string(), &s);
    // A file that fails with ERROR_FILE_NOT_FOUND (for instance, one gone after it was listed) is
    // skipped; any other error stops the whole listing.
    if (rc == ERROR_FILE_NOT_FOUND) continue;
    if (rc != 0) return rc;
    found.push_back(std::move(s));
  }
  // Sorting makes the order independent of the order the folder is listed in.
  std::sort(found.begin(), found.end(), SessionIdLess);
  *sessions = std::move(found);
  return 0;
}

}  // namespace sv
