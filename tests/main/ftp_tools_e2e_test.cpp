// End to end: SvMain /verify, /restore and /clean over a backup that lies on
// a pyftpdlib server on loopback. The backups are made by SvMain into the
// folder the server serves, so every form the backup run writes is met.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/main/sv_main_fixture.h"
#include "tests/net/ftp_test_servers.h"
#include "tools/cleanup_task.h"
#include "tools/restore_task.h"
#include "tools/verify_task.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

// The logon password of the test server; the verify test checks that no log holds it.
constexpr const char* kFtpPassword = "Pw-41c8-Tz";
// The fixed encryption password of the encrypted forms, given to verify and restore as DefPwd.
constexpr const char* kCryptPassword = "e2e password";
// 2020-05-17 10:20:30 UTC.
constexpr time_t kOldTime = 1589710830;

// One file form of a backup: compress gives .gz files, compress with as_zip gives a .zip per file,
// encrypt adds encryption with kCryptPassword. The name is both the task's name and its folder
// below root_.
struct Form {
  const char* name;
  bool compress, as_zip, encrypt;
};

// The backups are written locally into root_, and the server serves that same folder. Verify,
// restore and clean then read over FTP exactly what a backup run wrote on disk.
class FtpToolsTest : public SvMainFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(HavePyftpdlib(), "python3-pyftpdlib");
    SvMainFixture::SetUp();
    WriteFile(fs::path(src_) / "space name ü.txt", "unicode and spaces");
    // 2 MiB plus 17 bytes, a size that is not a multiple of any power-of-two block size.
    WriteFile(fs::path(src_) / "sub/deeper/big.bin", std::string(2 * 1024 * 1024 + 17, 'x'));
    ::chmod((fs::path(src_) / "a.txt").c_str(), 0600);
    // Every regular source file gets kOldTime as access and modification time. The restore test
    // compares restored times with this value.
    for (const auto& e : fs::recursive_directory_iterator(src_)) {
      if (!e.is_regular_file()) continue;
      utimbuf times{kOldTime, kOldTime};
      ::utime(e.path().c_str(), &times);
    }
    // root_ is tmp/backup, where the local backup tasks write into root_/<task name>.
    root_ = tmp_.path() / "backup";
    fs::create_directories(root_);
  }

  void StartServer(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"--password", kFtpPassword};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, args)) << "pyftpdlib did not start";
  }

  // Backs up the sources locally into the server's folder; the remote
  // folder of the copy of Docs.
  std::string BackUp(const Form& f) {
    // No BuFtp is set, so this backup is a local run into root_/<name>.
    WriteTask(f.name, {src_}, [&](TBackupTaskData& t) {
      t.Compress = f.compress;
      t.CompressAsZip = f.as_zip;
      if (f.encrypt) {
        t.Encrypt = true;
        t.FixPassword = true;
        t.CryptPwd = kCryptPassword;
      }
    });
    EXPECT_EQ(SvMain({"/force", "/prompt:quiet", f.name}), 0) << output_;
    // The path of the copy below root_/<name> is not fixed here, so the first folder named Docs
    // that is found is returned as an FTP path from the server's root. For example,
    // root_/plain/x/Docs becomes "/plain/x/Docs".
    for (const auto& e : fs::recursive_directory_iterator(root_ / f.name))
      if (e.is_directory() && e.path().filename() == "Docs")
        return "/" + fs::relative(e.path(), root_).string();
    // With no Docs folder the test is marked failed but continues with "/", so the later checks
    // fail with their own messages.
    ADD_FAILURE() << "no copy of Docs below " << (root_ / f.name);
    return "/";
  }

  // InitFtpParams sets the defaults first. Then the loopback host, the server's port, the logon
  // and 15 s timeouts are set, so every tool task reaches the same server.
  TFtpParams Ftp(const std::string& dir) const {
    TFtpParams p;
    InitFtpParams(p);
    p.Host = "127.0.0.1";
    p.Port = server_.Port();
    p.Username = "tester";
    p.Password = kFtpPassword;
    p.Directory = dir;
    p.WriteLog = true;
    p.ConnTimeout = 15000;
    p.ResponseTimeOut = 15000;
    return p;
  }

  // With a drive-folder template the task compares with the original
  // folders (Origin) instead of the sources.
  void WriteVerify(const std::string& name, const std::string& dir, const std::string& password,
                   const std::string& drive_ident = "") {
    TVerifyTask t = DefaultVerifyTask();
    t.VfFtp = true;
    t.FtpPar = Ftp(dir);
    // Origin is turned on only when a drive template is given; the folders are then matched
    // through DriveIdent.
    t.Origin = !drive_ident.empty();
    if (t.Origin) t.DriveIdent = drive_ident;
    // src_ is the folder the backup is compared with.
    t.DestDir = src_;
    t.DefPwd = password;
    t.ProtMode = 2;
    // Each task logs to logs/<name>.log and is stored as tasks/<name>.vfj; SvMain is then called
    // with that name.
    t.TaskLogName = tmp_ / ("logs/" + name + ".log");
    WriteVerifyTask(tmp_ / ("tasks/" + name + ".vfj"), t);
  }

  void WriteRestore(const std::string& name, const std::string& dir, const std::string& password,
                    int overwrite = roAll, const std::string& drive_ident = "") {
    TRestoreTask t = DefaultRestoreTask();
    t.RsFtp = true;
    t.FtpPar = Ftp(dir);
    t.Origin = !drive_ident.empty();
    if (t.Origin) t.DriveIdent = drive_ident;
    t.DestDir = tmp_ / ("restored/" + name);
    t.Overwrite = overwrite;
    // UnCompress 3 is used for every form, so the same task restores plain, .gz, encrypted and
    // zipped copies.
    t.UnCompress = 3;
    t.DefPwd = password;
    t.ProtMode = 2;
    t.TaskLogName = tmp_ / ("logs/" + name + ".log");
    WriteRestoreTask(tmp_ / ("tasks/" + name + ".rsj"), t);
  }

  void WriteClean(const std::string& name, const std::string& dir,
                  const std::function<void(TCleanupTask&)>& change = nullptr) {
    TCleanupTask t = DefaultCleanupTask();
    t.FtpBackup = true;
    t.FtpPar = Ftp(dir);
    t.AgeMode = 0;
    t.ProtMode = 2;
    t.TaskLogName = tmp_ / ("logs/" + name + ".log");
    // sySelect with SyncDir src_: entries of the backup that have no source are deleted. The
    // change callback runs last, so a caller can override any of these fields.
    t.EmptyRoot = false;
    t.SyncMode = sySelect;
    t.SyncDir = src_;
    if (change) change(t);
    WriteCleanupTask(tmp_ / ("tasks/" + name + ".cuj"), t);
  }

  // Every regular file below `root`, relative, with its bytes.
  static std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return files;
  }

  static time_t MTime(const fs::path& p) {
    struct stat st {};
    // A file that cannot be stat'ed yields 0, so it never matches kOldTime.
    return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
  }

  fs::path root_;
  TTestFtpServer server_;
};

