// SvMain end to end on what a task asks of a run beyond copying: the
// compression preference of the program settings, zip layouts with stored
// entries and Unix modes, the keep-awake lock, and the ageing of dated
// security folders.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/tasks/backup_form.h"
#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "foundation/mem_ini_file.h"
#include "tests/main/sv_main_fixture.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

using SvMainRunTest = test::SvMainFixture;

// A fresh folder on a mount of its own where the machine has one (/dev/shm),
// else in the temporary folder; removed with its contents.
class SourceOnOwnMount {
 public:
  SourceOnOwnMount() {
    std::string templ = "/dev/shm/svtest-XXXXXX";
    if (test::MountPointOf("/dev/shm") != "/dev/shm" || !::mkdtemp(templ.data())) {
      templ = (fs::temp_directory_path() / "svtest-XXXXXX").string();
      if (!::mkdtemp(templ.data())) ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = templ;
  }
  ~SourceOnOwnMount() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

void WriteFileMode(const std::string& file, const std::string& text, fs::perms mode) {
  WriteFile(file, text);
  fs::permissions(file, mode);
}

// What Python's zipfile reads from an archive: name, host system, the Unix
// mode bits and the method of every entry, one line each.
std::string ZipInfoLines(const std::string& archive) {
  return test::CommandOutput(
      "/usr/bin/python3 -c 'import sys, zipfile\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "    print(i.filename, i.create_system, oct(i.external_attr >> 16 & 0o7777), i.compress_type)' " +
      test::ShellQuote(archive));
}

std::vector<std::string> FilesEndingIn(const fs::path& root, const std::string& tail) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    const std::string p = e.path().string();
    if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
      out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The task file keeps no "Compress" key: the program's compression
// preference decides whether its files are compressed.
TEST_F(SvMainRunTest, CompressionPreferenceDecidesForATaskWithoutCompressKey) {
  const struct {
    int pref;
    const char* stored;
    const char* absent;
  } cases[] = {{0, "a.txt", "a.txt.gz"}, {2, "a.txt.gz", "a.txt"}, {0, "sub/b.txt", "sub/b.txt.gz"}};
  for (const auto& c : cases) {
    const std::string task = WriteTask("docs", {src_});
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(task, false);
      ini.DeleteKey("Global", "Compress");
      ini.DeleteKey("Global", "CompressAsZip");
    }
    fs::remove_all(tmp_.path() / "backup");
    fs::create_directories(tmp_.path() / "settings");
    {
      TMemIniFile ini(tmp_ / "settings/SvMain.ini");
      ini.WriteInteger("Config", "CompPref", c.pref);
      ini.UpdateFile();
    }
    ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 0) << output_ << Log("docs");
    const fs::path dest = tmp_.path() / "backup/docs/Docs";
    EXPECT_TRUE(fs::exists(dest / c.stored)) << c.pref << "\n" << Log("docs");
    EXPECT_FALSE(fs::exists(dest / c.absent)) << c.pref;
    if (c.pref == 2) {
      EXPECT_EQ(test::CommandOutput("gzip -dc " + test::ShellQuote((dest / c.stored).string())), "alpha");
    }
  }
  // The plain copy is the file itself.
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/a.txt"), "alpha");
}

