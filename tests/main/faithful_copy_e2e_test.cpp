// Every form of backup copy through the real SvMain: the copy carries its
// source's time and permissions, reads back to the source's data, and the
// next runs copy exactly what changed (also behind an unchanged time) and
// nothing else. Temporary names never touch a user's look-alike files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "backup/run/copy_temp_names.h"
#include "engine/zip_reader.h"
#include "tests/main/restore_copy.h"
#include "tests/main/sv_main_fixture.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ModeOf;
using test::MtimeOf;
using test::ReadFile;
using test::SetMtime;
using test::WriteFile;

constexpr int64_t k2020 = 1592222400;  // 2020-06-15 12:00:00 UTC (even: DOS times)
constexpr int64_t k2019 = 1560600000;  // 2019-06-15 12:00:00 UTC
constexpr char kPassword[] = "faithful copy pass";

struct FormCase {
  const char* name;
  const char* ext;  // of a per-file copy; nullptr: one archive for the task
  int compare_mode;
  std::function<void(TBackupTaskData&)> change;
};

void Encrypt(TBackupTaskData& t) {
  t.Encrypt = true;
  t.FixPassword = true;
  t.CryptPwd = kPassword;
}

const FormCase kForms[] = {
    {"plain", "", 0, nullptr},
    {"gz", ".gz", 1, [](TBackupTaskData& t) { t.Compress = true; }},
    {"gze", ".gze", 2, [](TBackupTaskData& t) { t.Compress = true; Encrypt(t); }},
    {"enc", ".enc", 1, [](TBackupTaskData& t) { Encrypt(t); }},
    {"zip", ".zip", 2, [](TBackupTaskData& t) { t.Compress = true; t.CompressAsZip = true; }},
    {"zipe", ".zip", 1, [](TBackupTaskData& t) { t.Compress = true; t.CompressAsZip = true; Encrypt(t); }},
    {"archive", nullptr, 0, [](TBackupTaskData& t) { t.DestMode = 4; t.ZipName = "All"; }},
};

// name -> mode of the source files; "secret" is a 0700 folder.
const std::map<std::string, unsigned> kFiles = {
    {"private.dat", 0600}, {"group.dat", 0640}, {"tool.sh", 0755},
    {"frozen.dat", 0444},  {"secret/inner.dat", 0600}};

class FaithfulCopyTest : public test::SvMainFixture {
 protected:
  void WriteSources() {
    for (const auto& [name, mode] : kFiles) {
      const std::string path = src_ + "/" + name;
      WriteFile(path, "content of " + name + std::string(3000, 'x'));
      fs::permissions(path, static_cast<fs::perms>(mode));
      SetMtime(path, k2020);
    }
    fs::permissions(src_ + "/secret", static_cast<fs::perms>(0700));
  }

  // The data of the backup of `name` for this form.
  std::string Restored(const FormCase& c, const std::string& dest, const std::string& name) {
    std::string data;
    int error = 0;
    EXPECT_TRUE(test::RestoreCopy(dest + "/" + name + c.ext, tmp_ / "scratch", c.ext[0] ? kPassword : "",
                                  &data, &error))
        << c.name << " " << name << " " << error;
    return data;
  }

  std::string LogAfter(const std::string& task, size_t offset) { return Log(task).substr(offset); }
};

