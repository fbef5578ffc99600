// The update check against HTTP(S) servers on loopback (Python's
// http.server): version file, redirects, a proxy that checks its
// credentials, HTTPS with the program's root file, the download
// information and the verified download.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "net/update_check.h"
#include "tests/net/ftp_test_servers.h"
#include "tests/support/test_support.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

TEST(UpdateRulesTest, VersionCompare) {
  struct Case {
    const char* v1;
    const char* v2;
    bool lower;
  } cases[] = {
      {"6.4", "6.4.1", true},      {"6.4.11", "6.4.11", false}, {"6.10", "6.9", false},
      {"6.4.11", "6.4.12", true},  {"6.4.11.0", "6.4.11", false}, {"x.4", "0.4.1", true},
      {"6.4.99", "6.5", true},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionCompare(c.v1, c.v2, 4), c.lower) << c.v1 << " < " << c.v2;
  // FirstServerItem takes the text before the first CR LF or '|'.
  EXPECT_EQ(FirstServerItem("6.4.12\r\nNotes\r\n"), "6.4.12");
  EXPECT_EQ(FirstServerItem("base/|setup.exe"), "base/");
}

TEST(UpdateRulesTest, WeeklyCheckIsDue) {
  // Day 46000 is a Tuesday; UpdateDay 3 is Wednesday.
  struct Case {
    double last;
    double today;
    int weekday;
    bool due;
  } cases[] = {
      {46000, 46007, 2, false},  // 7 days later, Tuesday: not the chosen day
      {46000, 46008, 3, true},   // 8 days later: any day
      {46000, 46007.5, 3, true}, // 7 days later on Wednesday
      {46001, 46007, 3, false},  // 6 days later on Wednesday
  };
  // After exactly 7 days the check is due only on weekday 3; from 8 days on it is due any day. In
  // the third case, 46007.5 still counts as the seventh day, and in the fourth, 6 days are not
  // enough even on Wednesday.
  for (const Case& c : cases) EXPECT_EQ(UpdateCheckDue(3, c.last, c.today, c.weekday), c.due) << c.today;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  // The web root gets the version file (6.4.12), the location file naming the setup, and the setup
  // itself under svmain/download.
  void SetUp() override {
    root_ = tmp_.path() / "www";
    fs::create_directories(root_ / "svmain/download");
    WriteFile(root_ / "svmain/download/sv-setup-64.ver", "6.4.12\r\nBetter backups\r\n");
    WriteFile(root_ / "svmain/download/sv-setup-64.loc", "sv-setup-64-6.4.12.exe\r\n");
    WriteFile(root_ / "svmain/download/sv-setup-64-6.4.12.exe", setup_);
  }

  bool Serve(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--root", root_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The extra arguments follow --root, for example the certificate and key for HTTPS, or
    // --proxy.
    return server_.StartScript(tmp_.path(), "http_test_server.py", args);
  }

  std::string Base(const std::string& scheme = "http", const std::string& dir = "/svmain/download/") {
    return scheme + "://127.0.0.1:" + std::to_string(server_.Port()) + dir;
  }

  // Runs a check to its end; the end notification must have run.
  std::unique_ptr<TUpdateThread> Check(const std::string& url, const THttpProxyParams& proxy = {},
                                       const THttpSSLParams& ssl = {}) {
    // The current version 6.4.11 is one below the server's 6.4.12. The end callback only counts
    // calls, so each Check can assert it ran exactly once.
    auto t = std::make_unique<TUpdateThread>(url, kUpdateVersionFile, "6.4.11", proxy, ssl, 4, nullptr,
                                             [this](TUpdateThread&) { ++ended_; }, true);
    t->WaitFor();
    EXPECT_EQ(ended_, 1);
    // Resetting the counter lets a later Check in the same test expect 1 again.
    ended_ = 0;
    return t;
  }

  TempDir tmp_;
  fs::path root_;
  TTestFtpServer server_;
  const std::string setup_ = std::string(100000, 'S') + "setup";
  int ended_ = 0;
};

