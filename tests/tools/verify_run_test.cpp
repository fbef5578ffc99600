// The verify run on backups made by our own backup run: every layout and
// stored form, clean and then with one byte changed, one file removed, one
// header name altered and an encrypted file without password, checked by
// the counters, the log lines and the exit state.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/gz_format.h"
#include "foundation/date_time.h"
#include "foundation/long_path_files.h"
#include "tests/backup/run/run_test_support.h"
#include "tools/backup_location.h"
#include "tools/verify_dialog.h"
#include "tools/verify_engine.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// This is the fixed password of every encrypted form. The verify task gets it only when the form
// encrypts; tests that want no password or a wrong one pass something else.
constexpr const char* kPassword = "correct horse battery";

// Describes one stored form of a backup: dest_mode goes to DestMode, the three flags go to
// Compress, CompressAsZip and Encrypt, and split goes to MaxZipSize.
struct TFormCase {
  const char* name;
  int dest_mode;
  bool compress, as_zip, encrypt;
  int64_t split;  // zip volume size, 0 not split
};

std::ostream& operator<<(std::ostream& os, const TFormCase& c) { return os << c.name; }

class VerifyRunTest : public test::BackupRunFixture {
 protected:
  VerifyRunTest() {
    WriteSourceTree();
    // A name with a space, a non-ASCII letter and '#' joins the files WriteSourceTree writes.
    WriteFile(fs::path(src_) / "odd näme #1.txt", "odd");
    // Incompressible, larger than a split archive's part.
    std::string noise(150000, '\0');
    unsigned x = 7;
    // Each step of a linear congruential sequence supplies the top byte of one char, so the data
    // barely compresses. The 150000 bytes stay above the 65536-byte volume of zip_split_mode4,
    // whose .z01 part the form test asserts.
    for (char& ch : noise) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteFile(fs::path(src_) / "sub/noise.bin", noise);
    // Data as users have it: old times, private modes.
    const FILETIME t2020 = UnixTimeToFileTime(1589000000);
    for (const auto& e : fs::recursive_directory_iterator(src_)) {
      if (!e.is_regular_file()) continue;
      chmod(e.path().c_str(), 0600);
      XlSetFileTime(e.path().string(), FileTimeToLocalFileTime(t2020));
    }
    vfj_ = tmp_ / "tasks/check.vfj";
    vlog_ = tmp_ / "logs/verify.log";
  }

  // Writes a backup task for src_ with the form's settings and runs it headless; a nonzero result
  // fails the test with the backup log. ZipName fixes the archive names checked later, such as
  // Docs-zip.zip and Docs-zip.z01.
  void Backup(const TFormCase& c) {
    WriteTask({src_}, [&](TBackupTaskData& t) {
      t.DestMode = c.dest_mode;
      t.Compress = c.compress;
      t.CompressAsZip = c.as_zip;
      t.CreationTime = false;
      t.ZipName = "Docs-zip";
      t.MaxZipSize = c.split;
      if (c.encrypt) {
        t.Encrypt = true;
        t.FixPassword = true;
        t.CryptPwd = kPassword;
      }
    });
    THeadlessRunInterface ui;
    ASSERT_EQ(RunTask(ui), 0) << Log();
  }

  // A verify task preset from the backup task, saved as a .vfj.
  void WriteVerifyTask(const std::string& password, const std::function<void(TVerifyTask&)>& change = nullptr) {
    // VerifyNew presets the verify task from the backup task in task_. The log path, log mode and
    // password are set next, and change runs last so a test can override any preset before the
    // .vfj is saved.
    TVerifyDialog dialog;
    dialog.VerifyNew(task_);
    dialog.Task.TaskLogName = vlog_;
    dialog.Task.ProtMode = 2 | 0x80;
    dialog.Task.DefPwd = password;
    if (change) change(dialog.Task);
    ASSERT_TRUE(dialog.SaveTask(vfj_)) << dialog.LastError;
  }