TEST_F(SvMainRunTest, ZipRunsStoreModesAndNameEntriesByTheLayout) {
  SourceOnOwnMount mount;
  const std::string src = mount / "Docs";
  WriteFileMode(src + "/private.txt", std::string(4000, 'p'), fs::perms(0600));
  WriteFileMode(src + "/tool.sh", "#!/bin/sh\necho tool\n", fs::perms(0755));
  WriteFileMode(src + "/sub/b.txt", std::string(3000, 'b'), fs::perms(0644));
  const std::string mp = test::MountPointOf(src);
  const std::string below = src.substr(mp == "/" ? 1 : mp.size() + 1) + "/";

  // One archive for the task, files stored as they are ("Compress files"
  // off): names below the mount point, Unix modes kept.
  WriteTask("zip4", {src}, [](TBackupTaskData& t) {
    t.DestMode = 4;
    t.ZipName = "All";
    t.Compress = false;
    t.Verify = true;
  });
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "zip4"}), 0) << output_ << Log("zip4");
  const std::string all = tmp_ / "backup/zip4/All.zip";
  ASSERT_TRUE(fs::exists(all)) << Log("zip4");
  const std::string listing = test::CommandOutput("unzip -v " + test::ShellQuote(all));
  EXPECT_NE(listing.find("Stored"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Defl"), std::string::npos) << listing;
  const std::string info = "\n" + ZipInfoLines(all);
  EXPECT_NE(info.find("\n" + below + " 3 0o"), std::string::npos) << info;  // the folder itself
  EXPECT_NE(info.find(below + "private.txt 3 0o600 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find(below + "tool.sh 3 0o755 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find(below + "sub/b.txt 3 0o644 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find(below + "sub/ 3 0o"), std::string::npos) << info;
  // unzip restores the modes; 7-Zip reads the archive.
  const std::string out = tmp_ / "unzipped";
  int code = -1;
  test::CommandOutput("unzip -q -o " + test::ShellQuote(all) + " -d " + test::ShellQuote(out), &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(fs::status(out + "/" + below + "private.txt").permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(out + "/" + below + "tool.sh").permissions(), fs::perms(0755));
  EXPECT_EQ(test::CommandOutput(test::ShellQuote(out + "/" + below + "tool.sh")), "tool\n");
  test::CommandOutput("7z t " + test::ShellQuote(all) + " >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 0);

  // One archive per source folder, compressed: no extra top folder.
  WriteTask("zip5", {src}, [](TBackupTaskData& t) {
    t.DestMode = 5;
    t.ZipName = "Backup-full";
    t.Compress = true;
  });
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "zip5"}), 0) << output_ << Log("zip5");
  const std::string folder = tmp_ / "backup/zip5/Docs-full.zip";
  const std::string info5 = "\n" + ZipInfoLines(folder);
  for (const char* line : {"private.txt 3 0o600 8\n", "tool.sh 3 0o755", "sub/ 3 0o", "sub/b.txt 3 0o644 8\n"})
    EXPECT_NE(info5.find(std::string("\n") + line), std::string::npos) << line << "\n" << info5;
  EXPECT_EQ(info5.find("Docs/"), std::string::npos) << info5;
}

TEST_F(SvMainRunTest, ArchivesPerFolderOnlyWhereFilesWereSelected) {
  WriteFile(fs::path(src_) / "bin/only.sh", "no text here");
  WriteFile(fs::path(src_) / "sub/deep/c.dat", "no text either");
  for (int mode : {6, 7}) {
    const std::string name = "level" + std::to_string(mode);
    const std::string task = WriteTask(name, {src_}, [mode](TBackupTaskData& t) {
      t.DestMode = mode;
      t.ZipName = "Level";
    });
    {
      // Only text files are selected.
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(task, false);
      ini.WriteInteger("Dir000", "FilterMode", 1);
      ini.WriteString("Dir000", "Filter", "*.txt");
    }
    ASSERT_EQ(SvMain({"/force", "/prompt:quiet", name}), 0) << output_ << Log(name);
    const fs::path dest = tmp_.path() / "backup" / name;
    std::vector<std::string> folders;
    for (const std::string& a : FilesEndingIn(dest, "/Level.zip"))
      folders.push_back(fs::path(a).parent_path().filename().string());
    EXPECT_EQ(folders, (std::vector<std::string>{"Docs", "sub"})) << Log(name);
    EXPECT_TRUE(FilesEndingIn(dest, "/bin").empty()) << mode;
    EXPECT_TRUE(FilesEndingIn(dest, "/deep").empty()) << mode;
    EXPECT_TRUE(FilesEndingIn(dest, ".tmp.zip").empty()) << mode;
  }
}

// A fake systemd-inhibit on the PATH records the lock SvMain takes and when
// it lets it go: the program before the backup copies the record while the
// run works.
TEST_F(SvMainRunTest, RunKeepsTheMachineAwakeUntilItEnds) {
  const std::string record = tmp_ / "inhibit.log";
  WriteFile(tmp_.path() / "bin/systemd-inhibit",
            "#!/bin/sh\necho \"held $*\" >> " + test::ShellQuote(record) +
                "\ncat >/dev/null\necho released >> " + test::ShellQuote(record) + "\n");
  fs::permissions(tmp_.path() / "bin/systemd-inhibit", fs::perms(0755));
  const char* path = std::getenv("PATH");
  env_ = {"PATH=" + (tmp_ / "bin") + ":" + (path ? path : "/usr/bin:/bin")};
  const std::string during = tmp_ / "during.log";
  // The lock holder starts alongside the run: the copy waits for its line.
  const std::string copier = tmp_ / "copy-record.sh";
  WriteFile(copier, "i=0\nwhile [ ! -s " + test::ShellQuote(record) + " ] && [ $i -lt 200 ]; do\n"
                    "  sleep 0.05; i=$((i+1))\ndone\ncp " + test::ShellQuote(record) + " " +
                    test::ShellQuote(during) + "\nexit $1\n");
  auto copy_record = [&](TBackupTaskData& t, const std::string& exit_code) {
    t.BuPreCmd.Command = "/bin/sh " + copier + " " + exit_code;
    t.BuPreCmd.ErrorLevel = 1;
    t.BuPreCmd.Wait = epEnabled;
  };
  WriteTask("screen", {src_}, [&](TBackupTaskData& t) { copy_record(t, "0"); });
  WriteTask("dark", {src_}, [&](TBackupTaskData& t) {
    copy_record(t, "0");
    t.DisplayOff = true;
  });
  WriteTask("failing", {src_}, [&](TBackupTaskData& t) { copy_record(t, "3"); });
  WriteTask("encrypt", {src_}, [](TBackupTaskData& t) { t.Encrypt = true; });
  WriteTask("empty", {});
  const struct {
    const char* task;
    int code;
    const char* what;  // nullptr: no copy of the record is made during the run
  } cases[] = {{"screen", 0, "--what=sleep:idle "}, {"dark", 0, "--what=sleep "},
               {"failing", 4, "--what=sleep:idle "}, {"encrypt", 5, nullptr}, {"empty", 6, nullptr}};
  for (const auto& c : cases) {
    fs::remove(record);
    fs::remove(during);
    EXPECT_EQ(SvMain({"/force", "/prompt:quiet", c.task}), c.code) << c.task << "\n" << output_;
    if (c.what) {
      const std::string held = ReadFile(during);
      EXPECT_EQ(held.find("held "), 0u) << c.task << ": " << held;
      EXPECT_NE(held.find(c.what), std::string::npos) << c.task << ": " << held;
      EXPECT_EQ(held.find("released"), std::string::npos) << c.task << ": " << held;
    }
    const std::string after = ReadFile(record);
    EXPECT_EQ(after.find("held "), 0u) << c.task << ": " << after;
    EXPECT_NE(after.find("--why=Backup in progress"), std::string::npos) << after;
    EXPECT_EQ(after.substr(after.size() >= 9 ? after.size() - 9 : 0), "released\n") << c.task << ": " << after;
  }
}

// Dated security folders are removed by the date in their name once they
// are older than the task's age; their folder times do not count, and
// nothing that merely looks like one is touched.
TEST_F(SvMainRunTest, AgedDatedSecurityFoldersAreRemoved) {
  const auto dated = [](int days_ago) { return "~bak-" + FormatDateTime("yyyy-mm-dd", Today() - days_ago); };
  WriteFile(tmp_.path() / "mine/keep.txt", "the user's own");
  const struct {
    std::string name;
    bool folder;  // else a file of that name (or a link when `link`)
    bool link;
    int mtime_days_ago;
    bool survives;
  } cases[] = {
      {"~bak-2020-01-01", true, false, 1, false},     // old by its name, touched yesterday
      {dated(30), true, false, 0, false},
      {dated(20), true, false, 0, false},
      {dated(3), true, false, 4000, true},            // recent by its name, old folder time
      {dated(13), true, false, 4000, true},
      {"~bak-2020-13-45", true, false, 4000, true},   // no valid date
      {"~bak-2020-01-01-mine", true, false, 4000, true},
      {"~bak_2020-01-01", true, false, 4000, true},
      {"bak-2020-01-01", true, false, 4000, true},
      {"~bak-2019-01-01", false, false, 4000, true},  // a file
      {"~bak-2019-02-02", false, true, 4000, true},   // a link to the user's folder
  };
  const fs::path base = tmp_.path() / "backup/sec/Docs";
  for (const auto& c : cases) {
    const fs::path p = base / c.name;
    if (c.link) {
      fs::create_directories(base);
      fs::create_directory_symlink(tmp_.path() / "mine", p);
      continue;
    }
    if (c.folder) WriteFile(p / "old.txt", "an old version");
    else WriteFile(p, "a file");
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * c.mtime_days_ago));
  }
  // Security copies in dated folders below the destination, kept two weeks.
  const auto write_task = [&](const std::string& prefix) {
    WriteTask("sec", {src_}, [&prefix](TBackupTaskData& t) {
      t.KeepBak = true;
      t.BakSec.DirMode = sdRootDate;
      t.BakSec.DirPrefix = prefix;
      t.BakSec.DirSuffix = "bak";
      t.BakSec.AgeInWeeks = 2;
    });
  };
  write_task("~");
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "sec"}), 0) << output_ << Log("sec");
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(base / c.name)), c.survives) << c.name << "\n" << Log("sec");
  EXPECT_EQ(ReadFile(tmp_.path() / "mine/keep.txt"), "the user's own");
  EXPECT_EQ(ReadFile(base / "a.txt"), "alpha");
  const std::string log = Log("sec");
  EXPECT_NE(log.find("Delete directories with security backups older than 2 weeks"), std::string::npos) << log;
  EXPECT_NE(log.find("Directory was deleted: \"" + (base / "~bak-2020-01-01").string() + "\""),
            std::string::npos) << log;

  // A prefix with a '-' of its own hides the date: such folders stay.
  WriteFile(base / "my-bak-2020-01-01/old.txt", "old");
  write_task("my-");
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "sec"}), 0) << output_ << Log("sec");
  EXPECT_TRUE(fs::exists(base / "my-bak-2020-01-01/old.txt"));
}

}  // namespace
}  // namespace sv
