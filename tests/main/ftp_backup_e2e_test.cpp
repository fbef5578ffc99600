// End to end: SvMain /force backs up to a pyftpdlib server on loopback,
// and the files are read back from the folder the server serves.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/main/ftp_backup_fixture.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

// Runs the same task twice on one server: first the whole tree, then after one source change. Tree
// maps each relative path to its bytes, so any missing, extra or differing file fails the
// comparison.
TEST_F(FtpBackupTest, PlainFilesArriveByteEqualAndAnUpdateCopiesOnlyChangedFiles) {
  StartServer();
  WriteFtpTask("ftp");
  ASSERT_EQ(SvMain({"/force", "ftp"}), 0) << Log("ftp");
  // Remote() is root_/bak/Docs, so the source tree has to arrive below the task's directory "/bak"
  // in a folder named Docs.
  EXPECT_EQ(Tree(Remote()), Tree(src_)) << Log("ftp");
  // The protocol log is written beside the run's log (and checked below).
  EXPECT_TRUE(fs::exists(tmp_.path() / "logs/SvFtp.log"));
  // The remote copies carry the sources' times (MFMT).
  EXPECT_NEAR(static_cast<double>(fs::last_write_time(Remote() / "a.txt").time_since_epoch().count()),
              static_cast<double>(fs::last_write_time(fs::path(src_) / "a.txt").time_since_epoch().count()),
              2e9);
  // ExpectNoPasswordInLogs reads every file below logs. That includes SvFtp.log, which exists
  // because the task sets WriteLog.
  ExpectNoPasswordInLogs();

  // One file changes: only it travels again.
  WriteFile(fs::path(src_) / "sub/b.txt", "bravo, second version");
  // The new content gets a time one day after kOldTime, while the untouched files keep kOldTime.
  // Only sub/b.txt then differs from its remote copy.
  SetOldTime(fs::path(src_) / "sub/b.txt", kOldTime + 86400);
  ASSERT_EQ(SvMain({"/force", "ftp"}), 0) << Log("ftp");
  EXPECT_EQ(Tree(Remote()), Tree(src_));
  const std::string log = Log("ftp");
  // "1 file copied" in the second run's log shows that only sub/b.txt travelled. A run that sent
  // the unchanged files again would print another count.
  EXPECT_NE(log.find("1 file copied"), std::string::npos) << log;
  // Nothing is left under a temporary name.
  for (const auto& e : fs::recursive_directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find(".svtmp-"), std::string::npos) << e.path();
}

// Three tasks share one server, each in its own directory (/gz, /zip, /enc), so the forms do not
// mix. Every remote name is the source's relative path plus the form's extension.
TEST_F(FtpBackupTest, CompressedZippedAndEncryptedFormsAreUploaded) {
  StartServer();
  WriteFtpTask("gz", [](TBackupTaskData& t) {
    t.Compress = true;
    t.FtpPar.Directory = "/gz";
  });
  ASSERT_EQ(SvMain({"/force", "gz"}), 0) << Log("gz");
  for (const auto& [rel, bytes] : Tree(src_)) {
    const std::string remote = (root_ / "gz/Docs" / (rel + ".gz")).string();
    ASSERT_TRUE(fs::exists(remote)) << remote;
    // gzip -t checks the file's integrity. The next line decompresses to stdout, and cmp -s exits
    // 0 only when that output equals the source byte for byte.
    EXPECT_EQ(Sh("gzip -t " + Quote(remote)), 0);
    EXPECT_EQ(Sh("gzip -dc " + Quote(remote) + " | cmp -s - " + Quote((fs::path(src_) / rel).string())), 0) << rel;
  }
  WriteFtpTask("zip", [](TBackupTaskData& t) {
    t.Compress = true;
    t.CompressAsZip = true;
    t.FtpPar.Directory = "/zip";
  });
  ASSERT_EQ(SvMain({"/force", "zip"}), 0) << Log("zip");
  for (const auto& [rel, bytes] : Tree(src_)) {
    const std::string remote = (root_ / "zip/Docs" / (rel + ".zip")).string();
    ASSERT_TRUE(fs::exists(remote)) << remote;
    // With CompressAsZip each source file gets its own .zip. unzip -tqq tests it quietly, and
    // unzip -p prints the stored content for cmp.
    EXPECT_EQ(Sh("unzip -tqq " + Quote(remote) + " >/dev/null"), 0) << rel;
    EXPECT_EQ(Sh("unzip -p " + Quote(remote) + " | cmp -s - " + Quote((fs::path(src_) / rel).string())), 0) << rel;
  }
  WriteFtpTask("enc", [](TBackupTaskData& t) {
    t.Encrypt = true;
    t.FixPassword = true;
    t.CryptPwd = "e2e password";
    t.FtpPar.Directory = "/enc";
  });
  ASSERT_EQ(SvMain({"/force", "enc"}), 0) << Log("enc");
  for (const auto& [rel, bytes] : Tree(src_)) {
    const fs::path remote = root_ / "enc/Docs" / (rel + ".enc");
    ASSERT_TRUE(fs::exists(remote)) << remote;
    // Only checks that the source's plain bytes do not appear anywhere in the .enc file. The file
    // is not decrypted here.
    EXPECT_EQ(ReadFile(remote).find(bytes), std::string::npos) << rel;
  }
}

