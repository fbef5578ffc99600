/*
 * Tests for file and folder helpers: telling regular files apart, recursive deletion that does not
 * follow links, checks of emptiness and listability, file counting, helpers that create and delete
 * files, FindFirst/FindNext matching with attribute masks, and the records GetFileInfo and
 * GetFileData fill. FaultFileSystem, installed with ScopedFileSystem, injects errors to show that
 * the helpers go through the current FileSystem and how they report partial failure. Attributes
 * are checked as the fa* flags read from plain POSIX files.
 */
#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/file_attributes.h"
#include "foundation/file_data.h"
#include "foundation/file_search.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

bool Exists(const std::string& path) {
  FileStat st;
  return FileSystem::Current().Stat(path, false, &st) == 0;
}

// Only a regular file, or a symlink that resolves to one, counts; folders, links to folders,
// dangling links, FIFOs, sockets, missing paths and the empty string do not.
TEST(IsRegularFile, CountsRegularFilesAndLinksToThemOnly) {
  test::TempDir tmp;
  test::WriteFile(tmp / "file with blanks.txt", "x");
  test::WriteFile(tmp / "folder/inner.txt", "y");
  FileSystem& fs = FileSystem::Current();
  ASSERT_EQ(0, fs.CreateSymlink(tmp / "file with blanks.txt", tmp / "link to file"));
  ASSERT_EQ(0, fs.CreateSymlink(tmp / "folder", tmp / "link to folder"));
  ASSERT_EQ(0, fs.CreateSymlink(tmp / "gone", tmp / "dangling"));
  ASSERT_EQ(0, ::mkfifo((tmp / "pipe").c_str(), 0600));
  const std::string socket_path = tmp / "sock";
  // A bound Unix socket leaves a socket node on disk after close, which gives a further
  // non-regular type; the path must fit in sun_path with its terminating zero, hence the size
  // check.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ::close(sock);

  const struct {
    std::string path;
    bool regular;
  } cases[] = {
      {tmp / "file with blanks.txt", true},
      {tmp / "link to file", true},
      {tmp / "folder", false},
      {tmp / "link to folder", false},
      {tmp / "dangling", false},
      {tmp / "pipe", false},
      {socket_path, false},
      {tmp / "missing", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRegularFile(c.path), c.regular) << c.path;
}

TEST(IsRegularFile, AsksTheCurrentFileSystem) {
  test::TempDir tmp;
  test::WriteFile(tmp / "a.txt", "x");
  FaultFileSystem faults;
  ScopedFileSystem use(faults);
  // A failed Stat counts as not regular, and at least one injected fault shows the call went
  // through the current FileSystem.
  faults.FailOperation(FaultFileSystem::Op::kStat, "a.txt", EACCES);
  EXPECT_FALSE(IsRegularFile(tmp / "a.txt"));
  EXPECT_GE(faults.FaultsInjected(), 1);
}

TEST(DeleteDirectory, NeverEntersALinkToAnotherTree) {
  test::TempDir outside, tree;
  test::WriteFile(outside / "precious/keep.txt", "keep");
  test::WriteFile(outside / "file.txt", "keep too");
  ASSERT_EQ(0, FileSetAttr(outside / "file.txt", faReadOnly));
  test::WriteFile(tree / "a/b/c.txt", "c");
  ASSERT_EQ(0, FileSystem::Current().CreateSymlink(outside / "precious", tree / "a/dirlink"));
  ASSERT_EQ(0, FileSystem::Current().CreateSymlink(outside / "file.txt", tree / "a/b/filelink"));

  // Links inside the tree are removed as links; the folder and the read-only file they point to
  // keep their contents and attributes.
  EXPECT_TRUE(DeleteDirectory(tree.path().string(), true));
  EXPECT_FALSE(Exists(tree.path().string()));
  EXPECT_EQ("keep", test::ReadFile(outside / "precious/keep.txt"));
  EXPECT_EQ("keep too", test::ReadFile(outside / "file.txt"));
  EXPECT_EQ(static_cast<int32_t>(faReadOnly), FileGetAttr(outside / "file.txt"))
      << "the link's target kept its attributes";
}

TEST(DeleteDirectory, TopLinkIsRemovedOrLeftButNeverFollowed) {
  test::TempDir outside, tree;
  test::WriteFile(outside / "data/x.txt", "x");
  ASSERT_EQ(0, FileSystem::Current().CreateSymlink(outside / "data", tree / "top"));
  // With the second argument false the top is kept, so the link stays and nothing behind it is
  // touched; with true, even with a trailing slash, the link itself goes and the target's data
  // survives.
  EXPECT_TRUE(DeleteDirectory(tree / "top", false));
  EXPECT_TRUE(Exists(tree / "top"));
  EXPECT_TRUE(DeleteDirectory(tree / "top/", true));
  EXPECT_FALSE(Exists(tree / "top"));
  EXPECT_EQ("x", test::ReadFile(outside / "data/x.txt"));
}

TEST(DeleteDirectory, KeepTopAndReadOnlyEntries) {
  test::TempDir tree;
  test::WriteFile(tree / "x/ro.txt", "r");
  test::WriteFile(tree / "y.txt", "y");
  ASSERT_EQ(0, FileSetAttr(tree / "x/ro.txt", faReadOnly));
  ASSERT_EQ(0, FileSetAttr(tree / "x", faReadOnly));
  ASSERT_EQ(0, FileSetAttr(tree.path().string(), faReadOnly));
  // Read-only files and folders inside are deleted all the same, and the kept top stays empty with
  // faDirectory | faReadOnly; the last line clears the attribute again before TempDir removes the
  // folder.
  EXPECT_TRUE(DeleteDirectory(tree.path().string(), false));
  EXPECT_TRUE(Exists(tree.path().string()));
  EXPECT_TRUE(IsDirEmpty(tree.path().string()));
  EXPECT_EQ(static_cast<int32_t>(faDirectory | faReadOnly), FileGetAttr(tree.path().string()))
      << "the kept folder keeps its attributes";
  ASSERT_EQ(0, FileSetAttr(tree.path().string(), 0));
}

TEST(DeleteDirectory, UndeletableFileKeepsItsFoldersAndReportsFalse) {
  test::TempDir tree;
  test::WriteFile(tree / "a/b/stuck.txt", "s");
  test::WriteFile(tree / "a/b/free.txt", "f");
  test::WriteFile(tree / "a/other/o.txt", "o");
  FaultFileSystem faults;
  // Removing stuck.txt fails with EBUSY: the other files and the sibling folder go, but a/b, a and
  // the top stay because they are not empty, and the result is false.
  faults.FailOperation(FaultFileSystem::Op::kRemoveFile, "stuck", EBUSY);
  ScopedFileSystem use(faults);
  EXPECT_FALSE(DeleteDirectory(tree.path().string(), true));
  EXPECT_TRUE(Exists(tree / "a/b/stuck.txt"));
  EXPECT_FALSE(Exists(tree / "a/b/free.txt"));
  EXPECT_FALSE(Exists(tree / "a/other"));
  EXPECT_TRUE(Exists(tree.path().string()));
}

TEST(FolderTests, EmptyListableAndCounted) {
  test::TempDir dir;
  int result = 0;
  // A missing folder counts as empty and as having no subfolders, while CanListDirectory returns
  // false with ERROR_PATH_NOT_FOUND in result.
  EXPECT_TRUE(IsDirEmpty(dir / "missing"));
  EXPECT_TRUE(HasNoSubDirs(dir / "missing"));
  EXPECT_FALSE(CanListDirectory(dir / "missing", result));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, result);
  EXPECT_TRUE(CanListDirectory(dir.path().string(), result));
  EXPECT_EQ(0, result);
  EXPECT_TRUE(IsDirEmpty(dir.path().string()));

  test::WriteFile(dir / "one.buj", "");
  test::WriteFile(dir / "two.BUJ", "");
  test::WriteFile(dir / "three.txt", "abc");
  test::WriteFile(dir / "sub/four.buj", "");
  EXPECT_FALSE(IsDirEmpty(dir.path().string()));
  EXPECT_FALSE(HasNoSubDirs(dir.path().string()));
  EXPECT_TRUE(HasNoSubDirs(dir / "sub"));
  EXPECT_TRUE(IsDirectoryEntry(dir / "sub"));
  EXPECT_FALSE(IsDirectoryEntry(dir / "three.txt"));
  // The extension is given without a dot and matched regardless of case, so two.BUJ counts; the
  // recursive count adds sub/four.buj, and with no extension all four files count but the folder
  // does not.
  EXPECT_EQ(2, CountDirFiles(dir.path().string(), false, "buj"));
  EXPECT_EQ(3, CountDirFiles(dir.path().string(), true, "buj"));
  EXPECT_EQ(4, CountDirFiles(dir.path().string(), true));
  int32_t count = 0;
  int64_t size = 0;
  // ScanDirFiles gives the count and the total size of matching files: only three.txt, 3 bytes.
  ScanDirFiles(dir.path().string(), false, "txt", count, size);
  EXPECT_EQ(1, count);
  EXPECT_EQ(3, size);
  EXPECT_TRUE(PathNotFound(dir / "nothing"));
  // PathNotFound holds both for a missing entry and for a path below one.
  EXPECT_TRUE(PathNotFound(dir / "nothing/below"));
  EXPECT_FALSE(PathNotFound(dir / "three.txt"));
}

