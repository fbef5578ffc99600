/*
 * Checks how the attribute word is derived from a file's mode, name and type, and how it is
 * written back through permissions and an extended attribute. Read-only maps to the write bits,
 * hidden to a leading dot, and directory and symlink to the inode type. Archive and system live in
 * the kAttribXattr extended attribute, which is removed when only archive is set. Fault file
 * systems make xattr and chmod calls fail, to show that missing xattr support reads as the default
 * and that unchanged bits cause no write.
 */
#include "foundation/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/file_search.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Probes whether the file system accepts user extended attributes by setting and then removing a
// test one. The result of the set decides, and the xattr test is skipped when it fails.
bool UserXattrs(const std::string& path) {
  const int r = FileSystem::Posix().SetXattr(path, "user.svprobe", "1", true);
  FileSystem::Posix().RemoveXattr(path, "user.svprobe", true);
  return r == 0;
}

uint32_t Mode(const std::string& path) {
  FileStat st;
  EXPECT_EQ(0, FileSystem::Current().Stat(path, false, &st));
  // Masks off the file type, leaving the permission bits together with setuid, setgid and sticky.
  return st.mode & 07777;
}

TEST(FileAttributes, WordIsBuiltFromTheInode) {
  test::TempDir dir;
  FileSystem& fs = FileSystem::Current();
  test::WriteFile(dir / "plain.txt", "x");
  test::WriteFile(dir / ".hidden", "x");
  test::WriteFile(dir / "locked.txt", "x");
  ASSERT_EQ(0, fs.Chmod(dir / "locked.txt", 0444));
  ASSERT_EQ(0, fs.MakeDir(dir / "folder", 0755));
  ASSERT_EQ(0, fs.CreateSymlink(dir / "plain.txt", dir / "filelink"));
  ASSERT_EQ(0, fs.CreateSymlink(dir / "folder", dir / "dirlink"));

  // With follow false the link itself is reported: faSymLink is added, and faDirectory too when
  // the target is a folder. A folder gets no archive bit, and a missing path gives -1.
  struct Case { const char* name; bool follow; int32_t expected; } cases[] = {
      {"plain.txt", true, static_cast<int32_t>(faArchive)},
      {".hidden", true, static_cast<int32_t>(faArchive | faHidden)},
      {"locked.txt", true, static_cast<int32_t>(faArchive | faReadOnly)},
      {"folder", true, static_cast<int32_t>(faDirectory)},
      {"filelink", false, static_cast<int32_t>(faArchive | faSymLink)},
      {"filelink", true, static_cast<int32_t>(faArchive)},
      {"dirlink", false, static_cast<int32_t>(faArchive | faSymLink | faDirectory)},
      {"missing", true, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, FileGetAttr(dir / c.name, c.follow)) << c.name << " follow " << c.follow;
}

TEST(FileAttributes, ReadOnlyIsTheWriteBits) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  ASSERT_EQ(0, FileSystem::Current().Chmod(dir / "f", 0664));
  // Setting read-only clears every write bit, so 0664 becomes 0444. Clearing it restores only the
  // owner's write bit, giving 0644 rather than the former 0664.
  ASSERT_EQ(0, FileSetAttr(dir / "f", faArchive | faReadOnly));
  EXPECT_EQ(0444u, Mode(dir / "f"));
  ASSERT_EQ(0, FileSetAttr(dir / "f", faArchive));
  EXPECT_EQ(0644u, Mode(dir / "f"));
  // Hidden and the folder bit cannot be set: they are ignored, not refused.
  ASSERT_EQ(0, FileSetAttr(dir / "f", faArchive | faHidden | faDirectory));
  EXPECT_EQ(static_cast<int32_t>(faArchive), FileGetAttr(dir / "f"));
}