TEST_F(FtpToolsTest, VerifyOverFtpInEveryFileFormThenAChangedByteAndAWrongLogon) {
  StartServer();
  const Form forms[] = {{"plain", false, false, false},
                        {"gz", true, false, false},
                        {"enc", false, false, true},
                        {"gze", true, false, true},
                        {"zip1", true, true, false}};
  // Each form is backed up, then verified over FTP with the encryption password only where the
  // form encrypts.
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string dir = BackUp(f);
    const std::string v = "v-" + std::string(f.name);
    WriteVerify(v, dir, f.encrypt ? kCryptPassword : "");
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", v}), 0) << output_ << Log(v);
    EXPECT_NE(Log(v).find("Status: OK (4 files verified)"), std::string::npos) << Log(v);
  }
  // "brav0" has the same length as "bravo", so the size cannot reveal the change; only the content
  // comparison does. Each form must report exactly one error and exit 4.
  WriteFile(fs::path(src_) / "sub/b.txt", "brav0");
  for (const Form& f : forms) {
    const std::string v = "v-" + std::string(f.name);
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", v}), 4) << f.name << Log(v);
    EXPECT_NE(Log(v).find("1 error during verification"), std::string::npos) << Log(v);
  }
  // A logon the server refuses: the connection failed, exit state 3.
  TVerifyTask t;
  // Copies the plain form's task and changes only the password, so the failure can come only from
  // the logon.
  ReadVerifyTask(tmp_ / "tasks/v-plain.vfj", t);
  t.FtpPar.Password = "Wrong-Pw-93";
  t.TaskLogName = tmp_ / "logs/v-wrong.log";
  WriteVerifyTask(tmp_ / "tasks/v-wrong.vfj", t);
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-wrong"}), 3) << output_;
  EXPECT_NE(Log("v-wrong").find("Connection to FTP server failed"), std::string::npos) << Log("v-wrong");
  // No log holds a password.
  for (const auto& e : fs::recursive_directory_iterator(tmp_.path() / "logs"))
    if (e.is_regular_file()) {
      // Both the right and the wrong password are searched for in every log file.
      for (const char* secret : {kFtpPassword, "Wrong-Pw-93"}) {
        EXPECT_EQ(ReadFile(e.path()).find(secret), std::string::npos) << e.path();
      }
    }
}

