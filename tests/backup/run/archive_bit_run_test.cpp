// A full run clears the source files' archive bits; a file edited afterwards
// must be copied by the next incremental and differential runs, with no help
// beyond the edit itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "backup/run/backup_run.h"
#include "foundation/file_attributes.h"
#include "platform/file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class ArchiveBitRunTest : public ::testing::Test {
 protected:
  ArchiveBitRunTest() : scoped_(globals_) {
    globals_.SettingsDir = tmp_ / "settings/";
    globals_.ProgramSettings.Directories.LogDir = tmp_ / "logs/";
    globals_.ProgramSettings.Directories.TaskDir = tmp_ / "tasks/";
    globals_.ProgramSettings.OtherSettings.MaxWaitTime = 0;
    fs::create_directories(tmp_.path() / "settings");
    fs::create_directories(tmp_.path() / "tasks");
    src_ = tmp_ / "data/Docs";
    dest_ = tmp_ / "backup";
    task_ = tmp_ / "tasks/Docs.buj";
    WriteFile(fs::path(src_) / "a.txt", "alpha");
    WriteFile(fs::path(src_) / "sub/b.txt", "bravo bravo");
    WriteFile(fs::path(src_) / "sub/c.txt", "charlie");
    // Times well in the past, so that an edit always moves them.
    for (const char* f : {"a.txt", "sub/b.txt", "sub/c.txt"})
      fs::last_write_time(fs::path(src_) / f, fs::file_time_type::clock::now() - std::chrono::hours(3));
  }

  void SetUp() override {
    const std::string probe = fs::path(src_) / "a.txt";
    const int r = FileSystem::Posix().SetXattr(probe, "user.svprobe", "1", true);
    FileSystem::Posix().RemoveXattr(probe, "user.svprobe", true);
    if (r != 0) GTEST_SKIP() << "no user xattrs: archive bits cannot be cleared here";
  }

  // Mode-3 layout, plain copies, long log. UseArch picks files by their
  // archive bit; ArchBit clears it after the copy.
  void WriteTask(bool use_arch, bool reset_arch) {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = dest_;
    form.Task.DestMode = 3;
    form.Task.Compress = false;
    form.Task.CompressAsZip = false;
    form.Task.TaskProtMode = 2 | 0x80;
    form.Task.TaskLogName = tmp_ / "logs/run.log";
    form.Task.CreationTime = false;
    form.Task.UseArch = use_arch;
    form.Task.ArchBit = reset_arch;
    form.Task.ClearDest = true;  // the modes proper: full, differential, incremental
    auto entry = std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal);
    entry->VPath = src_;
    entry->SPath = src_;
    form.AddDir(std::move(entry));
    ASSERT_TRUE(form.WriteTaskFile(task_));
  }

  // Runs the task; the log text this run added.
  std::string Run() {
    const std::string log_file = tmp_ / "logs/run.log";
    const size_t offset = fs::exists(log_file) ? ReadFile(log_file).size() : 0;
    TBackupForm form;
    TBackupRun run(form, ui_);
    run.DoBackupJob(0, iaQuiet, task_);
    EXPECT_EQ(run.ExitState(), 0);
    return ReadFile(log_file).substr(offset);
  }

  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  bool ArchiveSet(const char* rel) {
    const int32_t attr = FileGetAttr(fs::path(src_) / rel);
    return attr != -1 && (static_cast<uint32_t>(attr) & faArchive) != 0;
  }

  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  THeadlessRunInterface ui_;
  std::string src_, dest_, task_;
};

TEST_F(ArchiveBitRunTest, IncrementalRunCopiesFilesEditedAfterTheFullRun) {
  WriteTask(false, true);  // full, clearing the archive bits
  std::string log = Run();
  ASSERT_TRUE(Has(log, "    => Status: 3 files copied")) << log;
  for (const char* f : {"a.txt", "sub/b.txt", "sub/c.txt"}) EXPECT_FALSE(ArchiveSet(f)) << f;

  // Plain edits: one rewritten at another length, one appended to, one left.
  WriteFile(fs::path(src_) / "a.txt", "alpha, second edition");
  std::ofstream(fs::path(src_) / "sub/b.txt", std::ios::binary | std::ios::app) << " and more";

  WriteTask(true, true);  // incremental
  log = Run();
  EXPECT_TRUE(Has(log, "  Backup mode: Incremental")) << log;
  EXPECT_TRUE(Has(log, "    => Status: 2 files copied")) << log;
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha, second edition");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/b.txt"), "bravo bravo and more");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/c.txt"), "charlie");

  // Nothing changed since: the next incremental run copies nothing.
  log = Run();
  EXPECT_TRUE(Has(log, "    => Status: No files copied")) << log;

  // A same-length edit is still seen by its new time.
  WriteFile(fs::path(src_) / "sub/c.txt", "CHARLIE");
  log = Run();
  EXPECT_TRUE(Has(log, "    => Status: 1 file copied")) << log;
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub/c.txt"), "CHARLIE");
}

TEST_F(ArchiveBitRunTest, DifferentialRunsKeepCopyingEditedFiles) {
  WriteTask(false, true);  // full
  std::string log = Run();
  ASSERT_TRUE(Has(log, "    => Status: 3 files copied")) << log;

  WriteFile(fs::path(src_) / "a.txt", "alpha, second edition");
  WriteTask(true, false);  // differential: selects, never clears
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    log = Run();
    EXPECT_TRUE(Has(log, "  Backup mode: Differential")) << log;
    EXPECT_TRUE(Has(log, "    => Status: 1 file copied")) << log;
    EXPECT_TRUE(ArchiveSet("a.txt"));
  }
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/a.txt"), "alpha, second edition");
}

}  // namespace
}  // namespace sv
