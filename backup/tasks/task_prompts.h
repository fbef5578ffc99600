// The questions and messages of the task routines (checks, reader, writer).
// The task editor installs its dialogs; the default answers as an unattended
// run must: it shows nothing, answers no, chooses nothing, and keeps the
// last error text so the caller can log it.
#pragma once

#include <string>

#include "net/ftp_params.h"

namespace sv {

class TTaskPrompts {
 public:
  virtual ~TTaskPrompts() = default;
  // An error message.
  virtual void ShowError(const std::string& message) { LastError = message; }
  // A Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& /*question*/) { return false; }
  // An error with Yes and Cancel; true for Yes.
  virtual bool ConfirmError(const std::string& message) {
    LastError = message;
    return false;
  }
  // Skip/Retry while a medium is missing; true for Retry.
  virtual bool RetryMedium(const std::string& /*message*/) { return false; }
  // The folder picker; true with a chosen folder.
  virtual bool SelectFolder(const std::string& /*title*/, const std::string& /*start*/,
                            std::string& /*folder*/) {
    return false;
  }
  // The password prompt (no skip button); true with an entered password.
  virtual bool QueryPassword(const std::string& /*title*/, const std::string& /*text*/,
                             std::string& /*password*/) {
    return false;
  }
  // The FTP settings dialog (backup mode, first page); true when confirmed.
  virtual bool EditFtpParams(TFtpParams& /*params*/) { return false; }

  std::string LastError;
};

}  // namespace sv
