// A ProcessRunner for tests: it starts nothing, records every spec it was
// asked to start and answers with an outcome the test scripts per call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace sv {

// How one fake child behaves.
struct FakeOutcome {
  int StartError = 0;      // non-zero: Start fails with this code
  uint32_t ExitCode = 0;   // what the child exits with
  int Signal = 0;          // non-zero: the child "dies" by this signal
  std::string Output;      // what it writes to its captured output
  bool Hangs = false;      // never ends until terminated
};

class FakeProcessRunner : public ProcessRunner {
 public:
  using Handler = std::function<FakeOutcome(const ProcessSpec&)>;

  // Without a handler every child exits with 0 and writes nothing.
  FakeProcessRunner() = default;
  explicit FakeProcessRunner(Handler handler) : handler_(std::move(handler)) {}

  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  // Limits the names FindProgram finds (as "/usr/bin/<name>") to these;
  // until called, every name is found.
  void SetPrograms(std::vector<std::string> names) {
    programs_ = std::move(names);
    restrict_programs_ = true;
  }

  int Start(const ProcessSpec& spec, std::unique_ptr<ChildProcess>* child) override;
  std::string FindProgram(const std::string& name) const override;

  // Every spec passed to Start, in order (failed starts included).
  std::vector<ProcessSpec> Calls;

 private:
  Handler handler_;
  std::vector<std::string> programs_;
  bool restrict_programs_ = false;
};

}  // namespace sv
