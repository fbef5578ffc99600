/*
 * Exercises the FileSystem layer, where FileSystem::Current() is the POSIX implementation unless a
 * ScopedFileSystem swaps in another, such as FaultFileSystem, for its scope. Calls return 0 or a
 * Windows-style code from win_errors.h instead of errno. The tests cover stat, listing, links,
 * timestamps, extended attributes, open dispositions and FIFOs, plus faults that FaultFileSystem
 * injects by part of a file name or after a byte count.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>

#include "platform/fault_file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Probes by setting and removing a throwaway user xattr on the POSIX implementation directly, so a
// filesystem without user xattrs makes the test skip rather than fail; only the set result
// decides.
bool XattrsSupported(const std::string& path) {
  const int r = FileSystem::Posix().SetXattr(path, "user.svprobe", "1", true);
  FileSystem::Posix().RemoveXattr(path, "user.svprobe", true);
  return r == 0;
}

TEST(FileSystem, StatListAndRemoveReportEntriesAsThemselves) {
  test::TempDir dir;
  FileSystem& fs = FileSystem::Current();
  test::WriteFile(dir / "file.txt", "12345");
  ASSERT_EQ(0, fs.MakeDir(dir / "sub", 0755));
  ASSERT_EQ(0, fs.CreateSymlink(dir / "sub", dir / "link"));

  FileStat st;
  ASSERT_EQ(0, fs.Stat(dir / "file.txt", true, &st));
  EXPECT_TRUE(st.IsRegular());
  EXPECT_EQ(5u, st.size);
  ASSERT_EQ(0, fs.Stat(dir / "link", false, &st));
  EXPECT_TRUE(st.IsSymlink());
  ASSERT_EQ(0, fs.Stat(dir / "link", true, &st));
  EXPECT_TRUE(st.IsDirectory());
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, fs.Stat(dir / "missing", true, &st));
  // A path that runs through a regular file gives ERROR_PATH_NOT_FOUND, so a missing parent and a
  // missing leaf map to different codes.
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, fs.Stat(dir / "file.txt/x", true, &st));

  std::vector<DirEntry> entries;
  ASSERT_EQ(0, fs.ListDir(dir.path().string(), &entries));
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  // The listing holds exactly file.txt, link and sub, with no dot entries. The link is reported as
  // a symlink, not as the directory it points to, and sorting by name fixes the order.
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(DirEntry::kFile, entries[0].kind);
  EXPECT_EQ(DirEntry::kSymlink, entries[1].kind);
  EXPECT_EQ(DirEntry::kDirectory, entries[2].kind);

  std::string target;
  ASSERT_EQ(0, fs.ReadLink(dir / "link", &target));
  EXPECT_EQ(dir / "sub", target);
  // The comma expression creates sub/x first, so RemoveDir meets a non-empty directory.
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, (test::WriteFile(dir / "sub/x", ""), fs.RemoveDir(dir / "sub")));
  EXPECT_EQ(0, fs.RemoveFile(dir / "link"));
  EXPECT_EQ(0, fs.Stat(dir / "sub/x", true, &st)) << "removing a link leaves its target";
}

TEST(FileSystem, TimesRoundTripWithNanoseconds) {
  test::TempDir dir;
  test::WriteFile(dir / "t", "x");
  FileSystem& fs = FileSystem::Current();
  const timespec atime{1000000000, 123456700}, mtime{1200000000, 987654300};
  // Only the modification time is compared down to nanoseconds; for the access time just the
  // seconds are checked.
  ASSERT_EQ(0, fs.SetTimes(dir / "t", true, atime, mtime));
  FileStat st;
  ASSERT_EQ(0, fs.Stat(dir / "t", true, &st));
  EXPECT_EQ(mtime.tv_sec, st.mtime.tv_sec);
  EXPECT_EQ(mtime.tv_nsec, st.mtime.tv_nsec);
  EXPECT_EQ(atime.tv_sec, st.atime.tv_sec);
}

TEST(FileSystem, XattrsRoundTrip) {
  test::TempDir dir;
  test::WriteFile(dir / "x", "data");
  if (!XattrsSupported(dir / "x")) GTEST_SKIP() << "no user xattrs on " << dir.path();
  FileSystem& fs = FileSystem::Current();
  // The explicit length of 4 keeps the embedded NUL and the 0xff byte, so values round-trip as
  // byte strings, not C strings.
  const std::string binary("a\0b\xff", 4);
  ASSERT_EQ(0, fs.SetXattr(dir / "x", "user.one", binary, true));
  ASSERT_EQ(0, fs.SetXattr(dir / "x", "user.two", "", true));
  std::string value;
  ASSERT_EQ(0, fs.GetXattr(dir / "x", "user.one", true, &value));
  EXPECT_EQ(binary, value);
  ASSERT_EQ(0, fs.GetXattr(dir / "x", "user.two", true, &value));
  EXPECT_EQ("", value);
  std::vector<std::string> names;
  ASSERT_EQ(0, fs.ListXattrs(dir / "x", true, &names));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "user.one"));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "user.two"));
  // A missing attribute gives ERROR_FILE_NOT_FOUND both when read and when removed, as the second
  // RemoveXattr shows.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, fs.GetXattr(dir / "x", "user.none", true, &value));
  EXPECT_EQ(0, fs.RemoveXattr(dir / "x", "user.one", true));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, fs.RemoveXattr(dir / "x", "user.one", true));
}

TEST(FileSystem, CreateNewRefusesExistingAndHandlesReportErrors) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "old");
  std::unique_ptr<FileHandle> h;
  OpenOptions opts;
  opts.access = OpenAccess::kReadWrite;
  opts.disposition = OpenDisposition::kCreateNew;
  // kCreateNew refuses an existing file, while kOpenAlways opens it with its content kept, seen as
  // a seek to the end landing at 3.
  EXPECT_EQ(ERROR_FILE_EXISTS, FileSystem::Current().Open(dir / "f", opts, &h));
  opts.disposition = OpenDisposition::kOpenAlways;
  ASSERT_EQ(0, FileSystem::Current().Open(dir / "f", opts, &h));
  int64_t pos = 0;
  ASSERT_EQ(0, h->Seek(0, SEEK_END, &pos));
  EXPECT_EQ(3, pos);
  EXPECT_EQ(0, h->SyncAndDropCache());
  EXPECT_EQ(0, h->Close());
  size_t done = 0;
  EXPECT_EQ(ERROR_INVALID_HANDLE, h->Write("x", 1, &done));
}

TEST(FileSystem, OpeningAFifoForReadingDoesNotWaitForAWriter) {
  test::TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The open runs on its own thread so a blocking open cannot hang the test, and the read with no
  // writer must report 0 bytes, the end of the file.
  auto opened = std::async(std::launch::async, [&] {
    std::unique_ptr<FileHandle> h;
    const int rc = FileSystem::Current().Open(fifo, OpenOptions{}, &h);
    char c;
    size_t done = 1;
    if (rc == 0) h->Read(&c, 1, &done);  // no writer: the end, at once
    return rc == 0 && done == 0;
  });
  if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the open waits for a writer";
    // Opening the write end without blocking gives the stuck reader a writer, so the thread
    // finishes and get() can return.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // releases it
    if (fd >= 0) close(fd);
  }
  EXPECT_TRUE(opened.get());
}

TEST(FaultFileSystem, InjectsOpenWriteReadAndOperationFaults) {
  test::TempDir dir;
  test::WriteFile(dir / "in.bin", std::string(100, 'x'));
  FaultFileSystem faults;
  // Faults match the files below by part of their name, so "denied" hits denied.bin; writes_only
  // limits the EROFS fault to opens for writing.
  faults.FailOpen("denied", EACCES);
  faults.FailOpen("readonly", EROFS, /*writes_only=*/true);
  // Ten bytes pass per file: the first 6-byte write succeeds, the second stops after 4 with
  // ERROR_DISK_FULL, and the file holds 123456abcd.
  faults.FailWritesAfter(10, ENOSPC, "out");
  // Likewise reads of in.bin stop at 40 bytes: a 100-byte read returns 40, and the next read fails
  // with ERROR_IO_DEVICE.
  faults.FailReadsAfter(40, EIO, "in.bin");
  faults.FailOperation(FaultFileSystem::Op::kRename, "locked", EBUSY);
  ScopedFileSystem use(faults);
  FileSystem& fs = FileSystem::Current();
  ASSERT_EQ(&faults, &fs);

  std::unique_ptr<FileHandle> h;
  OpenOptions create;
  create.access = OpenAccess::kWrite;
  create.disposition = OpenDisposition::kCreateAlways;
  EXPECT_EQ(ERROR_ACCESS_DENIED, fs.Open(dir / "denied.bin", create, &h));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(ERROR_WRITE_PROTECT, fs.Open(dir / "readonly.bin", create, &h));

  ASSERT_EQ(0, fs.Open(dir / "out.bin", create, &h));
  size_t done = 0;
  EXPECT_EQ(0, h->Write("123456", 6, &done));
  EXPECT_EQ(ERROR_DISK_FULL, h->Write("abcdef", 6, &done));
  EXPECT_EQ(4u, done);
  h->Close();
  EXPECT_EQ("123456abcd", test::ReadFile(dir / "out.bin"));

  ASSERT_EQ(0, fs.Open(dir / "in.bin", OpenOptions{}, &h));
  char buf[100];
  EXPECT_EQ(0, h->Read(buf, 100, &done));
  EXPECT_EQ(40u, done);
  EXPECT_EQ(ERROR_IO_DEVICE, h->Read(buf, 100, &done));

  test::WriteFile(dir / "locked.txt", "");
  EXPECT_EQ(ERROR_SHARING_VIOLATION, fs.Rename(dir / "locked.txt", dir / "other.txt"));
  // Five faults are counted: the two refused opens, the disk-full write, the failed read and the
  // refused rename.
  EXPECT_EQ(5, faults.FaultsInjected());
}

TEST(FaultFileSystem, ScopeRestoresThePreviousFileSystem) {
  FileSystem* before = &FileSystem::Current();
  {
    FaultFileSystem faults;
    ScopedFileSystem use(faults);
    EXPECT_EQ(&faults, &FileSystem::Current());
  }
  EXPECT_EQ(before, &FileSystem::Current());
  EXPECT_EQ(&FileSystem::Posix(), before);
}

}  // namespace
}  // namespace sv
