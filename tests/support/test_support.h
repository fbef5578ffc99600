// Helpers shared by all test suites: a temporary folder that removes itself,
// whole-file reads and writes, and the path of the fixture folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sv::test {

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

}  // namespace sv::test
