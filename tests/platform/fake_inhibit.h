// A systemd-inhibit of our own first on the PATH while the object lives:
// it appends "held <arguments>" to a record file when it takes its lock
// and "released" once its input is closed, which is how the real one is
// let go.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace sv::test {

class ScopedFakeInhibit {
 public:
  // `held_args`: the shell arguments the record names ("$1", "$1 $4").
  explicit ScopedFakeInhibit(const std::string& held_args) : record_(dir_ / "record") {
    WriteFile(dir_ / "bin/systemd-inhibit", "#!/bin/sh\necho \"held " + held_args + "\" >> '" +
                                                record_ + "'\ncat >/dev/null\necho released >> '" +
                                                record_ + "'\n");
    std::filesystem::permissions(dir_ / "bin/systemd-inhibit", std::filesystem::perms(0755));
    const char* old_path = std::getenv("PATH");
    saved_ = old_path ? old_path : "/usr/bin:/bin";
    setenv("PATH", (dir_ / "bin:" + saved_).c_str(), 1);
  }
  ~ScopedFakeInhibit() { setenv("PATH", saved_.c_str(), 1); }
  ScopedFakeInhibit(const ScopedFakeInhibit&) = delete;
  ScopedFakeInhibit& operator=(const ScopedFakeInhibit&) = delete;

  std::string Record() const { return ReadFile(record_); }
  // The holder writes its line once it runs: waits up to `tries` times
  // 10 ms for the record to reach `min_size` bytes.
  void WaitForRecord(uintmax_t min_size, int tries) const {
    const auto written = [this, min_size] {
      std::error_code ec;
      const auto size = std::filesystem::file_size(record_, ec);
      return !ec && size >= min_size;
    };
    for (int i = 0; i < tries && !written(); ++i) usleep(10000);
  }

 private:
  TempDir dir_;
  std::string record_;
  std::string saved_;
};

}  // namespace sv::test