// The count of the progress and the comparisons come from one listing of
// each folder: a large server tree is not listed twice.
TEST_F(FtpToolsTest, VerifyOverFtpListsEachFolderOnce) {
  // The server writes its listing commands to this file, one "<command> <folder>" per line.
  const std::string commands = tmp_ / "listings.txt";
  StartServer({"--commands", commands});
  // A fifth file, in a folder whose name has a space and non-ASCII bytes, so such a name must be
  // listed too.
  WriteFile(fs::path(src_) / "my folder \xC3\xBC/x.txt", "x");
  const std::string dir = BackUp({"plain", false, false, false});
  WriteVerify("v-once", dir, "");
  // The file is removed just before the verify run, so only that run's listings are counted.
  fs::remove(commands);
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-once"}), 0) << output_ << Log("v-once");
  EXPECT_NE(Log("v-once").find("Status: OK (5 files verified)"), std::string::npos) << Log("v-once");

  std::map<std::string, int> listed;
  std::ifstream in(commands);
  for (std::string line; std::getline(in, line);) {
    // Splits at the first blank; everything after it is the folder, which may itself contain
    // blanks.
    const size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    ++listed[line.substr(blank + 1)];
  }
  // Each listed folder appears exactly once.
  for (const auto& [folder, times] : listed) EXPECT_EQ(times, 1) << folder;
  // The expected folders: the Docs copy and every directory below it, as "/..." paths relative to
  // root_. A folder that is never listed fails here, and one listed twice fails above.
  std::vector<fs::path> tree = {root_ / dir.substr(1)};
  for (const auto& e : fs::recursive_directory_iterator(tree.front()))
    if (e.is_directory()) tree.push_back(e.path());
  // At least Docs, sub, sub/deeper and the new folder.
  EXPECT_GE(tree.size(), 4u);
  for (const fs::path& folder : tree) {
    const std::string remote = "/" + fs::relative(folder, root_).string();
    EXPECT_EQ(listed.count(remote), 1u) << remote << " was not listed";
  }
}

