// TProtocolLog: the protocol log of a network client ("SvFtp.log"): one
// line per command sent, reply line received, status and error, each with
// the local date and time, appended to the file while the log is open.
//
// Secrets never reach the file: the argument of PASS, ACCT and AUTH is
// written as "***", and every text registered as a secret (the passwords of
// the connection) is replaced by "***" wherever it occurs in a line, so a
// server that echoes a password in a reply does not leak it either.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sv {

class TProtocolLog {
 public:
  TProtocolLog() = default;
  ~TProtocolLog();
  TProtocolLog(const TProtocolLog&) = delete;
  TProtocolLog& operator=(const TProtocolLog&) = delete;

  const std::string& FileName() const { return file_name_; }
  // A new name takes effect with the next Open.
  void SetFileName(const std::string& name) { file_name_ = name; }
  // Opens the file for appending (creating it); false when it cannot be.
  bool Open();
  void Close();
  bool Active() const { return file_ != nullptr; }

  // Texts replaced by "***" in every line; empty texts are ignored.
  void SetSecrets(std::vector<std::string> secrets) { secrets_ = std::move(secrets); }
  // Masks the registered secrets in `text`.
  std::string Mask(const std::string& text) const;

  void Sent(const std::string& command);
  void Received(const std::string& line);
  void Status(const std::string& text);
  void Error(const std::string& text);

 private:
  void Write(const char* kind, const std::string& text);
  std::string file_name_;
  std::FILE* file_ = nullptr;
  std::vector<std::string> secrets_;
};

// "PASS ***" for "PASS secret" (also ACCT and AUTH, any case); other
// commands unchanged.
std::string MaskCommand(const std::string& command);

}  // namespace sv
