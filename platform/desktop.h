// Desktop integration reached through the freedesktop tools: opening a
// document, folder or URL with the user's preferred program (xdg-open),
// making a program the default for a MIME type (xdg-mime), and telling the
// desktop that its menu entries changed. Tests install a FakeDesktop.
#pragma once

#include <string>
#include <vector>

namespace sv {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Opens a file, folder or URL with its default program. Returns 0 when
  // the opener accepted it, ERROR_FILE_NOT_FOUND for a missing file (or a
  // missing xdg-open), ERROR_NOT_SUPPORTED when no program handles it, or
  // another Windows error code.
  virtual int OpenDocument(const std::string& target) = 0;
  // Makes the desktop file `desktop_id` ("savrin-restore.desktop") the
  // default program of `mime_type`. Returns 0 or a Windows error code.
  virtual int SetDefaultApplication(const std::string& mime_type,
                                    const std::string& desktop_id) = 0;
  // Lets menus and file managers see desktop files written in
  // `applications_dir` (update-desktop-database where installed). Never
  // fails: a desktop without the tool picks the change up by itself.
  virtual void NotifyApplicationsChanged(const std::string& applications_dir) = 0;

  static Desktop& Current();
};

// Installs `fake` as Desktop::Current() for this object's lifetime.
class ScopedDesktop {
 public:
  explicit ScopedDesktop(Desktop& fake);
  ~ScopedDesktop();
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;

 private:
  Desktop* previous_;
};

// The real implementation: xdg-open, xdg-mime and update-desktop-database
// started through ProcessRunner::Current().
class XdgDesktop : public Desktop {
 public:
  int OpenDocument(const std::string& target) override;
  int SetDefaultApplication(const std::string& mime_type, const std::string& desktop_id) override;
  void NotifyApplicationsChanged(const std::string& applications_dir) override;
};

// Records each request ("open <target>", "default <mime> <id>",
// "notify <dir>") and answers with `Result`.
class FakeDesktop : public Desktop {
 public:
  std::vector<std::string> Calls;
  int Result = 0;

  int OpenDocument(const std::string& target) override;
  int SetDefaultApplication(const std::string& mime_type, const std::string& desktop_id) override;
  void NotifyApplicationsChanged(const std::string& applications_dir) override;
};

// Maps an exit status of xdg-open or xdg-mime to a Windows error code
// (0 success, 1 bad arguments, 2 missing file, 3 no tool, 4 action failed).
int XdgExitToWinError(int exit_code);

}  // namespace sv
