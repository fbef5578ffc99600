// TExtFtp against pyftpdlib on loopback: MLSD and LIST-only servers, explicit
// TLS with a certificate made for the run, and the fault hooks of
// ftp_test_server.py (a dropped control connection, a 425 on the data
// channel, a stalled data channel).
#include <sys/stat.h>

#include <cstdlib>

#include "engine/copy_result.h"
#include "foundation/date_time.h"
#include "net/ftp_copy_threads.h"
#include "tests/net/ftp_client_support.h"

namespace sv {
namespace {

using test::CountOf;
using test::PatternBytes;
using test::StreamText;

// Fixture that skips when pyftpdlib is missing and starts the server with per-test options; tmp_,
// root_, server_, MakeClient, Root, Exists and Log come from the base fixture.
class PyftpdTest : public test::FtpServerFixture {
 protected:
  void SetUp() override {
    // Checked ahead of the base SetUp, so a machine without the package skips before any fixture
    // setup runs.
    SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
    FtpServerFixture::SetUp();
  }
  void Start(const std::vector<std::string>& options = {}) {
    // A fatal failure here returns from Start only; the test is already marked failed when it goes
    // on.
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, options)) << "pyftpdlib did not start";
  }
  // Starts with explicit TLS and a fresh self-signed certificate.
  void StartTls(std::vector<std::string> options = {}) {
    // Options arrive by value so the certificate flags can be appended without touching the
    // caller's list.
    SV_REQUIRE_PACKAGE(test::HavePyOpenSsl(), "python3-openssl");
    ASSERT_TRUE(cert_.Make(tmp_.path())) << "openssl could not make a certificate";
    options.insert(options.end(), {"--cert", cert_.Cert, "--key", cert_.Key});
    Start(options);
  }
  // Kept in the fixture so a test can read the certificate file again, as the fingerprint check
  // with openssl does.
  test::TTestCertificate cert_;
};

