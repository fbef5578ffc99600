// A child that lives exactly as long as this object: its standard input is a
// pipe whose writing end only we hold. Closing that end (the destructor) lets
// a child that reads to end-of-file ("cat") finish; if this process dies, the
// kernel closes the pipe and the child ends all the same. The power layer
// holds logind inhibitor locks this way: `systemd-inhibit ... cat`.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sv {

class HeldChild {
 public:
  HeldChild() = default;
  ~HeldChild();
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;

  // Starts argv (argv[0] looked up on PATH) with standard output and error
  // on /dev/null. Returns 0 or a Windows error code (ERROR_FILE_NOT_FOUND
  // when the program is missing). A running child is released first.
  int Start(const std::vector<std::string>& argv);
  // Closes the pipe and waits for the child. Returns 0, or a Windows error
  // code when it could not be waited for. Nothing to do when none runs.
  int Release();
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
  int pipe_fd_ = -1;
};

}  // namespace sv