// A backup laid out by drives: the drive folder ("Drvroot" stands for "/")
// is found on the way to the task's folder, or below it.
TEST_F(FtpToolsTest, VerifyAndRestoreOverFtpFindTheDriveFolder) {
  StartServer();
  // relative_path drops the leading "/", so the copy lies at root_/Drvroot/<src_ path>. For
  // example, src_ /t/src gives root_/Drvroot/t/src.
  const fs::path copy = root_ / "Drvroot" / fs::path(src_).relative_path();
  fs::create_directories(copy);
  fs::copy(src_, copy, fs::copy_options::recursive);
  const size_t files = Tree(src_).size();
  ASSERT_GE(files, 4u);
  // Two starting folders: the full path to the copy, and the server's root "/", from which the
  // drive folder matching "Drv?" must be found below.
  for (const std::string dir : {"/Drvroot" + src_, std::string("/")}) {
    SCOPED_TRACE(dir);
    WriteVerify("v-drive", dir, "", "Drv?");
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-drive"}), 0) << output_ << Log("v-drive");
    EXPECT_NE(Log("v-drive").find("Status: OK (" + std::to_string(files) + " files verified)"),
              std::string::npos)
        << Log("v-drive");
    // The source is what the copy is compared with.
    WriteFile(fs::path(src_) / "sub/b.txt", "brav0");
    // A changed source is found (exit 4). The next line writes the copy's bytes back, so the next
    // pass starts from equal trees.
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-drive"}), 4) << Log("v-drive");
    WriteFile(fs::path(src_) / "sub/b.txt", ReadFile(copy / "sub/b.txt"));
  }
  // A restore to the original folders finds the drive folder the same ways.
  const std::map<std::string, std::string> before = Tree(src_);
  for (const std::string dir : {"/Drvroot" + src_, std::string("/")}) {
    SCOPED_TRACE(dir);
    // Each pass removes one source file, and the restore to the original folders must bring the
    // tree back to exactly the state before.
    fs::remove(fs::path(src_) / "sub/b.txt");
    WriteRestore("r-drive", dir, "", roAll, "Drv?");
    EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-drive"}), 0) << output_ << Log("r-drive");
    EXPECT_TRUE(Tree(src_) == before) << Log("r-drive");
  }
}

TEST_F(FtpToolsTest, RestoreOverFtpGivesByteEqualTreesWithTheirTimesInEveryFileForm) {
  StartServer();
  const Form forms[] = {{"plain", false, false, false},
                        {"gz", true, false, false},
                        {"enc", false, false, true},
                        {"gze", true, false, true},
                        {"zip1", true, true, false}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string dir = BackUp(f);
    const std::string r = "r-" + std::string(f.name);
    WriteRestore(r, dir, f.encrypt ? kCryptPassword : "");
    EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", r}), 0) << output_ << Log(r);
    const fs::path out = tmp_.path() / "restored" / r;
    // In every form the restored tree must equal the sources under their plain names, and the
    // times must equal kOldTime to the second.
    EXPECT_TRUE(Tree(out) == Tree(src_)) << Log(r);
    EXPECT_EQ(MTime(out / "sub/deeper/big.bin"), kOldTime) << Log(r);
    EXPECT_EQ(MTime(out / "space name ü.txt"), kOldTime) << Log(r);
    EXPECT_NE(Log(r).find("Status: OK (4 files restored)"), std::string::npos) << Log(r);
  }
  // Nothing is left under a temporary name.
  for (const auto& e : fs::recursive_directory_iterator(tmp_.path() / "restored"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(FtpToolsTest, ADownloadThatBreaksKeepsTheFileItWouldHaveReplaced) {
  for (const Form& f : {Form{"plain", false, false, false}, Form{"gz", true, false, false}}) {
    SCOPED_TRACE(f.name);
    // Stop comes first so that each pass can start a server with its own option. In the first pass
    // nothing has been started yet.
    server_.Stop();
    const std::string stored = f.compress ? "b.txt.gz" : "b.txt";
    // The option names the stored file, b.txt or b.txt.gz, whose download the server breaks.
    StartServer({"--drop-retr", stored});
    const std::string dir = BackUp(f);
    const std::string r = "r-drop-" + std::string(f.name);
    WriteRestore(r, dir, "");
    const fs::path out = tmp_.path() / "restored" / r;
    // A file with the user's own text already stands where the broken download would land. roAll
    // would overwrite it, so its survival shows the partial download did not replace it.
    WriteFile(out / "sub/b.txt", "the user's own newer text");
    EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", r}), 4) << output_ << Log(r);
    EXPECT_EQ(ReadFile(out / "sub/b.txt"), "the user's own newer text") << Log(r);
    EXPECT_EQ(ReadFile(out / "a.txt"), "alpha") << Log(r);
    EXPECT_EQ(Log(r).find("Status: OK"), std::string::npos) << Log(r);
    // Only folders, b.txt or names of source files may exist in the output, so no partial or
    // temporary file is left.
    for (const auto& e : fs::recursive_directory_iterator(out))
      EXPECT_TRUE(e.is_directory() || e.path().filename() == "b.txt" || Tree(src_).count(fs::relative(e.path(), out).string()))
          << e.path();
  }
}

TEST_F(FtpToolsTest, CleanUpOverFtpDeletesWhatLeftTheSourceAndPreservesSecurityCopies) {
  StartServer();
  const std::string dir = BackUp({"plain", false, false, false});
  const fs::path docs = root_ / dir.substr(1);
  // gone.txt has no source. b.txt.bak is named like a security copy, and removing sub/b.txt leaves
  // its copy without a source.
  WriteFile(docs / "gone.txt", "no longer in the source");
  WriteFile(docs / "sub/b.txt.bak", "a security copy of b");
  fs::remove(fs::path(src_) / "sub/b.txt");
  // With suffix "bak" and a selection of files only, b.txt.bak counts as a security copy and
  // stays. The 2 deletions are gone.txt and sub/b.txt.
  WriteClean("c-sync", dir, [](TCleanupTask& t) {
    t.BakSec.FileSuffix = "bak";
    t.BakSec.Selection = {};
    t.BakSec.Selection.Include(ssFiles);
  });
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "c-sync"}), 0) << output_ << Log("c-sync");
  EXPECT_FALSE(fs::exists(docs / "gone.txt")) << Log("c-sync");
  EXPECT_FALSE(fs::exists(docs / "sub/b.txt")) << Log("c-sync");
  EXPECT_TRUE(fs::exists(docs / "sub/b.txt.bak")) << Log("c-sync");
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
  EXPECT_TRUE(fs::exists(docs / "sub/deeper/big.bin"));
  EXPECT_NE(Log("c-sync").find("Status: OK (2 files deleted)"), std::string::npos) << Log("c-sync");
  // Without the security-copy naming the copy is a file like any other.
  WriteClean("c-all", dir);
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "c-all"}), 0) << output_ << Log("c-all");
  EXPECT_FALSE(fs::exists(docs / "sub/b.txt.bak")) << Log("c-all");
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
}

