/*
 * Exercises the Xl file helpers on real files in a fresh temporary folder: attributes, directory
 * timestamps, delete, move, folder creation and removal, copy and file information. Results are
 * read back through the same helpers. Most calls return 0 on success and a Windows-style error
 * code on failure, while XlCopyFile throws instead.
 */
#include "foundation/long_path_files.h"

#include <gtest/gtest.h>

#include "foundation/file_attributes.h"
#include "foundation/file_stream.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(LongPathFiles, SetAttrPassesNoFolderOrLinkBits) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  // The folder and link bits in the mask are dropped and only Archive and ReadOnly end up on the
  // file.
  ASSERT_EQ(0, XlFileSetAttr(dir / "f", faDirectory | faSymLink | faArchive | faReadOnly));
  EXPECT_EQ(static_cast<int32_t>(faArchive | faReadOnly), XlFileGetAttr(dir / "f"));
  // With faReadOnly and true, only that bit is removed and faArchive stays.
  EXPECT_EQ(0, XlChangeFileAttr(dir / "f", faReadOnly, true));
  EXPECT_EQ(static_cast<int32_t>(faArchive), XlFileGetAttr(dir / "f"));
}

TEST(LongPathFiles, DirTimestampsLeaveTheRootAlone) {
  TFileTimestamps ts;
  ts.Valid = true;
  // Both times use one converted value, so the read-back can compare them directly.
  ts.LastWriteTime = ts.LastAccessTime = UnixTimeToFileTime(1000000000);
  // The root is answered with 0; its times are not read back.
  EXPECT_EQ(0, XlSetDirTimestamps("/", ts, true, true));
  test::TempDir dir;
  ASSERT_EQ(0, XlSetDirTimestamps(dir.path().string(), ts, true, true));
  TFileTimestamps back;
  XlGetDirTimestamps(dir.path().string(), true, back);
  EXPECT_EQ(ts.LastWriteTime, back.LastWriteTime);
}

TEST(LongPathFiles, DeleteMoveAndRemove) {
  test::TempDir dir;
  test::WriteFile(dir / "ro", "x");
  ASSERT_EQ(0, XlFileSetAttr(dir / "ro", faReadOnly));
  // A read-only file is refused with ERROR_ACCESS_DENIED unless the second argument is true.
  EXPECT_EQ(ERROR_ACCESS_DENIED, XlDeleteFile(dir / "ro", false));
  EXPECT_TRUE(XlFileExists(dir / "ro"));
  EXPECT_EQ(0, XlDeleteFile(dir / "ro", true));
  EXPECT_FALSE(XlFileExists(dir / "ro"));
  // For an absent file, XlDeleteFileIfExists reports 0, XlDeleteFile reports an error, and
  // XlDeleteFileOk returns false.
  EXPECT_EQ(0, XlDeleteFileIfExists(dir / "ro", true));
  EXPECT_NE(0, XlDeleteFile(dir / "ro", true));
  EXPECT_FALSE(XlDeleteFileOk(dir / "ro", false));

  test::WriteFile(dir / "a", "a");
  test::WriteFile(dir / "b", "b");
  // The move does not overwrite: b keeps its own content.
  EXPECT_EQ(ERROR_ALREADY_EXISTS, XlMoveFile(dir / "a", dir / "b"));
  EXPECT_EQ("b", test::ReadFile(dir / "b"));
  // A rename that changes only the case of the name succeeds and carries the content along.
  EXPECT_EQ(0, XlMoveFile(dir / "a", dir / "A"));
  EXPECT_EQ("a", test::ReadFile(dir / "A"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, XlMoveFile(dir / "a", dir / "c"));
  // The attributes are applied to the moved file at its new name.
  EXPECT_EQ(0, XlMoveFileSetAttr(dir / "A", dir / "c", faReadOnly | faArchive));
  EXPECT_EQ(static_cast<int32_t>(faReadOnly | faArchive), XlFileGetAttr(dir / "c"));

  ASSERT_TRUE(XlForceDirectories(dir / "d/e"));
  EXPECT_TRUE(XlDirectoryExists(dir / "d/e"));
  EXPECT_TRUE(XlIsEmptyDirectory(dir / "d/e"));
  ASSERT_EQ(0, XlFileSetAttr(dir / "d/e", faReadOnly));
  // The read-only bit does not stop removal with true. A second call finds nothing and reports
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(0, XlRemoveDirectoryEx(dir / "d/e", true));
  EXPECT_FALSE(XlDirectoryExists(dir / "d/e"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, XlRemoveDirectoryEx(dir / "d/e", true));
  EXPECT_TRUE(XlPathNotFound(dir / "d/e"));
}

TEST(LongPathFiles, CopyAndInfo) {
  test::TempDir dir;
  test::WriteFile(dir / "src", std::string(5000, 's'));
  // The copy keeps the size and file time of its source. A missing source throws ECopyError.
  XlCopyFile(dir / "src", dir / "dst");
  EXPECT_EQ(5000, XlGetFileSize(dir / "dst"));
  EXPECT_EQ(XlGetFileTime(dir / "src"), XlGetFileTime(dir / "dst"));
  EXPECT_THROW(XlCopyFile(dir / "none", dir / "dst"), ECopyError);
  TFileInfo info;
  EXPECT_TRUE(XlGetFileInfo(dir / "dst", info));
  // A folder gives no file information.
  EXPECT_FALSE(XlGetFileInfo(dir.path().string(), info));
  // A missing file yields the given default age instead of an error.
  EXPECT_EQ(1.5, XlFileAgeDef(dir / "none", 1.5));
  EXPECT_NE(0.0, XlFileAge(dir / "dst"));
  int result = -1;
  EXPECT_TRUE(XlCanListDirectory(dir.path().string(), result));
  TSearchRec rec;
  EXPECT_EQ(0, XlFindFirst(dir / "*", 0, rec));
  // Closes the search opened by XlFindFirst.
  FindClose(rec);
  // A junction whose target does not exist is refused with ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, XlCreateJunction(dir / "j", dir / "none"));
  EXPECT_FALSE(XlIsReparsePoint(dir / "dst"));
}

}  // namespace
}  // namespace sv