  // Runs the .vfj unattended; the exit state.
  int Verify() {
    // The old log is removed so that VLog holds only this run's lines.
    fs::remove(vlog_);
    TVerifyDialog dialog;
    THeadlessToolContext ctx;
    TVerifyEngine engine(dialog.Task, ctx);
    engine.StartVerify(vfj_, 2, 0, 0, iaQuiet);
    // The counters and status are copied while the engine still exists, so they can be checked
    // after Verify returns.
    verified_ = engine.Verified;
    not_found_ = engine.NotFound;
    errors_ = engine.Errors;
    status_ = engine.StatusText;
    // Exit states seen in these tests: 0 when all is verified; 4 on mismatches, missing
    // references, wrong or missing passwords, or nothing found; 3 when a location, a compare
    // folder or a source to compare with is lacking; 5 on stop or cancel.
    return ctx.ExitState();
  }

  std::string VLog() { return ReadFile(vlog_); }

  std::string vfj_, vlog_;
  int verified_ = 0, not_found_ = 0, errors_ = 0;
  std::string status_;
};

// The number of regular files in the source tree, which a clean backup of any form verifies.
constexpr int kSourceFiles = 5;

// The number in each name is dest_mode; only zip_split_mode4 splits, at 65536 bytes.
const TFormCase kForms[] = {
    {"plain_mode3", 3, false, false, false, 0},
    {"gz_mode3", 3, true, false, false, 0},
    {"gze_mode3", 3, true, false, true, 0},
    {"enc_mode3", 3, false, false, true, 0},
    {"onezip_mode3", 3, true, true, false, 0},
    {"onezip_aes_mode3", 3, true, true, true, 0},
    {"plain_mode0", 0, false, false, false, 0},
    {"gz_mode1", 1, true, false, false, 0},
    {"plain_mode2", 2, false, false, false, 0},
    {"zip_mode4", 4, true, false, false, 0},
    {"zip_aes_mode4", 4, true, false, true, 0},
    {"zip_split_mode4", 4, false, false, false, 65536},
    {"zip_mode5", 5, true, false, false, 0},
    {"zip_mode6", 6, true, false, false, 0},
    {"zip_aes_mode7", 7, true, false, true, 0},
};

class VerifyFormTest : public VerifyRunTest, public ::testing::WithParamInterface<TFormCase> {};

