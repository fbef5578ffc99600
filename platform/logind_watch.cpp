/*
 * Turns lines of `gdbus monitor` output into LogindEvent values and runs that monitor as a child
 * process. Start launches the child and a thread running Run, which polls the child, splits its
 * output into lines and hands each parsed event to the handler; Stop sets stop_, terminates the
 * child under m_, joins the thread and drops the child.
 */
#include "platform/logind_watch.h"

#include <regex>
#include <vector>

#include "platform/process.h"

namespace sv {

bool ParseLogindMonitorLine(const std::string& line, LogindEvent* event) {
  static const std::regex kSignal(
      R"(org\.freedesktop\.login1\.Manager\.(PrepareForShutdown|PrepareForShutdownWithMetadata|PrepareForSleep) \((true|false)\b(.*)\))");
  std::smatch m;
  if (!std::regex_search(line, m, kSignal)) return false;
  LogindEvent e;
  // Both shutdown signals, with or without metadata, become kPrepareForShutdown.
  e.Signal = m[1].str() == "PrepareForSleep" ? LogindEvent::kPrepareForSleep
                                              : LogindEvent::kPrepareForShutdown;
  e.Start = m[2].str() == "true";
  static const std::regex kType(R"('type': <'([a-z-]+)'>)");
  const std::string rest = m[3].str();
  std::smatch t;
  // Type stays empty when the signal carries no 'type' entry.
  if (std::regex_search(rest, t, kType)) e.Type = t[1].str();
  *event = e;
  return true;
}

std::vector<std::string> LogindMonitorCommand() {
  return {"gdbus", "monitor", "--system", "--dest", "org.freedesktop.login1",
          "--object-path", "/org/freedesktop/login1"};
}

LogindWatch::~LogindWatch() { Stop(); }

int LogindWatch::Start(Handler handler) {
  Stop();
  ProcessSpec spec;
  spec.Args = LogindMonitorCommand();
  spec.Program = spec.Args[0];
  spec.CaptureOutput = true;
  spec.Input = ChildInput::Null;
  std::unique_ptr<ChildProcess> child;
  if (int rc = ProcessRunner::Current().Start(spec, &child)) return rc;
  handler_ = std::move(handler);
  {
    std::lock_guard<std::mutex> lock(m_);
    child_ = std::move(child);
  }
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void LogindWatch::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (child_) child_->Terminate();
  }
  thread_.join();
  std::lock_guard<std::mutex> lock(m_);
  child_.reset();
}

void LogindWatch::Run() {
  std::string pending;
  for (;;) {
    bool ended = false;
    std::string out;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (!child_) return;
      // Waits briefly, not at all once stop_ is set, with the lock held through the wait; output
      // read together with an end is still handled before returning.
      ended = child_->Wait(stop_ ? 0 : 200);
      out = child_->TakeOutput();
    }
    pending += out;
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      LogindEvent e;
      // A partial line stays in pending until its newline arrives; once stop_ is set no event
      // reaches the handler.
      if (!stop_ && handler_ && ParseLogindMonitorLine(line, &e)) handler_(e);
    }
    if (ended || stop_) return;
  }
}

}  // namespace sv
