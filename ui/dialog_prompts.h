// The questions of the core answered by the shared dialogs: a run started
// from a window installs these (ScopedDestinationPrompts and the like), so
// it asks the user where an unattended run takes its default answer.
#pragma once

#include "foundation/destinations.h"
#include "foundation/network_shares.h"
#include "foundation/win_execute.h"

namespace sv {

class TDialogDestinationPrompts : public DestinationPrompts {
 public:
  bool ConfirmRetry(const std::string& message) override;
  // At the mouse position.
  void ShowError(const std::string& message) override;
  bool QueryPassword(const std::string& caption, const std::string& prompt,
                     std::string& password) override;
};

class TDialogCredentialPrompt : public CredentialPrompt {
 public:
  bool AskCredentials(const std::string& remote_name, std::string& user,
                      std::string& password) override;
};

// Output in the text viewer's family: a custom message that closes itself
// after the delay, or a message that waits.
class TDialogOutputViewer : public OutputViewer {
 public:
  void ShowText(const std::string& title, const std::string& text, int delay) override;
  void ShowError(const std::string& title, const std::string& message) override;
};

}  // namespace sv
