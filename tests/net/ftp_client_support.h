// Shared set-up of the client tests against real loopback servers: a work
// folder with the server's root, the client's temporary folder and its
// protocol log, and a client configured for the server.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/stream.h"
#include "net/ext_ftp.h"
#include "tests/net/ftp_test_servers.h"
#include "tests/support/test_support.h"

namespace sv::test {

// Bytes that show a misplaced or truncated block: a counter pattern.
inline std::string PatternBytes(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  return s;
}

inline std::string StreamText(TMemoryStream& m) {
  return std::string(m.Bytes().begin(), m.Bytes().end());
}

inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class FtpServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path() / "root";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(tmp_.path() / "temp");
  }

  // The protocol log explains a failure best.
  void TearDown() override {
    if (HasFailure()) std::cout << "---- SvFtp.log ----\n" << Log() << "-------------------\n";
  }

  // A client for the running server. `tls`: made with certificate names, so
  // TLS can be used.
  std::unique_ptr<TExtFtp> MakeClient(bool tls, const std::string& user = "tester",
                                      const std::string& password = "secret") {
    std::unique_ptr<TExtFtp> f =
        tls ? std::make_unique<TExtFtp>(tmp_.path().string() + "/", "svmainroot.pem", "svmain.crt",
                                        "svmain.key", "TwelveOakTrees")
            : std::make_unique<TExtFtp>();
    f->Host = "127.0.0.1";
    f->Port = server_.Port();
    f->Username = user;
    f->SetPassword(password);
    // Generous: a loaded test machine must not turn slowness into faults.
    f->ConnectTimeout = 15000;
    f->ReadTimeout = 15000;
    f->ListenTimeout = 15000;
    f->SetTempDir((tmp_.path() / "temp").string());
    f->SetLogname(LogName());
    f->SetWriteLogFile(true);
    return f;
  }

  std::string LogName() const { return (tmp_.path() / "SvFtp.log").string(); }
  std::string Log() const {
    std::error_code ec;
    if (!std::filesystem::exists(LogName(), ec)) return std::string();
    return ReadFile(LogName());
  }
  std::filesystem::path Root(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ / relative;
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(root_ / relative); }

  TempDir tmp_;
  TTestFtpServer server_;
  std::filesystem::path root_;
};

}  // namespace sv::test