TEST_F(FtpBackupTest, ZipArchivesAreBuiltLocallyAndUploadedPartByPart) {
  StartServer();
  WriteFtpTask("all", [](TBackupTaskData& t) {
    // DestMode 4 with ZipName: the test expects one archive, All.zip, directly in /bak, holding
    // the whole tree.
    t.DestMode = 4;
    t.ZipName = "All.zip";
  });
  ASSERT_EQ(SvMain({"/force", "all"}), 0) << Log("all");
  const std::string archive = (root_ / "bak/All.zip").string();
  ASSERT_TRUE(fs::exists(archive)) << Log("all");
  EXPECT_EQ(Sh("unzip -tqq " + Quote(archive) + " >/dev/null"), 0);
  // The member is matched with a wildcard, so the check does not depend on the folders stored
  // before sub/deeper/big.bin inside the archive.
  EXPECT_EQ(Sh("unzip -p " + Quote(archive) + " '*sub/deeper/big.bin' | cmp -s - " +
               Quote((fs::path(src_) / "sub/deeper/big.bin").string())),
            0);
  EXPECT_NE(Log("all").find("was copied to FTP server"), std::string::npos);

  // Split into parts: the segments and the ".zip" part arrive under their
  // final names, and nothing stays under a temporary one.
  WriteFtpTask("split", [](TBackupTaskData& t) {
    // Compress is false, so the archive is at least as large as the sources. big.bin alone is 3
    // MiB + 17 bytes, which is more than three 1 MiB parts and guarantees at least the three names
    // asserted below.
    t.DestMode = 5;
    t.Compress = false;
    t.MaxZipSize = 1024 * 1024;
    t.FtpPar.Directory = "/split";
  });
  ASSERT_EQ(SvMain({"/force", "split"}), 0) << Log("split");
  const fs::path dir = root_ / "split";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorting puts the ".zip" part last: after ".z", 'i' (0x69) sorts after any digit (0x30–0x39),
  // so ".zip" follows ".z01" to ".z99".
  std::sort(names.begin(), names.end());
  // "Docs<zip-name part>.z01", ".z02", ..., ".zip".
  ASSERT_GE(names.size(), 3u) << Log("split");
  const std::string zip_name = names.back();
  ASSERT_TRUE(zip_name.starts_with("Docs") && zip_name.ends_with(".zip")) << zip_name;
  // Drops the four characters of ".zip" to get the stem that every part shares.
  const std::string stem = zip_name.substr(0, zip_name.size() - 4);
  // Every name but the last must be stem plus a contiguous part number from 1. For example, i = 0
  // gives ".z01", i = 8 gives ".z09" and i = 9 gives ".z10".
  for (size_t i = 0; i + 1 < names.size(); ++i)
    EXPECT_EQ(names[i], stem + (i < 9 ? ".z0" : ".z") + std::to_string(i + 1)) << Log("split");
  // The parts are those the same task writes into a local folder.
  WriteTask("splitlocal", {src_}, [](TBackupTaskData& t) {
    // The same split settings without BuFtp, so the run writes into tmp/backup/splitlocal. Tree
    // equality then requires identical part names and identical part bytes.
    t.DestMode = 5;
    t.Compress = false;
    t.MaxZipSize = 1024 * 1024;
  });
  ASSERT_EQ(SvMain({"/force", "splitlocal"}), 0) << Log("splitlocal");
  EXPECT_EQ(Tree(dir), Tree(tmp_.path() / "backup/splitlocal"));
  // The local archive is gone from the temporary folder.
  for (const auto& e : fs::recursive_directory_iterator(tmp_.path()))
    EXPECT_EQ(e.path().filename().string().find("SvTemp"), std::string::npos) << e.path();
}

TEST_F(FtpBackupTest, SecurityCopiesAndSynchronisationHappenOnTheServer) {
  StartServer();
  WriteFtpTask("keep", [](TBackupTaskData& t) {
    // KeepBak with DirMode sdNone, suffix "old" and MaxHist 0: the replaced a.txt is expected
    // beside the new one as a.old.txt. SyncMode 1 lets the run remove the copy of the deleted
    // sub/b.txt.
    t.KeepBak = true;
    t.BakSec.DirMode = sdNone;
    t.BakSec.FileSuffix = "old";
    t.BakSec.MaxHist = 0;
    t.SyncMode = 1;
  });
  ASSERT_EQ(SvMain({"/force", "keep"}), 0) << Log("keep");
  WriteFile(fs::path(src_) / "a.txt", "alpha, second version");
  SetOldTime(fs::path(src_) / "a.txt", kOldTime + 86400);
  fs::remove(fs::path(src_) / "sub/b.txt");
  ASSERT_EQ(SvMain({"/force", "keep"}), 0) << Log("keep");
  EXPECT_EQ(ReadFile(Remote() / "a.txt"), "alpha, second version");
  EXPECT_EQ(ReadFile(Remote() / "a.old.txt"), "alpha") << Log("keep");
  EXPECT_FALSE(fs::exists(Remote() / "sub/b.txt")) << Log("keep");
  // The untouched big.bin must stay, so synchronisation removes only what left the source.
  EXPECT_TRUE(fs::exists(Remote() / "sub/deeper/big.bin"));
}

