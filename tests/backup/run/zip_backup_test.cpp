// Zip-archive runs end to end: TBackupRun::DoBackupJob on real folders in
// destination modes 4 to 7, archives read back with TZipRead and unzip -t.
#include "backup/run/zip_backup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "engine/zip_reader.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "platform/fault_file_system.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Cancels the run with SIGINT when the n-th file is being copied.
class InterruptingUi : public THeadlessRunInterface {
 public:
  int InterruptAt = 0;
  void SetPrompt(const std::string& hint, const std::string& text) override {
    THeadlessRunInterface::SetPrompt(hint, text);
    if (hint == "is being copied" && ++copies_ == InterruptAt) std::raise(SIGINT);
  }

 private:
  int copies_ = 0;
};

std::set<std::string> ZipEntries(const std::string& archive) {
  TZipRead zip(archive, 0, 0, std::string());
  zip.ReadDirectory();
  std::set<std::string> names;
  for (const auto& e : zip.Directory()) names.insert(e.Name);
  return names;
}

bool UnzipTestPasses(const std::string& archive) {
  const std::string cmd = "unzip -tq '" + archive + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::vector<std::string> FilesNamed(const std::string& root, const std::string& tail) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string p = e.path().string();
    if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
      out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The clock and sleep of the run's speed limit: no real time passes, a
// sleep is counted and (unless frozen) moves the clock on; `OnSleep` runs
// with every sleep, in the thread of the worker that waits.
struct LimitClock {
  std::atomic<int64_t> Now{0};
  std::atomic<int> Sleeps{0};
  std::atomic<int64_t> SleptMs{0};
  bool Frozen = false;
  std::function<void()> OnSleep;
  void Install(TBackupRun& run) {
    run.LimitClock = [this] { return Now.load(); };
    run.LimitSleep = [this](int64_t ms) {
      ++Sleeps;
      SleptMs += ms;
      if (!Frozen) Now += ms;
      if (OnSleep) OnSleep();
    };
  }
};

std::string NoiseBytes(size_t n) {
  std::string s(n, '\0');
  unsigned x = 11;
  for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return s;
}

class ZipBackupTest : public test::BackupRunFixture {
 protected:
  ZipBackupTest() {
    WriteSourceTree();
    setenv("XDG_DATA_HOME", (tmp_ / "xdg").c_str(), 1);
  }
  ~ZipBackupTest() override { unsetenv("XDG_DATA_HOME"); }

  // The dated archive names are made and checked on one day.
  test::DayClock clock_;
  ScopedTimeSource scoped_clock_{clock_};

  void WriteTask(int mode, const TaskChange& change = nullptr) {
    BackupRunFixture::WriteTask({src_}, [&](TBackupTaskData& t) {
      t.DestMode = mode;
      t.ZipName.clear();
      t.Verify = true;
      if (change) change(t);
    });
  }

  int Run(THeadlessRunInterface& ui) { return RunTask(ui); }
  int Run() {
    THeadlessRunInterface ui;
    return Run(ui);
  }

  std::string DatedName() const { return "SV-Zip-" + FormatDateTime("yyyy-mm-dd", Now()) + ".zip"; }
  // The source's path below the mount point that holds it: the single
  // archive's entries start there.
  std::string BelowMount() const {
    const std::string mount = test::MountPointOf(src_);
    return src_.substr(mount == "/" ? 1 : mount.size() + 1);
  }
  // The entries of the single archive below the source's path.
  std::set<std::string> Expected() const {
    const std::string base = BelowMount() + "/";
    return {base, base + "a.txt", base + "sub/", base + "sub/b.txt", base + "sub/deep/",
            base + "sub/deep/c.dat"};
  }

};

TEST_F(ZipBackupTest, SingleArchiveWithoutNameIsDatedAndHoldsTheTree) {
  WriteTask(4);
  ASSERT_EQ(Run(), 0) << Log();
  const std::string archive = fs::path(dest_) / DatedName();
  ASSERT_TRUE(fs::exists(archive)) << Log();
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
  EXPECT_EQ(ZipEntries(archive), Expected());
  EXPECT_TRUE(UnzipTestPasses(archive));
  EXPECT_NE(Log().find("was verified"), std::string::npos);
}

TEST_F(ZipBackupTest, CancelledRunLeavesThePreviousArchiveUntouched) {
  WriteTask(4);
  ASSERT_EQ(Run(), 0);
  const std::string archive = fs::path(dest_) / DatedName();
  const std::string before = ReadFile(archive);
  WriteFile(fs::path(src_) / "new.txt", "new file");
  InterruptingUi ui;
  ui.InterruptAt = 2;
  EXPECT_EQ(Run(ui), 5);
  THeadlessRunInterface::ClearCancelSignal();  // later tests of this process run again
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
  EXPECT_TRUE(UnzipTestPasses(archive));
  // What went into the abandoned archive was not copied.
  EXPECT_NE(Log().find("Backup: 0 of "), std::string::npos) << Log();
}

TEST_F(ZipBackupTest, FullDestinationIsListedInTheSummaryOfErrors) {
  std::string noise(200000, '\0');
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  WriteFile(fs::path(src_) / "noise.bin", noise);  // does not compress
  WriteTask(4);
  FaultFileSystem faults;
  faults.FailWritesAfter(50000, ENOSPC, ".tmp.zip");
  {
    ScopedFileSystem use(faults);
    EXPECT_EQ(Run(), 5);
  }
  const std::string log = Log();
  const size_t summary = log.find("  *** Summary of errors:");
  ASSERT_NE(summary, std::string::npos) << log;
  EXPECT_NE(log.find("Canceled because of full destination volume", summary), std::string::npos) << log;
  EXPECT_NE(log.find("was not created!"), std::string::npos) << log;
}

TEST_F(ZipBackupTest, EmptyArchiveNeverReplacesThePreviousOne) {
  WriteTask(4);
  ASSERT_EQ(Run(), 0);
  const std::string archive = fs::path(dest_) / DatedName();
  const std::string before = ReadFile(archive);
  for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.dat"}) fs::remove(fs::path(src_) / f);
  EXPECT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
}

TEST_F(ZipBackupTest, SourcesAreDeletedOnlyOnceTheArchiveStands) {
  WriteTask(4, [](TBackupTaskData& t) { t.DeleteSource = true; });
  {
    // The finished archive cannot take its name: the sources must stay.
    FaultFileSystem faults;
    faults.FailOperation(FaultFileSystem::Op::kRename, ".tmp.zip", EACCES);
    ScopedFileSystem use(faults);
    EXPECT_EQ(Run(), 4);
  }
  EXPECT_EQ(ReadFile(fs::path(src_) / "a.txt"), "alpha");
  EXPECT_TRUE(fs::exists(fs::path(src_) / "sub/deep/c.dat"));
  EXPECT_FALSE(fs::exists(fs::path(dest_) / DatedName()));
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
  // Now it works: the archive holds them and the sources went to the Trash.
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(ZipEntries(fs::path(dest_) / DatedName()), Expected());
  EXPECT_FALSE(fs::exists(fs::path(src_) / "a.txt"));
  EXPECT_TRUE(fs::exists(tmp_ / "xdg/Trash/files/a.txt"));
}

TEST_F(ZipBackupTest, ArchivePerSourceFolderTakesTheFolderName) {
  WriteTask(5, [](TBackupTaskData& t) { t.ZipName = "Backup-full"; });
  ASSERT_EQ(Run(), 0) << Log();
  const std::string archive = fs::path(dest_) / "Docs-full.zip";
  ASSERT_TRUE(fs::exists(archive)) << Log();
  EXPECT_EQ(ZipEntries(archive),
            (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "sub/deep/", "sub/deep/c.dat"}));
  EXPECT_TRUE(UnzipTestPasses(archive));
}

