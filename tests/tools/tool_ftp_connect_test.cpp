// A tool run's connection to an FTPS server whose certificate is not the
// task's pin: the run's context is asked (unless the run is quiet), and
// the certificate it accepts is left for the window to keep.
#include "tests/net/ftp_client_support.h"
#include "tools/tool_ftp_connect.h"

namespace sv {
namespace {

class AskingContext : public THeadlessToolContext {
 public:
  bool ConfirmCertificate(const TCerticateInfo& info) override {
    ++asked;
    seen = info;
    return answer;
  }
  bool answer = false;
  int asked = 0;
  TCerticateInfo seen;
};

class ToolFtpConnectTest : public test::FtpServerFixture {};

TEST_F(ToolFtpConnectTest, NewCertificateIsPutToTheRunsUser) {
  SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
  SV_REQUIRE_PACKAGE(test::HavePyOpenSsl(), "python3-openssl");
  test::TTestCertificate cert;
  ASSERT_TRUE(cert.Make(tmp_.path()));
  ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, {"--cert", cert.Cert, "--key", cert.Key}));
  struct Case {
    const char* name;
    TInteraction mode;
    bool answer;
    int asked;
    bool connected;
  } cases[] = {
      {"accepted", iaPrompt, true, 1, true},
      {"refused", iaPrompt, false, 1, false},
      {"quiet run asks nobody", iaQuiet, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpParams par;
    InitFtpParams(par);
    par.Host = "127.0.0.1";
    par.Port = server_.Port();
    par.Username = "tester";
    par.Password = "secret";
    par.SecureMode = 2;
    par.CertVerify = 1;
    par.Directory = "backup";
    AskingContext ctx;
    ctx.answer = c.answer;
    std::string failure;
    auto ftp = ConnectToolFtp(ctx, par, c.mode, failure);
    EXPECT_EQ(ctx.asked, c.asked);
    EXPECT_EQ(ftp != nullptr, c.connected) << failure;
    if (c.connected) {
      EXPECT_EQ(ctx.AcceptedFingerprint, ctx.seen.Fingerprint);
      EXPECT_EQ(ctx.AcceptedFingerprint.size(), 47u);
      // The accepted certificate is the pin of the next run: no question.
      par.Fingerprint = ctx.AcceptedFingerprint;
      AskingContext next;
      std::string again;
      EXPECT_NE(ConnectToolFtp(next, par, iaQuiet, again), nullptr) << again;
      EXPECT_EQ(next.asked, 0);
    } else {
      EXPECT_EQ(ctx.AcceptedFingerprint, "");
      EXPECT_EQ(ctx.ExitState(), 3);
      EXPECT_NE(failure.find("Error verifying server certificate"), std::string::npos) << failure;
    }
  }
}

}  // namespace
}  // namespace sv
