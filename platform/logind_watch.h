// Announcements of systemd-logind that a program holding a delay inhibitor
// lock receives before the machine shuts down or sleeps (PrepareForShutdown,
// PrepareForSleep; newer logind also says which kind of shutdown). The
// watch follows them with `gdbus monitor` on the system bus, on a thread of
// its own, and hands each to a handler. Without gdbus or a system bus the
// watch does not start, and the caller goes on without the announcements.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace sv {

struct LogindEvent {
  enum Kind { kPrepareForShutdown, kPrepareForSleep } Signal = kPrepareForShutdown;
  bool Start = true;  // true before the action, false after (resume, cancel)
  // The kind of shutdown when logind names it ("reboot", "poweroff",
  // "halt", "kexec"); '' otherwise.
  std::string Type;
  bool operator==(const LogindEvent&) const = default;
};

// Reads one line of `gdbus monitor` output, e.g.
//   /org/freedesktop/login1: org.freedesktop.login1.Manager.PrepareForSleep (true,)
//   ... .Manager.PrepareForShutdownWithMetadata (true, {'type': <'reboot'>})
// False for every other line.
bool ParseLogindMonitorLine(const std::string& line, LogindEvent* event);

// The command that follows logind's manager object.
std::vector<std::string> LogindMonitorCommand();

class LogindWatch {
 public:
  using Handler = std::function<void(const LogindEvent&)>;

  LogindWatch() = default;
  ~LogindWatch();
  LogindWatch(const LogindWatch&) = delete;
  LogindWatch& operator=(const LogindWatch&) = delete;

  // Starts the monitor (through ProcessRunner::Current()); `handler` is
  // called on the watch's thread. 0, or the Windows code of the failed start
  // (ERROR_FILE_NOT_FOUND without gdbus). A running watch is stopped first.
  int Start(Handler handler);
  // Ends the monitor and the thread; nothing to do when none runs.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();

  Handler handler_;
  std::unique_ptr<ChildProcess> child_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;  // guards child_ between Stop and the thread
};

}  // namespace sv
