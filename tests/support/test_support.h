// Helpers shared by all test suites: a temporary folder that removes itself,
// whole-file reads and writes, and the path of the fixture folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/time_source.h"

namespace sv::test {

// The real clock moved to 12:00 (UTC) of a fixed day: it runs on at the real
// pace, so waits, time-outs and elapsed times behave as in a real run, while
// a test that reads today's date sees the same day from start to end, also
// when it runs across midnight. Install it with ScopedTimeSource.
class DayClock : public TimeSource {
 public:
  explicit DayClock(std::chrono::sys_days day = std::chrono::sys_days{
                        std::chrono::year{2024} / 6 / 15})
      : start_(day + std::chrono::hours{12}), steady_start_(std::chrono::steady_clock::now()) {}
  std::chrono::system_clock::time_point Now() const override {
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::steady_clock::now() - steady_start_);
  }
  uint64_t TickCount() const override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }

 private:
  std::chrono::system_clock::time_point start_;
  std::chrono::steady_clock::time_point steady_start_;
};

// A fresh folder below the system's temporary folder, removed with its
// contents (write bits restored first) when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / relative, as a string.
  std::string operator/(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Writes bytes to a file, creating its parent folders.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// Reads a whole file; fails the test when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// tests/data/<relative>.
std::filesystem::path DataPath(std::string_view relative);

// What a shell command line writes to its standard output (the standard
// tools that check our files: unzip, 7z, python3, stat); `exit_code` gets
// its exit status when given.
std::string CommandOutput(const std::string& command, int* exit_code = nullptr);
// The number of pages of a PDF file (its "/Type /Page" objects).
int PdfPageCount(const std::filesystem::path& file);
// A path quoted for the shell.
std::string ShellQuote(std::string_view text);
// The mount point that holds `path` (coreutils' stat), without trailing '/'
// except for the root.
std::string MountPointOf(const std::string& path);

}  // namespace sv::test
