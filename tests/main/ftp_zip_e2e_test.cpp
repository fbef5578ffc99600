// End to end: the zip modes with one archive per folder (drive folders,
// full path) to an FTP server. Each archive is built in a private staging
// folder, uploaded under a temporary name and renamed into place; the
// server ends up with what the same task writes into a local folder.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/main/ftp_backup_fixture.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

class FtpZipTest : public FtpBackupTest {
 protected:
  void SetUp() override {
    FtpBackupTest::SetUp();
    if (IsSkipped()) return;
    temp_ = tmp_.path() / "temp";
    fs::create_directories(temp_);
    env_ = {"TMPDIR=" + temp_.string()};
  }

  // Every file below the run's temporary folder.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(temp_)) files.push_back(e.path().string());
    return files;
  }

  // The relative names of the archives (and parts) below `root`.
  static std::set<std::string> Names(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& [rel, bytes] : Tree(root)) names.insert(rel);
    return names;
  }

  fs::path temp_;
};

TEST_F(FtpZipTest, ArchivesPerFolderMirrorTheTreeAndEqualThoseOfALocalRun) {
  StartServer();
  // Full path, split into parts of 1 MiB: big.bin's folder gets segments.
  const auto change = [](TBackupTaskData& t) {
    t.DestMode = 7;
    t.ZipName = "Arc.zip";
    t.Compress = false;
    t.MaxZipSize = 1024 * 1024;
  };
  WriteFtpTask("z7", [&](TBackupTaskData& t) {
    change(t);
    t.FtpPar.Directory = "/z7";
  });
  ASSERT_EQ(SvMain({"/force", "z7"}), 0) << Log("z7");
  WriteTask("z7local", {src_}, change);
  ASSERT_EQ(SvMain({"/force", "z7local"}), 0) << Log("z7local");
  const auto remote = Tree(root_ / "z7");
  ASSERT_FALSE(remote.empty()) << Log("z7");
  // Byte for byte what the local run wrote, under the same names.
  EXPECT_EQ(remote, Tree(tmp_.path() / "backup/z7local")) << Log("z7");
  // One archive per folder with files, in the folder's mirrored place.
  const fs::path docs = root_ / "z7" / fs::relative(src_, "/");
  for (const char* folder : {"", "sub", "sub/deeper"})
    EXPECT_TRUE(fs::exists(docs / folder / "Arc.zip")) << folder << Log("z7");
  EXPECT_TRUE(fs::exists(docs / "sub/deeper/Arc.z01")) << Log("z7");
  // The unsplit archives open in the standard tools and hold the files.
  EXPECT_EQ(Sh("unzip -tqq " + Quote((docs / "Arc.zip").string()) + " >/dev/null"), 0);
  EXPECT_EQ(Sh("7z t " + Quote((docs / "sub/Arc.zip").string()) + " >/dev/null"), 0);
  EXPECT_EQ(Sh("unzip -p " + Quote((docs / "Arc.zip").string()) + " 'space*' | cmp -s - " +
               Quote((fs::path(src_) / "space name ü.txt").string())),
            0);
  // Nothing under a temporary name, on the server or in the temporary folder.
  for (const auto& [rel, bytes] : remote) EXPECT_EQ(rel.find(".tmp."), std::string::npos) << rel;
  for (const std::string& f : TempFiles()) EXPECT_EQ(f.find("SvTemp"), std::string::npos) << f;

  // A second run replaces each archive; a folder whose archive shrank to
  // one part keeps no segment of the old one.
  WriteFile(fs::path(src_) / "sub/deeper/big.bin", "small now");
  SetOldTime(fs::path(src_) / "sub/deeper/big.bin", kOldTime + 86400);
  ASSERT_EQ(SvMain({"/force", "z7"}), 0) << Log("z7");
  EXPECT_FALSE(fs::exists(docs / "sub/deeper/Arc.z01")) << Log("z7");
  EXPECT_EQ(Sh("unzip -p " + Quote((docs / "sub/deeper/Arc.zip").string()) + " big.bin | grep -qx 'small now'"), 0);
  ASSERT_EQ(SvMain({"/force", "z7local"}), 0) << Log("z7local");
  EXPECT_EQ(Tree(root_ / "z7"), Tree(tmp_.path() / "backup/z7local")) << Log("z7");
}