TEST_F(FtpToolsTest, ACleanUpDeletesOnlyInTheFolderItsEntryWasListedIn) {
  // The scan may enter "sub" once; the deletion's change into it is refused.
  StartServer({"--refuse-cwd", "sub", "--refuse-cwd-after", "1"});
  const std::string dir = BackUp({"plain", false, false, false});
  const fs::path docs = root_ / dir.substr(1);
  // The same name one folder up, still in the source: it must survive.
  WriteFile(fs::path(src_) / "b.txt", "bravo at the top");
  WriteFile(docs / "b.txt", "bravo at the top");
  fs::remove(fs::path(src_) / "sub/b.txt");
  WriteClean("c-refused", dir);
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "c-refused"}), 4) << output_ << Log("c-refused");
  EXPECT_EQ(ReadFile(docs / "b.txt"), "bravo at the top") << Log("c-refused");
  EXPECT_EQ(ReadFile(docs / "sub/b.txt"), "bravo") << Log("c-refused");
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
  EXPECT_NE(Log("c-refused").find("Could not change to directory"), std::string::npos) << Log("c-refused");
}

TEST_F(FtpToolsTest, AServerWhoseCertificateIsNotTheStoredOneIsRefusedWithoutADisplay) {
  SV_REQUIRE_PACKAGE(HavePyOpenSsl(), "python3-openssl");
  TTestCertificate cert;
  ASSERT_TRUE(cert.Make(tmp_.path())) << "openssl could not make a certificate";
  StartServer({"--cert", cert.Cert, "--key", cert.Key});
  const std::string dir = BackUp({"plain", false, false, false});
  const std::string seen = (tmp_.path() / "md5.txt").string();
  // openssl writes the certificate's MD5 fingerprint as a line with the value after "="; that
  // value, without trailing line breaks, becomes the stored pin.
  ASSERT_EQ(std::system(("/usr/bin/openssl x509 -noout -fingerprint -md5 -in '" + cert.Cert + "' > '" + seen + "'").c_str()), 0);
  std::string pin = ReadFile(seen);
  pin = pin.substr(pin.find('=') + 1);
  while (!pin.empty() && (pin.back() == '\n' || pin.back() == '\r')) pin.pop_back();
  // The matching pin connects (0); a different pin is refused (3); CertVerify 1 with nothing
  // stored is refused as well (3).
  struct Case {
    const char* name;
    int verify;
    std::string stored;
    int exit_code;
  } cases[] = {
      {"v-pinned", 2, pin, 0},
      {"v-changed", 2, "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", 3},
      {"v-ask", 1, "", 3},  // nobody to ask: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVerify(c.name, dir, "");
    TVerifyTask t;
    // The default verify task is written, read back, given its TLS fields and written again.
    ReadVerifyTask(tmp_ / ("tasks/" + std::string(c.name) + ".vfj"), t);
    t.FtpPar.SecureMode = 2;
    t.FtpPar.CertVerify = c.verify;
    t.FtpPar.Fingerprint = c.stored;
    WriteVerifyTask(tmp_ / ("tasks/" + std::string(c.name) + ".vfj"), t);
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", c.name}), c.exit_code) << output_ << Log(c.name);
  }
  EXPECT_NE(Log("v-changed").find("Error verifying server certificate"), std::string::npos) << Log("v-changed");
}

