// Who runs the suite and on which machine: user, computer name, the SID
// stand-in, administrator rights, the login sessions of systemd-logind, the
// environment, uname and syslog. Core code asks SystemServices::Current();
// tests install a FakeSystemServices for one scope.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sv {

// One login session as systemd-logind keeps it under /run/systemd/sessions.
struct LoginSession {
  std::string Id;         // the session id ("2", "c1")
  uint32_t Uid = 0;
  std::string UserName;
  std::string Type;       // "x11", "wayland", "tty", "mir", "unspecified"
  std::string Class;      // "user", "greeter", "lock-screen", "background", ...
  std::string State;      // "online", "active", "closing"
  std::string Service;    // PAM service ("gdm-password", "sshd", "cron")
  std::string RemoteHost;
  bool Active = false;
  bool Remote = false;
  int64_t RealtimeUsec = 0;  // logon time, microseconds since 1970 UTC; 0 unknown
  pid_t Leader = 0;
};

// The fields of uname(2) the suite shows.
struct UnameInfo {
  std::string SysName;  // "Linux"
  std::string Release;  // "6.1.0-18-amd64"
  std::string Version;
  std::string Machine;  // "x86_64", "aarch64", "i686"
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // Login name of the effective user (getpwuid_r); "" when it has no entry.
  virtual std::string UserName() const = 0;
  virtual uint32_t UserId() const = 0;  // effective uid
  // Home folder: $HOME, else the passwd entry's folder, else "".
  virtual std::string HomeDir() const = 0;
  // Host name (gethostname), "" on failure.
  virtual std::string ComputerName() const = 0;
  // Administrator rights: the effective uid is 0.
  virtual bool IsAdmin() const = 0;
  // Reads an environment variable; false when it is not set.
  virtual bool GetEnv(const std::string& name, std::string* value) const = 0;
  // The login sessions of all users. Returns 0, or a Windows error code when
  // the session store cannot be read (no logind: ERROR_NOT_SUPPORTED).
  virtual int ListSessions(std::vector<LoginSession>* sessions) const = 0;
  // The logind session of this process ($XDG_SESSION_ID, else the audit
  // session of /proc/self/sessionid); "" when it belongs to none.
  virtual std::string CurrentSessionId() const = 0;
  virtual UnameInfo Uname() const = 0;
  // Whether a syslog daemon listens (/dev/log exists).
  virtual bool SyslogAvailable() const = 0;
  // Writes one message to syslog with the given ident and priority
  // (LOG_ERR, LOG_WARNING, ...). Returns 0 or a Windows error code.
  virtual int WriteSyslog(const std::string& ident, int priority, const std::string& message) = 0;

  // The process-wide services: the real ones unless a test installed others.
  static SystemServices& Current();
};

// Installs `fake` as SystemServices::Current() for this object's lifetime.
class ScopedSystemServices {
 public:
  explicit ScopedSystemServices(SystemServices& fake);
  ~ScopedSystemServices();
  ScopedSystemServices(const ScopedSystemServices&) = delete;
  ScopedSystemServices& operator=(const ScopedSystemServices&) = delete;

 private:
  SystemServices* previous_;
};

// A stand-in whose answers are plain fields; syslog writes are recorded.
class FakeSystemServices : public SystemServices {
 public:
  struct SyslogEntry {
    std::string Ident;
    int Priority = 0;
    std::string Message;
  };

  std::string User = "tester";
  uint32_t Uid = 1000;
  std::string Home = "/home/tester";
  std::string Computer = "testhost";
  bool Admin = false;
  std::map<std::string, std::string> Env;
  std::vector<LoginSession> Sessions;
  int SessionsResult = 0;
  std::string SessionId;
  UnameInfo UnameResult{"Linux", "6.1.0-18-amd64", "#1 SMP", "x86_64"};
  bool HasSyslog = true;
  int SyslogResult = 0;
  std::vector<SyslogEntry> SyslogEntries;

  std::string UserName() const override { return User; }
  uint32_t UserId() const override { return Uid; }
  std::string HomeDir() const override { return Home; }
  std::string ComputerName() const override { return Computer; }
  bool IsAdmin() const override { return Admin; }
  bool GetEnv(const std::string& name, std::string* value) const override;
  int ListSessions(std::vector<LoginSession>* sessions) const override;
  std::string CurrentSessionId() const override { return SessionId; }
  UnameInfo Uname() const override { return UnameResult; }
  bool SyslogAvailable() const override { return HasSyslog; }
  int WriteSyslog(const std::string& ident, int priority, const std::string& message) override;
};

// Reads one session file of logind's store. Returns 0, or a Windows error
// code when the file cannot be read; unknown keys are ignored.
int ReadLoginSessionFile(const std::string& file, LoginSession* session);
// Reads every session file of `dir` (normally "/run/systemd/sessions"),
// sorted by id. A missing folder is ERROR_NOT_SUPPORTED (no logind); files
// that vanish while reading (a session ending) are skipped.
int ReadLoginSessions(const std::string& dir, std::vector<LoginSession>* sessions);

}  // namespace sv
