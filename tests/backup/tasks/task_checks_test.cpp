/*
 * Exercises the checks TBackupForm runs before a task is saved or started. These cover whether
 * destination text is valid and how it is normalised, whether the destination is a drive root, and
 * whether the method fits the source drives and folder names. They also cover overlap between
 * sources and destination, confirmation of options that delete data, and the choice of encryption
 * mode. Most tests build the form through MakeTask and attach test::RecordingPrompts, so messages
 * and questions can be read back. Paths under /nonexistent keep the checks away from real folders.
 * Destination modes appear as plain integers, and only which ones pass each check is pinned.
 */
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/task_checks.h"
#include "tests/backup/tasks/task_test_support.h"

namespace sv {
namespace {

TEST(TaskChecksTest, ValidDestinationPaths) {
  // Only wildcard and a few reserved characters make a path invalid, inside a ':LABEL:' part as
  // well. Empty, drive, share and label paths pass, and '%' placeholders are allowed.
  struct Case {
    const char* path;
    bool valid;
  } cases[] = {
      {"", true},
      {"/srv/backup", true},
      {"/srv/backup/", true},
      {"/srv/back*up", false},
      {"/srv/a?b/c", false},
      {":USBSTICK:/backup/2024", true},
      {":USB|STICK:/backup", false},
      {":USBSTICK:/bad<name", false},
      {"//server/share/backup", true},
      {"X:/Backup", true},
      {"backup/%date%", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDestPath(c.path), c.valid) << c.path;
}

TEST(TaskChecksTest, NormalizedDestinationPaths) {
  // Normalising strips spaces before a delimiter and at the end. An empty middle component is
  // named 'NewDir', and a bare drive gets a trailing '/'.
  struct Case {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/srv/Backup /x", "/srv/Backup/x"},
      {"/srv//x", "/srv/NewDir/x"},
      {"/srv/backup/", "/srv/backup/"},  // a trailing delimiter names no folder
      {"/srv/backup", "/srv/backup"},
      {"/", "/"},
      {"X:", "X:/"},
      {"X:/", "X:/"},
      {"//server/share/dir ", "//server/share/dir"},
      {"backup", "backup"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDestPath(c.path), c.normal) << c.path;
}

// A form with source folders at the given paths and a destination.
void MakeTask(TBackupForm& form, const std::vector<std::string>& sources, const std::string& dest,
           int mode) {
  // MakeTask starts from an empty task each time, so reusing a form drops its previous sources.
  // Each entry gets the form's NewPeriod and sdmNormal.
  form.NewEmptyTask();
  for (const std::string& s : sources) {
    auto e = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    e->VPath = e->SPath = s;
    form.AddDir(std::move(e));
  }
  form.Task.Destination = dest;
  form.Task.DestMode = mode;
}

TEST(TaskChecksTest, RootOfTheSourceDriveIsRefusedExceptForDriveFolders) {
  // Every mode from 0 to 7 is tried with three root spellings, and only modes 0 and 6 accept a
  // root of the source drive. The source starts with '/' whenever the destination does, so both
  // share the same root.
  for (int mode = 0; mode < 8; ++mode) {
    for (const char* dest : {"/", "X:", "X:/"}) {
      TBackupForm form;
      const std::string source = std::string(dest)[0] == '/' ? "/nonexistent/src" : "X:/data";
      MakeTask(form, {source}, dest, mode);
      EXPECT_EQ(form.DestIsSourceDriveRoot(), mode != 0 && mode != 6) << dest << " " << mode;
    }
  }
  // A root of another drive, or a folder below the source drive's root, is not the source drive
  // root.
  TBackupForm other;
  MakeTask(other, {"X:/data"}, "Y:/", 1);
  EXPECT_FALSE(other.DestIsSourceDriveRoot());
  TBackupForm below;
  MakeTask(below, {"X:/data"}, "X:/Backup", 1);
  EXPECT_FALSE(below.DestIsSourceDriveRoot());
}

TEST(TaskChecksTest, ValidateTaskRefusesAnyFileSystemRootForDirectMethods) {
  // For these modes ValidateTask refuses any root, even one on another drive. It fails with
  // exactly one error mentioning the root directory, although the prompts answer yes. Modes 0 and
  // 6 pass with no error.
  for (int mode : {1, 2, 3, 4, 5, 7}) {
    test::RecordingPrompts prompts;
    prompts.Answer = true;
    TBackupForm form;
    form.SetPrompts(&prompts);
    MakeTask(form, {"X:/data"}, "Y:/", mode);
    EXPECT_FALSE(form.ValidateTask("Save?")) << mode;
    ASSERT_EQ(prompts.Errors.size(), 1u) << mode;
    EXPECT_NE(prompts.Errors[0].find("root directory"), std::string::npos);
  }
  for (int mode : {0, 6}) {
    test::RecordingPrompts prompts;
    prompts.Answer = true;
    TBackupForm form;
    form.SetPrompts(&prompts);
    MakeTask(form, {"X:/data"}, "Y:/", mode);
    EXPECT_TRUE(form.ValidateTask("Save?")) << mode;
    EXPECT_TRUE(prompts.Errors.empty());
  }
}

TEST(TaskChecksTest, IllegalCharacterInDestinationIsRefused) {
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  // The '*' is refused with exactly one error of this exact text.
  MakeTask(form, {"/nonexistent/src"}, "/nonexistent/de*st", 0);
  EXPECT_FALSE(form.ValidateTask("Save?"));
  ASSERT_EQ(prompts.Errors.size(), 1u);
  EXPECT_EQ(prompts.Errors[0], "Illegal character in destination directory!");
}

TEST(TaskChecksTest, MethodAgainstSourceDrives) {
  struct Case {
    int mode;
    bool ok;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false},
               {5, true}, {6, true},  {7, false}};
  for (const Case& c : cases) {
    test::RecordingPrompts prompts;
    TBackupForm form;
    form.SetPrompts(&prompts);
    MakeTask(form, {"C:/data", "D:/more"}, "/nonexistent/dest", c.mode);
    EXPECT_EQ(form.CheckMethodAgainstSources("", "", -1), c.ok) << c.mode;
    EXPECT_EQ(prompts.Errors.empty(), c.ok) << c.mode;
  }
}

TEST(TaskChecksTest, SameVolumeLabelCountsAsOneDrive) {
  TBackupForm form;
  MakeTask(form, {"C:/data", "D:/more"}, "/nonexistent/dest", 1);
  // Volume labels compared without case make the two drives count as one, so mode 1 passes. The
  // first two arguments are a folder about to be added and its label.
  form.Dir(0).VName = "STICK";
  form.Dir(1).VName = "stick";
  EXPECT_TRUE(form.CheckMethodAgainstSources("", "", -1));
  // A folder about to be added is compared with the list.
  EXPECT_FALSE(form.CheckMethodAgainstSources("E:/x", "", -1));
  EXPECT_TRUE(form.CheckMethodAgainstSources("E:/x", "Stick", -1));
}

TEST(TaskChecksTest, UniqueLastFolderNamesForRootMethods) {
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  MakeTask(form, {"/nonexistent/a/Work", "/nonexistent/b/Work"}, "/nonexistent/dest", 3);
  // Mode 3 needs the last folder names to differ, compared without case. 'Work' twice fails with
  // one 'unique names' error, while mode 1 does not count them as duplicates.
  EXPECT_TRUE(form.HasDuplicateLastDirNames());
  EXPECT_FALSE(form.CheckMethodAgainstSources("", "", -1));
  ASSERT_EQ(prompts.Errors.size(), 1u);
  EXPECT_NE(prompts.Errors[0].find("unique names"), std::string::npos);
  form.Task.DestMode = 1;
  EXPECT_FALSE(form.HasDuplicateLastDirNames());
  // Replacing the second entry by a folder of another name passes.
  form.Task.DestMode = 3;
  // The third argument is the index being replaced, and -1 means adding. So 'work' added anew
  // clashes with the existing 'Work' entries.
  EXPECT_TRUE(form.CheckMethodAgainstSources("/nonexistent/c/Other", "", 1));
  EXPECT_FALSE(form.CheckMethodAgainstSources("/nonexistent/c/work", "", -1));
}

TEST(TaskChecksTest, OverlapOfSourceAndDestination) {
  struct Case {
    const char* dest;
    int mode;
    TSubDirMode entry_mode;
    bool ok;
  } cases[] = {
      {"/nonexistent/src/backup", 1, sdmNormal, false},  // destination below a source
      {"/nonexistent/src/backup", 0, sdmNormal, true},
      {"/nonexistent/src/backup", 4, sdmNormal, true},
      {"/nonexistent", 0, sdmNormal, false},             // source inside the destination
      {"/nonexistent", 0, sdmFiles, true},               // files-only entries may
      {"/nonexistent/source", 1, sdmNormal, true},       // a name that only starts alike
  };
  for (const Case& c : cases) {
    test::RecordingPrompts prompts;
    TBackupForm form;
    form.SetPrompts(&prompts);
    MakeTask(form, {"/nonexistent/src"}, c.dest, c.mode);
    form.Dir(0).SubDirMode = c.entry_mode;
    EXPECT_EQ(form.CheckDestination(), c.ok) << c.dest << " " << c.mode;
  }
}

TEST(TaskChecksTest, CheckDestinationNormalisesTheText) {
  TBackupForm form;
  // CheckDestination writes the normalised text back into Task.Destination and keeps the trailing
  // '/'.
  MakeTask(form, {"/nonexistent/src"}, "/nonexistent/out //x/", 1);
  EXPECT_TRUE(form.CheckDestination());
  EXPECT_EQ(form.Task.Destination, "/nonexistent/out/NewDir/x/");
}

TEST(TaskChecksTest, EmptyListAndEmptyDestination) {
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  // The source list is checked before the destination, so the error read is the last one recorded.
  MakeTask(form, {}, "/nonexistent/dest", 0);
  EXPECT_FALSE(form.CheckDestination());
  EXPECT_EQ(prompts.Errors.back(), "You must select at least one directory for backup!");
  MakeTask(form, {"/nonexistent/src"}, "", 0);
  EXPECT_FALSE(form.CheckDestination());  // no folder chosen headless
  EXPECT_EQ(prompts.Errors.back(), "Please select a destination directory for your backup!");
}

TEST(TaskChecksTest, FtpTaskWithoutHostAsksAndNoRefusesSilently) {
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  // An FTP task without a host asks one question and, when the answer is no, fails without
  // recording an error. Once host and user are set, it passes even with an empty destination.
  MakeTask(form, {"/nonexistent/src"}, "", 0);
  form.Task.BuFtp = true;
  EXPECT_FALSE(form.CheckDestination());
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0], "Please specify FTP server and username");
  EXPECT_TRUE(prompts.Errors.empty());
  form.Task.FtpPar.Host = "ftp.example.org";
  form.Task.FtpPar.Username = "me";
  EXPECT_TRUE(form.CheckDestination());
}

TEST(TaskChecksTest, RiskyOptionsAreConfirmed) {
  struct Case {
    bool delete_source;
    bool clear_dest;
    int mode;
    bool answer;
    size_t questions;
    bool result;
  } cases[] = {
      {false, false, 0, false, 0, true},
      {true, false, 0, false, 1, false},
      {true, false, 0, true, 1, true},
      {false, true, 1, false, 1, false},
      {false, true, 4, false, 0, true},  // zip methods write anew anyway
      {true, true, 1, true, 2, true},
  };
  for (const Case& c : cases) {
    test::RecordingPrompts prompts;
    prompts.Answer = c.answer;
    TBackupForm form;
    form.SetPrompts(&prompts);
    form.Task.DeleteSource = c.delete_source;
    form.Task.ClearDest = c.clear_dest;
    form.Task.DestMode = c.mode;
    EXPECT_EQ(form.ConfirmRiskyOptions("Go?"), c.result);
    EXPECT_EQ(prompts.Questions.size(), c.questions);
    if (!prompts.Questions.empty()) {
      EXPECT_EQ(prompts.Questions[0].substr(prompts.Questions[0].size() - 3), "Go?");
    }
  }
}

TEST(TaskChecksTest, OverlappingDirLookup) {
  TBackupForm form;
  // FindOverlappingDir only finds sources that contain the path. FindOverlap also finds sources
  // inside it, so '/nonexistent/b' yields entry 1. The last argument skips that index, and an
  // sdmFiles source no longer contains subfolders.
  MakeTask(form, {"/nonexistent/a", "/nonexistent/b/c"}, "/nonexistent/dest", 0);
  EXPECT_EQ(form.FindOverlappingDir("/nonexistent/a/x", false, -1), 0);
  EXPECT_EQ(form.FindOverlappingDir("/nonexistent/a/x", false, 0), -1);
  EXPECT_EQ(form.FindOverlappingDir("/nonexistent/b", false, -1), -1);
  EXPECT_EQ(form.FindOverlap("/nonexistent/b", -1), 1);
  form.Dir(0).SubDirMode = sdmFiles;
  EXPECT_EQ(form.FindOverlappingDir("/nonexistent/a/x", false, -1), -1);
}

TEST(TaskChecksTest, SourcesShareVolume) {
  TBackupForm form;
  // Drive letters decide sharing unless labels are set, and labels compare without case.
  MakeTask(form, {"C:/a", "C:/b"}, "/d", 0);
  EXPECT_TRUE(form.SourcesShareVolume());
  MakeTask(form, {"C:/a", "D:/b"}, "/d", 0);
  EXPECT_FALSE(form.SourcesShareVolume());
  form.Dir(0).VName = "DISK";
  form.Dir(1).VName = "disk";
  EXPECT_TRUE(form.SourcesShareVolume());
}

TEST(TaskChecksTest, EncryptionModeByKeyLength) {
  TBackupForm form;
  // With automatic key length, a password of 16 characters or more gives mode 3 and a shorter one
  // mode 1. A fixed key length ignores the password length.
  form.Task.KeyLength = klAutomatic;
  EXPECT_EQ(form.GetEncryptionMode(std::string(15, 'x')), 1);
  EXPECT_EQ(form.GetEncryptionMode(std::string(16, 'x')), 3);
  form.Task.KeyLength = kl128;
  EXPECT_EQ(form.GetEncryptionMode(std::string(20, 'x')), 1);
  form.Task.KeyLength = kl256;
  EXPECT_EQ(form.GetEncryptionMode("x"), 3);
}

}  // namespace
}  // namespace sv