TEST_F(FtpToolsTest, LinkDescriptionsOnTheServerBecomeLinksAndNothingIsWrittenThroughThem) {
  StartServer();
  const fs::path backup = root_ / "links";
  const fs::path linked = tmp_.path() / "linked folder";
  const fs::path outside = tmp_.path() / "outside";
  fs::create_directories(linked);
  fs::create_directories(outside);
  // Each description file starts with these bytes, then the target's path; a third line "1" is
  // added for a junction.
  const std::string bom = "\xEF\xBB\xBF# Junction\r\n";
  // Without a third line: a symbolic link; "1": a junction.
  WriteFile(backup / "docs.svlink", bom + linked.string() + "\r\n");
  WriteFile(backup / "sub/junction ü.svlink", bom + linked.string() + "\r\n1\r\n");
  // A description leading out of the target, then a folder of its name.
  WriteFile(backup / "escape.svlink", bom + outside.string() + "\r\n1\r\n");
  WriteFile(backup / "escape/evil.txt", "through the link");
  WriteFile(backup / "plain.txt", "plain");
  WriteRestore("rl", "/links", "");
  TRestoreTask t;
  ReadRestoreTask(tmp_ / "tasks/rl.rsj", t);
  t.AllowJunctions = true;
  WriteRestoreTask(tmp_ / "tasks/rl.rsj", t);
  const fs::path restored = tmp_.path() / "restored/rl";
  // Exit 4 is expected although the links are made; evil.txt must not reach the outside folder.
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "rl"}), 4) << output_ << Log("rl");
  EXPECT_EQ(fs::read_symlink(restored / "docs"), linked) << Log("rl");
  EXPECT_EQ(fs::read_symlink(restored / "sub/junction ü"), linked) << Log("rl");
  EXPECT_TRUE(fs::is_symlink(restored / "escape")) << Log("rl");
  EXPECT_FALSE(fs::exists(outside / "evil.txt")) << Log("rl");
  EXPECT_EQ(ReadFile(restored / "plain.txt"), "plain");
  // The description files themselves are never restored as files.
  EXPECT_FALSE(fs::exists(restored / "docs.svlink"));

  // Without "Junctions" no description becomes a link or a file.
  fs::remove_all(restored);
  t.AllowJunctions = false;
  WriteRestoreTask(tmp_ / "tasks/rl.rsj", t);
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "rl"}), 0) << output_ << Log("rl");
  EXPECT_FALSE(fs::exists(fs::symlink_status(restored / "docs")));
  EXPECT_FALSE(fs::exists(restored / "docs.svlink"));
  EXPECT_EQ(ReadFile(restored / "escape/evil.txt"), "through the link");
}

}  // namespace
}  // namespace sv::test