TEST_F(FaithfulCopyTest, EveryFormKeepsTimesModesAndFollowsChanges) {
  WriteSources();
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      t.CompareMode = c.compare_mode;
      if (c.change) c.change(t);
    });
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
    const std::string dest = tmp_ / (std::string("backup/") + c.name + "/Docs");
    if (!c.ext) {
      // One archive: its entries carry the times and the data.
      const std::string out = tmp_ / (std::string("out-") + c.name);
      const std::string archive = tmp_ / (std::string("backup/") + c.name + "/All.zip");
      EXPECT_EQ(ModeOf(archive), 0600u);  // it holds private files
      TZipRead zip(archive, 0, 0, std::string());
      zip.ReadDirectory();
      size_t checked = 0;
      for (int i = 0; i < static_cast<int>(zip.Directory().size()); ++i) {
        const std::string file = zip.ExtractToFolder(i, out, false);
        for (const auto& [name, mode] : kFiles) {
          if (!test::EndsWith(file, "/" + name)) continue;
          EXPECT_EQ(MtimeOf(file), k2020) << name;
          EXPECT_EQ(ModeOf(file), mode) << name;  // the entry holds the source's mode
          EXPECT_EQ(ReadFile(file), ReadFile(src_ + "/" + name)) << name;
          ++checked;
        }
      }
      EXPECT_EQ(checked, kFiles.size());
      continue;
    }
    for (const auto& [name, mode] : kFiles) {
      const std::string copy = dest + "/" + name + c.ext;
      EXPECT_EQ(MtimeOf(copy), k2020) << name;
      EXPECT_EQ(ModeOf(copy), mode) << name;
      EXPECT_EQ(Restored(c, dest, name), ReadFile(src_ + "/" + name)) << name;
    }
    EXPECT_EQ(ModeOf(dest + "/secret"), 0700u);
    // Nothing changed: nothing is copied, whatever the compare mode.
    size_t offset = Log(c.name).size();
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_;
    EXPECT_EQ(LogAfter(c.name, offset).find("Copied"), std::string::npos) << LogAfter(c.name, offset);
  }
  // A source replaced by an older file with other content, and a file that
  // grew behind an unchanged time: both are copied again in every form.
  fs::permissions(src_ + "/private.dat", static_cast<fs::perms>(0600));
  WriteFile(src_ + "/private.dat", "an older, replaced version");
  SetMtime(src_ + "/private.dat", k2019);
  {
    const std::string grown = src_ + "/group.dat";
    const std::string before = ReadFile(grown);
    WriteFile(grown, before + " and what was appended later");
    SetMtime(grown, k2020);
  }
  for (const FormCase& c : kForms) {
    if (!c.ext) continue;
    SCOPED_TRACE(c.name);
    const size_t offset = Log(c.name).size();
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_;
    const std::string log = LogAfter(c.name, offset);
    EXPECT_NE(log.find("Copied: \"private.dat\""), std::string::npos) << log;
    EXPECT_NE(log.find("Copied: \"group.dat\""), std::string::npos) << log;
    const std::string dest = tmp_ / (std::string("backup/") + c.name + "/Docs");
    for (const char* name : {"private.dat", "group.dat"}) {
      EXPECT_EQ(Restored(c, dest, name), ReadFile(src_ + "/" + name)) << name;
      EXPECT_EQ(MtimeOf(dest + "/" + name + c.ext), MtimeOf(src_ + "/" + name)) << name;
    }
  }
}

TEST_F(FaithfulCopyTest, RootKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  WriteFile(src_ + "/theirs/file.dat", "someone else's");
  ASSERT_EQ(::chown((src_ + "/theirs/file.dat").c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chown((src_ + "/theirs").c_str(), 1234, 2345), 0);
  for (const FormCase& c : kForms) {
    if (!c.ext) continue;
    SCOPED_TRACE(c.name);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      if (c.change) c.change(t);
    });
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
    const std::string dest = tmp_ / (std::string("backup/") + c.name + "/Docs/theirs");
    for (const std::string& path : {dest, dest + "/file.dat" + c.ext}) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_uid, 1234u) << path;
      EXPECT_EQ(st.st_gid, 2345u) << path;
    }
  }
}

