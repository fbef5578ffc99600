// An aiosmtpd server on loopback (tests/net/smtp_test_server.py) for the
// mail sender's and the mail report's tests, and the reading of what it
// received through Python's email package (tests/net/mail_parse.py).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/net/ftp_test_servers.h"
#include "tests/support/test_support.h"

namespace sv::test {

// The user the server accepts.
inline constexpr const char* kSmtpUser = "tester";

struct TSmtpServerOptions {
  std::string Tls = "none";  // "none", "starttls", "implicit"
  std::string Mechanisms = "LOGIN,PLAIN,CRAM-MD5,CRAM-SHA1";
  std::string Password = "s3cret pässword";
  std::string Refuse;  // address answered with 550
};

// One received mail, as a mail program shows it.
struct TReceivedMail {
  std::map<std::string, std::string> Fields;  // subject, from_name, to, body, ...
  std::vector<std::string> Attachments;      // "name|type|encoding|content"
  std::string Envelope;                      // recipients, auth=, tls=
  std::string Raw;
  std::string operator[](const std::string& key) const {
    auto it = Fields.find(key);
    return it == Fields.end() ? std::string() : it->second;
  }
};

class TTestSmtpServer {
 public:
  bool Start(const std::filesystem::path& work, const TSmtpServerOptions& options) {
    out_ = work / "smtp-out";
    std::filesystem::create_directories(out_);
    std::vector<std::string> args = {"--out", out_.string(), "--tls", options.Tls, "--password",
                                     options.Password, "--mechanisms", options.Mechanisms};
    if (!options.Refuse.empty()) args.insert(args.end(), {"--refuse", options.Refuse});
    if (options.Tls != "none") {
      if (!cert_.Make(work)) return false;
      args.insert(args.end(), {"--cert", cert_.Cert, "--key", cert_.Key});
    }
    return server_.StartScript(work, "smtp_test_server.py", args);
  }
  uint16_t Port() const { return server_.Port(); }

  // The number of mails received so far.
  int Count() const {
    int n = 0;
    while (std::filesystem::exists(out_ / ("mail-" + std::to_string(n + 1) + ".eml"))) ++n;
    return n;
  }

  // Mail number n (from 1), parsed.
  TReceivedMail Mail(int n) const {
    TReceivedMail mail;
    const std::filesystem::path eml = out_ / ("mail-" + std::to_string(n) + ".eml");
    mail.Raw = ReadFile(eml);
    mail.Envelope = ReadFile(out_ / ("mail-" + std::to_string(n) + ".rcpt"));
    const std::string text =
        CommandOutput(std::string(kPython) + " " + ShellQuote(NetTestScript("mail_parse.py")) + " " +
                      ShellQuote(eml.string()));
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      if (key == "attachment") mail.Attachments.push_back(line.substr(eq + 1));
      else mail.Fields[key] = line.substr(eq + 1);
    }
    return mail;
  }

 private:
  TTestFtpServer server_;
  TTestCertificate cert_;
  std::filesystem::path out_;
};

}  // namespace sv::test
