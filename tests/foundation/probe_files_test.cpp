#include "foundation/probe_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/unicode.h"
#include "platform/file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// A file system that stores the names of one folder in lower case, as vfat,
// exfat or a case-folding FUSE or network file system behave (whatever their
// type name says).
class FoldingFileSystem : public FileSystemWrapper {
 public:
  explicit FoldingFileSystem(std::string folder)
      : FileSystemWrapper(FileSystem::Posix()), folder_(std::move(folder)) {}
  int Open(const std::string& path, const OpenOptions& options, std::unique_ptr<FileHandle>* out) override {
    return target().Open(Fold(path), options, out);
  }
  int Stat(const std::string& path, bool follow, FileStat* out) override {
    return target().Stat(Fold(path), follow, out);
  }
  int RemoveFile(const std::string& path) override { return target().RemoveFile(Fold(path)); }

 private:
  std::string Fold(const std::string& path) const {
    if (path.compare(0, folder_.size() + 1, folder_ + "/") != 0) return path;
    return folder_ + "/" + LowerCase(path.substr(folder_.size() + 1));
  }
  std::string folder_;
};

TEST(ProbeFiles, FindsFoldingByTryingIt) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  EXPECT_FALSE(FolderFoldsCase(folder));
  {
    FoldingFileSystem folding(folder);
    ScopedFileSystem use(folding);
    EXPECT_TRUE(FolderFoldsCase(folder));
    EXPECT_TRUE(FolderFoldsCase(folder + "/"));
  }
  // No probe is left, and a folder that cannot be written to is no answer.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_FALSE(FolderFoldsCase(folder + "/missing"));
}

}  // namespace
}  // namespace sv