TEST_F(PyftpdTest, UploadListDownloadRenameDeleteWithMlsd) {
  Start();
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  // The default server offers MLSD, so listings use it; the list-only test below covers the other
  // way.
  EXPECT_TRUE(ftp->CanUseMLSD());
  EXPECT_EQ(ftp->RemoteDir(), "/");

  // Two missing levels are created and entered; ForceDirUp comes back.
  ASSERT_TRUE(ftp->ForceDir("backup/2020"));
  // Both levels were missing and are created and entered relative to "/", so two are counted;
  // ForceDirUp later undoes exactly these two.
  EXPECT_EQ(ftp->LevelsEntered(), 2);
  EXPECT_EQ(ftp->CurrentDir(), "/backup/2020");

  const std::string data = PatternBytes(300000);
  // A non-ASCII letter, a space and a percent sign, so the name must reach the disk byte for byte.
  const std::string name = "Report ä 100%.bin";
  TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
  ASSERT_EQ(ftp->Flush(upload, name, false), 0) << ftp->IndyError();
  EXPECT_EQ(test::ReadFile(Root("backup/2020/" + name)), data);

  ASSERT_TRUE(ftp->GetFileList());
  EXPECT_EQ(ftp->GetSize(name), 300000);
  // CheckSize answers false when the listed size equals the given one, so false here means the
  // sizes agree.
  EXPECT_FALSE(ftp->CheckSize(name, 300000));
  EXPECT_TRUE(ftp->FtpFileExists(name));
  EXPECT_FALSE(ftp->FtpFileExists("missing.bin"));

  // Remote times: set to a date of 2020 and compared within a tolerance.
  const TDateTime when = EncodeDateTime(2020, 1, 15, 10, 30, 0, 0);
  ASSERT_TRUE(ftp->SetTimeStamp(name, when, false)) << ftp->IndyError();
  struct stat st;
  ASSERT_EQ(::stat(Root("backup/2020/" + name).c_str(), &st), 0);
  // The file system keeps UTC epoch seconds, so the local 2020 time is turned into UTC before the
  // comparison.
  EXPECT_EQ(st.st_mtime, DateTimeToUnixTime(LocalToUtc(when)));
  ASSERT_TRUE(ftp->GetFileList());
  // 10.0 / 86400 is ten seconds in day units: 2 when the remote time matches within the tolerance
  // in seconds, 1 when the given time is 10 s later with tolerance 2, and 2 again when it is 10 s
  // earlier with tolerance 10.
  EXPECT_EQ(ftp->CheckTimeStamp(name, when, 2, false), 2);
  EXPECT_EQ(ftp->CheckTimeStamp(name, when + 10.0 / 86400, 2, false), 1);
  EXPECT_EQ(ftp->CheckTimeStamp(name, when - 10.0 / 86400, 10, false), 2);

  TMemoryStream download;
  ASSERT_EQ(ftp->Fill(name, download), 0) << ftp->IndyError();
  // After Fill the stream position is back at 0, so the caller can read the data at once.
  EXPECT_EQ(download.GetPosition(), 0);
  EXPECT_EQ(StreamText(download), data);

  ASSERT_TRUE(ftp->RenameFile(name, "renamed.bin", true)) << ftp->IndyError();
  EXPECT_TRUE(Exists("backup/2020/renamed.bin"));
  ASSERT_TRUE(ftp->GetFileList());
  // 0 for a name the server does not have, 1 when a file was deleted; the listing was refreshed
  // just before.
  EXPECT_EQ(ftp->DeleteExistingFile("not-there"), 0);
  EXPECT_EQ(ftp->DeleteExistingFile("renamed.bin"), 1);
  EXPECT_FALSE(Exists("backup/2020/renamed.bin"));

  ASSERT_TRUE(ftp->ForceDirUp());
  EXPECT_EQ(ftp->CurrentDir(), "/");

  test::WriteFile(Root("backup/old/a.txt"), "a");
  test::WriteFile(Root("backup/old/deep/b.txt"), "b");
  int files = 0;
  // files counts the removed files: a.txt and deep/b.txt give 2, and the folder itself is gone
  // afterwards.
  ASSERT_TRUE(ftp->DeleteTree("backup", true, files)) << ftp->IndyError();
  EXPECT_EQ(files, 2);
  EXPECT_FALSE(Exists("backup"));
  ftp->Disconnect();

  // The password never reaches the protocol log.
  const std::string log = Log();
  // The PASS argument is logged as ***, and the word secret must not appear anywhere in the log.
  EXPECT_NE(log.find("PASS ***"), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(PyftpdTest, ListOnlyServerGivesTimesByMdtm) {
  // A server with no MLSD: listings come from LIST and remote times from MDTM, which the log
  // checks below confirm.
  Start({"--list-only"});
  test::WriteFile(Root(".profile"), "hidden");
  test::WriteFile(Root("sub dir/x.txt"), "x");
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  EXPECT_FALSE(ftp->CanUseMLSD());
  const std::string data = PatternBytes(5000);
  TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
  ASSERT_EQ(ftp->Flush(upload, "list.bin", false), 0) << ftp->IndyError();
  const TDateTime when = EncodeDateTime(2020, 6, 1, 8, 0, 0, 0);
  ASSERT_TRUE(ftp->SetTimeStamp("list.bin", when, false)) << ftp->IndyError();

  ASSERT_TRUE(ftp->GetFileList());
  EXPECT_EQ(ftp->GetSize("list.bin"), 5000);
  EXPECT_EQ(ftp->GetSize(".profile"), 6);  // names with a dot are listed too
  TDirectoryList dirs;
  ASSERT_TRUE(ftp->GetDirList(dirs));
  // GetDirList keeps folders apart from files, so only "sub dir" is in it.
  ASSERT_EQ(dirs.Count(), 1);
  EXPECT_EQ(dirs.Names(0), "sub dir");
  EXPECT_EQ(ftp->CheckTimeStamp("list.bin", when, 0, false), 2);
  // The count goes into sub-folders: list.bin, .profile and sub dir/x.txt make 3.
  EXPECT_EQ(ftp->DirFiles(""), 3);
  const std::string log = Log();
  EXPECT_NE(log.find("Sent: LIST"), std::string::npos);
  EXPECT_NE(log.find("Sent: MDTM list.bin"), std::string::npos);
  EXPECT_EQ(log.find("MLSD"), std::string::npos);
}

TEST_F(PyftpdTest, ExplicitTlsProtectsControlAndData) {
  // The server refuses a plain logon; mode 2 asks for protected data as well, seen as PROT P and
  // dpPrivate.
  StartTls({"--tls-control-required"});
  auto ftp = MakeClient(true);
  ASSERT_TRUE(ftp->CanUseTls());
  ftp->SetSecureTransfer(2);
  ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError();
  EXPECT_EQ(ftp->TlsUse(), tuRequireExplicit);
  EXPECT_EQ(ftp->DataProtection(), dpPrivate);
  EXPECT_EQ(ftp->CertInfo().Version, 3);
  EXPECT_NE(ftp->CertInfo().Issuer.find("/CN=localhost"), std::string::npos);
  EXPECT_EQ(ftp->Fingerprint().size(), 47u);  // 16 bytes as "AB:" groups
  // The details as openssl tells them of the certificate made for the run.
  const std::string seen = tmp_ / "fingerprint.txt";
  // Asks openssl for the MD5 fingerprint of the same certificate; its output ends with "=" and the
  // colon-separated hex, which must equal the client's.
  ASSERT_EQ(std::system(("/usr/bin/openssl x509 -noout -fingerprint -md5 -in '" + cert_.Cert +
                         "' > '" + seen + "'").c_str()),
            0);
  EXPECT_NE(test::ReadFile(seen).find("=" + ftp->Fingerprint() + "\n"), std::string::npos)
      << test::ReadFile(seen);
  EXPECT_EQ(ftp->CertInfo().Fingerprint, ftp->Fingerprint());
  EXPECT_EQ(ftp->CertInfo().Server, ftp->ServerName());
  EXPECT_EQ(ftp->CertInfo().SerialNumber, 0);  // openssl's 20-byte serial needs more than 32 bits
  EXPECT_GT(ftp->CertInfo().ValidUntil, Now() + 1);  // made with "-days 2"
  EXPECT_LT(ftp->CertInfo().ValidUntil, Now() + 3);

  const std::string data = PatternBytes(70000);
  TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
  ASSERT_EQ(ftp->Flush(upload, "secure.bin", false), 0) << ftp->IndyError();
  TMemoryStream download;
  ASSERT_EQ(ftp->Fill("secure.bin", download), 0) << ftp->IndyError();
  EXPECT_EQ(StreamText(download), data);
  EXPECT_EQ(ftp->ServerName().rfind("ftps://127.0.0.1:", 0), 0u);
  const std::string log = Log();
  // The AUTH argument is masked in the log like a password.
  EXPECT_NE(log.find("Sent: AUTH ***"), std::string::npos);
  EXPECT_NE(log.find("Sent: PROT P"), std::string::npos);
}

TEST_F(PyftpdTest, CertificateIsJudgedBeforeThePasswordIsSent) {
  StartTls();
  std::string fingerprint;
  {
    // A probe connection in mode 1 learns the real fingerprint; the log is then removed so the
    // USER count below covers only the four cases.
    auto probe = MakeClient(true);
    probe->SetSecureTransfer(1);
    ASSERT_TRUE(probe->DoConnect(1, false)) << probe->IndyError();
    fingerprint = probe->Fingerprint();
    probe->Disconnect();
  }
  std::filesystem::remove(LogName());

  struct Case {
    int mode;
    std::string stored;
    bool confirm_assigned;
    bool expect;
  } cases[] = {
      {2, "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", false, false},
      {2, "", false, true},  // filled in below: the right one, in lower case
      {1, "", false, false},  // nobody to ask: not trusted
      {1, "", true, true},
  };
  // Taken by reference so the empty mode-2 row can be filled with the probe's fingerprint before
  // use.
  for (Case& c : cases) {
    if (c.mode == 2 && c.stored.empty()) {
      c.stored = fingerprint;
      for (char& ch : c.stored) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    auto ftp = MakeClient(true);
    ftp->SetSecureTransfer(2);
    ftp->VerifyPeerMode = c.mode;
    ftp->PeerFingerprint = c.stored;
    TCerticateInfo seen;
    if (c.confirm_assigned) {
      ftp->OnConfirmCert = [&seen](const TCerticateInfo& info) {
        seen = info;
        return true;
      };
    }
    EXPECT_EQ(ftp->DoConnect(1, true), c.expect) << c.mode << " " << c.stored;
    if (!c.expect) {
      // Each refusal reports the same certificate error text.
      EXPECT_EQ(ftp->IndyError(), "Reported error: Error verifying server certificate");
    }
    if (c.confirm_assigned) {
      // The handler is given the certificate the probe saw.
      EXPECT_EQ(seen.Fingerprint, fingerprint);
    }
    ftp->Disconnect();
  }
  // The refused connections ended before the logon.
  EXPECT_EQ(CountOf(Log(), "Sent: USER"), 2);
}

TEST_F(PyftpdTest, UploadIsRetriedAfterTheControlConnectionDrops) {
  // The server drops the control connection after the first STOR; Flush reconnects once, goes back
  // into /in, and the stored file still equals the source in full.
  Start({"--drop-after-stor", "1"});
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("in"));
  const std::string data = PatternBytes(200000);
  TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
  ASSERT_EQ(ftp->Flush(upload, "retry.bin", false), 0) << ftp->IndyError();
  EXPECT_EQ(test::ReadFile(Root("in/retry.bin")), data);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 1);
  // The reconnect leaves the client in the folder it was in, not at home.
  EXPECT_EQ(ftp->CurrentDir(), "/in");
}

TEST_F(PyftpdTest, Reply425EndsTheUploadWithoutRetry) {
  // A 425 on the data channel is final: one STOR, feDataConnection, no reconnect and no file on
  // the server.
  Start({"--reply-425", "5"});
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TMemoryStream upload(std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(ftp->Flush(upload, "refused.bin", false), feDataConnection);
  EXPECT_NE(ftp->IndyError().find("425"), std::string::npos);
  EXPECT_EQ(CountOf(Log(), "Sent: STOR"), 1);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
  EXPECT_FALSE(Exists("refused.bin"));
}

TEST_F(PyftpdTest, StalledDownloadIsRetriedWithoutPartialData) {
  // The first RETR stalls; the download must succeed on the retry without keeping bytes from the
  // stalled try.
  Start({"--stall-retr", "1"});
  const std::string data = PatternBytes(150000);
  test::WriteFile(Root("slow.bin"), data);
  auto ftp = MakeClient(false);
  // Only the data channel waits briefly: a slow reply on the control
  // channel of a loaded machine must not count as the stall.
  ftp->TransferTimeout = 1000;
  ftp->SetUseKeepAlive(true);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TMemoryStream download;
  download.WriteBuffer("head", 4);  // written from the stream's position on
  ASSERT_EQ(ftp->Fill("slow.bin", download), 0) << ftp->IndyError();
  // The retry writes from where the first try began, so only "head" and the full data are in the
  // stream.
  EXPECT_EQ(StreamText(download), "head" + data);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 1);
}

TEST_F(PyftpdTest, KeepAliveNoopsDuringALongTransfer) {
  // The throttled server makes each transfer last long enough for the keep-alive timings to send
  // at least one NOOP.
  Start({"--throttle", "65536"});
  const std::string data = PatternBytes(160000);
  test::WriteFile(Root("long.bin"), data);
  // Run once as a download and once as an upload, each on a fresh client.
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload);
    // The log is removed each round so the NOOP and reconnect counts belong to one direction only.
    std::filesystem::remove(LogName());
    auto ftp = MakeClient(false);
    ftp->SetUseKeepAlive(true);
    ftp->KeepAliveIdle = 300;
    ftp->KeepAliveInterval = 300;
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    if (upload) {
      TMemoryStream source(std::vector<uint8_t>(data.begin(), data.end()));
      ASSERT_EQ(ftp->Flush(source, "up.bin", false), 0) << ftp->IndyError();
      EXPECT_EQ(test::ReadFile(Root("up.bin")), data);
    } else {
      TMemoryStream download;
      ASSERT_EQ(ftp->Fill("long.bin", download), 0) << ftp->IndyError();
      EXPECT_EQ(StreamText(download), data);
    }
    EXPECT_GE(CountOf(Log(), "Sent: NOOP"), 1);
    // The NOOP replies were taken off the line: the next command gets its own.
    ASSERT_TRUE(ftp->GetFileList());
    // long.bin was written before the loop, so the size check holds in both rounds.
    EXPECT_EQ(ftp->GetSize("long.bin"), 160000);
    EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
    ftp->Disconnect();
  }
}

