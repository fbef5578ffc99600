// Dialog answers passed over to the window thread.
#include "main/windows/gui_thread_prompts.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace sv {

namespace {

// Runs `f` on the thread of `gui` and waits for it.
template <class F>
void OnGui(QObject& gui, F f) {
  // Already on the window thread, f runs directly, because a blocking queued call to an object of
  // the same thread would wait on itself.
  if (QThread::currentThread() == gui.thread()) {
    f();
    return;
  }
  // The call returns only after f has run on the window thread, so the locals that the lambdas
  // capture by reference are still alive while f uses them.
  QMetaObject::invokeMethod(&gui, f, Qt::BlockingQueuedConnection);
}

}  // namespace

void TGuiThreadTaskPrompts::ShowError(const std::string& message) {
  OnGui(gui_, [&] { inner_.ShowError(message); });
  // LastError is copied from the wrapped prompts after the answer, on the calling thread.
  LastError = inner_.LastError;
}

bool TGuiThreadTaskPrompts::Confirm(const std::string& question) {
  bool r = false;
  // r is written on the window thread and read here only after the blocking call has returned.
  OnGui(gui_, [&] { r = inner_.Confirm(question); });
  return r;
}

bool TGuiThreadTaskPrompts::ConfirmError(const std::string& message) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.ConfirmError(message); });
  LastError = inner_.LastError;
  return r;
}

bool TGuiThreadTaskPrompts::RetryMedium(const std::string& message) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.RetryMedium(message); });
  return r;
}

bool TGuiThreadTaskPrompts::SelectFolder(const std::string& title, const std::string& start,
                                         std::string& folder) {
  bool r = false;
  // folder is changed in place by the wrapped prompt and reaches the caller through the same
  // reference.
  OnGui(gui_, [&] { r = inner_.SelectFolder(title, start, folder); });
  return r;
}

bool TGuiThreadTaskPrompts::QueryPassword(const std::string& title, const std::string& text,
                                          std::string& password) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.QueryPassword(title, text, password); });
  return r;
}

bool TGuiThreadTaskPrompts::EditFtpParams(TFtpParams& params) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.EditFtpParams(params); });
  return r;
}

bool TGuiThreadDestinationPrompts::ConfirmRetry(const std::string& message) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.ConfirmRetry(message); });
  return r;
}

void TGuiThreadDestinationPrompts::ShowError(const std::string& message) {
  OnGui(gui_, [&] { inner_.ShowError(message); });
}

bool TGuiThreadDestinationPrompts::QueryPassword(const std::string& caption,
                                                 const std::string& prompt, std::string& password) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.QueryPassword(caption, prompt, password); });
  return r;
}

bool TGuiThreadCredentialPrompt::AskCredentials(const std::string& remote_name, std::string& user,
                                                std::string& password) {
  bool r = false;
  OnGui(gui_, [&] { r = inner_.AskCredentials(remote_name, user, password); });
  return r;
}

void TGuiThreadOutputViewer::ShowText(const std::string& title, const std::string& text, int delay) {
  OnGui(gui_, [&] { inner_.ShowText(title, text, delay); });
}

void TGuiThreadOutputViewer::ShowError(const std::string& title, const std::string& message) {
  OnGui(gui_, [&] { inner_.ShowError(title, message); });
}

}  // namespace sv
