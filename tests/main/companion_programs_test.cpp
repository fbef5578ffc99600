/*
 * Checks how restore options are built from a destination or a task file and split into arguments,
 * and how StartProgram finds and starts a companion. A `%...%` placeholder cuts a destination back
 * to its last `/` before it. A name with a space is quoted, and an FTP destination yields no
 * options. StartProgram drops ".exe", looks in the given folder, and hands a document to the
 * desktop.
 */
#include "main/companion_programs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop.h"
#include "platform/fake_process_runner.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(CompanionPrograms, RestoreOptions) {
  const struct {
    std::string dest;
    bool ftp;
    const char* options;
  } files[] = {
      {"/mnt/backup/docs", false, " /path:/mnt/backup/docs"},
      {"/mnt/my backup/docs", false, " \"/path:/mnt/my backup/docs\""},
      {"/mnt/backup/%date%/docs", false, " /path:/mnt/backup/"},
      {"%drive%/backup", false, " /path:"},
      {"/srv/ftp", true, ""},
  };
  for (const auto& c : files) EXPECT_EQ(RestoreFilesOptions(c.dest, c.ftp), c.options) << c.dest;

  test::TempDir dir;
  const struct {
    const char* global;
    const char* options;
  } zips[] = {
      {"DestMode=4\nZipName=SV-Zip-%date%\nDestination=/mnt/b\n", "/zip  /path:/mnt/b"},
      {"DestMode=4\nZipName=Data\nDestination=/mnt/b\n", "/zip Data.zip /path:/mnt/b"},
      {"DestMode=5\nZipName=My Data.zip\nDestination=/mnt/%year%/b\n",
       "/zip \"My Data.zip\" /path:/mnt/"},
      {"DestMode=1\nZipName=Data\nDestination=/mnt/b\n", "/zip  /path:/mnt/b"},
  };
  for (const auto& z : zips) {
    // Each case rewrites the same task file, so only its [Global] section decides the options.
    const std::string task = dir / "t.buj";
    test::WriteFile(task, std::string("[Global]\n") + z.global);
    EXPECT_EQ(RestoreZipOptions(task), z.options) << z.global;
  }
  EXPECT_EQ(SplitOptions("/zip  \"/path:/mnt/my b\""),
            (std::vector<std::string>{"/zip", "/path:/mnt/my b"}));
  // An empty quoted pair stays as an empty argument, while the doubled space in the call above
  // yields none.
  EXPECT_EQ(SplitOptions("/zip \"\" /path:x"), (std::vector<std::string>{"/zip", "", "/path:x"}));
}

TEST(CompanionPrograms, StartsWhatIsThereAndNamesWhatIsNot) {
  test::TempDir dir;
  const std::string bin = dir / "bin";
  test::WriteFile(bin + "/SvRestore", "#!/bin/sh\n");
  // The companion in the folder is an executable script named without ".exe".
  fs::permissions(bin + "/SvRestore", fs::perms(0755));
  test::WriteFile(dir / "notes.txt", "a document");
  FakeProcessRunner runner;
  ScopedProcessRunner scoped(runner);
  FakeDesktop desktop;
  ScopedDesktop scoped_desktop(desktop);

  std::string error;
  EXPECT_EQ(StartProgram("SvRestore.exe", "/zip  \"/path:/mnt/my b\"", bin, &error), 0);
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Args,
            (std::vector<std::string>{bin + "/SvRestore", "/zip", "/path:/mnt/my b"}));

  // A missing companion returns 2 and fills the error text instead of starting anything.
  EXPECT_EQ(StartProgram("SvPlaner.exe", "", bin, &error), 2);
  EXPECT_EQ(error, "Program \"SvPlaner.exe\" not found!");
  EXPECT_EQ(runner.Calls.size(), 1u);  // nothing started

  // A utility that is a document opens with its program.
  EXPECT_EQ(StartProgram(dir / "notes.txt", "", bin, &error), 0);
  EXPECT_EQ(desktop.Calls, (std::vector<std::string>{"open " + dir / "notes.txt"}));
  // An absolute path is returned as it stands, not looked up in the folder.
  EXPECT_EQ(CompanionProgramFile("/usr/bin/foo", bin), "/usr/bin/foo");
}

}  // namespace
}  // namespace sv
