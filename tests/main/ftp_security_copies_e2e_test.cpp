// End to end: security copies of replaced files on an FTP server. The
// numbered history, its width when the number of versions changes, the
// security sub-folder and the packed forms come out as in a local folder.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/main/ftp_backup_fixture.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

class FtpSecurityCopiesTest : public FtpPairTest {
 protected:
  // Version n of a.txt: its own bytes and a later time than n - 1.
  void NewVersion(int n) {
    const fs::path a = fs::path(src_) / "a.txt";
    WriteFile(a, "alpha version " + std::to_string(n));
    SetOldTime(a, kOldTime + n * 86400);
  }

  // The files below Docs that are not a source's own copy.
  std::map<std::string, std::string> Copies(const fs::path& docs) {
    std::map<std::string, std::string> copies;
    for (const auto& [rel, bytes] : Tree(docs))
      if (rel != "a.txt" && rel != "a.txt.gz" && rel.rfind("sub/", 0) != 0 && rel.rfind("space", 0) != 0)
        copies[rel] = bytes;
    return copies;
  }
};

struct HistoryCase {
  const char* name;
  TSecDirMode dir_mode;
  const char* prefix;
  const char* suffix;
  bool compress;
  // The copies after five versions, oldest last, relative to Docs.
  std::vector<std::string> expected;
};

TEST_F(FtpSecurityCopiesTest, AHistoryOfThreeKeepsTheThreeLatestReplacedVersions) {
  StartServer();
  const HistoryCase cases[] = {
      {"inplace", sdNone, "", "old#", false, {"a.old1.txt", "a.old2.txt", "a.old3.txt"}},
      {"subdir", sdSubDir, "hist", "v#", false, {"histbak/a.v1.txt", "histbak/a.v2.txt", "histbak/a.v3.txt"}},
      {"packed", sdNone, "", "old#", true, {"a.old1.txt.gz", "a.old2.txt.gz", "a.old3.txt.gz"}},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTasks(c.name, [&c](TBackupForm& form) {
      TBackupTaskData& t = form.Task;
      t.Compress = c.compress;
      t.KeepBak = true;
      t.BakSec.DirMode = c.dir_mode;
      t.BakSec.DirPrefix = c.prefix;
      t.BakSec.FileSuffix = c.suffix;
      t.BakSec.MaxHist = 3;
      t.BakSec.AgeInWeeks = 0;
    });
    for (int n = 1; n <= 5; ++n) {
      NewVersion(n);
      RunBoth(c.name);
    }
    const auto copies = Copies(RemoteOf(c.name));
    std::vector<std::string> names;
    for (const auto& [rel, bytes] : copies) names.push_back(rel);
    EXPECT_EQ(names, c.expected) << Log(c.name);
    if (!c.compress) {
      // Copy 1 is the version replaced last, copy 3 the oldest kept.
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(copies.at(c.expected[k - 1]), "alpha version " + std::to_string(5 - k)) << k;
    } else {
      EXPECT_EQ(Sh("gzip -dc " + Quote((RemoteOf(c.name) / c.expected[0]).string()) + " | grep -qx 'alpha version 4'"),
                0);
    }
    EXPECT_EQ(Tree(RemoteOf(c.name)), Tree(LocalOf(c.name))) << Log(c.name);
  }
}

TEST_F(FtpSecurityCopiesTest, ChangingTheNumberOfVersionsRenumbersAndTrimsTheHistory) {
  StartServer();
  const auto with_max = [](int max) {
    return [max](TBackupForm& form) {
      TBackupTaskData& t = form.Task;
      t.KeepBak = true;
      t.BakSec.DirMode = sdNone;
      t.BakSec.DirPrefix = "";
      t.BakSec.FileSuffix = "old#";
      t.BakSec.MaxHist = max;
      t.BakSec.AgeInWeeks = 0;
    };
  };
  int n = 0;
  // Three versions kept, numbered with one digit ...
  WriteTasks("hist", with_max(3));
  for (int i = 0; i < 4; ++i) {
    NewVersion(++n);
    RunBoth("hist");
  }
  EXPECT_TRUE(fs::exists(RemoteOf("hist") / "a.old3.txt")) << Log("hist");
  // ... twelve: the one-digit copies are found and move to two digits ...
  WriteTasks("hist", with_max(12));
  for (int i = 0; i < 3; ++i) {
    NewVersion(++n);
    RunBoth("hist");
  }
  EXPECT_EQ(ReadFile(RemoteOf("hist") / "a.old06.txt"), "alpha version 1") << Log("hist");
  EXPECT_FALSE(fs::exists(RemoteOf("hist") / "a.old3.txt")) << Log("hist");
  EXPECT_EQ(Tree(RemoteOf("hist")), Tree(LocalOf("hist"))) << Log("hist");
  // ... three again: the two-digit copies past three go.
  WriteTasks("hist", with_max(3));
  NewVersion(++n);
  RunBoth("hist");
  EXPECT_EQ(ReadFile(RemoteOf("hist") / "a.old1.txt"), "alpha version 7") << Log("hist");
  EXPECT_EQ(ReadFile(RemoteOf("hist") / "a.old2.txt"), "alpha version 6");
  EXPECT_EQ(ReadFile(RemoteOf("hist") / "a.old3.txt"), "alpha version 5");
  for (const char* gone : {"a.old01.txt", "a.old02.txt", "a.old04.txt", "a.old05.txt", "a.old06.txt"})
    EXPECT_FALSE(fs::exists(RemoteOf("hist") / gone)) << gone << Log("hist");
  EXPECT_EQ(Tree(RemoteOf("hist")), Tree(LocalOf("hist"))) << Log("hist");
}

}  // namespace
}  // namespace sv::test