TEST_F(PyftpdTest, CancelledUploadEndsAfterTheTransfer) {
  Start();
  const std::string source = tmp_ / "big.bin";
  const std::string data = PatternBytes(130000);
  test::WriteFile(source, data);
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TWriteFtpThread w(*ftp, source, "/", "big.bin", nullptr, 0, 65536);
  // Cancelled before it could even begin: the transfer still runs to its
  // end (a half file on the server helps nobody), then the result is 128.
  w.CancelThread();
  w.Start();
  w.WaitFor();
  // The result joins the user-break code with the copy-step flag.
  EXPECT_EQ(w.ErrorCode(), crUserBreak | etCopy);
  // The running transfer was finished, not cut.
  EXPECT_EQ(test::ReadFile(Root("big.bin")), data);
}

TEST_F(PyftpdTest, MissingFileIsNotRetried) {
  Start();
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TMemoryStream none;
  // A 550 for RETR means the file is missing: Fill returns feRead at once, writes nothing into the
  // stream and does not reconnect.
  EXPECT_EQ(ftp->Fill("missing.bin", none), feRead);
  EXPECT_NE(ftp->IndyError().find("550"), std::string::npos);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
}

TEST_F(PyftpdTest, ActiveModeTransfers) {
  // The server connects to us; with TLS we are still the TLS client of
  // the data channel.
  StartTls();
  // Mode 0 keeps the data channel clear and mode 2 protects it, both against the same TLS server.
  for (int secure_mode : {0, 2}) {
    SCOPED_TRACE(secure_mode);
    std::filesystem::remove(LogName());
    auto ftp = MakeClient(true);
    ftp->SetSecureTransfer(secure_mode);
    // Active mode: the client sends PORT with its loopback address and never PASV.
    ftp->Passive = false;
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    EXPECT_EQ(ftp->DataProtection(), secure_mode ? dpPrivate : dpClear);
    const std::string data = PatternBytes(40000);
    // A distinct name per round keeps the second upload from overwriting the first.
    const std::string name = "active" + std::to_string(secure_mode) + ".bin";
    TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(ftp->Flush(upload, name, false), 0) << ftp->IndyError();
    EXPECT_EQ(test::ReadFile(Root(name)), data);
    TMemoryStream download;
    ASSERT_EQ(ftp->Fill(name, download), 0) << ftp->IndyError();
    EXPECT_EQ(StreamText(download), data);
    ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError();
    EXPECT_EQ(ftp->GetSize(name), 40000);
    EXPECT_NE(Log().find("Sent: PORT 127,0,0,1,"), std::string::npos);
    EXPECT_EQ(Log().find("Sent: PASV"), std::string::npos);
    ftp->Disconnect();
  }
}