TEST_F(ZipBackupTest, ArchivePerFolderLevel) {
  WriteFile(fs::path(src_) / "sub/empty/.keep-out", "x");
  WriteTask(6, [](TBackupTaskData& t) { t.ZipName = "Level"; });
  ASSERT_EQ(Run(), 0) << Log();
  const std::vector<std::string> archives = FilesNamed(dest_, "/Level.zip");
  ASSERT_EQ(archives.size(), 4u) << Log();
  std::set<std::string> all;
  for (const std::string& a : archives) {
    EXPECT_TRUE(UnzipTestPasses(a)) << a;
    for (const std::string& e : ZipEntries(a)) all.insert(fs::path(a).parent_path().filename().string() + ":" + e);
  }
  EXPECT_EQ(all, (std::set<std::string>{"Docs:a.txt", "sub:b.txt", "deep:c.dat", "empty:.keep-out"}));
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
}

TEST_F(ZipBackupTest, SplitArchiveIsRenamedPartByPart) {
  WriteFile(fs::path(src_) / "noise.bin", [] {
    std::string s(200000, '\0');
    unsigned x = 7;
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return s;
  }());
  WriteTask(4, [](TBackupTaskData& t) { t.ZipName = "Split"; t.MaxZipSize = 65536; });
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Split.zip"));
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Split.z01"));
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.z01").empty());
  EXPECT_EQ(ZipEntries(fs::path(dest_) / "Split.zip").count(BelowMount() + "/noise.bin"), 1u);
}