// A copy that cannot be whole for its source is copied again whatever its
// time says, also when only a newer source counts: one cut short, and a
// packed copy of another version of the source (its header holds another
// size) put back under the name with the source's time.
TEST_F(FaithfulCopyTest, CopyOfTheWrongSizeIsNeverUpToDate) {
  std::string v1, v2;
  for (int i = 0; i < 4000; ++i) v1 += "line " + std::to_string(i * 7919 % 10007) + " of the first version\n";
  for (int i = 0; i < 4500; ++i) v2 += "line " + std::to_string(i * 104729 % 10007) + " of version two\n";
  for (const FormCase& c : kForms) {
    if (!c.ext) continue;
    SCOPED_TRACE(c.name);
    WriteFile(src_ + "/big.dat", v1);
    SetMtime(src_ + "/big.dat", k2020);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      if (c.change) c.change(t);
      t.CompareMode = 0;
    });
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
    const std::string dest = tmp_ / (std::string("backup/") + c.name + "/Docs");
    const std::string copy = dest + "/big.dat" + c.ext;
    const std::string first = ReadFile(copy);
    // What an older program or a damaged medium could have left: the right
    // time, part of the data.
    for (const uintmax_t size : {uintmax_t{1000}, uintmax_t{first.size() - 1}}) {
      fs::resize_file(copy, size);
      SetMtime(copy, k2020);
      ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
      EXPECT_EQ(Restored(c, dest, "big.dat"), v1) << "cut to " << size;
    }
    // The source changes, its time does not; then the copy of the first
    // version comes back under the name.
    WriteFile(src_ + "/big.dat", v2);
    SetMtime(src_ + "/big.dat", k2020);
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
    EXPECT_EQ(Restored(c, dest, "big.dat"), v2);
    WriteFile(copy, first);
    SetMtime(copy, k2020);
    ASSERT_EQ(SvMain({"/force", c.name}), 0) << output_ << Log(c.name);
    EXPECT_EQ(Restored(c, dest, "big.dat"), v2);
    EXPECT_EQ(MtimeOf(copy), k2020);
  }
}

// A sparse source keeps its holes in a plain copy.
TEST_F(FaithfulCopyTest, SparseFileStaysSparse) {
  const std::string image = src_ + "/disk.img";
  {
    std::ofstream out(image, std::ios::binary);
    out.seekp(1 << 20);
    out << std::string(70000, 'd');
    out.seekp((64 << 20) - 100);
    out << std::string(100, 'e');
  }
  struct stat st {};
  ASSERT_EQ(::stat(image.c_str(), &st), 0);
  if (st.st_blocks * 512 >= (8 << 20)) GTEST_SKIP() << "no sparse files here";
  SetMtime(image, k2020);
  WriteTask("docs", {src_});
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_ << Log("docs");
  const std::string copy = tmp_ / "backup/docs/Docs/disk.img";
  EXPECT_EQ(ReadFile(copy), ReadFile(image));
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_LT(st.st_blocks * 512, 8 << 20);
  EXPECT_EQ(MtimeOf(copy), k2020);
}

TEST_F(FaithfulCopyTest, LookAlikesOfTemporaryNamesSurvive) {
  std::string euros;
  for (int i = 0; i < 84; ++i) euros += "\xE2\x82\xAC";  // 252 bytes
  const std::vector<std::string> names = {
      "x", "x.tmp", "x.~tmp", ".x.svtmp", ".x.svtmp-", ".x.svtmp-abc", ".x.svtmp-ABCDEFGH",
      ".x.svtmp-abcdefgh", "x.svtmp-abcdefgh", ".x.svtmp-abcdefgh.gz", "report.doc.tmp",
      // Names as long as a name may be: the temporary name is cut to fit.
      std::string(255, 'n'), euros};
  for (const std::string& n : names) WriteFile(src_ + "/" + n, "user file " + n);
  WriteTask("docs", {src_});
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_ << Log("docs");
  // What a killed run leaves: a reserved-pattern file that is no source's.
  const std::string dest = tmp_ / "backup/docs/Docs";
  WriteFile(dest + "/.x.svtmp-zz9zz9zz", "half a copy");
  for (const std::string& n : names) {
    WriteFile(src_ + "/" + n, "changed user file " + n);
    SetMtime(src_ + "/" + n, k2020 + 86400 * 365 * 3);
  }
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_ << Log("docs");
  for (const std::string& n : names) EXPECT_EQ(ReadFile(dest + "/" + n), "changed user file " + n) << n;
  EXPECT_FALSE(fs::exists(dest + "/.x.svtmp-zz9zz9zz"));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dest)) files += e.is_regular_file();
  EXPECT_EQ(files, names.size() + 1);  // and a.txt
}