TEST_F(PyftpdTest, Ipv6UsesTheExtendedDataPortCommands) {
  // The server listens on ::1 only; passive mode uses EPSV instead of PASV and active mode uses
  // EPRT with protocol 2 instead of PORT.
  Start({"--address", "::1"});
  struct Case {
    bool passive;
    std::string used, unused;
  } cases[] = {{true, "Sent: EPSV", "Sent: PASV"}, {false, "Sent: EPRT |2|::1|", "Sent: PORT"}};
  for (const Case& c : cases) {
    std::filesystem::remove(LogName());
    auto ftp = MakeClient(false);
    ftp->Host = "::1";
    ftp->SetUseIPv6(true);
    ftp->Passive = c.passive;
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    // The IPv6 host is bracketed in the URL so the colon before the port stays unambiguous.
    EXPECT_EQ(ftp->ServerName(), "ftp://[::1]:" + std::to_string(server_.Port()));
    const std::string data = PatternBytes(30000);
    TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(ftp->Flush(upload, "v6.bin", false), 0) << ftp->IndyError();
    TMemoryStream download;
    ASSERT_EQ(ftp->Fill("v6.bin", download), 0) << ftp->IndyError();
    EXPECT_EQ(StreamText(download), data);
    ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError();
    EXPECT_EQ(ftp->GetSize("v6.bin"), 30000);
    EXPECT_NE(Log().find(c.used), std::string::npos) << c.used;
    EXPECT_EQ(Log().find(c.unused), std::string::npos) << c.unused;
    ftp->Disconnect();
  }
}

