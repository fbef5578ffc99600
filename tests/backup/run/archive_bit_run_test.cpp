// A full run clears the source files' archive bits; a file edited afterwards
// must be copied by the next incremental and differential runs, with no help
// beyond the edit itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "backup/run/backup_run.h"
#include "foundation/file_attributes.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class ArchiveBitRunTest : public test::BackupRunFixture {
 protected:
  ArchiveBitRunTest() {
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
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.UseArch = use_arch;
      t.ArchBit = reset_arch;
      t.ClearDest = true;  // the modes proper: full, differential, incremental
    });
  }

  // Runs the task; the log text this run added.
  std::string Run() {
    const size_t offset = fs::exists(log_) ? Log().size() : 0;
    EXPECT_EQ(RunTask(ui_), 0);
    return Log().substr(offset);
  }

  bool ArchiveSet(const char* rel) {
    const int32_t attr = FileGetAttr(fs::path(src_) / rel);
    return attr != -1 && (static_cast<uint32_t>(attr) & faArchive) != 0;
  }

  THeadlessRunInterface ui_;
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

TEST_F(ArchiveBitRunTest, UpToDateFilesLoseTheirArchiveBitOrSayWhyNot) {
  // A full run by the command line's mode over a task that does not clear
  // its destination: files are compared, and the archive bits reset.
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.TaskProtMode = lmVerbose | lmErrorSummary; });
  prepare_run_ = [](TBackupRun& run) { run.SpecMode = 1; };
  std::string log = Run();
  ASSERT_TRUE(Has(log, "=> Status: 3 files copied")) << log;
  ASSERT_FALSE(ArchiveSet("a.txt"));

  // The bit comes back on an unchanged file (another program set it): the
  // copy is up to date, and the bit goes again, with " (A)" on its line.
  const std::string a = fs::path(src_) / "a.txt";
  auto set_archive = [&] {
    ASSERT_EQ(FileSetAttr(a, static_cast<uint32_t>(FileGetAttr(a)) | faArchive), 0);
    ASSERT_TRUE(ArchiveSet("a.txt"));
  };
  set_archive();
  log = Run();
  EXPECT_TRUE(Has(log, "   File at destination is up to date: \"a.txt\" (5 B) (A)\r\n")) << log;
  EXPECT_TRUE(Has(log, "=> Status: No files copied")) << log;
  EXPECT_FALSE(ArchiveSet("a.txt"));

  // When the bit cannot be cleared, a warning names the file and its
  // attributes, the run counts an error, and the bit stays for next time.
  set_archive();
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "a.txt", EACCES);
  faults.FailOperation(FaultFileSystem::Op::kRemoveXattr, "a.txt", EACCES);
  {
    ScopedFileSystem use(faults);
    const size_t offset = Log().size();
    EXPECT_EQ(RunTask(ui_), kExitErrors);
    log = Log().substr(offset);
  }
  EXPECT_GT(faults.FaultsInjected(), 0);
  EXPECT_TRUE(Has(log, "Attributes could not be set: \"" + a + "\" (")) << log;
  EXPECT_TRUE(Has(log, "File at destination is up to date: \"a.txt\" (5 B)\r\n")) << log;
  EXPECT_FALSE(Has(log, "(A)")) << log;
  EXPECT_TRUE(ArchiveSet("a.txt"));

  // Files whose bit is clear are passed over by name when only archived
  // files are taken.
  prepare_run_ = nullptr;
  WritePlainTask({src_}, [](TBackupTaskData& t) {
    t.UseArch = true;
    t.OnlyArch = true;
    t.TaskProtMode = lmVerbose | lmErrorSummary;
  });
  log = Run();
  EXPECT_TRUE(Has(log, "   Skipped - archive bit not set at source: \"sub/b.txt\"\r\n")) << log;
}

}  // namespace
}  // namespace sv