TEST_F(FtpZipTest, EncryptedArchivesWithDriveFoldersHoldNoPlainTextAndOpenWithThePassword) {
  StartServer();
  const auto change = [](TBackupTaskData& t) {
    t.DestMode = 6;
    t.ZipName = "Enc.zip";
    t.Compress = true;
    t.Encrypt = true;
    t.FixPassword = true;
    t.CryptPwd = "zip e2e password";
  };
  WriteFile(fs::path(src_) / "sub/marker.txt", "PLAINTEXT-MARKER-7f3a PLAINTEXT-MARKER-7f3a");
  ::chmod((fs::path(src_) / "sub/marker.txt").c_str(), 0600);
  SetOldTime(fs::path(src_) / "sub/marker.txt");
  WriteFtpTask("z6", [&](TBackupTaskData& t) {
    change(t);
    t.FtpPar.Directory = "/z6";
  });
  ASSERT_EQ(SvMain({"/force", "z6"}), 0) << Log("z6");
  WriteTask("z6local", {src_}, change);
  ASSERT_EQ(SvMain({"/force", "z6local"}), 0) << Log("z6local");
  // The same archives in the same places (the drive folder included).
  EXPECT_EQ(Names(root_ / "z6"), Names(tmp_.path() / "backup/z6local")) << Log("z6");
  int archives = 0;
  for (const auto& [rel, bytes] : Tree(root_ / "z6")) {
    ++archives;
    EXPECT_EQ(bytes.find("PLAINTEXT-MARKER"), std::string::npos) << rel;
    const std::string path = (root_ / "z6" / rel).string();
    EXPECT_EQ(Sh("7z t -p'zip e2e password' " + Quote(path) + " >/dev/null"), 0) << rel;
  }
  EXPECT_EQ(archives, 3) << Log("z6");
  const fs::path sub_archive = [&] {
    for (const auto& [rel, bytes] : Tree(root_ / "z6"))
      if (fs::path(rel).parent_path().filename() == "sub") return root_ / "z6" / rel;
    return fs::path();
  }();
  ASSERT_FALSE(sub_archive.empty());
  EXPECT_EQ(Sh("7z e -so -p'zip e2e password' " + Quote(sub_archive.string()) +
               " marker.txt 2>/dev/null | cmp -s - " + Quote((fs::path(src_) / "sub/marker.txt").string())),
            0);
  // No plain copy of the data is left in the temporary folder.
  for (const std::string& file : TempFiles())
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(ReadFile(file).find("PLAINTEXT-MARKER"), std::string::npos) << file;
    }
}

TEST_F(FtpZipTest, AKilledRunLeavesNoStagedArchiveBehindTheNextRun) {
  StartServer();
  // Slowed down so that the run is still building an archive when killed.
  WriteFile(fs::path(src_) / "sub/deeper/big.bin", std::string(6 * 1024 * 1024, 'y'));
  WriteFtpTask("slow", [](TBackupTaskData& t) {
    t.DestMode = 7;
    t.ZipName = "Slow.zip";
    t.Compress = false;
    t.MaxRate = 1024;  // kB/s
    t.FtpPar.Directory = "/slow";
  });
  std::unique_ptr<ChildProcess> child = Start({"/force", "/prompt:quiet", "slow"});
  ASSERT_TRUE(child);
  // Waits until a staged archive is there (at most 30 s).
  bool staged = false;
  for (int i = 0; i < 600 && !staged; ++i) {
    if (child->Wait(50)) break;
    for (const std::string& f : TempFiles())
      if (fs::path(f).filename() == "SvTemp.zip" && fs::file_size(f) > 0) staged = true;
  }
  ASSERT_TRUE(staged) << "no staged archive seen";
  child->Terminate();
  child->Wait(-1);
  bool left = false;
  for (const std::string& f : TempFiles()) left = left || f.find("SvTemp") != std::string::npos;
  ASSERT_TRUE(left) << "the kill left nothing to remove";
  // The server holds nothing under a final name that is not whole.
  for (const auto& [rel, bytes] : Tree(root_ / "slow"))
    if (rel.find(".tmp.") == std::string::npos) {
      EXPECT_EQ(Sh("unzip -tqq " + Quote((root_ / "slow" / rel).string()) + " >/dev/null"), 0) << rel;
    }

  // The next run removes the staging folder of the killed one.
  WriteFtpTask("slow", [](TBackupTaskData& t) {
    t.DestMode = 7;
    t.ZipName = "Slow.zip";
    t.Compress = false;
    t.FtpPar.Directory = "/slow";
  });
  ASSERT_EQ(SvMain({"/force", "slow"}), 0) << Log("slow");
  for (const std::string& f : TempFiles()) EXPECT_EQ(f.find("SvTemp"), std::string::npos) << f;
  const fs::path deeper = root_ / "slow" / fs::relative(src_, "/") / "sub/deeper/Slow.zip";
  EXPECT_EQ(Sh("unzip -p " + Quote(deeper.string()) + " big.bin | cmp -s - " +
               Quote((fs::path(src_) / "sub/deeper/big.bin").string())),
            0);
}

}  // namespace
}  // namespace sv::test