TEST_F(PyftpdTest, ExtendedDataPortCommandsOverIpv4WhenAsked) {
  Start();
  struct Case {
    bool passive;
    std::string used, unused;
  } cases[] = {{true, "Sent: EPSV", "Sent: PASV"},
               {false, "Sent: EPRT |1|127.0.0.1|", "Sent: PORT"}};
  for (const Case& c : cases) {
    std::filesystem::remove(LogName());
    auto ftp = MakeClient(false);
    // UseExts asks for the extended commands on IPv4 too: EPSV, or EPRT with protocol 1 and
    // 127.0.0.1.
    ftp->UseExts = true;
    ftp->Passive = c.passive;
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    const std::string data = PatternBytes(20000);
    TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
    ASSERT_EQ(ftp->Flush(upload, "ext.bin", false), 0) << ftp->IndyError();
    EXPECT_EQ(test::ReadFile(Root("ext.bin")), data);
    EXPECT_NE(Log().find(c.used), std::string::npos) << c.used;
    EXPECT_EQ(Log().find(c.unused), std::string::npos) << c.unused;
    ftp->Disconnect();
  }
}

TEST_F(PyftpdTest, PasswordEchoedByTheServerIsMasked) {
  // The server repeats the password in its 530 reply; the client must mask it in IndyError,
  // LastResponseString and the log alike.
  Start({"--echo-password"});
  auto ftp = MakeClient(false, "tester", "Very$ecret7");
  EXPECT_FALSE(ftp->DoConnect(2, false));
  const std::string error = ftp->IndyError();
  EXPECT_NE(error.find("530"), std::string::npos);
  EXPECT_EQ(error.find("Very$ecret7"), std::string::npos);
  EXPECT_EQ(ftp->LastResponseString().find("Very$ecret7"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("530 Login with PASS *** rejected."), std::string::npos);
  EXPECT_EQ(log.find("Very$ecret7"), std::string::npos);
}

TEST_F(PyftpdTest, FailedFolderChangeNeverWritesElsewhere) {
  Start({"--drop-after-stor", "1"});
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("work"));
  EXPECT_EQ(ftp->CurrentDir(), "/work");
  // A plain refusal: the folder stays where it was.
  EXPECT_FALSE(ftp->ChangeToDir("no such folder"));
  EXPECT_EQ(ftp->CurrentDir(), "/work");
  // ChangeDirResponse keeps the server's reply to the refused change.
  EXPECT_EQ(ftp->ChangeDirResponse().substr(0, 3), "550");

  // The folder goes away while the connection breaks: the reconnect cannot
  // enter it again, and the upload must not land in the home folder.
  std::filesystem::remove_all(Root("work"));
  TMemoryStream upload(std::vector<uint8_t>(1000, 'u'));
  // The server drops the connection after this STOR; the reconnect cannot enter /work again, so
  // Flush returns feConnect instead of writing at home.
  EXPECT_EQ(ftp->Flush(upload, "lost.bin", false), feConnect);
  EXPECT_FALSE(Exists("lost.bin"));
  EXPECT_FALSE(Exists("work/lost.bin"));

  // Nor is a file of that name deleted in another folder.
  test::WriteFile(Root("lost.bin"), "keep me");
  // 0 means the sub-folder could not be entered, so nothing is deleted in any other folder.
  EXPECT_EQ(ftp->DeleteSubDirFile("work", "lost.bin"), 0);
  EXPECT_TRUE(Exists("lost.bin"));
}

