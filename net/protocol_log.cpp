/*
 * Writes the protocol log lines to an append-only file and masks secrets: MaskCommand hides the
 * arguments of secret commands, then Mask replaces each registered secret in every line before it
 * is written.
 */
#include "net/protocol_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/date_time.h"
#include "foundation/string_utils.h"

namespace sv {

TProtocolLog::~TProtocolLog() { Close(); }

bool TProtocolLog::Open() {
  // Calling Open again while the file is open does nothing; an empty name never opens.
  if (file_) return true;
  if (file_name_.empty()) return false;
  // 0600: the log shows user names and server addresses.
  const int fd = ::open(file_name_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "a");
  // If fdopen fails, the descriptor is closed here, since no FILE owns it.
  if (!file_) ::close(fd);
  return file_ != nullptr;
}

void TProtocolLog::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

std::string TProtocolLog::Mask(const std::string& text) const {
  std::string out = text;
  for (const std::string& s : secrets_) {
    if (s.empty()) continue;
    // Secrets are replaced in the order they were registered, each wherever it occurs.
    out = ReplaceStr(out, s, "***");
  }
  return out;
}

std::string MaskCommand(const std::string& command) {
  static const char* kSecret[] = {"PASS", "ACCT", "AUTH"};
  for (const char* verb : kSecret) {
    const size_t n = std::char_traits<char>::length(verb);
    // Both a space right after the verb and text following it are required, so "PASS" alone or
    // "PASSWORD x" passes through unchanged.
    if (command.size() > n && command[n] == ' ' && StartsText(verb, command.substr(0, n)))
      return command.substr(0, n) + " ***";
  }
  return command;
}

void TProtocolLog::Write(const char* kind, const std::string& text) {
  if (!file_) return;
  const std::string line =
      FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()) + " " + kind + " " + Mask(text) + "\n";
  std::fputs(line.c_str(), file_);
  // Flushing after each line keeps the log complete up to the last line even if the program stops
  // abruptly.
  std::fflush(file_);
}

void TProtocolLog::Sent(const std::string& command) { Write("Sent:", MaskCommand(command)); }
void TProtocolLog::Received(const std::string& line) { Write("Recv:", line); }
void TProtocolLog::Status(const std::string& text) { Write("Stat:", text); }
void TProtocolLog::Error(const std::string& text) { Write("Err: ", text); }

}  // namespace sv
