// The dialog answers of a run that executes in a thread of its own: each
// question is put on the window thread, where the dialogs live, and the
// run waits for the answer. Every one forwards to the answer it wraps.
#pragma once

#include "backup/tasks/task_prompts.h"
#include "foundation/destinations.h"
#include "foundation/network_shares.h"
#include "foundation/win_execute.h"

class QObject;

namespace sv {

class TGuiThreadTaskPrompts : public TTaskPrompts {
 public:
  TGuiThreadTaskPrompts(TTaskPrompts& inner, QObject& gui) : inner_(inner), gui_(gui) {}
  void ShowError(const std::string& message) override;
  bool Confirm(const std::string& question) override;
  bool ConfirmError(const std::string& message) override;
  bool RetryMedium(const std::string& message) override;
  bool SelectFolder(const std::string& title, const std::string& start, std::string& folder) override;
  bool QueryPassword(const std::string& title, const std::string& text, std::string& password) override;
  bool EditFtpParams(TFtpParams& params) override;

 private:
  TTaskPrompts& inner_;
  QObject& gui_;
};

class TGuiThreadDestinationPrompts : public DestinationPrompts {
 public:
  TGuiThreadDestinationPrompts(DestinationPrompts& inner, QObject& gui) : inner_(inner), gui_(gui) {}
  bool ConfirmRetry(const std::string& message) override;
  void ShowError(const std::string& message) override;
  bool QueryPassword(const std::string& caption, const std::string& prompt,
                     std::string& password) override;

 private:
  DestinationPrompts& inner_;
  QObject& gui_;
};

class TGuiThreadCredentialPrompt : public CredentialPrompt {
 public:
  TGuiThreadCredentialPrompt(CredentialPrompt& inner, QObject& gui) : inner_(inner), gui_(gui) {}
  bool AskCredentials(const std::string& remote_name, std::string& user,
                      std::string& password) override;

 private:
  CredentialPrompt& inner_;
  QObject& gui_;
};

class TGuiThreadOutputViewer : public OutputViewer {
 public:
  TGuiThreadOutputViewer(OutputViewer& inner, QObject& gui) : inner_(inner), gui_(gui) {}
  void ShowText(const std::string& title, const std::string& text, int delay) override;
  void ShowError(const std::string& title, const std::string& message) override;

 private:
  OutputViewer& inner_;
  QObject& gui_;
};

}  // namespace sv