TEST_P(VerifyFormTest, CleanBackupVerifiesThenOneChangedByteAndOneMissingFileFail) {
  const TFormCase& c = GetParam();
  Backup(c);
  if (c.split > 0) {
    ASSERT_TRUE(fs::exists(dest_ + "/Docs-zip.z01"));
  }
  WriteVerifyTask(c.encrypt ? kPassword : "");
  EXPECT_EQ(Verify(), 0) << VLog();
  EXPECT_EQ(verified_, kSourceFiles) << VLog();
  EXPECT_EQ(not_found_ + errors_, 0) << VLog();
  EXPECT_NE(VLog().find("Status: OK (5 files verified)"), std::string::npos) << VLog();
  EXPECT_NE(VLog().find("Verified: "), std::string::npos);

  // One byte of a source file changed (same size), one removed.
  std::string c_dat = ReadFile(fs::path(src_) / "sub/deep/c.dat");
  // The size stays the same with one byte changed, so only a content comparison finds it; c.dat
  // must be longer than 1234 bytes.
  c_dat[1234] = 'X';
  WriteFile(fs::path(src_) / "sub/deep/c.dat", c_dat);
  fs::remove(fs::path(src_) / "sub/b.txt");
  // Verified still counts all five backup files, even though one of them mismatches and one finds
  // no reference.
  EXPECT_EQ(Verify(), 4) << VLog();
  EXPECT_EQ(verified_, kSourceFiles);
  EXPECT_EQ(errors_, 1) << VLog();
  EXPECT_EQ(not_found_, 1) << VLog();
  const std::string log = VLog();
  EXPECT_NE(log.find("Reference file not found: " + src_ + "/sub/b.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("c.dat"), std::string::npos);
  EXPECT_NE(log.find("2 errors during verification"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Forms, VerifyFormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VerifyRunTest, GzipHeaderNameAlteredIsNotFound) {
  Backup({"gz", 3, true, false, false, 0});
  const std::string gz = dest_ + "/Docs/a.txt.gz";
  std::string bytes = ReadFile(gz);
  // The first "a.txt" in the .gz bytes is taken as the header's stored name. The reference is then
  // sought under the header's name, src_/z.txt, not under the .gz file's name, so nothing is
  // compared and errors stay 0.
  const size_t at = bytes.find("a.txt");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'z';  // the header now names "z.txt"
  WriteFile(gz, bytes);
  WriteVerifyTask("");
  EXPECT_EQ(Verify(), 4) << VLog();
  EXPECT_EQ(not_found_, 1);
  EXPECT_EQ(errors_, 0);
  EXPECT_NE(VLog().find("Reference file not found: " + src_ + "/z.txt"), std::string::npos) << VLog();
}

TEST_F(VerifyRunTest, EncryptedFilesWithoutPasswordAreSkippedAndCounted) {
  Backup({"enc", 3, false, false, true, 0});
  WriteVerifyTask("");
  EXPECT_EQ(Verify(), 4) << VLog();
  // Without a password every .enc file is skipped and counted as not found, one per source file.
  EXPECT_EQ(not_found_, kSourceFiles);
  EXPECT_EQ(errors_, 0);
  EXPECT_NE(VLog().find("Skipped: Docs/a.txt.enc"), std::string::npos) << VLog();
}

TEST_F(VerifyRunTest, EncryptedArchivesWithoutPasswordAreReportedNotPassedOver) {
  for (const TFormCase& c : {TFormCase{"aes4", 4, true, false, true, 0}, TFormCase{"aes7", 7, true, false, true, 0}}) {
    SCOPED_TRACE(c.name);
    // Clearing dest_ before each backup keeps the previous case's archive from being verified.
    fs::remove_all(dest_);
    Backup(c);
    WriteVerifyTask("");
    EXPECT_EQ(Verify(), 4) << VLog();
    // An encrypted archive without a password counts as one error for the whole archive, nothing
    // is verified, and the log names the archive.
    EXPECT_EQ(verified_, 0);
    EXPECT_EQ(errors_, 1) << VLog();
    EXPECT_NE(VLog().find("Docs-zip.zip"), std::string::npos) << VLog();
  }
}

TEST_F(VerifyRunTest, WrongFixedPasswordIsAnErrorPerFileNotACrash) {
  for (const TFormCase& c : {TFormCase{"enc", 3, false, false, true, 0}, TFormCase{"aes", 4, true, false, true, 0},
                             TFormCase{"aes7", 7, false, false, true, 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    Backup(c);
    WriteVerifyTask("not the password");
    EXPECT_EQ(Verify(), 4) << VLog();
    // A wrong fixed password gives one error per file rather than ending the run early.
    EXPECT_EQ(errors_, kSourceFiles) << VLog();
    EXPECT_NE(VLog().find("password is wrong"), std::string::npos) << VLog();
  }
}

TEST_F(VerifyRunTest, NoSourceToCompareWithIsNeverOk) {
  // A zip archive compared with "the source folders" that names no drive.
  Backup({"zip", 4, true, false, false, 0});
  // With Origin set, the source folders are the reference. A zip archive naming no drive gives
  // none, so the run ends with state 3 and a status other than "OK".
  WriteVerifyTask("", [](TVerifyTask& t) { t.Origin = true; });
  EXPECT_EQ(Verify(), 3) << VLog();
  EXPECT_NE(status_, "OK");
  EXPECT_NE(VLog().find("Verification failed"), std::string::npos) << VLog();
}

TEST_F(VerifyRunTest, EmptyBackupVerifiesNothingAndFails) {
  fs::create_directories(tmp_.path() / "empty");
  fs::create_directories(tmp_.path() / "ref");
  // Source is the location being verified and DestDir the reference folder, as the messages of
  // InteractiveRun show. An empty location yields state 4 and "No files found".
  WriteVerifyTask("", [&](TVerifyTask& t) {
    t.VerifyMode = 0;
    t.Source = tmp_ / "empty";
    t.Origin = false;
    t.DestDir = tmp_ / "ref";
  });
  EXPECT_EQ(Verify(), 4) << VLog();
  EXPECT_EQ(status_, "No files found");
}

TEST_F(VerifyRunTest, MissingLocationAndCompareFolderGiveState3) {
  WriteVerifyTask("", [&](TVerifyTask& t) {
    t.VerifyMode = 0;
    t.Source = tmp_ / "nowhere";
  });
  // A missing location gives state 3 and "Could not find directory". A missing reference folder
  // gives state 3 as well, with "(D)" in its log.
  EXPECT_EQ(Verify(), 3);
  EXPECT_NE(VLog().find("Could not find directory"), std::string::npos) << VLog();
  fs::create_directories(tmp_.path() / "there");
  WriteVerifyTask("", [&](TVerifyTask& t) {
    t.VerifyMode = 0;
    t.Source = tmp_ / "there";
    t.Origin = false;
    t.DestDir = tmp_ / "gone";
  });
  EXPECT_EQ(Verify(), 3);
  EXPECT_NE(VLog().find("(D)"), std::string::npos) << VLog();
}

TEST_F(VerifyRunTest, OnlyThisDateTakesTheFilesOfThatDay) {
  for (const TFormCase& c : {TFormCase{"gz", 3, true, false, false, 0}, TFormCase{"zip", 7, true, false, false, 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    Backup(c);
    // The sources were last written on 2020-05-09 (UTC, the tests' zone).
    WriteVerifyTask("", [](TVerifyTask& t) {
      t.AgeMode = 11;
      t.Date = EncodeDate(2020, 5, 9);
    });
    // The files' time lies on 2020-05-09, so only-this-date on that day takes all five files and
    // on the next day none, for single .gz files and a mode 7 archive alike.
    EXPECT_EQ(Verify(), 0) << VLog();
    EXPECT_EQ(verified_, kSourceFiles);
    WriteVerifyTask("", [](TVerifyTask& t) {
      t.AgeMode = 11;
      t.Date = EncodeDate(2020, 5, 10);
    });
    EXPECT_EQ(Verify(), 4) << VLog();
    EXPECT_EQ(verified_, 0);
    EXPECT_EQ(status_, "No files found");
  }
}

TEST_F(VerifyRunTest, StoredFormsTakenAsTheyAreWhenTheOptionsSaySo) {
  // Without "Examine compressed single files" a .gz is compared with a
  // reference of its own name; with "No decryption" an .enc too.
  struct Row {
    TFormCase form;
    bool uncompress, no_decrypt;
  };
  const Row rows[] = {{{"gz", 3, true, false, false, 0}, false, false},
                      {{"enc", 3, false, false, true, 0}, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form.name);
    fs::remove_all(dest_);
    Backup(r.form);
    WriteVerifyTask(kPassword, [&](TVerifyTask& t) {
      t.UnCompress = r.uncompress;
      t.NoDecrypt = r.no_decrypt;
    });
    EXPECT_EQ(Verify(), 4) << VLog();
    EXPECT_EQ(not_found_, kSourceFiles) << VLog();
    // The reference is sought under the stored name, src_/a.txt.gz or src_/a.txt.enc; the form
    // names "gz" and "enc" double as those endings.
    EXPECT_NE(VLog().find("Reference file not found: " + src_ + "/a.txt." + r.form.name), std::string::npos)
        << VLog();
  }
}

TEST_F(VerifyRunTest, SecurityCopiesAreNotVerified) {
  Backup({"plain", 3, false, false, false, 0});
  // Copies under ~bak, with a .bak suffix and under _sync sit beside the backup. The count stays
  // at five and the state at 0, so none of them is verified or reported.
  WriteFile(dest_ + "/Docs/~bak/a.txt", "an older a.txt");
  WriteFile(dest_ + "/Docs/sub/b.txt.bak", "an older b.txt");
  WriteFile(dest_ + "/Docs/_sync/gone.txt", "deleted from the source");
  WriteVerifyTask("");
  EXPECT_EQ(Verify(), 0) << VLog();
  EXPECT_EQ(verified_, kSourceFiles);
}

TEST_F(VerifyRunTest, InteractiveRunNamesWhatIsMissing) {
  TVerifyDialog dialog;
  THeadlessToolContext ctx;
  dialog.Task.Source.clear();
  // Each missing field gives brError with its own message, and after the failed runs the dialog's
  // status is esChanged.
  EXPECT_EQ(dialog.RunInteractive(ctx), brError);
  EXPECT_EQ(ctx.Headless().LastError, "Please specify the directory to be verified!");
  dialog.Task.Source = tmp_ / "data";
  dialog.Task.Origin = false;
  dialog.Task.DestDir.clear();
  EXPECT_EQ(dialog.RunInteractive(ctx), brError);
  EXPECT_EQ(ctx.Headless().LastError, "Please specify the directory used for verification!");
  EXPECT_EQ(dialog.EditStatus, esChanged);
}

// Stops the run when the second comparison is about to start.
struct StoppingUi : THeadlessRunInterface {
  int compares = 0;
  void SetPrompt(const std::string& hint, const std::string& text) override {
    THeadlessRunInterface::SetPrompt(hint, text);
    if (hint == "is being verified" && ++compares == 2) Stop();
  }
};
// UiHolder is the first base of StoppingContext, so ui is built before TToolRunContext receives it
// in the constructor.
struct UiHolder {
  StoppingUi ui;
};
struct StoppingContext : UiHolder, TToolRunContext {
  StoppingContext() : TToolRunContext(ui) {}
  // Any password question is answered with cancel.
  TPasswordAnswer AskPassword(const std::string&, const std::string&, bool, std::string&) override {
    return paCancel;
  }
};

TEST_F(VerifyRunTest, StopDuringAComparisonEndsWithState5) {
  for (const TFormCase& c : {TFormCase{"gz", 3, true, false, false, 0}, TFormCase{"zip", 4, false, false, false, 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    Backup(c);
    WriteVerifyTask("");
    fs::remove(vlog_);
    TVerifyDialog dialog;
    StoppingContext ctx;
    TVerifyEngine engine(dialog.Task, ctx);
    engine.StartVerify(vfj_, 2, 0, 0, iaQuiet);
    EXPECT_EQ(ctx.ExitState(), 5) << VLog();
    EXPECT_EQ(engine.StatusText, "Canceled by user");
    EXPECT_EQ(engine.Errors + engine.NotFound, 0) << VLog();
    EXPECT_LT(engine.Verified, kSourceFiles);
    // The comparison in hand was stopped, not finished.
    const std::string log = VLog();
    size_t lines = 0;
    // ++p steps past each match so none is counted twice; exactly one line is expected, from the
    // first comparison.
    for (size_t p = 0; (p = log.find("      Verified: ", p)) != std::string::npos; ++p) ++lines;
    EXPECT_EQ(lines, 1u) << log;
  }
}

TEST_F(VerifyRunTest, CancelledRunEndsWithState5) {
  Backup({"plain", 3, false, false, false, 0});
  WriteVerifyTask("");
  // The cancel signal is raised before the run and cleared right after it, so it does not reach
  // later tests.
  THeadlessRunInterface::RaiseCancelSignal();
  const int state = Verify();
  THeadlessRunInterface::ClearCancelSignal();
  EXPECT_EQ(state, 5) << VLog();
  EXPECT_EQ(status_, "Canceled by user");
}

}  // namespace
}  // namespace sv