TEST(FileRoutines, CreateEraseAndDeleteMatching) {
  test::TempDir dir;
  // The new file holds only a UTF-8 byte order mark; with a file as the parent, creation gives
  // ERROR_PATH_NOT_FOUND.
  ASSERT_EQ(0, CreateUtf8File(dir / "log.txt"));
  EXPECT_EQ("\xEF\xBB\xBF", test::ReadFile(dir / "log.txt"));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, CreateUtf8File(dir / "log.txt/x"));

  test::WriteFile(dir / "a.tmp", "");
  test::WriteFile(dir / "b.TMP", "");
  test::WriteFile(dir / "c.keep", "");
  test::WriteFile(dir / "d.tmp/inner", "");  // a folder named like the mask stays
  ASSERT_EQ(0, FileSetAttr(dir / "a.tmp", faReadOnly));
  // The mask matches regardless of case and removes the read-only a.tmp as well; the folder d.tmp
  // is not a file and stays, so the count is 2.
  EXPECT_EQ(2, DeleteMatchingFiles(dir.path().string(), "*.tmp"));
  EXPECT_TRUE(Exists(dir / "c.keep"));
  EXPECT_TRUE(Exists(dir / "d.tmp/inner"));

  // EraseFile returns true for a file that is already missing, and DeleteExistingFile returns true
  // the second time, when the file is already gone.
  EXPECT_TRUE(EraseFile(dir / "gone"));
  EXPECT_TRUE(EraseFile(dir / "c.keep"));
  EXPECT_FALSE(Exists(dir / "c.keep"));
  EXPECT_TRUE(DeleteExistingFile(dir / "log.txt"));
  EXPECT_TRUE(DeleteExistingFile(dir / "log.txt"));
}

