// The run context of the tool tasks and its headless form.
#include "tools/tool_run_context.h"

#include "foundation/process_messages.h"

namespace sv {

// The default pump is the program-wide sv::ProcessMessages; window contexts can override it to
// keep their own windows alive.
void TToolRunContext::ProcessMessages() { sv::ProcessMessages(); }

// Creates its own headless interface and delegates. The base is built first from *ui while ui
// still owns the object, then the pointer moves into headless_, so the base's reference stays
// valid for the context's lifetime.
THeadlessToolContext::THeadlessToolContext()
    : THeadlessToolContext(std::make_unique<THeadlessRunInterface>()) {}

THeadlessToolContext::THeadlessToolContext(std::unique_ptr<THeadlessRunInterface> ui)
    : TToolRunContext(*ui), headless_(std::move(ui)) {}

THeadlessToolContext::~THeadlessToolContext() = default;

TPasswordAnswer THeadlessToolContext::AskPassword(const std::string& /*title*/,
                                                  const std::string& text, bool allow_skip,
                                                  std::string& password) {
  // Stored before answering, so a caller sees the question even when it was skipped or cancelled.
  LastPasswordPrompt = text;
  // The supplied password answers at most one prompt: once supplied_used_ is set, a repeat prompt
  // after a wrong password gets Skip or Cancel.
  if (!supplied_used_ && !SuppliedPassword.empty()) {
    supplied_used_ = true;
    password = SuppliedPassword;
    return paOK;
  }
  return allow_skip ? paSkip : paCancel;
}

}  // namespace sv
