// A run to an FTP server asks its interface for what the task leaves open:
// a missing server or proxy password, and whether a server certificate
// that is not the stored one is trusted. A run without a window refuses.
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/backup/run/run_test_support.h"
#include "engine/zip_reader.h"
#include "net/ftp_params.h"
#include "tests/net/ftp_test_servers.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

// Answers the password prompts from a list (an empty answer list refuses)
// and every certificate question with `trust`, recording what it was asked.
class AnsweringInterface : public THeadlessRunInterface {
 public:
  bool InputPassword(const std::string& /*title*/, const std::string& text, std::string& password) override {
    prompts.push_back(text);
    if (answers.empty()) return false;
    password = answers.front();
    answers.erase(answers.begin());
    return true;
  }
  bool ConfirmCertificate(const TCerticateInfo& info) override {
    certificates.push_back(info.Fingerprint);
    return trust;
  }
  std::vector<std::string> answers;
  bool trust = false;
  std::vector<std::string> prompts;
  std::vector<std::string> certificates;
};

class FtpDestRunTest : public BackupRunFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(HavePyftpdlib(), "python3-pyftpdlib");
    root_ = fs::path(tmp_ / "ftproot");
    fs::create_directories(root_);
    WriteSourceTree();
  }

  void StartServer(const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, options)) << "pyftpdlib did not start";
  }

  void WriteFtpTask(const TaskChange& change) {
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.BuFtp = true;
      server_.TaskParams(t.FtpPar, "/bak");
      if (change) change(t);
    });
  }

  // Whether the source's a.txt reached the server's /bak.
  bool Uploaded() const {
    std::error_code ec;
    if (!fs::exists(root_ / "bak", ec)) return false;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "bak"))
      if (e.path().filename() == "a.txt" && ReadFile(e.path()) == "alpha") return true;
    return false;
  }

  // The fingerprint the task file holds as its pin.
  std::string StoredPin() const {
    TFtpParams par;
    LoadFtpParams(task_, par);
    return par.Fingerprint;
  }

  fs::path root_;
  TTestFtpServer server_;
};

TEST_F(FtpDestRunTest, PasswordPromptsNameServerPortAndUser) {
  StartServer();
  // The server's password is asked for and used.
  WriteFtpTask([](TBackupTaskData& t) { t.FtpPar.Password.clear(); });
  AnsweringInterface ui;
  ui.answers = {"secret"};
  EXPECT_EQ(RunTask(ui, iaPrompt), 0) << Log();
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0], "Connection to FTP server: 127.0.0.1:" + std::to_string(server_.Port()) +
                               "\r\nfor user: tester\r\nrequires a password!");
  EXPECT_TRUE(Uploaded()) << Log();

  // The proxy's password: refused, the run goes nowhere.
  fs::remove_all(root_ / "bak");
  WriteFtpTask([](TBackupTaskData& t) {
    t.FtpPar.Proxy = {"127.0.0.1", "proxy user", "", 3128, 1};
  });
  AnsweringInterface refusing;
  EXPECT_EQ(RunTask(refusing, iaPrompt), kExitDestNotFound) << Log();
  ASSERT_EQ(refusing.prompts.size(), 1u);
  EXPECT_EQ(refusing.prompts[0],
            "Connection to FTP proxy server: 127.0.0.1:3128\r\nfor user: proxy user\r\nrequires a password!");
  EXPECT_FALSE(Uploaded());
}

