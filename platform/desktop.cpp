/*
 * Implements Desktop by running the freedesktop tools to completion and turning their exit
 * statuses into Windows error codes through XdgExitToWinError. Desktop::Current returns the
 * instance held in an atomic pointer that starts at a static XdgDesktop. ScopedDesktop swaps in
 * another instance and restores the previous one when destroyed, so nested scopes must end in
 * reverse order. FakeDesktop records each request as text and answers with its preset Result.
 */
#include "platform/desktop.h"

#include <atomic>
#include <cstdint>

#include "platform/process.h"
#include "platform/win_errors.h"

namespace sv {

int XdgDesktop::OpenDocument(const std::string& target) {
  if (target.empty()) return ERROR_INVALID_PARAMETER;
  uint32_t exit_code = 0;
  int rc = RunToCompletion({"xdg-open", target}, &exit_code);
  // A non-zero rc means the tool could not be run and is returned as it is; otherwise its exit
  // status is mapped, so exit 2 gives ERROR_FILE_NOT_FOUND.
  return rc != 0 ? rc : XdgExitToWinError(static_cast<int>(exit_code));
}

int XdgDesktop::SetDefaultApplication(const std::string& mime_type,
                                      const std::string& desktop_id) {
  uint32_t exit_code = 0;
  // xdg-mime takes the desktop id before the MIME type, the reverse of this method's parameter
  // order.
  int rc = RunToCompletion({"xdg-mime", "default", desktop_id, mime_type}, &exit_code);
  return rc != 0 ? rc : XdgExitToWinError(static_cast<int>(exit_code));
}

void XdgDesktop::NotifyApplicationsChanged(const std::string& applications_dir) {
  // Returns silently when no folder is given or the tool cannot be found, so callers see no error
  // on desktops without it.
  if (applications_dir.empty() ||
      ProcessRunner::Current().FindProgram("update-desktop-database").empty())
    return;
  uint32_t exit_code = 0;
  // A failed cache update only delays the menu; the entry itself is written.
  RunToCompletion({"update-desktop-database", applications_dir}, &exit_code);
}

namespace {

XdgDesktop g_real;
std::atomic<Desktop*> g_current{&g_real};

}  // namespace

Desktop& Desktop::Current() { return *g_current.load(); }

ScopedDesktop::ScopedDesktop(Desktop& fake) : previous_(g_current.exchange(&fake)) {}
ScopedDesktop::~ScopedDesktop() { g_current.store(previous_); }

int FakeDesktop::OpenDocument(const std::string& target) {
  Calls.push_back("open " + target);
  return Result;
}

int FakeDesktop::SetDefaultApplication(const std::string& mime_type,
                                       const std::string& desktop_id) {
  Calls.push_back("default " + mime_type + " " + desktop_id);
  return Result;
}

void FakeDesktop::NotifyApplicationsChanged(const std::string& applications_dir) {
  Calls.push_back("notify " + applications_dir);
}

int XdgExitToWinError(int exit_code) {
  switch (exit_code) {
    case 0: return 0;
    case 1: return ERROR_INVALID_PARAMETER;
    case 2: return ERROR_FILE_NOT_FOUND;
    case 3:
    case 4: return ERROR_NOT_SUPPORTED;
    // Any other status, including a negative one, becomes ERROR_INVALID_FUNCTION.
    default: return ERROR_INVALID_FUNCTION;
  }
}

}  // namespace sv
