// THeadlessRunInterface: answers as an unattended run must, and turns
// SIGINT and SIGTERM into a cancel of the run.
#include "backup/run/run_interface.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "foundation/string_utils.h"
#include "foundation/win_execute.h"

namespace sv {

namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_instances = 0;
struct sigaction g_old_int;
struct sigaction g_old_term;

extern "C" void OnCancelSignal(int) { g_signal = 1; }

}  // namespace

THeadlessRunInterface::THeadlessRunInterface() {
  PrintProgress = isatty(STDOUT_FILENO) != 0;
  if (g_instances++ == 0) {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_old_int);
    sigaction(SIGTERM, &action, &g_old_term);
  }
  watcher_ = std::thread([this] { WatchSignals(); });
}

// A cancel must reach every wait for an external program of the run, also
// one that starts after the signal (starting a program clears the cancel of
// the one before): so it is repeated for as long as the signal stands.
void THeadlessRunInterface::WatchSignals() {
  std::unique_lock<std::mutex> lock(watch_mutex_);
  while (!watch_end_) {
    watch_cv_.wait_for(lock, std::chrono::milliseconds(100));
    if (g_signal != 0) CancelExecute();
  }
}

THeadlessRunInterface::~THeadlessRunInterface() {
  {
    std::lock_guard<std::mutex> lock(watch_mutex_);
    watch_end_ = true;
  }
  watch_cv_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  if (--g_instances == 0) {
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
  }
}

bool THeadlessRunInterface::SignalReceived() { return g_signal != 0; }
void THeadlessRunInterface::RaiseCancelSignal() { g_signal = 1; }
void THeadlessRunInterface::ClearCancelSignal() { g_signal = 0; }

bool THeadlessRunInterface::Stopped() const { return stopped_ || g_signal != 0; }
bool THeadlessRunInterface::CancelAll() const { return g_signal != 0; }

void THeadlessRunInterface::SetPrompt(const std::string& hint, const std::string& text) {
  // Names reach the terminal escaped: no file name sends it control codes.
  if (PrintProgress) std::printf("%s %s\n", EscapeControlChars(text).c_str(), hint.c_str());
}

void THeadlessRunInterface::SetStatus(int /*line*/, const std::string& text) {
  if (PrintProgress) std::printf("  %s\n", EscapeControlChars(text).c_str());
}

bool THeadlessRunInterface::Confirm(const std::string& text) {
  LastQuestion = text;
  return false;
}

bool THeadlessRunInterface::RetryMedium(const std::string& text, bool& skipped) {
  LastQuestion = text;
  skipped = true;
  return false;
}

bool THeadlessRunInterface::InputPassword(const std::string& /*title*/, const std::string& text,
                                          std::string& /*password*/) {
  LastQuestion = text;
  return false;
}

void THeadlessRunInterface::ShowError(const std::string& text) {
  LastError = text;
  if (!PrintProgress) return;
  // The message's own line breaks stay; anything else is escaped.
  std::string shown;
  for (size_t start = 0;;) {
    const size_t br = text.find("\r\n", start);
    shown += EscapeControlChars(text.substr(start, br == std::string::npos ? std::string::npos : br - start));
    if (br == std::string::npos) break;
    shown += "\n";
    start = br + 2;
  }
  std::printf("%s\n", shown.c_str());
}

int THeadlessRunInterface::ShowResult(TResultStatus /*mode*/, const std::string& title, int /*wait*/,
                                      int code, const std::string& /*line2*/,
                                      const std::string& line1) {
  if (PrintProgress) std::printf("%s: %s\n", title.c_str(), EscapeControlChars(line1).c_str());
  return code;
}

}  // namespace sv
