// Power and session actions of systemd-logind: shut down, restart, suspend,
// hibernate, end or lock the session, and inhibitor locks that keep the
// machine from shutting down or sleeping while a backup runs. The real
// implementation drives systemctl, loginctl and systemd-inhibit; tests
// install a FakePower that records what was asked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sv {

enum class PowerAction { kPowerOff, kReboot, kSuspend, kHibernate, kLogOff, kLock, kHybridSleep };

// How an inhibitor lock holds back what it names: kBlock refuses the
// action while the lock is held; kDelay lets logind announce it and wait
// (InhibitDelayMaxSec) until the holder has finished its own handling.
enum class InhibitMode { kBlock, kDelay };

// What the machine can do; read from /sys/power.
struct PowerCapabilities {
  bool CanSuspend = false;    // suspend to RAM ("mem" in /sys/power/state)
  bool CanHibernate = false;  // suspend to disk ("disk", and not disabled)
};

class Power {
 public:
  virtual ~Power() = default;

  // Performs `action`. `force` ignores the inhibitor locks of other programs
  // (where the caller may). For kLogOff and kLock, the session of this
  // process. Returns 0 when the request was accepted, otherwise a Windows
  // error code (ERROR_FILE_NOT_FOUND when the command is missing,
  // ERROR_ACCESS_DENIED when it refused).
  virtual int Perform(PowerAction action, bool force) = 0;
  // Fills `caps`; false when the system does not say.
  virtual bool Capabilities(PowerCapabilities* caps) const = 0;
  // Holds a shutdown inhibitor with `reason` for `owner` (one per owner; a
  // second call replaces the reason). Returns 0 or a Windows error code.
  virtual int BlockShutdown(uintptr_t owner, const std::string& reason) = 0;
  // Releases the owner's shutdown inhibitor; 0 also when it held none.
  virtual int UnblockShutdown(uintptr_t owner) = 0;
  // Keeps the machine from sleeping (on) or allows it again (off); with
  // `display` the session is also kept from going idle (screen blanking and
  // idle actions). Calls nest: a second "on" keeps the first lock and the
  // lock goes with the "off" that matches the first. Returns 0 or a Windows
  // error code (ERROR_FILE_NOT_FOUND without systemd-inhibit); an "on" that
  // failed needs no "off".
  virtual int SetKeepAwake(bool on, bool display, const std::string& reason) = 0;
  // Holds an inhibitor lock for `owner` on `what` (a ':'-list of logind's
  // kinds: "shutdown", "sleep", "idle") in `mode` (one per owner; a second
  // call replaces the first once the new lock is held). Returns 0 or a
  // Windows error code (ERROR_FILE_NOT_FOUND without systemd-inhibit).
  virtual int HoldInhibitor(uintptr_t owner, const std::string& what, InhibitMode mode,
                            const std::string& reason) = 0;
  // Releases the owner's inhibitor lock; 0 also when it held none.
  virtual int ReleaseInhibitor(uintptr_t owner) = 0;

  static Power& Current();
};

// Installs `fake` as Power::Current() for this object's lifetime.
class ScopedPower {
 public:
  explicit ScopedPower(Power& fake);
  ~ScopedPower();
  ScopedPower(const ScopedPower&) = delete;
  ScopedPower& operator=(const ScopedPower&) = delete;

 private:
  Power* previous_;
};

class HeldChild;

// The real implementation: systemctl and loginctl started through
// ProcessRunner::Current() for the actions; a held `systemd-inhibit ... cat`
// child per inhibitor lock, released by closing its input (see
// platform/held_child.h), so a lock never outlives this process.
class LogindPower : public Power {
 public:
  LogindPower();
  ~LogindPower() override;

  int Perform(PowerAction action, bool force) override;
  bool Capabilities(PowerCapabilities* caps) const override;
  int BlockShutdown(uintptr_t owner, const std::string& reason) override;
  int UnblockShutdown(uintptr_t owner) override;
  int SetKeepAwake(bool on, bool display, const std::string& reason) override;
  int HoldInhibitor(uintptr_t owner, const std::string& what, InhibitMode mode,
                    const std::string& reason) override;
  int ReleaseInhibitor(uintptr_t owner) override;

 private:
  std::mutex m_;
  std::map<uintptr_t, std::unique_ptr<HeldChild>> blockers_;
  std::map<uintptr_t, std::unique_ptr<HeldChild>> inhibitors_;
  std::unique_ptr<HeldChild> keep_awake_;
  int keep_awake_holders_ = 0;  // "on" calls not yet matched by "off"
};

// Records every call as one line of text ("perform poweroff force",
// "block 7 Backup running", "unblock 7", "keepawake on sleep:idle reason",
// "keepawake off ", "inhibit 7 shutdown:sleep delay reason", "release 7")
// and answers with `Result`.
class FakePower : public Power {
 public:
  std::vector<std::string> Calls;
  int Result = 0;
  PowerCapabilities Caps{true, false};
  bool HasCaps = true;

  int Perform(PowerAction action, bool force) override;
  bool Capabilities(PowerCapabilities* caps) const override;
  int BlockShutdown(uintptr_t owner, const std::string& reason) override;
  int UnblockShutdown(uintptr_t owner) override;
  int SetKeepAwake(bool on, bool display, const std::string& reason) override;
  int HoldInhibitor(uintptr_t owner, const std::string& what, InhibitMode mode,
                    const std::string& reason) override;
  int ReleaseInhibitor(uintptr_t owner) override;
};

// Keeps the machine awake while it exists: a run takes one at its start and
// lets it go at its end, however it ends. A lock that could not be taken
// (Result() not 0) is not released.
class ScopedKeepAwake {
 public:
  ScopedKeepAwake(bool display, const std::string& reason);
  ~ScopedKeepAwake();
  ScopedKeepAwake(const ScopedKeepAwake&) = delete;
  ScopedKeepAwake& operator=(const ScopedKeepAwake&) = delete;

  // 0 when the lock is held, else the Windows error code of the attempt.
  int Result() const { return result_; }

 private:
  int result_;
};

// The inhibitor kinds ("what") of systemd-inhibit for a keep-awake lock:
// "sleep", or "sleep:idle" when the display has to stay on as well.
const char* KeepAwakeWhat(bool display);

// The text of an action as the fake records it and the commands name it
// ("poweroff", "reboot", "suspend", "hibernate", "logoff", "lock",
// "hybrid-sleep").
const char* PowerActionName(PowerAction action);

// Reads the capabilities from the text of /sys/power/state and of
// /sys/power/disk ("" when that file is missing).
PowerCapabilities ParsePowerCapabilities(const std::string& state_text,
                                         const std::string& disk_text);

// The command line that performs `action` for the session `session_id`
// ("" = the caller's session): systemctl for the machine, loginctl for the
// session.
std::vector<std::string> PowerCommand(PowerAction action, bool force,
                                      const std::string& session_id);

}  // namespace sv
