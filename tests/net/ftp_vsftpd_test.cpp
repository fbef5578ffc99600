// TExtFtp against vsftpd on loopback: an anonymous server that lists only
// with LIST, in the clear and with implicit TLS that insists on the data
// channels resuming the control channel's TLS session.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "foundation/date_time.h"
#include "tests/net/ftp_client_support.h"

namespace sv {
namespace {

using test::CountOf;
using test::PatternBytes;
using test::StreamText;

class VsftpdTest : public test::FtpServerFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(test::HaveVsftpd(), "vsftpd");
    FtpServerFixture::SetUp();
    // vsftpd refuses a writable anonymous root; uploads go below it.
    std::filesystem::create_directories(Root("pub"));
    std::filesystem::permissions(Root("pub"), std::filesystem::perms::all);
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
  }
  void Start(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(server_.StartVsftpd(tmp_.path(), root_, extra)) << "vsftpd did not start";
  }
  void StartImplicitTls() { StartTls(true); }
  // TLS on the control and every data channel, session reuse required;
  // implicit or explicit (AUTH TLS).
  void StartTls(bool implicit, const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(cert_.Make(tmp_.path())) << "openssl could not make a certificate";
    std::vector<std::string> lines = {
        "ssl_enable=YES", implicit ? "implicit_ssl=YES" : "implicit_ssl=NO",
        "rsa_cert_file=" + cert_.Cert, "rsa_private_key_file=" + cert_.Key, "allow_anon_ssl=YES",
        "force_anon_logins_ssl=YES", "force_anon_data_ssl=YES", "require_ssl_reuse=YES",
        "ssl_ciphers=HIGH"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    Start(lines);
  }
  // Upload, list, time stamps, download, rename and delete in "pub".
  void RoundTrip(TExtFtp& ftp) {
    ASSERT_TRUE(ftp.ChangeToDir("pub")) << ftp.IndyError();
    // Without chroot vsftpd names folders by their full path.
    const std::string home = ftp.RemoteDir();
    EXPECT_EQ(ftp.CurrentDir(), home + "/pub");
    const std::string data = PatternBytes(250000);
    TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(ftp.Flush(upload, "file one.bin", false), 0) << ftp.IndyError();
    EXPECT_EQ(test::ReadFile(Root("pub/file one.bin")), data);

    const TDateTime when = EncodeDateTime(2020, 3, 1, 12, 0, 0, 0);
    ASSERT_TRUE(ftp.SetTimeStamp("file one.bin", when, false)) << ftp.IndyError();
    ASSERT_TRUE(ftp.GetFileList()) << ftp.IndyError();
    EXPECT_EQ(ftp.GetSize("file one.bin"), 250000);
    EXPECT_EQ(ftp.CheckTimeStamp("file one.bin", when, 0, false), 2);

    TMemoryStream download;
    ASSERT_EQ(ftp.Fill("file one.bin", download), 0) << ftp.IndyError();
    EXPECT_EQ(StreamText(download), data);

    ASSERT_TRUE(ftp.RenameFile("file one.bin", "file two.bin", true)) << ftp.IndyError();
    EXPECT_TRUE(Exists("pub/file two.bin"));
    ASSERT_TRUE(ftp.GetFileList());
    EXPECT_EQ(ftp.DeleteExistingFile("file two.bin"), 1);
    EXPECT_FALSE(Exists("pub/file two.bin"));

    ASSERT_TRUE(ftp.ForceDir("a/b"));
    EXPECT_EQ(ftp.CurrentDir(), home + "/pub/a/b");
    ASSERT_TRUE(ftp.ForceDirUp());
    int files = 0;
    ASSERT_TRUE(ftp.DeleteTree("a", true, files));
    EXPECT_FALSE(Exists("pub/a"));
  }
  test::TTestCertificate cert_;
};

TEST_F(VsftpdTest, AnonymousListOnlyServer) {
  Start();
  auto ftp = MakeClient(false, "anonymous", "");
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  EXPECT_FALSE(ftp->CanUseMLSD());
  EXPECT_EQ(ftp->Encoding(), fe8Bit);  // no UTF8 in its FEAT list
  RoundTrip(*ftp);
  EXPECT_NE(Log().find("Sent: LIST"), std::string::npos);
}

TEST_F(VsftpdTest, ReconnectGoesBackIntoTheFolder) {
  Start();
  auto ftp = MakeClient(false, "anonymous", "");
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("pub/deep"));
  ftp->Disconnect();  // as if the server had dropped it
  TMemoryStream upload(std::vector<uint8_t>(5000, 'r'));
  ASSERT_EQ(ftp->Flush(upload, "after.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("pub/deep/after.bin"));
  EXPECT_EQ(ftp->CurrentDir(), ftp->RemoteDir() + "/pub/deep");
}

TEST_F(VsftpdTest, ImplicitTlsWithSessionReuse) {
  StartImplicitTls();
  auto ftp = MakeClient(true, "anonymous", "");
  ftp->Port = server_.Port();
  ftp->SetSecureTransfer(3);
  ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError();
  EXPECT_EQ(ftp->TlsUse(), tuImplicit);
  RoundTrip(*ftp);
  // vsftpd refuses every data channel that does not resume the session; a
  // TLS 1.3 ticket is good for one resumption only, so many small uploads
  // in a row need the tickets of the earlier data channels.
  for (int i = 0; i < 8; ++i) {
    TMemoryStream small(std::vector<uint8_t>(static_cast<size_t>(i), 's'));
    ASSERT_EQ(ftp->Flush(small, "small" + std::to_string(i), false), 0) << ftp->IndyError();
  }
  EXPECT_TRUE(ftp->DataSessionReused());
  EXPECT_EQ(Log().find("Recv: 522"), std::string::npos);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
}

TEST_F(VsftpdTest, RequiredTlsIsNeverDroppedSilently) {
  Start();
  // A client that cannot use TLS and a task that requires it: no connection
  // in the clear (the password would go out unprotected).
  auto ftp = MakeClient(false, "anonymous", "");
  ftp->SetSecureTransfer(2);
  EXPECT_FALSE(ftp->DoConnect(1, false));
  EXPECT_NE(ftp->IndyError().find("TLS"), std::string::npos);
  // "If available" against a server without TLS goes on in the clear.
  auto maybe = MakeClient(true, "anonymous", "");
  maybe->SetSecureTransfer(1);
  ASSERT_TRUE(maybe->DoConnect(1, false)) << maybe->IndyError();
  EXPECT_EQ(maybe->DataProtection(), dpClear);
  ASSERT_TRUE(maybe->ChangeToDir("pub"));
  TMemoryStream upload(std::vector<uint8_t>(100, 'c'));
  EXPECT_EQ(maybe->Flush(upload, "clear.bin", false), 0) << maybe->IndyError();
  EXPECT_TRUE(Exists("pub/clear.bin"));
}

TEST_F(VsftpdTest, EveryModeComesBackIntoTheFolderAfterTheServerHungUp) {
  // vsftpd closes a session that is idle for a second: the next transfer
  // reconnects, enters the folder again and goes on, in the
  // clear and with explicit or implicit TLS.
  struct Case {
    int secure_mode;
  } cases[] = {{0}, {2}, {3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secure_mode);
    server_.Stop();
    const std::vector<std::string> idle = {"idle_session_timeout=1"};
    if (c.secure_mode == 0) Start(idle);
    else StartTls(c.secure_mode == 3, idle);
    auto ftp = MakeClient(c.secure_mode != 0, "anonymous", "");
    ftp->SetSecureTransfer(c.secure_mode);
    // Attempts to spare: a stall of a loaded machine may outlast the second.
    ASSERT_TRUE(ftp->DoConnect(3, false)) << ftp->IndyError();
    const std::string folder = "pub/mode" + std::to_string(c.secure_mode);
    ASSERT_TRUE(ftp->SetRemoteDir(folder)) << ftp->IndyError();
    const std::string data = PatternBytes(100000);
    // The server's idle time-out has run out and it has hung up: waited
    // for, not slept for, so that a stalled server cannot make the client
    // find it still connected.
    const auto idle_past = [this] { ASSERT_TRUE(test::WaitForServerHangUp(server_.Port())); };
    idle_past();
    TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(ftp->Flush(upload, "after idle.bin", false), 0) << ftp->IndyError();
    EXPECT_EQ(test::ReadFile(Root(folder + "/after idle.bin")), data);
    EXPECT_EQ(ftp->CurrentDir(), ftp->RemoteDir() + "/" + folder);
    TMemoryStream download;
    ASSERT_EQ(ftp->Fill("after idle.bin", download), 0) << ftp->IndyError();
    EXPECT_EQ(StreamText(download), data);
    idle_past();
    ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError();
    EXPECT_TRUE(ftp->RenameFile("after idle.bin", "renamed.bin", true)) << ftp->IndyError();
    ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError();
    EXPECT_EQ(ftp->DeleteExistingFile("renamed.bin"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(Root(folder)));
    // Two hang-ups: one found before the upload, one by the listing.
    EXPECT_GE(CountOf(Log(), "Connection to FTP server"), 3 * (1 + (&c - cases)));
    EXPECT_GE(CountOf(Log(), "Trying to reconnect"), 1);
    if (c.secure_mode != 0) {
      EXPECT_EQ(ftp->DataProtection(), dpPrivate);
      EXPECT_TRUE(ftp->DataSessionReused());
    }
    ftp->Disconnect();
  }
}

TEST_F(VsftpdTest, KeepAlivesOfAServerThatAnswersAfterTheTransfer) {
  // vsftpd reads commands only after a transfer: the NOOP replies come
  // after the transfer's own and must not be taken for later replies.
  Start({"anon_max_rate=65536"});
  const std::string data = PatternBytes(150000);
  test::WriteFile(Root("pub/long.bin"), data);
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload);
    auto ftp = MakeClient(false, "anonymous", "");
    ftp->SetUseKeepAlive(true);
    ftp->KeepAliveIdle = 300;
    ftp->KeepAliveInterval = 300;
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    ASSERT_TRUE(ftp->ChangeToDir("pub"));
    const int noops_before = CountOf(Log(), "Sent: NOOP");
    if (upload) {
      TMemoryStream source(std::vector<uint8_t>(data.begin(), data.end()));
      ASSERT_EQ(ftp->Flush(source, "up.bin", false), 0) << ftp->IndyError();
      EXPECT_EQ(test::ReadFile(Root("pub/up.bin")), data);
    } else {
      TMemoryStream download;
      ASSERT_EQ(ftp->Fill("long.bin", download), 0) << ftp->IndyError();
      EXPECT_EQ(StreamText(download), data);
    }
    EXPECT_GE(CountOf(Log(), "Sent: NOOP"), noops_before + 1);
    ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError();
    EXPECT_EQ(ftp->GetSize("long.bin"), 150000);
    EXPECT_EQ(ftp->CurrentDir(), ftp->RemoteDir() + "/pub");
    EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
    ftp->Disconnect();
  }
}

}  // namespace
}  // namespace sv
