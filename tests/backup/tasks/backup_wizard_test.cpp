// The checks of the new-task wizard's steps on a fake machine with several
// drives, and the editor's task made of a finished wizard.
#include "backup/tasks/backup_wizard.h"

#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

const char* kUnique =
    "The selected method \"Separated by root directory\" requires\r\n"
    "unique names of the last subdirectory of each selected path!";
const char* kTwoDrives =
    "If a task contains more than one source drive, you must use\r\n"
    "either the method \"As separate files\" and \"Separate directories for drives\"\r\n"
    "or \"Into zip archive(s)\" and \"Separated by drive and subdirectory\"!";
const char* kRoot =
    "Your destination is the root directory of the source drive!\r\n"
    "Select another destination path or the backup method \"Separate directories for drives\"!";
const char* kNoZip = "No name specified for zip archive!";

TEST(BackupWizardTest, MethodStep) {
  test::FakeVolumes m;
  const std::string home_a = m / "home/me/A/Data";
  const std::string home_b = m / "home/me/B/Data";
  const std::string home_c = m / "home/me/Music";
  const std::string second = m / "mnt/second/Data";
  const std::string dest = m / "media/me/BACKUP/Data";
  const struct {
    std::vector<std::string> dirs;
    std::string dest;
    int mode;
    std::string zip;
    std::string error;
    int fallback;
  } cases[] = {
      // Equal last names cannot each get a folder or an archive of their own.
      {{home_a, home_b}, dest, 3, "", kUnique, 0},
      {{home_a, home_b}, dest, 5, "", kUnique, 6},
      {{home_a, home_c}, dest, 3, "", "", -1},
      {{home_a, home_b}, dest, 0, "", "", -1},
      // Two drives need a method that keeps the drive.
      {{home_a, second}, dest, 1, "", kTwoDrives, 0},
      {{home_a, second}, dest, 2, "", kTwoDrives, 0},
      {{home_a, second}, dest, 4, "Z", kTwoDrives, 6},
      {{home_a, second}, dest, 7, "Z", kTwoDrives, 6},
      {{home_a, second}, dest, 0, "", "", -1},
      {{home_a, second}, dest, 6, "Z", "", -1},
      // A destination in the root of a source drive.
      {{second}, m / "mnt/second/Backup", 4, "Z", kRoot, -1},
      {{second}, m / "mnt/second", 1, "", kRoot, -1},
      {{second}, m / "mnt/second/Backup/Tasks", 4, "Z", "", -1},
      {{second}, m / "mnt/second/Backup", 0, "", "", -1},
      {{second}, m / "mnt/second/Backup", 7, "Z", "", -1},
      {{home_a}, m / "mnt/second/Backup", 4, "Z", "", -1},
      // Archives need a name, except one per root folder.
      {{home_a}, dest, 4, "", kNoZip, -1},
      {{home_a}, dest, 6, "  ", kNoZip, -1},
      {{home_a}, dest, 5, "", "", -1},
      {{home_a}, dest, 2, "", "", -1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const TWizardMethodCheck r = CheckWizardMethod(c.dirs, c.dest, false, c.mode, c.zip);
    EXPECT_EQ(r.Error, c.error) << "case " << n;
    EXPECT_EQ(r.Fallback, c.fallback) << "case " << n;
    ++n;
  }
  // An FTP destination lies on no source drive.
  EXPECT_EQ(CheckWizardMethod({second}, "", true, 4, "Z").Error, "");
}

TEST(BackupWizardTest, DestinationAndFoldersSteps) {
  test::FakeVolumes m;
  TFtpParams ftp;
  EXPECT_EQ(CheckWizardDestination("", false, ftp), wdEmpty);
  EXPECT_EQ(CheckWizardDestination("  ", false, ftp), wdEmpty);
  EXPECT_EQ(CheckWizardDestination("/", false, ftp), wdRoot);
  EXPECT_EQ(CheckWizardDestination(m / "mnt/second", false, ftp), wdRoot);
  EXPECT_EQ(CheckWizardDestination(m / "mnt/second/", false, ftp), wdRoot);
  EXPECT_EQ(CheckWizardDestination(m / "mnt/second/Backup", false, ftp), wdOk);
  EXPECT_EQ(CheckWizardDestination(":BACKUP:", false, ftp), wdRoot);
  EXPECT_EQ(CheckWizardDestination(":BACKUP:/Data", false, ftp), wdOk);
  EXPECT_EQ(CheckWizardDestination("", true, ftp), wdEmpty);
  ftp.Host = "ftp.example.org";
  // Without a user name the editor would ask for the server again.
  EXPECT_EQ(CheckWizardDestination("", true, ftp), wdEmpty);
  ftp.Username = "me";
  ftp.Directory = "/";
  EXPECT_EQ(CheckWizardDestination("", true, ftp), wdRoot);
  ftp.Directory = "Backup";
  EXPECT_EQ(CheckWizardDestination("", true, ftp), wdOk);

  const std::string docs = m / "home/me/Docs";
  EXPECT_EQ(CheckWizardFolders({}, m / "mnt/second/B", false),
            "You must select at least one directory for backup!");
  const char* overlap = "Overlapping of source and destination directories is not allowed!";
  EXPECT_EQ(CheckWizardFolders({docs}, docs + "/Backup", false), overlap);
  EXPECT_EQ(CheckWizardFolders({docs}, docs + "/%date%", false), overlap);
  EXPECT_EQ(CheckWizardFolders({docs + "/Sub"}, docs, false), overlap);
  EXPECT_EQ(CheckWizardFolders({docs}, m / "home/me/Docs2", false), "");
  EXPECT_EQ(CheckWizardFolders({m / "home/me"}, ":BACKUP:/Data", false), "");
  EXPECT_EQ(CheckWizardFolders({m / "media/me/BACKUP"}, ":BACKUP:/Data", false), overlap);
  EXPECT_EQ(CheckWizardFolders({docs}, "", true), "");
}

// The wizard's steps and the editor's checks before a save or a run give
// one verdict for the same task. Where the wizard is stricter by a rule of
// its own it says so: it refuses a destination inside a source folder
// before the method is chosen, and a folder directly in the root of a
// source drive for the methods that write into it.
TEST(BackupWizardTest, WizardAndEditorAgreeOnATask) {
  test::FakeVolumes m;
  const std::string home_a = m / "home/me/A/Data";
  const std::string home_b = m / "home/me/B/Data";
  const std::string music = m / "home/me/Music";
  const std::string second = m / "mnt/second/Data";
  const std::string stick = m / "media/me/BACKUP/Data";
  TFtpParams ftp;
  ftp.Host = "127.0.0.1";
  ftp.Username = "backup";
  ftp.Directory = "Backup";
  TFtpParams no_user = ftp;
  no_user.Username.clear();
  enum TVerdict { kBoth, kRefused, kWizardRefuses };
  const struct {
    std::vector<std::string> dirs;
    std::string dest;
    const TFtpParams* ftp;
    int mode;
    const char* zip;
    TVerdict verdict;
  } cases[] = {
      // Sources on one drive and on two.
      {{home_a, music}, stick, nullptr, 1, "", kBoth},
      {{home_a, second}, stick, nullptr, 1, "", kRefused},
      {{home_a, second}, stick, nullptr, 2, "", kRefused},
      {{home_a, second}, stick, nullptr, 4, "Z", kRefused},
      {{home_a, second}, stick, nullptr, 0, "", kBoth},
      {{home_a, second}, stick, nullptr, 6, "Z", kBoth},
      // Overlapping destination, either way round.
      {{home_a}, home_a + "/Backup", nullptr, 1, "", kRefused},
      {{home_a}, home_a + "/Backup", nullptr, 7, "Z", kRefused},
      {{home_a}, home_a + "/Backup", nullptr, 0, "", kWizardRefuses},
      {{home_a}, home_a + "/Backup", nullptr, 4, "Z", kWizardRefuses},
      {{home_a + "/Sub"}, home_a, nullptr, 0, "", kRefused},
      {{home_a}, m / "home/me/A/Database", nullptr, 1, "", kBoth},
      {{m / "media/me/BACKUP"}, ":BACKUP:/Data", nullptr, 1, "", kRefused},
      {{home_a}, ":BACKUP:/Data", nullptr, 1, "", kBoth},
      // The destination in (or directly below) the root of a source drive.
      {{second}, m / "mnt/second", nullptr, 1, "", kRefused},
      {{second}, m / "mnt/second", nullptr, 7, "Z", kRefused},
      {{second}, m / "mnt/second/Backup", nullptr, 4, "Z", kWizardRefuses},
      {{second}, m / "mnt/second/Backup", nullptr, 0, "", kBoth},
      {{second}, m / "mnt/second/Backup/Tasks", nullptr, 4, "Z", kBoth},
      // The root of another drive: only methods with a drive folder.
      {{home_a}, m / "mnt/second", nullptr, 1, "", kRefused},
      {{home_a}, m / "mnt/second", nullptr, 0, "", kBoth},
      // Duplicate last folder names.
      {{home_a, home_b}, stick, nullptr, 3, "", kRefused},
      {{home_a, home_b}, stick, nullptr, 5, "", kRefused},
      {{home_a, home_b}, stick, nullptr, 1, "", kBoth},
      {{home_a, music}, stick, nullptr, 3, "", kBoth},
      // An illegal name in the destination.
      {{home_a}, m / "media/me/BACKUP/Bad*Name", nullptr, 1, "", kRefused},
      // FTP destinations.
      {{home_a, second}, "", &ftp, 0, "", kBoth},
      {{home_a}, "", &ftp, 4, "Z", kBoth},
      {{home_a, second}, "", &ftp, 1, "", kRefused},
      {{home_a}, "", &no_user, 1, "", kRefused},
  };
  int n = 0;
  for (const auto& c : cases) {
    const bool is_ftp = c.ftp != nullptr;
    const TFtpParams par = is_ftp ? *c.ftp : TFtpParams();
    // The wizard, answering Yes to the question on a root destination.
    bool wizard_ok = CheckWizardDestination(c.dest, is_ftp, par) != wdEmpty &&
                     CheckWizardFolders(c.dirs, c.dest, is_ftp).empty();
    if (wizard_ok) wizard_ok = CheckWizardMethod(c.dirs, c.dest, is_ftp, c.mode, c.zip).Error.empty();
    // The editor's check of the task the wizard hands over.
    TBackupTask t;
    t.TargetDir = c.dest;
    t.FtpTarget = is_ftp;
    t.FtpSettings = par;
    SetWizardDirs(t, c.dirs);
    t.TargetMode = c.mode;
    t.ZipName = c.zip;
    TBackupForm form;
    test::RecordingPrompts prompts;
    prompts.Answer = true;  // risky options confirmed; no dialog can fill in FTP settings
    form.SetPrompts(&prompts);
    ApplyWizardTask(form, t);
    const bool editor_ok = form.ValidateTask("Start?");
    EXPECT_EQ(wizard_ok, c.verdict == kBoth) << "case " << n;
    EXPECT_EQ(editor_ok, c.verdict != kRefused) << "case " << n;
    ++n;
  }
}

TEST(BackupWizardTest, OptionsAndSlots) {
  EXPECT_EQ(WizardOptions(0, fpZip, false, false), BackupOptionBit(boZipComp));
  EXPECT_EQ(WizardOptions(2, fpGz, true, false),
            BackupOptionBit(boGzComp) | BackupOptionBit(boVerify));
  EXPECT_EQ(WizardOptions(3, fpCopy, false, true), BackupOptionBit(boEncrypt));
  // Zip methods: the separate files' processing does not count.
  EXPECT_EQ(WizardOptions(4, fpGz, false, false), 0u);
  std::vector<TAutoTask> slots(16);
  EXPECT_EQ(FirstFreeAutoSlot(slots), 0);
  for (int i = 0; i < 5; ++i) slots[static_cast<size_t>(i)].TaskPath = "/t.buj";
  EXPECT_EQ(FirstFreeAutoSlot(slots), 5);
  for (TAutoTask& t : slots) t.TaskPath = "/t.buj";
  EXPECT_EQ(FirstFreeAutoSlot(slots), -1);
  TBackupTask t;
  SetWizardDirs(t, {"/home/me/My Docs", "/data,with comma", "/x"});
  EXPECT_EQ(WizardDirs(t),
            (std::vector<std::string>{"/home/me/My Docs", "/data,with comma", "/x"}));
}

TEST(BackupWizardTest, TheEditorsTaskOfAWizard) {
  TBackupForm form;
  TBackupTask t;
  t.TargetDir = "/backup/%date%";
  SetWizardDirs(t, {"/nonexistent/a/", "/nonexistent/b"});
  t.TargetMode = 5;
  t.Options = WizardOptions(5, fpZip, true, true);
  t.EncPwd = "pw-123456";
  ApplyWizardTask(form, t);
  EXPECT_EQ(form.Task.Destination, "/backup/%date%");
  EXPECT_EQ(form.Task.DestMode, 5);
  EXPECT_EQ(form.Task.ZipName, "<root directory>");
  EXPECT_TRUE(form.Task.Verify);
  EXPECT_TRUE(form.Task.Encrypt);
  EXPECT_TRUE(form.Task.FixPassword);
  EXPECT_EQ(form.Task.CryptPwd, "pw-123456");
  EXPECT_EQ(form.Task.KeyLength, klAutomatic);
  ASSERT_EQ(form.DirCount(), 2);
  EXPECT_EQ(form.Dir(0).SPath, "/nonexistent/a");
  EXPECT_FALSE(form.Task.BuFtp);

  t.FtpTarget = true;
  t.FtpSettings.Host = "127.0.0.1";
  t.FtpSettings.Directory = "Backup";
  t.TargetMode = 0;
  t.Options = WizardOptions(0, fpGz, false, false);
  t.EncPwd.clear();
  ApplyWizardTask(form, t);
  EXPECT_TRUE(form.Task.BuFtp);
  EXPECT_EQ(form.Task.FtpPar.Host, "127.0.0.1");
  EXPECT_TRUE(form.Task.Destination.empty());
  EXPECT_TRUE(form.Task.Compress);
  EXPECT_FALSE(form.Task.CompressAsZip);
  EXPECT_FALSE(form.Task.FixPassword);
  EXPECT_EQ(form.Task.TaskBufferSize,
            TSuiteGlobals::Current().ProgramSettings.CopySettings.FTPBufferSize);
}

}  // namespace
}  // namespace sv
