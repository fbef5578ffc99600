// The current snapshot service and the names that tie a snapshot to the
// process that made it.
#include "platform/snapshots.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>

namespace sv {

namespace {

// Built on first use and kept for the life of the process; Current falls back to it whenever no
// test service is installed.
SnapshotService& RealInstance() {
  static LinuxSnapshotService real;
  return real;
}

// Null means the real service; only ScopedSnapshotService sets and restores it.
std::atomic<SnapshotService*> g_current{nullptr};
// Counts the names this process makes, so that successive names of one process differ; the first
// name gets 1.
std::atomic<int> g_counter{0};

// Reads a leading decimal number and moves text past it. It returns false, leaving text as it was,
// when no digit starts text or the number overflows uint64. For "12-3" it stores 12 and leaves
// "-3".
bool ReadNumber(std::string_view& text, uint64_t* value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *value);
  if (ec != std::errc() || p == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(p - text.data()));
  return true;
}

}  // namespace

SnapshotService& SnapshotService::Current() {
  SnapshotService* s = g_current.load();
  return s ? *s : RealInstance();
}

// Swaps the given service in and remembers the one it replaced, so nested scopes unwind in reverse
// order.
ScopedSnapshotService::ScopedSnapshotService(SnapshotService& service)
    : previous_(g_current.exchange(&service)) {}
ScopedSnapshotService::~ScopedSnapshotService() { g_current.store(previous_); }

bool ProcessStartTicks(int64_t pid, uint64_t* ticks) {
  if (pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // The command name (field 2) may hold blanks and parentheses: count the
  // fields after its last ')'. Field 3 follows it; the start time is 22.
  const size_t close = text.rfind(')');
  // Example: for "7 (a) b) S 1 ...", rfind finds the ')' after b, so "S" is read as field 3.
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // After the loop, field holds field 22; a line with fewer fields fails.
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return false;
    // A process that has ended but was not yet reaped runs no more.
    if (i == 3 && (field == "Z" || field == "X" || field == "x")) return false;
  }
  return std::from_chars(field.data(), field.data() + field.size(), *ticks).ec == std::errc();
}

std::string NewSnapshotName() {
  const int64_t pid = getpid();
  uint64_t start = 0;
  // When /proc cannot be read, start stays 0 and the name is still made: pid 4100 then gives
  // "savrin-snapshot-4100-0-1".
  ProcessStartTicks(pid, &start);
  return std::string(kSnapshotNamePrefix) + std::to_string(pid) + "-" + std::to_string(start) +
         "-" + std::to_string(++g_counter);
}

// Accepts only the prefix, then three digit runs joined by single hyphens, then nothing more.
// "savrin-snapshot-12-345-2" gives pid 12 and start 345; the counter is checked but not returned.
bool ParseSnapshotName(std::string_view name, int64_t* pid, uint64_t* start_ticks) {
  if (name.substr(0, kSnapshotNamePrefix.size()) != kSnapshotNamePrefix) return false;
  name.remove_prefix(kSnapshotNamePrefix.size());
  uint64_t p = 0, start = 0, n = 0;
  if (!ReadNumber(name, &p) || name.empty() || name.front() != '-') return false;
  name.remove_prefix(1);
  if (!ReadNumber(name, &start) || name.empty() || name.front() != '-') return false;
  name.remove_prefix(1);
  if (!ReadNumber(name, &n) || !name.empty()) return false;
  *pid = static_cast<int64_t>(p);
  *start_ticks = start;
  return true;
}

bool IsSnapshotName(std::string_view name) {
  if (name == kSnapshotFolderName) return true;
  int64_t pid = 0;
  uint64_t start = 0;
  return ParseSnapshotName(name, &pid, &start);
}

bool IsStaleSnapshotName(std::string_view name) {
  int64_t pid = 0;
  uint64_t start = 0, now = 0;
  if (!ParseSnapshotName(name, &pid, &start)) return false;
  // Stale when the pid no longer runs (or is a zombie) or runs with another start time; a name
  // that does not parse is not stale, so other folders are left alone.
  return !ProcessStartTicks(pid, &now) || now != start;
}

}  // namespace sv