// What a run killed while it finished a split archive leaves: the archive it
// was writing with its parts, and the previous archive set aside. The next
// run puts the previous one back before anything else (here it is cancelled
// at once and keeps it), and removes the parts of the killed one; once the
// new archive had its name, the one set aside just goes.
TEST_F(ZipBackupTest, LeftoversOfAKilledRunAreSortedOut) {
  WriteFile(fs::path(src_) / "noise.bin", NoiseBytes(200000));
  WriteTask(4, [](TBackupTaskData& t) { t.ZipName = "Split"; t.MaxZipSize = 65536; });
  ASSERT_EQ(Run(), 0) << Log();
  const std::string dest = dest_;
  std::map<std::string, std::string> previous;
  for (const auto& e : fs::directory_iterator(dest)) {
    const std::string name = e.path().filename().string();
    ASSERT_EQ(name.rfind("Split.", 0), 0u) << name;
    previous[name] = ReadFile(e.path());
    fs::rename(e.path(), dest + "/Split.~old." + name.substr(6));
  }
  ASSERT_GE(previous.size(), 3u);
  for (const char* part : {"Split.tmp.z01", "Split.tmp.z02", "Split.tmp.z03", "Split.tmp.zip"})
    WriteFile(dest + "/" + part, "half written");
  InterruptingUi ui;
  ui.InterruptAt = 1;
  EXPECT_EQ(Run(ui), 5);
  THeadlessRunInterface::ClearCancelSignal();
  std::map<std::string, std::string> now;
  for (const auto& e : fs::directory_iterator(dest)) now[e.path().filename().string()] = ReadFile(e.path());
  EXPECT_EQ(now, previous);
  EXPECT_EQ(ZipEntries(dest + "/Split.zip").count(BelowMount() + "/noise.bin"), 1u);
  // The new archive took the name before the kill.
  for (const auto& [name, data] : previous) WriteFile(dest + "/Split.~old." + name.substr(6), "older");
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_TRUE(FilesNamed(dest, ".~old.zip").empty());
  EXPECT_TRUE(FilesNamed(dest, ".~old.z01").empty());
  EXPECT_EQ(ZipEntries(dest + "/Split.zip").count(BelowMount() + "/noise.bin"), 1u);
}

TEST_F(ZipBackupTest, NumberedVersionsOfTheSingleArchive) {
  WriteTask(4, [](TBackupTaskData& t) {
    t.ZipName = "Backup";
    t.KeepBak = true;
    t.BakSec.DirMode = sdNone;
    t.BakSec.FileSuffix = "bak#";
    t.BakSec.MaxHist = 3;
  });
  for (int i = 0; i < 4; ++i) {
    WriteFile(fs::path(src_) / "a.txt", "version " + std::to_string(i));
    ASSERT_EQ(Run(), 0) << Log();
  }
  // Four runs: the archive and versions 01 to 03.
  EXPECT_EQ(FilesNamed(dest_, ".zip"),
            (std::vector<std::string>{fs::path(dest_) / "Backup.bak01.zip", fs::path(dest_) / "Backup.bak02.zip",
                                      fs::path(dest_) / "Backup.bak03.zip", fs::path(dest_) / "Backup.zip"}));
  for (const std::string& a : FilesNamed(dest_, ".zip")) EXPECT_TRUE(UnzipTestPasses(a)) << a;
}