TEST_F(FtpDestRunTest, UnknownCertificateIsPutToTheRunsUser) {
  SV_REQUIRE_PACKAGE(HavePyOpenSsl(), "python3-openssl");
  TTestCertificate cert;
  ASSERT_TRUE(cert.Make(tmp_.path()));
  StartServer({"--cert", cert.Cert, "--key", cert.Key});
  const auto ask_user = [](TBackupTaskData& t) {
    t.FtpPar.SecureMode = 2;
    t.FtpPar.CertVerify = 1;
  };
  struct Case {
    const char* name;
    bool window;
    bool trust;
    bool uploaded;
  } cases[] = {
      {"accepted", true, true, true},
      {"refused", true, false, false},
      {"no window", false, true, false},
  };
  std::string fingerprint;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "bak");
    fs::remove(log_);
    WriteFtpTask(ask_user);
    const std::string task_before = ReadFile(task_);
    AnsweringInterface window;
    window.trust = c.trust;
    THeadlessRunInterface headless;
    const int state = c.window ? RunTask(window, iaPrompt) : RunTask(headless);
    EXPECT_EQ(window.certificates.size(), c.window ? 1u : 0u);
    EXPECT_EQ(Uploaded(), c.uploaded) << Log();
    if (c.uploaded) {
      EXPECT_EQ(state, 0) << Log();
      fingerprint = window.certificates[0];
      // The accepted certificate is the task's pin now: the next run of
      // the same task file, with a window, is not asked again.
      EXPECT_EQ(StoredPin(), fingerprint);
      fs::remove_all(root_ / "bak");
      AnsweringInterface again;
      EXPECT_EQ(RunTask(again, iaPrompt), 0) << Log();
      EXPECT_TRUE(again.certificates.empty());
      EXPECT_TRUE(Uploaded()) << Log();
    } else {
      EXPECT_EQ(state, kExitDestNotFound) << Log();
      EXPECT_TRUE(Has(Log(), "Connection to FTP server failed")) << Log();
      EXPECT_FALSE(fs::exists(root_ / "bak")) << Log();
      // Refused: no pin; refused in a window, the task file is what it
      // was byte for byte.
      EXPECT_EQ(StoredPin(), "");
      if (c.window) {
        EXPECT_EQ(ReadFile(task_), task_before);
      }
    }
  }

  // The certificate the user accepted, stored as the task's pin, is trusted
  // without a question, also by a run without a window.
  ASSERT_EQ(fingerprint.size(), 47u);
  fs::remove_all(root_ / "bak");
  WriteFtpTask([&](TBackupTaskData& t) {
    ask_user(t);
    t.FtpPar.Fingerprint = fingerprint;
  });
  AnsweringInterface window;
  EXPECT_EQ(RunTask(window, iaPrompt), 0) << Log();
  EXPECT_TRUE(window.certificates.empty());
  THeadlessRunInterface headless;
  EXPECT_EQ(RunTask(headless), 0) << Log();
  EXPECT_TRUE(Uploaded());
}

// An archive of several parts cannot take its name in one step: the
// previous one steps aside while the new one's parts are renamed in, and a
// rename the server refuses puts it back whole.
TEST_F(FtpDestRunTest, AnArchiveOfPartsIsReplacedWholeOrNotAtAll) {
  std::mt19937 rng(11);
  const auto noise = [&rng](size_t size) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    return data;
  };
  WriteFile(fs::path(src_) / "noise.bin", noise(150000));
  const auto run_to = [&](const std::vector<std::string>& options, int expected) {
    server_.Stop();
    StartServer(options);
    WriteFtpTask([](TBackupTaskData& t) {
      t.DestMode = 4;
      t.ZipName = "All";
      t.Compress = true;
      t.MaxZipSize = 65536;
    });
    THeadlessRunInterface ui;
    EXPECT_EQ(RunTask(ui), expected) << Log();
  };
  const auto server_files = [this] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(root_ / "bak")) files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  };
  run_to({}, 0);
  const std::map<std::string, std::string> first = server_files();
  ASSERT_GE(first.size(), 3u);
  // A new archive with more parts whose ".zip" part the server does not
  // let take its name.
  WriteFile(fs::path(src_) / "more.bin", noise(100000));
  WriteFile(fs::path(src_) / "a.txt", "alpha, changed");
  run_to({"--refuse-rnfr", "All.tmp.zip"}, kExitErrors);
  EXPECT_TRUE(server_files() == first) << "the previous archive is not what it was";
  // Without the fault the new archive stands alone under its name.
  run_to({}, 0);
  const std::map<std::string, std::string> second = server_files();
  EXPECT_GT(second.size(), first.size());
  for (const auto& [name, data] : second) EXPECT_TRUE(name == "All.zip" || name.rfind("All.z", 0) == 0) << name;
  fs::create_directories(tmp_ / "copy");
  for (const auto& [name, data] : second) WriteFile(fs::path(tmp_ / "copy") / name, data);
  // It reads back: the file only it holds comes out whole.
  TZipRead zip(tmp_ / "copy/All.zip", 0, 0, "");
  zip.ReadDirectory();
  std::string more;
  for (int i = 0; i < static_cast<int>(zip.Directory().size()); ++i) {
    const std::string file = zip.ExtractToFolder(i, tmp_ / "out", false);
    if (fs::path(file).filename() == "more.bin") more = ReadFile(file);
  }
  EXPECT_TRUE(more == ReadFile(fs::path(src_) / "more.bin"));
}

}  // namespace
}  // namespace sv::test
