// TToolRunContext: what a run of a tool task (verify, restore, clean-up)
// asks of the program around it. Progress, the stop state, questions and
// the result window go through the backup run's TRunInterface; the run log
// is the backup run's writer TRunLog; the mail report its TRunMailReport.
// What the tools add: the password prompt with a Skip button, the program's
// exit state and the main window's progress line.
//
// A window front end derives its context from this class with the progress
// window as interface and its password dialog; THeadlessToolContext serves
// runs without a display and never blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "foundation/bu_consts.h"
#include "net/cert_info.h"

namespace sv {

// Answers of the tools' password prompt.
enum TPasswordAnswer { paOK, paCancel, paSkip };

class TFileTransferList;

// Modes of the confirmation list: what the listed entries are about to
// undergo, and which context-menu actions it offers.
enum TConfMode { cmRestore, cmRestoreZip, cmCleanupFiles, cmCleanUpDirs };
enum TContextMode { cmNone, cmView, cmAll };

// What the confirmation list shows besides the entries.
struct TConfirmRequest {
  TConfMode Mode = cmRestore;
  TContextMode Context = cmNone;
  std::string Title;      // usually the task file
  std::string Base;       // folder the entries' texts are relative to
  std::string DestText;   // "to: ..." line
  std::vector<std::string> Notes;  // mode, age, filter lines
  std::string CryptPwd;   // for viewing encrypted entries
  int KeyMode = 0;
  bool EmptyDirs = false;
  int Selected = 0;       // entries selected when the list opens
};

class TToolRunContext {
 public:
  // `ui` is borrowed and must outlive the context.
  explicit TToolRunContext(TRunInterface& ui) : ui_(ui) {}
  virtual ~TToolRunContext() = default;
  TToolRunContext(const TToolRunContext&) = delete;
  TToolRunContext& operator=(const TToolRunContext&) = delete;

  TRunInterface& Ui() const { return ui_; }

  // Asks for a password. `allow_skip` offers Skip (this file only) besides
  // Cancel (the whole run). paOK with `password` set (it may be empty).
  virtual TPasswordAnswer AskPassword(const std::string& title, const std::string& text,
                                      bool allow_skip, std::string& password) = 0;
  // An error message for the user (only interactive runs call it).
  virtual void ShowError(const std::string& text) { ui_.ShowError(text); }
  // An information message (only interactive runs call it).
  virtual void ShowInfo(const std::string& /*text*/) {}
  // The status window of a scan ("Scanning directories"); Close ends it.
  virtual void ShowStatusWindow(const std::string& /*title*/) {}
  virtual void CloseStatusWindow() {}
  // The confirmation list: the user selects in `list`; true to go on. Only
  // interactive runs ask; without a window the selection stands.
  virtual bool ConfirmFiles(const TConfirmRequest& /*request*/, TFileTransferList& /*list*/) {
    return true;
  }
  // Whether ConfirmFiles puts the list before a user. A run that must not
  // act unconfirmed (a clean-up asked to prompt) refuses when it cannot.
  virtual bool CanConfirm() const { return false; }
  // Whether the user trusts a server certificate that is new or not the
  // task's stored one. Without a window nobody can judge it: refused.
  virtual bool ConfirmCertificate(const TCerticateInfo& /*info*/) { return false; }
  // The main window's progress line (action, task name, percent).
  virtual void SetProgressInfo(const std::string& /*action*/, const std::string& /*task*/,
                               int /*percent*/) {}
  // Keeps windows alive while the run waits for a worker.
  virtual void ProcessMessages();

  // The program's exit state (0 success, 3 not found, 4 errors, 5 cancelled,
  // see main/command_jobs.h); a run sets it directly.
  int ExitState() const { return exit_state_; }
  void SetExitState(int state) { exit_state_ = state; }

  // The run log of the tool run; opened and closed by the run.
  TRunLog Log;
  // The mail report; null: no mail.
  TRunMailReport* Mail = nullptr;
  // The fingerprint of the certificate the user accepted during this run
  // (ConfirmCertificate); the window keeps it as the task's new pin.
  std::string AcceptedFingerprint;

 private:
  TRunInterface& ui_;
  int exit_state_ = 0;
};

// The context of a run without a display: progress to a terminal when one
// is attached, no to every question, and for a password it has no answer
// for Skip where the prompt offers it, else Cancel. SIGINT and SIGTERM stop
// the run (THeadlessRunInterface).
class THeadlessToolContext : public TToolRunContext {
 public:
  THeadlessToolContext();
  ~THeadlessToolContext() override;

  TPasswordAnswer AskPassword(const std::string& title, const std::string& text, bool allow_skip,
                              std::string& password) override;

  THeadlessRunInterface& Headless() { return *headless_; }

  // A password known before the run (from the caller); offered once for
  // the first prompt, so a wrong one is not tried again and again.
  std::string SuppliedPassword;
  // What the run asked, for the caller and for tests.
  std::string LastPasswordPrompt;

 private:
  explicit THeadlessToolContext(std::unique_ptr<THeadlessRunInterface> ui);
  std::unique_ptr<THeadlessRunInterface> headless_;
  bool supplied_used_ = false;
};

}  // namespace sv
