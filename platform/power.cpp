/*
 * Carries out logind power and session actions by running systemctl or loginctl to completion and
 * judging their exit code, and keeps inhibitor locks as held systemd-inhibit children. Those
 * children live in three places: a map of shutdown blockers per owner, a map of general inhibitors
 * per owner, and one shared keep-awake lock counted by its holders. One mutex guards all three,
 * while Perform and Capabilities take no lock. Power::Current returns the fake a ScopedPower
 * installed, else a function-local LogindPower, and FakePower records each call as text instead.
 */
#include "platform/power.h"

#include <sys/types.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/held_child.h"
#include "platform/process.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// A file that cannot be opened reads as an empty string, which Capabilities takes as the system
// not saying.
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Inhibitor locks of logind, held by a child that lives until released.
std::vector<std::string> InhibitCommand(const std::string& what, const std::string& reason,
                                        InhibitMode mode = InhibitMode::kBlock) {
  // The held command is cat, which runs until its input closes, and the lock lasts as long as it
  // runs; for example what "shutdown" and reason "Backup" give systemd-inhibit --what=shutdown
  // --who=Savrin --why=Backup --mode=block cat.
  return {"systemd-inhibit", "--what=" + what, "--who=Savrin", "--why=" + reason,
          mode == InhibitMode::kDelay ? "--mode=delay" : "--mode=block", "cat"};
}

}  // namespace

LogindPower::LogindPower() = default;
LogindPower::~LogindPower() = default;

int LogindPower::Perform(PowerAction action, bool force) {
  std::string session;
  // Log-off and lock need this process's session id; without one the request is refused before any
  // command starts.
  if (action == PowerAction::kLogOff || action == PowerAction::kLock) {
    session = SystemServices::Current().CurrentSessionId();
    if (session.empty()) return ERROR_NOT_SUPPORTED;
  }
  uint32_t code = 0;
  // rc covers failing to start or wait; code is the child's exit status, or 128 plus the signal
  // when it was killed, and any nonzero code becomes ERROR_ACCESS_DENIED.
  const int rc = RunToCompletion(PowerCommand(action, force, session), &code);
  if (rc != 0) return rc;
  // systemctl and loginctl exit with 1 for a request that was refused.
  return code == 0 ? 0 : ERROR_ACCESS_DENIED;
}

bool LogindPower::Capabilities(PowerCapabilities* caps) const {
  std::string state = ReadSmallFile("/sys/power/state");
  if (state.empty()) return false;
  *caps = ParsePowerCapabilities(state, ReadSmallFile("/sys/power/disk"));
  return true;
}

int LogindPower::BlockShutdown(uintptr_t owner, const std::string& reason) {
  std::lock_guard<std::mutex> lock(m_);
  auto child = std::make_unique<HeldChild>();
  int rc = child->Start(InhibitCommand("shutdown", reason));
  // A failed start returns before the map changes, so an earlier lock of this owner stays held.
  if (rc != 0) return rc;
  // The new lock is held before the old one of this owner goes.
  blockers_[owner] = std::move(child);
  return 0;
}

int LogindPower::UnblockShutdown(uintptr_t owner) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = blockers_.find(owner);
  if (it == blockers_.end()) return 0;
  // The entry is erased even when Release fails, so the owner then holds nothing and a repeated
  // call returns 0.
  int rc = it->second->Release();
  blockers_.erase(it);
  return rc;
}

int LogindPower::SetKeepAwake(bool on, bool display, const std::string& reason) {
  std::lock_guard<std::mutex> lock(m_);
  if (!on) {
    // The lock goes with the last of the holders that took it.
    if (!keep_awake_ || --keep_awake_holders_ > 0) return 0;
    int rc = keep_awake_->Release();
    keep_awake_.reset();
    return rc;
  }
  // A later "on" only adds a holder; its display and reason are ignored, so on(display) then on(no
  // display) keeps "sleep:idle" until two offs.
  if (keep_awake_) {
    ++keep_awake_holders_;
    return 0;
  }
  auto child = std::make_unique<HeldChild>();
  int rc = child->Start(InhibitCommand(KeepAwakeWhat(display), reason));
  // A failed start counts no holder, so the caller sends no matching "off".
  if (rc == 0) {
    keep_awake_ = std::move(child);
    keep_awake_holders_ = 1;
  }
  return rc;
}

int LogindPower::HoldInhibitor(uintptr_t owner, const std::string& what, InhibitMode mode,
                               const std::string& reason) {
  std::lock_guard<std::mutex> lock(m_);
  auto child = std::make_unique<HeldChild>();
  int rc = child->Start(InhibitCommand(what, reason, mode));
  if (rc != 0) return rc;
  inhibitors_[owner] = std::move(child);
  return 0;
}