TEST(FileAttributes, ArchiveAndSystemRoundTripThroughXattr) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  if (!UserXattrs(dir / "f")) GTEST_SKIP() << "no user xattrs on " << dir.path();
  // Setting 0 reads back as faNormal. The last case sets only archive, which leaves nothing to
  // store.
  struct Case { uint32_t set; int32_t expected; } cases[] = {
      {faSysFile, static_cast<int32_t>(faSysFile)},
      {faSysFile | faArchive | faReadOnly, static_cast<int32_t>(faSysFile | faArchive | faReadOnly)},
      {0, static_cast<int32_t>(faNormal)},
      {faSysFile | faReadOnly, static_cast<int32_t>(faSysFile | faReadOnly)},
      {faArchive, static_cast<int32_t>(faArchive)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, FileSetAttr(dir / "f", c.set)) << c.set;
    EXPECT_EQ(c.expected, FileGetAttr(dir / "f")) << c.set;
  }
  // Back to the default: the xattr is gone again.
  std::string value;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, FileSystem::Current().GetXattr(dir / "f", kAttribXattr, true, &value));
}

TEST(FileAttributes, WithoutXattrsArchiveReadsAsSet) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  FaultFileSystem faults;
  // Every xattr call fails as unsupported, yet setting 0 must still succeed, and the attributes
  // fall back to archive set.
  faults.FailOperation(FaultFileSystem::Op::kGetXattr, "", EOPNOTSUPP);
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "", EOPNOTSUPP);
  faults.FailOperation(FaultFileSystem::Op::kRemoveXattr, "", EOPNOTSUPP);
  ScopedFileSystem use(faults);
  EXPECT_EQ(0, FileSetAttr(dir / "f", 0));
  EXPECT_EQ(static_cast<int32_t>(faArchive), FileGetAttr(dir / "f"));
}

TEST(FileAttributes, ModifyWritesOnlyChanges) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  FaultFileSystem faults;
  // Any chmod or xattr write fails here, so a success proves no write happened. The last argument
  // true clears the bit and false sets it.
  faults.FailOperation(FaultFileSystem::Op::kChmod, "", EPERM);
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "", EPERM);
  ScopedFileSystem use(faults);
  EXPECT_EQ(0, ModifyFileAttr(dir / "f", faArchive, false));  // already set: no write
  EXPECT_EQ(0, ModifyFileAttr(dir / "f", faReadOnly, true));  // already clear
  // Setting read-only does need chmod, and EPERM comes back as ERROR_ACCESS_DENIED. A missing file
  // is reported as not found.
  EXPECT_EQ(ERROR_ACCESS_DENIED, ModifyFileAttr(dir / "f", faReadOnly, false));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, ModifyFileAttr(dir / "none", faReadOnly, false));
}

TEST(FileAttributes, Letters) {
  // Letters come in the order read-only, archive, hidden, system, with an L appended only for a
  // symlink. -1 prints all dashes.
  struct Case { int32_t attr; const char* letters; } cases[] = {
      {static_cast<int32_t>(faReadOnly | faArchive), "ra--"},
      {static_cast<int32_t>(faArchive | faSymLink), "-a--L"},
      {static_cast<int32_t>(faHidden | faSysFile), "--hs"},
      {0, "----"},
      {-1, "----"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.letters, AttrToLetters(c.attr)) << c.attr;
}

TEST(FileAttributes, AttrDataAndSize) {
  test::TempDir dir;
  test::WriteFile(dir / "f", std::string(1234, 'x'));
  TFileAttrData data;
  ASSERT_EQ(0, GetFileAttrData(dir / "f", data, true));
  EXPECT_EQ(1234, data.FileSize);
  EXPECT_EQ(faArchive, data.dwFileAttributes);
  EXPECT_NE(0u, data.ftLastWriteTime);
  TFileTimestamps ts;
  AttrDataToTimestamps(data, ts);
  EXPECT_TRUE(ts.Valid);
  EXPECT_EQ(data.ftLastWriteTime, ts.LastWriteTime);
  // A missing file gives size 0, the same as an empty file, while GetFileAttrData reports the
  // error.
  EXPECT_EQ(1234, GetFileSize64(dir / "f"));
  EXPECT_EQ(0, GetFileSize64(dir / "none"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetFileAttrData(dir / "none", data, true));
}

}  // namespace
}  // namespace sv