TEST_F(PyftpdTest, FolderWalks) {
  Start();
  test::WriteFile(Root("keep/a/file.txt"), "x");
  std::filesystem::create_directories(Root("keep/empty1/empty2"));
  std::filesystem::create_directories(Root("keep/b/empty3"));
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  // Counts files below keep: only a/file.txt.
  EXPECT_EQ(ftp->DirFiles("keep"), 1);
  int dirs = 0;
  // Folders that become empty once their sub-folders go are removed too: b after empty3; keep
  // itself stays because a holds a file.
  ASSERT_TRUE(ftp->DeleteEmptyDirs("keep", false, dirs, nullptr));
  EXPECT_EQ(dirs, 4);  // empty1, empty2, empty3 and b
  EXPECT_TRUE(Exists("keep/a/file.txt"));
  EXPECT_FALSE(Exists("keep/empty1"));
  EXPECT_FALSE(Exists("keep/b"));
  // The walk returns to the folder it started in.
  EXPECT_EQ(ftp->CurrentDir(), "/");

  ASSERT_TRUE(ftp->ChangeToDir("keep"));
  // 2 when the file is not in the sub-folder, 1 after deleting it; either way the client is back
  // in /keep.
  EXPECT_EQ(ftp->DeleteSubDirFile("a", "none.txt"), 2);
  EXPECT_EQ(ftp->DeleteSubDirFile("a", "file.txt"), 1);
  EXPECT_EQ(ftp->CurrentDir(), "/keep");
  EXPECT_FALSE(Exists("keep/a/file.txt"));

  // An existing relative path of three levels counts three.
  std::filesystem::create_directories(Root("keep/x/y/z"));
  ASSERT_TRUE(ftp->ForceDir("x/y/z"));
  EXPECT_EQ(ftp->LevelsEntered(), 3);
  ASSERT_TRUE(ftp->ForceDirUp());
  EXPECT_EQ(ftp->CurrentDir(), "/keep");
  // An absolute path that does not exist is created and counts none.
  ASSERT_TRUE(ftp->ForceDir("/abs/new"));
  EXPECT_EQ(ftp->LevelsEntered(), 0);
  EXPECT_EQ(ftp->CurrentDir(), "/abs/new");
  // One level created and entered, counted as 1.
  EXPECT_EQ(ftp->ChangeToNewDir("made"), 1);
  EXPECT_EQ(ftp->CurrentDir(), "/abs/new/made");
  EXPECT_TRUE(Exists("abs/new/made"));
}