TEST_F(FtpBackupTest, AServerThatCannotBeReachedEndsWithExitTwo) {
  // No server is started, so nothing answers on this free loopback port and the connection cannot
  // be made.
  const uint16_t port = FreeLoopbackPort();
  // nullptr keeps the task's defaults, and the third argument replaces server_.Port() with the
  // unused port.
  WriteFtpTask("down", nullptr, port);
  EXPECT_EQ(SvMain({"/force", "down"}), 2);
  const std::string log = Log("down");
  EXPECT_NE(log.find("Connection to FTP server failed"), std::string::npos) << log;
  // The password must be absent from the logs of a failed connection as well.
  ExpectNoPasswordInLogs();
}

TEST_F(FtpBackupTest, AConnectionDroppedDuringAnUploadNeverEndsAsSuccessWithAPartialFile) {
  // The option makes the server drop the connection during the uploads.
  StartServer({"--drop-after-stor", "2"});
  WriteFtpTask("drop");
  const int code = SvMain({"/force", "drop"});
  const std::string log = Log("drop");
  // The client reconnects and uploads again, or the run reports the failure.
  EXPECT_TRUE(code == 0 || code == 4 || code == 5) << code << log;
  const auto remote = Tree(Remote());
  const auto source = Tree(src_);
  if (code == 0) {
    EXPECT_EQ(remote, source) << log;
  }
  // Whatever the exit code, each remote file must be byte-equal to the source file of the same
  // path. The ASSERT on count stops the test before source.at() could throw for an unknown name.
  for (const auto& [rel, bytes] : remote) {
    EXPECT_EQ(rel.find(".svtmp-"), std::string::npos) << rel;
    // Whatever stands under a final name is the whole file.
    ASSERT_TRUE(source.count(rel)) << rel;
    EXPECT_EQ(bytes, source.at(rel)) << rel;
  }
}

TEST_F(FtpBackupTest, AFolderThatCannotBeEnteredGetsNothingAndNothingLandsElsewhere) {
  // The server refuses to change into any folder named "sub", so the run must report an error
  // (exit 4).
  StartServer({"--refuse-cwd", "sub"});
  WriteFtpTask("refuse");
  EXPECT_EQ(SvMain({"/force", "refuse"}), 4);
  const std::string log = Log("refuse");
  EXPECT_NE(log.find("Error changing to subdirectory on FTP server"), std::string::npos) << log;
  // The files of "sub" and below went nowhere: not into the parent, not
  // into the home folder.
  std::map<std::string, std::string> expected = {{"a.txt", "alpha"},
                                                 {"space name ü.txt", "unicode and spaces"}};
  // Only the two top-level files may exist. Files of sub or sub/deeper written into the current
  // folder after the refused change would show up here.
  EXPECT_EQ(Tree(Remote()), expected) << log;
  // Every regular file anywhere below the served root must sit directly in Remote(). This catches
  // uploads that land in /bak, in the root, or in a folder made in place of sub.
  for (const auto& e : fs::recursive_directory_iterator(root_))
    if (e.is_regular_file()) {
      EXPECT_TRUE(e.path().parent_path() == Remote()) << e.path();
    }
}

TEST_F(FtpBackupTest, AChangedServerCertificateIsRefusedHeadless) {
  SV_REQUIRE_PACKAGE(HavePyOpenSsl(), "python3-openssl");
  TTestCertificate cert;
  ASSERT_TRUE(cert.Make(tmp_.path()));
  StartServer({"--cert", cert.Cert, "--key", cert.Key});
  WriteFtpTask("pin", [](TBackupTaskData& t) {
    // SecureMode 2 with CertVerify 2 and a stored fingerprint that differs from the generated
    // certificate: the run must end with exit 2, mention the certificate in its log, and upload
    // nothing.
    t.FtpPar.SecureMode = 2;
    t.FtpPar.CertVerify = 2;
    // The pin of a certificate the server no longer has.
    t.FtpPar.Fingerprint = "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
  });
  EXPECT_EQ(SvMain({"/force", "pin"}), 2);
  const std::string log = Log("pin");
  EXPECT_NE(log.find("Connection to FTP server failed"), std::string::npos) << log;
  EXPECT_NE(log.find("certificate"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(Remote() / "a.txt"));
}

}  // namespace
}  // namespace sv::test
