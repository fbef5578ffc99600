/*
 * Start records each spec, asks the test's handler for an outcome and, unless that outcome carries
 * a start error, returns a FakeChild built from it. Whether the child has already ended or hangs
 * until Terminate is fixed when it is made, and its exit code comes from the outcome, from a
 * scripted signal or from a kill. FindProgram resolves names without touching the disk.
 */
#include "platform/fake_process_runner.h"

#include <algorithm>

namespace sv {
namespace {

class FakeChild : public ChildProcess {
 public:
  explicit FakeChild(FakeOutcome outcome) : outcome_(std::move(outcome)) {
    output_ = outcome_.Output;
    ended_ = !outcome_.Hangs;
  }
  int Pid() const override { return 4242; }
  bool Wait(int) override { return ended_; }
  int GetExitCode(uint32_t* code) override {
    // Follows the shell convention for processes ended by a signal: a kill reports 128 + 9 = 137,
    // and a scripted signal 15 reports 143.
    if (!ended_) {
      *code = kStillActive;
    } else if (killed_) {
      *code = 128 + 9;
    } else if (outcome_.Signal != 0) {
      *code = 128u + static_cast<uint32_t>(outcome_.Signal);
    } else {
      *code = outcome_.ExitCode;
    }
    return 0;
  }
  int TermSignal() const override {
    if (killed_) return 9;
    return ended_ ? outcome_.Signal : 0;
  }
  std::string TakeOutput() override {
    std::string out;
    // The output can be taken only once; a second call returns an empty string.
    out.swap(output_);
    return out;
  }
  int Terminate() override {
    // Only a child that is still running counts as killed; terminating one that has already ended
    // keeps its scripted exit code.
    if (!ended_) killed_ = true;
    ended_ = true;
    return 0;
  }

 private:
  FakeOutcome outcome_;
  std::string output_;
  bool ended_ = true;
  bool killed_ = false;
};

}  // namespace

int FakeProcessRunner::Start(const ProcessSpec& spec, std::unique_ptr<ChildProcess>* child) {
  child->reset();
  Calls.push_back(spec);
  FakeOutcome outcome = handler_ ? handler_(spec) : FakeOutcome{};
  if (outcome.StartError != 0) return outcome.StartError;
  *child = std::make_unique<FakeChild>(std::move(outcome));
  return 0;
}

std::string FakeProcessRunner::FindProgram(const std::string& name) const {
  if (name.empty()) return {};
  // For a bare name rfind returns npos, and npos + 1 wraps to 0, so 'tar' and '/bin/tar' both give
  // the base 'tar'.
  const std::string base = name.substr(name.rfind('/') + 1);
  if (restrict_programs_ &&
      std::find(programs_.begin(), programs_.end(), base) == programs_.end())
    return {};
  // Paths that contain '/' come back unchanged, while bare names are placed under /usr/bin.
  return name.find('/') != std::string::npos ? name : "/usr/bin/" + name;
}

}  // namespace sv