TEST_F(ZipBackupTest, FullModeNeverClearsTheArchiveFolder) {
  WriteFile(fs::path(dest_) / "Backup.zip", "previous");
  WriteFile(fs::path(dest_) / "unrelated.txt", "stays");
  WriteTask(4, [](TBackupTaskData& t) {
    t.ZipName = "Backup";
    t.ClearDest = true;
    t.UseArch = false;
  });
  {
    // The new archive cannot take its name: the previous one must be there.
    FaultFileSystem faults;
    faults.FailOperation(FaultFileSystem::Op::kRename, "Backup.tmp.zip", EACCES);
    ScopedFileSystem use(faults);
    EXPECT_EQ(Run(), 4);
  }
  EXPECT_EQ(ReadFile(fs::path(dest_) / "unrelated.txt"), "stays");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Backup.zip"), "previous");
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
}

TEST_F(ZipBackupTest, EncryptedArchiveReadsBackWithThePassword) {
  WriteTask(5, [](TBackupTaskData& t) {
    t.Encrypt = true;
    t.FixPassword = true;
    t.CryptPwd = "secret pass 42";
  });
  ASSERT_EQ(Run(), 0) << Log();
  const std::string archive = fs::path(dest_) / "Docs.zip";
  TZipRead zip(archive, 0, 3, "secret pass 42");
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), 5u);
  int encrypted = 0;
  for (int i = 0; i < 5; ++i) encrypted += zip.IsEncrypted(i) ? 1 : 0;
  EXPECT_EQ(encrypted, 3);  // the files, not the folders
}

// A zip run keeps to the task's speed limit: its entries wait through the
// limit (20 kB at 1 kB/s are some 20 s of the limit's clock), and the
// archive it writes is whole.
TEST_F(ZipBackupTest, SpeedLimitHoldsBackTheEntries) {
  struct Case {
    int mode;
    int32_t max_rate;
  };
  for (const Case& c : {Case{4, 1}, Case{5, 1}, Case{7, 1}, Case{4, 0}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " rate " + std::to_string(c.max_rate));
    fs::remove_all(dest_);
    fs::create_directories(dest_);
    WriteFile(fs::path(src_) / "sub/noise.bin", NoiseBytes(20000));
    WriteTask(c.mode, [&](TBackupTaskData& t) {
      t.ZipName = "Limited";
      t.MaxRate = c.max_rate;
    });
    LimitClock clock;
    prepare_run_ = [&](TBackupRun& run) { clock.Install(run); };
    ASSERT_EQ(Run(), 0) << Log();
    const std::vector<std::string> archives = FilesNamed(dest_, ".zip");
    ASSERT_FALSE(archives.empty()) << Log();
    for (const std::string& a : archives) EXPECT_TRUE(UnzipTestPasses(a)) << a;
    if (c.max_rate == 0) {
      EXPECT_EQ(clock.Sleeps.load(), 0);
    } else {
      EXPECT_GT(clock.Sleeps.load(), 0);
      EXPECT_GE(clock.SleptMs.load(), 15000);
    }
  }
}

// A cancel ends a wait of the speed limit: with a clock that never moves the
// wait would last for ever; the run ends cancelled and leaves no archive.
TEST_F(ZipBackupTest, CancelEndsTheWaitOfTheSpeedLimit) {
  WriteFile(fs::path(src_) / "sub/noise.bin", NoiseBytes(20000));
  WriteTask(4, [](TBackupTaskData& t) {
    t.ZipName = "Limited";
    t.MaxRate = 1;
  });
  THeadlessRunInterface ui;
  LimitClock clock;
  clock.Frozen = true;
  clock.OnSleep = [&ui] { ui.Stop(); };
  prepare_run_ = [&](TBackupRun& run) { clock.Install(run); };
  EXPECT_NE(Run(ui), 0);
  EXPECT_EQ(clock.Sleeps.load(), 1);
  EXPECT_FALSE(fs::exists(fs::path(dest_) / "Limited.zip"));
  EXPECT_TRUE(FilesNamed(dest_, ".tmp.zip").empty());
}

}  // namespace
}  // namespace sv