TEST_F(PyftpdTest, EscapedNamesAndCaseRoundTrip) {
  Start();
  auto ftp = MakeClient(false);
  // Characters listed here are escaped in remote names: the colon is stored as "%003A", and the
  // listing turns it back, so the caller only ever sees "a:b c.txt".
  ftp->ReplaceChars = ":";
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TMemoryStream upload(std::vector<uint8_t>(10, 'c'));
  ASSERT_EQ(ftp->Flush(upload, "a:b c.txt", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("a%003Ab c.txt"));
  ASSERT_TRUE(ftp->GetFileList());
  ASSERT_EQ(ftp->FileList().Count(), 1);
  EXPECT_EQ(ftp->FileList().Names(0), "a:b c.txt");
  EXPECT_EQ(ftp->GetSize("a:b c.txt"), 10);
  EXPECT_NE(Log().find("Sent: STOR a%003Ab c.txt"), std::string::npos);
}

TEST_F(PyftpdTest, BrokenAbsoluteFolderChangeDeletesNothingInTheHomeFolder) {
  // The connection breaks at the first CWD into "gone", which does not
  // exist: the client reconnects (into the home folder) and is refused.
  Start({"--drop-cwd", "gone"});
  test::WriteFile(Root("victim.txt"), "home copy");
  test::WriteFile(Root("work/victim.txt"), "work copy");
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("work"));
  // The change fails, yet CurrentDir stays /work, and the delete and upload below act there, not
  // in the home folder the reconnect landed in.
  EXPECT_FALSE(ftp->ChangeToDir("/gone"));
  EXPECT_EQ(ftp->CurrentDir(), "/work");
  // Whatever the caller does next happens in the folder it believes in.
  EXPECT_TRUE(ftp->DeleteFile("victim.txt", true)) << ftp->IndyError();
  EXPECT_EQ(test::ReadFile(Root("victim.txt")), "home copy");
  EXPECT_FALSE(Exists("work/victim.txt"));
  TMemoryStream upload(std::vector<uint8_t>(100, 'n'));
  ASSERT_EQ(ftp->Flush(upload, "new.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("work/new.bin"));
  EXPECT_FALSE(Exists("new.bin"));
}

TEST_F(PyftpdTest, ConnectStartsInTheHomeFolderAndReconnectsGoBack) {
  Start();
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("one"));
  // A lost connection: the next operation goes back into "one".
  ftp->Disconnect();
  TMemoryStream first(std::vector<uint8_t>(10, '1'));
  ASSERT_EQ(ftp->Flush(first, "first.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("one/first.bin"));
  // A connection the caller makes anew starts at home: relative names are
  // taken from there.
  ftp->Disconnect();
  // A connection made anew starts at "/", so "two" is taken from home and not as /one/two.
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  EXPECT_EQ(ftp->CurrentDir(), "/");
  ASSERT_TRUE(ftp->SetRemoteDir("two"));
  TMemoryStream second(std::vector<uint8_t>(10, '2'));
  ASSERT_EQ(ftp->Flush(second, "second.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("two/second.bin"));
  EXPECT_FALSE(Exists("one/two"));
}

TEST_F(PyftpdTest, WalksThatMeetARefusedFolderStayInTheirFolder) {
  // Every CWD into a folder named locked is refused.
  Start({"--refuse-cwd", "locked"});
  test::WriteFile(Root("a/b/locked/x.txt"), "x");
  test::WriteFile(Root("a/b/y.txt"), "y");
  test::WriteFile(Root("a/c/locked/z.txt"), "z");
  std::filesystem::create_directories(Root("a/c/empty"));
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  ASSERT_TRUE(ftp->ChangeToDir("a"));

  int files = 0;
  // The tree cannot be walked into locked, so it fails, leaves x.txt, and returns to /a, as the
  // upload after it proves.
  EXPECT_FALSE(ftp->DeleteTree("b", true, files));
  EXPECT_TRUE(Exists("a/b/locked/x.txt"));
  EXPECT_EQ(ftp->CurrentDir(), "/a");
  TMemoryStream first(std::vector<uint8_t>(10, '1'));
  ASSERT_EQ(ftp->Flush(first, "after-tree.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("a/after-tree.bin"));

  // A failed sub-folder does not stop the parent unless the user cancelled.
  int dirs = 0;
  // The cancel callback always answers false, so the refusal at locked does not end the walk of c.
  ftp->DeleteEmptyDirs("c", true, dirs, [] { return false; });
  EXPECT_TRUE(Exists("a/c/locked/z.txt"));
  // Sub-folders are taken in the listing's order, so "empty" may not be
  // reached after the refusal.
  EXPECT_EQ(dirs, Exists("a/c/empty") ? 0 : 1);
  EXPECT_EQ(ftp->CurrentDir(), "/a");
  TMemoryStream second(std::vector<uint8_t>(10, '2'));
  ASSERT_EQ(ftp->Flush(second, "after-empty.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("a/after-empty.bin"));
  EXPECT_EQ(ftp->DirFiles("c"), 0);  // the locked folder counts nothing
  TMemoryStream third(std::vector<uint8_t>(10, '3'));
  ASSERT_EQ(ftp->Flush(third, "after-count.bin", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("a/after-count.bin"));
}

TEST_F(PyftpdTest, RefusedWayUpLeavesNoWriteInTheWrongFolder) {
  struct Case {
    int refused_cdup;      // the n-th CDUP of the server answers 550
    bool sub_dir_delete;   // DeleteSubDirFile instead of ForceDirUp
    std::string expected;  // where the next upload must land
  } cases[] = {
      {2, false, "x/y"},  // ForceDirUp got one level up, then was refused
      {1, true, "x"},     // DeleteSubDirFile could not go back up
  };
  // Each case starts its own server with a different refuse-cdup value and rebuilds the root; Port
  // points the client at that server.
  for (const Case& c : cases) {
    test::TTestFtpServer server;
    std::filesystem::remove_all(Root());
    std::filesystem::create_directories(Root());
    ASSERT_TRUE(server.StartPyftpd(tmp_.path(), root_,
                                   {"--refuse-cdup", std::to_string(c.refused_cdup)}));
    test::WriteFile(Root("x/y/old.txt"), "old");
    auto ftp = MakeClient(false);
    ftp->Port = server.Port();
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    if (c.sub_dir_delete) {
      ASSERT_TRUE(ftp->ChangeToDir("x"));
      EXPECT_EQ(ftp->DeleteSubDirFile("y", "old.txt"), 1);
      EXPECT_FALSE(Exists("x/y/old.txt"));
    } else {
      ASSERT_TRUE(ftp->ForceDir("x/y"));
      EXPECT_FALSE(ftp->ForceDirUp());
    }
    // CurrentDir must name where the server really is, and the next upload must land exactly
    // there.
    EXPECT_EQ(ftp->CurrentDir(), "/" + c.expected);
    TMemoryStream upload(std::vector<uint8_t>(10, 'u'));
    ASSERT_EQ(ftp->Flush(upload, "next.bin", false), 0) << ftp->IndyError();
    EXPECT_TRUE(Exists(c.expected + "/next.bin")) << c.refused_cdup;
    ftp->Disconnect();
  }
}

TEST_F(PyftpdTest, TlsUploadIsRetriedAfterTheControlConnectionDrops) {
  // TLS and a dropped control connection together: the reconnect negotiates TLS and PROT P again,
  // so PROT P appears twice.
  StartTls({"--tls-control-required", "--drop-after-stor", "1"});
  auto ftp = MakeClient(true);
  ftp->SetSecureTransfer(2);
  ftp->VerifyPeerMode = 1;
  int asked = 0;
  ftp->OnConfirmCert = [&asked](const TCerticateInfo&) {
    ++asked;
    return true;
  };
  ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError();
  ASSERT_TRUE(ftp->SetRemoteDir("in"));
  const std::string data = PatternBytes(200000);
  TMemoryStream upload(std::vector<uint8_t>(data.begin(), data.end()));
  ASSERT_EQ(ftp->Flush(upload, "retry.bin", false), 0) << ftp->IndyError();
  EXPECT_EQ(test::ReadFile(Root("in/retry.bin")), data);
  EXPECT_EQ(ftp->DataProtection(), dpPrivate);
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 1);
  EXPECT_EQ(CountOf(Log(), "Sent: PROT P"), 2);
  // The reconnect asks nobody: it meets the certificate that was trusted.
  EXPECT_EQ(asked, 1);
  TMemoryStream download;
  ASSERT_EQ(ftp->Fill("retry.bin", download), 0) << ftp->IndyError();
  EXPECT_EQ(StreamText(download), data);
}

TEST_F(PyftpdTest, DataChannelThatStaysSilentEndsInATimeOut) {
  // Every download stalls: the client gives up after its reconnects with
  // the time-out code instead of waiting for ever.
  Start({"--stall-retr", "1000"});
  test::WriteFile(Root("never.bin"), PatternBytes(1000));
  auto ftp = MakeClient(false);
  ftp->TransferTimeout = 1000;
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  TMemoryStream download;
  EXPECT_EQ(ftp->Fill("never.bin", download), feTimeout);
  EXPECT_EQ(download.GetSize(), 0);
  EXPECT_GE(CountOf(Log(), "Trying to reconnect"), TExtFtp::kMaxReconnects);
}

TEST_F(PyftpdTest, NameWithALineBreakIsNeverSentAsTwoCommands) {
  // A file name may hold a line break; sent as it stands, its second line
  // would reach the server as a command of its own.
  Start();
  test::WriteFile(Root("victim.txt"), "keep me");
  test::WriteFile(Root("sub/keep.txt"), "keep me too");
  auto ftp = MakeClient(false);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  const std::string names[] = {"a\nDELE victim.txt", "a\r\nDELE victim.txt", "a\rDELE victim.txt",
                               std::string("a\0DELE victim.txt", 18)};
  for (const std::string& name : names) {
    ftp->IndyError();  // the first error of an operation is kept: start clean
    TMemoryStream upload(std::vector<uint8_t>(10, 'x'));
    // Every command rejects the name before sending it: feWrite for the upload, feRead for the
    // download, and false or -1 for the others.
    EXPECT_EQ(ftp->Flush(upload, name, false), feWrite);
    EXPECT_NE(ftp->IndyError().find("line break"), std::string::npos);
    TMemoryStream download;
    EXPECT_EQ(ftp->Fill(name, download), feRead);
    EXPECT_FALSE(ftp->DeleteFile(name, true));
    EXPECT_FALSE(ftp->RenameFile("victim.txt", name, true));
    EXPECT_FALSE(ftp->ChangeToDir(name));
    EXPECT_EQ(ftp->ChangeToNewDir(name), -1);
    int files = 0;
    EXPECT_FALSE(ftp->DeleteTree("sub\nDELE victim.txt", true, files));
  }
  EXPECT_EQ(test::ReadFile(Root("victim.txt")), "keep me");
  EXPECT_EQ(test::ReadFile(Root("sub/keep.txt")), "keep me too");
  // The rejected names never reached the server, so the connection was never broken and no
  // reconnect happened.
  EXPECT_EQ(CountOf(Log(), "Trying to reconnect"), 0);
  // The connection is still good for the next file.
  TMemoryStream upload(std::vector<uint8_t>(10, 'y'));
  EXPECT_EQ(ftp->Flush(upload, "fine.txt", false), 0) << ftp->IndyError();
  EXPECT_TRUE(Exists("fine.txt"));
}

}  // namespace
}  // namespace sv
