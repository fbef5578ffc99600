// Whole runs into destinations whose file system limits what a copy can be:
// one that folds the case of names (vfat, exfat, case-insensitive FUSE or
// network file systems), whatever its type is called: the run finds out by
// trying, and two source names that differ only in case are a collision,
// never one copy judged "up to date" for both; and a FAT volume, where a
// file over 4 GiB cannot be copied as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/unicode.h"
#include "platform/file_system.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/foundation/fake_volumes.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr int64_t k2020 = 1592222400;

void SetMtime(const std::string& path, int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Stores every name below `root` in lower case, as a case-folding file system
// does: "Report.txt" and "report.txt" are one file there.
class FoldingFileSystem : public FileSystemWrapper {
 public:
  explicit FoldingFileSystem(std::string root) : FileSystemWrapper(FileSystem::Posix()), root_(std::move(root)) {}

  int Open(const std::string& p, const OpenOptions& o, std::unique_ptr<FileHandle>* out) override {
    return target().Open(Fold(p), o, out);
  }
  int Stat(const std::string& p, bool follow, FileStat* out) override { return target().Stat(Fold(p), follow, out); }
  int SetTimes(const std::string& p, bool follow, const timespec& a, const timespec& m) override {
    return target().SetTimes(Fold(p), follow, a, m);
  }
  int Chmod(const std::string& p, uint32_t mode) override { return target().Chmod(Fold(p), mode); }
  int Chown(const std::string& p, bool follow, uint32_t uid, uint32_t gid) override {
    return target().Chown(Fold(p), follow, uid, gid);
  }
  int GetXattr(const std::string& p, const std::string& n, bool follow, std::string* v) override {
    return target().GetXattr(Fold(p), n, follow, v);
  }
  int SetXattr(const std::string& p, const std::string& n, const std::string& v, bool follow) override {
    return target().SetXattr(Fold(p), n, v, follow);
  }
  int RemoveXattr(const std::string& p, const std::string& n, bool follow) override {
    return target().RemoveXattr(Fold(p), n, follow);
  }
  int ListXattrs(const std::string& p, bool follow, std::vector<std::string>* names) override {
    return target().ListXattrs(Fold(p), follow, names);
  }
  int ReadLink(const std::string& p, std::string* t) override { return target().ReadLink(Fold(p), t); }
  int CreateSymlink(const std::string& t, const std::string& link) override {
    return target().CreateSymlink(t, Fold(link));
  }
  int Rename(const std::string& from, const std::string& to) override {
    return target().Rename(Fold(from), Fold(to));
  }
  int RemoveFile(const std::string& p) override { return target().RemoveFile(Fold(p)); }
  int RemoveDir(const std::string& p) override { return target().RemoveDir(Fold(p)); }
  int MakeDir(const std::string& p, uint32_t mode) override { return target().MakeDir(Fold(p), mode); }
  int ListDir(const std::string& p, std::vector<DirEntry>* entries) override {
    return target().ListDir(Fold(p), entries);
  }
  int RealPath(const std::string& p, std::string* out) override { return target().RealPath(Fold(p), out); }

 private:
  std::string Fold(const std::string& path) const {
    if (path.compare(0, root_.size() + 1, root_ + "/") != 0) return path;
    return root_ + "/" + LowerCase(path.substr(root_.size() + 1));
  }
  std::string root_;
};

class DestFileSystemRunTest : public test::BackupRunFixture {
 protected:
  DestFileSystemRunTest() {
    // Folder names in lower case: only the file names tell the cases apart.
    src_ = tmp_ / "data/docs";
  }
  THeadlessRunInterface ui_;
};

TEST_F(DestFileSystemRunTest, NamesThatDifferOnlyInCaseCollide) {
  // Same size and time: on a folded destination the second would read as
  // the up-to-date copy of the first.
  for (const char* name : {"Report.txt", "report.txt", "Notes.TXT", "sub/Plan.odt", "sub/PLAN.odt"}) {
    WriteFile(src_ + "/" + name, std::string(name).find("eport") != std::string::npos ? "same-size A" : name);
    SetMtime(src_ + "/" + name, k2020);
  }
  WriteFile(src_ + "/report.txt", "same-size B");
  SetMtime(src_ + "/report.txt", k2020);
  struct Case {
    const char* name;
    bool compress;
    const char* ext;
  };
  for (const Case& c : {Case{"plain", false, ""}, Case{"gz", true, ".gz"}}) {
    SCOPED_TRACE(c.name);
    dest_ = tmp_ / (std::string("backup-") + c.name);
    fs::create_directories(dest_);
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.Compress = c.compress;
      t.CompareMode = 0;
    });
    FoldingFileSystem folding(dest_);
    ScopedFileSystem use(folding);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      const size_t offset = fs::exists(log_) ? Log().size() : 0;
      EXPECT_EQ(RunTask(ui_), 4) << Log().substr(offset);
      const std::string log = Log().substr(offset);
      EXPECT_TRUE(Has(log, "File names collide at the destination: \"" + src_ + "/Report.txt\" and \"" + src_ +
                               "/report.txt\"") ||
                  Has(log, "File names collide at the destination: \"" + src_ + "/report.txt\" and \"" + src_ +
                               "/Report.txt\""))
          << log;
      EXPECT_TRUE(Has(log, "File names collide at the destination: \"" + src_ + "/sub/")) << log;
      EXPECT_FALSE(Has(log, "up to date")) << log;
    }
    // What was copied is whole: one of the two, and the file without a twin.
    const std::string copy = dest_ + "/docs/report.txt" + c.ext;
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(dest_ + "/docs/notes.txt" + c.ext));
    if (!c.compress) {
      const std::string data = ReadFile(copy);
      EXPECT_TRUE(data == "same-size A" || data == "same-size B") << data;
    }
  }
}

// The same tree on a destination that keeps case: every file has its copy.
TEST_F(DestFileSystemRunTest, ACaseKeepingDestinationTakesBoth) {
  for (const char* name : {"Report.txt", "report.txt"}) WriteFile(src_ + "/" + name, name);
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.CompareMode = 0; });
  EXPECT_EQ(RunTask(ui_), 0) << Log();
  EXPECT_EQ(ReadFile(dest_ + "/docs/Report.txt"), "Report.txt");
  EXPECT_EQ(ReadFile(dest_ + "/docs/report.txt"), "report.txt");
}

// A file that a FAT volume cannot hold is an error of the run and is not
// copied; the other files are.
TEST_F(DestFileSystemRunTest, FatDestinationRefusesFilesOver4GiB) {
  test::FakeVolumes machine;  // media/me/BACKUP is a vfat stick
  WriteFile(src_ + "/small.txt", "small");
  {
    // 4 GiB and one byte, a hole but for its last byte.
    std::ofstream out(src_ + "/big.img", std::ios::binary);
    out.seekp(int64_t{1} << 32);
    out << 'x';
  }
  dest_ = machine / "media/me/BACKUP/Data/backup";
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.CompareMode = 0; });
  EXPECT_EQ(RunTask(ui_), 4) << Log();
  EXPECT_TRUE(Has(Log(), "File size exceeds maximum of 4GB for FAT32 destinations: \"big.img\"")) << Log();
  EXPECT_EQ(ReadFile(dest_ + "/docs/small.txt"), "small");
  EXPECT_FALSE(fs::exists(dest_ + "/docs/big.img"));
}

}  // namespace
}  // namespace sv