TEST_F(FaithfulCopyTest, NamesThatCollideAtTheDestinationAreErrors) {
  WriteFile(src_ + "/Report.txt", "upper");
  WriteFile(src_ + "/report.txt", "lower");
  WriteTask("docs", {src_}, [](TBackupTaskData& t) { t.FnMode = tcLower; });
  EXPECT_EQ(SvMain({"/force", "docs"}), 4) << output_ << Log("docs");
  EXPECT_NE(Log("docs").find("File names collide at the destination"), std::string::npos) << Log("docs");
  // One of them was copied, the other is an error, never "up to date".
  const std::string copy = ReadFile(tmp_ / "backup/docs/Docs/report.txt");
  EXPECT_TRUE(copy == "upper" || copy == "lower") << copy;
  EXPECT_EQ(SvMain({"/force", "docs"}), 4) << output_;
}

TEST_F(FaithfulCopyTest, LinkToAFileIsBackedUpAsItsTarget) {
  WriteFile(src_ + "/data/v1.txt", "version one");
  SetMtime(src_ + "/data/v1.txt", k2020);
  fs::create_symlink("data/v1.txt", src_ + "/current.txt");
  fs::create_symlink("data/gone.txt", src_ + "/dangling.txt");
  WriteTask("docs", {src_});
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_ << Log("docs");
  const std::string copy = tmp_ / "backup/docs/Docs/current.txt";
  EXPECT_EQ(ReadFile(copy), "version one");
  EXPECT_EQ(MtimeOf(copy), k2020);
  EXPECT_FALSE(fs::exists(fs::path(tmp_ / "backup/docs/Docs/dangling.txt")));
  // The target changes, the link does not: the copy follows the target.
  WriteFile(src_ + "/data/v1.txt", "version two!");
  SetMtime(src_ + "/data/v1.txt", k2020 + 3600 * 24);
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_ << Log("docs");
  EXPECT_EQ(ReadFile(copy), "version two!");
  // In an archive, too, the link is its target's data, time and mode.
  fs::permissions(src_ + "/data/v1.txt", static_cast<fs::perms>(0640));
  WriteTask("archive", {src_}, [](TBackupTaskData& t) {
    t.DestMode = 4;
    t.ZipName = "All";
  });
  ASSERT_EQ(SvMain({"/force", "archive"}), 0) << output_ << Log("archive");
  TZipRead zip(tmp_ / "backup/archive/All.zip", 0, 0, std::string());
  zip.ReadDirectory();
  std::map<std::string, std::string> entries;
  for (int i = 0; i < static_cast<int>(zip.Directory().size()); ++i) {
    const std::string file = zip.ExtractToFolder(i, tmp_ / "out", false);
    const std::string name = fs::path(file).filename().string();
    if (!fs::is_regular_file(file)) continue;
    entries[name] = ReadFile(file);
    if (name == "current.txt") {
      EXPECT_EQ(MtimeOf(file), k2020 + 3600 * 24);
      EXPECT_EQ(ModeOf(file), 0640u);
    }
  }
  EXPECT_EQ(entries["current.txt"], "version two!");
  EXPECT_EQ(entries["v1.txt"], "version two!");
  EXPECT_EQ(entries.count("dangling.txt"), 0u);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A staging file that a killed process left in the program's private
// temporary folder (it may hold decrypted data) is gone once the program
// starts again, whatever job it starts for; one of a live process stays.
TEST_F(FaithfulCopyTest, StagingOfAKilledProcessGoesAtTheNextStart) {
  const std::string temp = tmp_ / "temp";
  fs::create_directories(temp);
  env_ = {"TMPDIR=" + temp};
  ASSERT_EQ(SvMain({"/verify", "missing.vfj"}), 1) << output_;  // makes the private folder
  std::string work;
  for (const auto& e : fs::recursive_directory_iterator(temp))
    if (e.is_directory() && e.path().filename() == "Sv") work = e.path().string();
  ASSERT_FALSE(work.empty());
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string dead = work + "/encrypt.tmp." + std::to_string(child) + "-abcd1234";
  const std::string alive = work + "/encrypt.tmp." + std::to_string(::getpid()) + "-abcd1234";
  WriteFile(dead, "decrypted data");
  WriteFile(alive, "in use");
  ASSERT_EQ(SvMain({"/verify", "missing.vfj"}), 1) << output_;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
}

}  // namespace
}  // namespace sv