TEST(FileRoutines, DeleteOlderFilesByLocalTime) {
  test::TempDir dir;
  test::WriteFile(dir / "old.log", "");
  test::WriteFile(dir / "new.log", "");
  ASSERT_EQ(0, SetFileWriteTime(dir / "old.log", UnixTimeToFileTime(1000000000), false));
  ASSERT_EQ(0, SetFileWriteTime(dir / "new.log", UnixTimeToFileTime(1700000000), false));
  // The file times lie far on either side of the cutoff (1e9 and 1.7e9 against 1.5e9 seconds), so
  // no zone offset can change which file counts as older.
  EXPECT_EQ(1, DeleteOlderFiles(dir.path().string(), "*.log", UnixTimeToDateTime(1500000000)));
  EXPECT_FALSE(Exists(dir / "old.log"));
  EXPECT_TRUE(Exists(dir / "new.log"));
}

TEST(FileRoutines, ForceDirectoriesAndFlush) {
  test::TempDir dir;
  // ForceDirectories creates every level, accepts a trailing slash, returns true when the folders
  // already exist, and returns false when a file stands in the path.
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
  EXPECT_TRUE(IsDirectoryEntry(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
  test::WriteFile(dir / "file", "x");
  EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
  EXPECT_EQ(0, FlushFileToDisk(dir / "file"));
  // FlushFileToDisk returns ERROR_FILE_NOT_FOUND for a missing file.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, FlushFileToDisk(dir / "none"));
}

TEST(FileSearch, AttributeMaskAndExactNames) {
  test::TempDir dir;
  test::WriteFile(dir / "file.txt", "12345");
  test::WriteFile(dir / ".hidden", "");
  test::WriteFile(dir / "File.TXT", "");
  test::WriteFile(dir / "sub/x", "");
  // Traced from the table: "*" with mask 0 finds only file.txt and File.TXT, since the dot file
  // needs faHidden and sub needs faDirectory; "f?le.txt" matches both spellings because it holds a
  // wildcard.
  struct Case { const char* pattern; int32_t mask; int found; } cases[] = {
      {"*", 0, 2},  // plain files only
      {"*", static_cast<int32_t>(faHidden), 3},
      {"*.*", 0xFF, 4},
      {"*.txt", 0, 2},  // masks ignore case
      {"file.txt", 0, 1},  // exact names do not
      {".hidden", 0, 0},   // an exact name passes the attribute mask too
      {".hidden", static_cast<int32_t>(faHidden), 1},
      {"sub", 0, 0},
      {"sub", static_cast<int32_t>(faDirectory), 1},
      {"f?le.txt", 0, 2},
      {"nothing*", 0xFF, 0},
  };
  for (const Case& c : cases) {
    TSearchRec rec;
    int found = 0;
    // FindFirst and FindNext return 0 for each match and nonzero when the search ends; FindClose
    // follows each search, whatever it found.
    for (int r = FindFirst(dir / c.pattern, c.mask, rec); r == 0; r = FindNext(rec)) ++found;
    FindClose(rec);
    EXPECT_EQ(c.found, found) << c.pattern << " " << c.mask;
  }
  TSearchRec rec;
  // The code tells why nothing matched: a missing folder gives ERROR_PATH_NOT_FOUND, no matching
  // name in an existing folder gives ERROR_FILE_NOT_FOUND, and entries that exist but fail the
  // attribute mask give ERROR_NO_MORE_FILES.
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, FindFirst(dir / "missing/*", 0xFF, rec));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, FindFirst(dir / "missing/file.txt", 0xFF, rec));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, FindFirst(dir / "none.txt", 0xFF, rec));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, FindFirst(dir / "nothing*", 0xFF, rec));
  EXPECT_EQ(ERROR_NO_MORE_FILES, FindFirst(dir / "su*", 0, rec));
  EXPECT_EQ(ERROR_NO_MORE_FILES, FindFirst(dir / "sub", 0, rec));
  ASSERT_EQ(0, FindFirst(dir / "sub/x", 0, rec));
  // rec.Name holds the bare name, without its folder.
  EXPECT_EQ("x", rec.Name);
  EXPECT_EQ(ERROR_NO_MORE_FILES, FindNext(rec));
  FindClose(rec);

  TFileInfo info;
  // GetFileInfo fills in the bare name, size, attributes and write time; for a folder it fails and
  // sets Attr to 0xFFFFFFFF unless its third argument is true.
  ASSERT_TRUE(GetFileInfo(dir / "file.txt", info));
  EXPECT_EQ("file.txt", info.Name);
  EXPECT_EQ(5, info.Size);
  EXPECT_EQ(faArchive, info.Attr);
  EXPECT_EQ(GetFileWriteTime(dir / "file.txt"), info.FileTime);
  EXPECT_FALSE(GetFileInfo(dir / "sub", info));
  EXPECT_EQ(0xFFFFFFFFu, info.Attr);
  EXPECT_TRUE(GetFileInfo(dir / "sub", info, true));
  TWin32FindData fd;
  // GetFindData also rejects folders, and FindDataSize reads back the file's 5 bytes.
  EXPECT_TRUE(GetFindData(dir / "file.txt", fd));
  EXPECT_EQ(5, FindDataSize(fd));
  EXPECT_FALSE(GetFindData(dir / "sub", fd));
}

TEST(FileDataRecord, FilledFromTheSource) {
  test::TempDir dir;
  test::WriteFile(dir / "data.bin", std::string(777, 'd'));
  TFileData data;
  data.FullPath = "stale";
  // GetFileData sets FileName to the bare name and clears the stale FullPath; for a missing file
  // it still sets FileName and faArchive but marks the timestamps not valid.
  ASSERT_TRUE(GetFileData(dir / "data.bin", data));
  EXPECT_EQ("data.bin", data.FileName);
  EXPECT_EQ("", data.FullPath);
  EXPECT_EQ(777, data.FileSize);
  EXPECT_EQ(faArchive, data.FileAttr);
  EXPECT_TRUE(data.TimeStamps.Valid);
  EXPECT_EQ(GetFileWriteTime(dir / "data.bin"), data.TimeStamps.LastWriteTime);
  EXPECT_FALSE(GetFileData(dir / "none", data));
  EXPECT_EQ("none", data.FileName);
  EXPECT_EQ(faArchive, data.FileAttr);
  EXPECT_FALSE(data.TimeStamps.Valid);
}

}  // namespace
}  // namespace sv
