// The fixture of the end-to-end tests of backups to an FTP server:
// SvMain /force against a pyftpdlib server on loopback that serves a folder
// of the test, with a source tree as users have it (old times, a private
// mode, odd names, a file of some megabytes).
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/single_file_test_util.h"
#include "tests/main/sv_main_fixture.h"
#include "tests/net/ftp_test_servers.h"

namespace sv::test {

namespace fs = std::filesystem;


inline constexpr const char* kFtpPassword = "Pw-7d1f-Xq";
// 2020-05-17 10:20:30 UTC.
inline constexpr time_t kOldTime = 1589710830;

inline void SetOldTime(const fs::path& file, time_t when = kOldTime) {
  utimbuf times{when, when};
  ::utime(file.c_str(), &times);
}

// Every regular file below `root`, relative, with its bytes.
inline std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
  return files;
}

class FtpBackupTest : public SvMainFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(HavePyftpdlib(), "python3-pyftpdlib");
    SvMainFixture::SetUp();
    root_ = tmp_.path() / "ftproot";
    fs::create_directories(root_);
    // Data as users have it: old times, private modes, odd names, a larger file.
    WriteFile(fs::path(src_) / "space name ü.txt", "unicode and spaces");
    WriteFile(fs::path(src_) / "sub/deeper/big.bin", std::string(3 * 1024 * 1024 + 17, 'x'));
    ::chmod((fs::path(src_) / "a.txt").c_str(), 0600);
    for (const auto& e : fs::recursive_directory_iterator(src_))
      if (e.is_regular_file()) SetOldTime(e.path());
  }

  void StartServer(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"--password", kFtpPassword};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, args)) << "pyftpdlib did not start";
  }

  std::string WriteFtpTask(const std::string& name, const std::function<void(TBackupTaskData&)>& change = nullptr,
                           uint16_t port = 0) {
    const uint16_t p = port ? port : server_.Port();
    return WriteTask(name, {src_}, [&](TBackupTaskData& t) {
      t.BuFtp = true;
      t.FtpPar.Host = "127.0.0.1";
      t.FtpPar.Port = p;
      t.FtpPar.Username = "tester";
      t.FtpPar.Password = kFtpPassword;
      t.FtpPar.Directory = "/bak";
      t.FtpPar.WriteLog = true;
      t.FtpPar.ConnTimeout = 15000;
      t.FtpPar.ResponseTimeOut = 15000;
      if (change) change(t);
    });
  }

  fs::path Remote() const { return root_ / "bak" / "Docs"; }

  // No log of the run holds the FTP password.
  void ExpectNoPasswordInLogs() {
    for (const auto& e : fs::recursive_directory_iterator(tmp_.path() / "logs"))
      if (e.is_regular_file()) {
        EXPECT_EQ(ReadFile(e.path()).find(kFtpPassword), std::string::npos) << e.path();
      }
  }

  fs::path root_;
  TTestFtpServer server_;
};

// One task run twice: to the server into /<name> and into a local folder,
// so that the two results can be compared.
class FtpPairTest : public FtpBackupTest {
 protected:
  // A backup of src_ to the server and the same into a local folder, with
  // the source folder changed by `change`.
  void WriteTasks(const std::string& name, const std::function<void(TBackupForm&)>& change) {
    WriteFormTask(name, {src_}, [&](TBackupForm& form) {
      TBackupTaskData& t = form.Task;
      t.BuFtp = true;
      t.FtpPar.Host = "127.0.0.1";
      t.FtpPar.Port = server_.Port();
      t.FtpPar.Username = "tester";
      t.FtpPar.Password = kFtpPassword;
      t.FtpPar.Directory = "/" + name;
      t.FtpPar.ConnTimeout = 15000;
      t.FtpPar.ResponseTimeOut = 15000;
      change(form);
    });
    WriteFormTask(name + "-local", {src_}, change);
  }

  fs::path RemoteOf(const std::string& name) const { return root_ / name / "Docs"; }
  fs::path LocalOf(const std::string& name) const { return tmp_.path() / "backup" / (name + "-local") / "Docs"; }

  // Runs the task to both places; each must end with `code`.
  void RunBoth(const std::string& name, int code = 0) {
    EXPECT_EQ(SvMain({"/force", name}), code) << Log(name);
    EXPECT_EQ(SvMain({"/force", name + "-local"}), code) << Log(name + "-local");
  }
};

}  // namespace sv::test