int LogindPower::ReleaseInhibitor(uintptr_t owner) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = inhibitors_.find(owner);
  if (it == inhibitors_.end()) return 0;
  int rc = it->second->Release();
  inhibitors_.erase(it);
  return rc;
}

namespace {

Power& RealInstance() {
  static LogindPower real;
  return real;
}

// Null until a ScopedPower installs a fake; each ScopedPower keeps the pointer it replaced, so
// nested scopes restore in reverse order.
std::atomic<Power*> g_current{nullptr};

}  // namespace

Power& Power::Current() {
  Power* p = g_current.load();
  return p ? *p : RealInstance();
}

ScopedPower::ScopedPower(Power& fake) : previous_(g_current.exchange(&fake)) {}
ScopedPower::~ScopedPower() { g_current.store(previous_); }

const char* PowerActionName(PowerAction action) {
  switch (action) {
    case PowerAction::kPowerOff: return "poweroff";
    case PowerAction::kReboot: return "reboot";
    case PowerAction::kSuspend: return "suspend";
    case PowerAction::kHibernate: return "hibernate";
    case PowerAction::kLogOff: return "logoff";
    case PowerAction::kLock: return "lock";
    case PowerAction::kHybridSleep: return "hybrid-sleep";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

PowerCapabilities ParsePowerCapabilities(const std::string& state_text,
                                         const std::string& disk_text) {
  PowerCapabilities caps;
  std::istringstream words(state_text);
  std::string w;
  // The state text is split on whitespace: "freeze mem disk" sets both flags, and a disk text
  // containing "[disabled]" then clears hibernation again.
  while (words >> w) {
    if (w == "mem") caps.CanSuspend = true;
    if (w == "disk") caps.CanHibernate = true;
  }
  // "[disabled]" in /sys/power/disk: the kernel has no hibernation image
  // support configured (or lockdown forbids it).
  if (disk_text.find("[disabled]") != std::string::npos) caps.CanHibernate = false;
  return caps;
}

std::vector<std::string> PowerCommand(PowerAction action, bool force,
                                      const std::string& session_id) {
  std::vector<std::string> argv;
  switch (action) {
    case PowerAction::kLogOff:
      argv = {"loginctl", "terminate-session"};
      if (!session_id.empty()) argv.push_back(session_id);
      return argv;
    case PowerAction::kLock:
      argv = {"loginctl", "lock-session"};
      if (!session_id.empty()) argv.push_back(session_id);
      return argv;
    // The machine actions use their name as the systemctl verb and ignore the session id; kReboot
    // with force gives systemctl reboot --check-inhibitors=no.
    default:
      argv = {"systemctl", PowerActionName(action)};
      if (force) argv.push_back("--check-inhibitors=no");
      return argv;
  }
}

int FakePower::Perform(PowerAction action, bool force) {
  Calls.push_back(std::string("perform ") + PowerActionName(action) + (force ? " force" : ""));
  return Result;
}

bool FakePower::Capabilities(PowerCapabilities* caps) const {
  // Without capabilities the output is left untouched.
  if (HasCaps) *caps = Caps;
  return HasCaps;
}

int FakePower::BlockShutdown(uintptr_t owner, const std::string& reason) {
  Calls.push_back("block " + std::to_string(owner) + " " + reason);
  return Result;
}

int FakePower::UnblockShutdown(uintptr_t owner) {
  Calls.push_back("unblock " + std::to_string(owner));
  return Result;
}

int FakePower::SetKeepAwake(bool on, bool display, const std::string& reason) {
  Calls.push_back(std::string("keepawake ") +
                  (on ? std::string("on ") + KeepAwakeWhat(display) + " " : "off ") + reason);
  return Result;
}

int FakePower::HoldInhibitor(uintptr_t owner, const std::string& what, InhibitMode mode,
                             const std::string& reason) {
  Calls.push_back("inhibit " + std::to_string(owner) + " " + what +
                  (mode == InhibitMode::kDelay ? " delay " : " block ") + reason);
  return Result;
}

int FakePower::ReleaseInhibitor(uintptr_t owner) {
  Calls.push_back("release " + std::to_string(owner));
  return Result;
}

const char* KeepAwakeWhat(bool display) { return display ? "sleep:idle" : "sleep"; }

ScopedKeepAwake::ScopedKeepAwake(bool display, const std::string& reason)
    : result_(Power::Current().SetKeepAwake(true, display, reason)) {}

ScopedKeepAwake::~ScopedKeepAwake() {
  // The "off" carries no display or reason, as LogindPower uses neither to release.
  if (result_ == 0) Power::Current().SetKeepAwake(false, false, std::string());
}

}  // namespace sv
