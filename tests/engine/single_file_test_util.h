// Helpers of the single-file format tests: running workers, running the
// standard tools the tests check our files with, and source patterns.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/copy_thread.h"
#include "tests/support/test_support.h"

namespace sv::test {

// Starts the worker and waits for it; the result word.
inline int Run(TCopyThread& w) {
  w.Start();
  w.WaitFor();
  return w.ErrorCode();
}

inline bool HaveTool(const char* path) { return access(path, X_OK) == 0; }

// Runs a shell command line; its exit status (-1 when it did not run).
inline int Sh(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline std::string Quote(const std::string& s) { return ShellQuote(s); }

// Bytes that compress, with some variation.
inline std::string Pattern(size_t size, unsigned seed = 1) {
  std::string s(size, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>((i % 61 < 40) ? 'a' + (i % 23) : (x >> 16) & 0xFF);
  }
  return s;
}

// Files in a folder whose names end with `suffix` (leftover temporary files).
inline int CountFilesEnding(const std::filesystem::path& dir, const std::string& suffix) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
  }
  return n;
}

}  // namespace sv::test