TEST_F(UpdateCheckTest, NewerVersionThroughARedirect) {
  ASSERT_TRUE(Serve());
  auto t = Check(Base("http", "/moved/svmain/download/"));
  EXPECT_EQ(t->UpdateStatus(), usAvail) << t->ErrorMsg();
  EXPECT_EQ(t->Version(), "6.4.12");
  // The same version is no update.
  auto same = std::make_unique<TUpdateThread>(Base(), kUpdateVersionFile, "6.4.12", THttpProxyParams(),
                                              THttpSSLParams(), 4, nullptr, nullptr, true);
  same->WaitFor();
  EXPECT_EQ(same->UpdateStatus(), usNotAvail);
}

TEST_F(UpdateCheckTest, NoServerGivesTheReason) {
  // Nothing listens on a free loopback port, so the check ends as usNoServer with a message.
  auto t = Check("http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/");
  EXPECT_EQ(t->UpdateStatus(), usNoServer);
  EXPECT_FALSE(t->ErrorMsg().empty());
  ASSERT_TRUE(Serve());
  auto missing = Check(Base("http", "/nothing/"));
  EXPECT_EQ(missing->UpdateStatus(), usNoServer);
  // An HTTP 404 also maps to usNoServer, and its message carries the status code.
  EXPECT_NE(missing->ErrorMsg().find("404"), std::string::npos) << missing->ErrorMsg();
}

TEST_F(UpdateCheckTest, DownloadInfoWithOneOrTwoItems) {
  ASSERT_TRUE(Serve());
  auto t = Check(Base());
  std::string url, name;
  ASSERT_TRUE(t->GetDownloadInfo(url, name));
  EXPECT_EQ(name, "sv-setup-64-6.4.12.exe");
  // A single item in the .loc file is a file name resolved against the base URL.
  EXPECT_EQ(url, Base() + name);
  // The .loc file is rewritten and the same thread asked again, so GetDownloadInfo fetches it
  // anew. Two items, "dir|file", are joined with a slash.
  WriteFile(root_ / "svmain/download/sv-setup-64.loc", "http://mirror.example.org/files|setup.exe");
  ASSERT_TRUE(t->GetDownloadInfo(url, name));
  EXPECT_EQ(url, "http://mirror.example.org/files/setup.exe");
  WriteFile(root_ / "svmain/download/sv-setup-64.loc", "../../etc/passwd\r\n");
  EXPECT_FALSE(t->GetDownloadInfo(url, name)) << "a path is no file name";
}

TEST_F(UpdateCheckTest, DownloadIsVerifiedBeforeItIsKept) {
  ASSERT_TRUE(Serve());
  const std::string url = Base() + "sv-setup-64-6.4.12.exe";
  const std::string file = (tmp_.path() / "setup.exe").string();
  // sha256sum prints 64 hex digits and then the file name; only the digits are used.
  const std::string sha = CommandOutput("sha256sum " + ShellQuote((root_ / "svmain/download/sv-setup-64-6.4.12.exe").string()));
  std::string error;
  // SHA-256 missing: fails and nothing is left.
  EXPECT_FALSE(DownloadFile(url, file, {}, {}, 2, error));
  EXPECT_EQ(error, "SHA256 hash file not found!");
  EXPECT_FALSE(fs::exists(file));
  // Present (upper case, with the file name behind it): kept.
  std::string upper = sha.substr(0, 64);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A leading space, upper-case hex and the file name after the hash are all accepted.
  WriteFile(root_ / "svmain/download/sv-setup-64-6.4.12.sha256", " " + upper + "  sv-setup-64-6.4.12.exe\r\n");
  int64_t last = 0;
  EXPECT_TRUE(DownloadFile(url, file, {}, {}, 2, error, [&last](int64_t done, int64_t) { last = done; })) << error;
  EXPECT_EQ(ReadFile(file), setup_);
  // The progress callback's last done value is the whole file, 100000 'S' plus "setup", which is
  // 100005 bytes.
  EXPECT_EQ(last, static_cast<int64_t>(setup_.size()));
  // A wrong MD5: fails, the download is removed and the setup verified
  // before keeps its place.
  WriteFile(root_ / "svmain/download/sv-setup-64-6.4.12.md5", "0123456789abcdef0123456789abcdef\n");
  EXPECT_FALSE(DownloadFile(url, file, {}, {}, 1, error));
  EXPECT_EQ(error, "MD5 verification failed!");
  EXPECT_EQ(ReadFile(file), setup_);
  // After the failed check, no file named with ".download" is left, and the earlier file keeps its
  // content.
  EXPECT_FALSE(fs::exists(file + ".download"));
  const std::string fresh = (tmp_.path() / "fresh.exe").string();
  EXPECT_FALSE(DownloadFile(url, fresh, {}, {}, 1, error));
  EXPECT_FALSE(fs::exists(fresh));
  // Stopped: nothing arrives.
  EXPECT_FALSE(DownloadFile(url, fresh, {}, {}, 0, error, nullptr, [] { return true; }));
  EXPECT_EQ(error, "Terminated by user");
  EXPECT_FALSE(fs::exists(fresh));
  // No check asked for.
  EXPECT_TRUE(DownloadFile(url, file, {}, {}, 0, error));
}

TEST_F(UpdateCheckTest, HttpsTrustsTheProgramRootFile) {
  TTestCertificate cert;
  const fs::path certs = tmp_.path() / "certs";
  fs::create_directories(certs);
  cert.Cert = (certs / "server.crt").string();
  cert.Key = (certs / "server.key").string();
  ASSERT_EQ(RunQuiet({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", cert.Key,
                      "-out", cert.Cert, "-days", "2", "-subj", "/CN=localhost", "-addext",
                      "subjectAltName=DNS:localhost,IP:127.0.0.1"}),
            0);
  ASSERT_TRUE(Serve({"--cert", cert.Cert, "--key", cert.Key}));
  // Not trusted by the system: no connection.
  auto untrusted = Check(Base("https"));
  EXPECT_EQ(untrusted->UpdateStatus(), usNoServer);
  EXPECT_FALSE(untrusted->ErrorMsg().empty());
  // The program's root file trusts it.
  fs::copy_file(cert.Cert, certs / "svmainroot.pem");
  THttpSSLParams ssl;
  MakeSSLParams(certs.string() + "/", "svmainroot.pem", "svmain.crt", "svmain.key", "pw", ssl);
  auto trusted = Check(Base("https"), {}, ssl);
  EXPECT_EQ(trusted->UpdateStatus(), usAvail) << trusted->ErrorMsg();
}

TEST_F(UpdateCheckTest, ProxyWithCredentials) {
  ASSERT_TRUE(Serve());
  TTestFtpServer proxy;
  const fs::path proxy_dir = tmp_.path() / "proxy";
  fs::create_directories(proxy_dir);
  // A second instance of the HTTP script runs as the proxy in its own directory. It records each
  // URL it forwards in "proxied".
  ASSERT_TRUE(proxy.StartScript(proxy_dir, "http_test_server.py", {"--root", proxy_dir.string(), "--proxy"}));
  THttpProxyParams params;
  params.UseProxy = true;
  params.Server = "127.0.0.1";
  params.Port = proxy.Port();
  params.Username = "proxyuser";
  params.Password = "wrong pw";
  auto refused = Check(Base(), params);
  EXPECT_EQ(refused->UpdateStatus(), usNoServer);
  // The wrong proxy password is not repeated in the error, and nothing was forwarded.
  EXPECT_EQ(refused->ErrorMsg().find("wrong pw"), std::string::npos) << refused->ErrorMsg();
  EXPECT_FALSE(fs::exists(proxy_dir / "proxied"));
  params.Password = "proxy pw";
  auto through = Check(Base(), params);
  EXPECT_EQ(through->UpdateStatus(), usAvail) << through->ErrorMsg();
  // The proxy forwarded exactly one request, the one for the version file.
  EXPECT_EQ(ReadFile(proxy_dir / "proxied"), Base() + "sv-setup-64.ver\n");
}

TEST_F(UpdateCheckTest, TheOwnerDecidesWhenTheCheckEnds) {
  ASSERT_TRUE(Serve());
  std::atomic<int> asked{0};
  // With false as the last argument, the owner's callback is asked whether the check may end. It
  // allows this on the third call, so it runs exactly 3 times.
  TUpdateThread t(Base(), kUpdateVersionFile, "6.4.11", {}, {}, 4,
                  [&asked](bool& can_end) { can_end = ++asked >= 3; }, nullptr, false);
  t.WaitFor();
  EXPECT_EQ(asked.load(), 3);
  EXPECT_EQ(t.UpdateStatus(), usAvail);
}

}  // namespace
}  // namespace sv::test
