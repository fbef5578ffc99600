// The archive bit of a file comes back whenever the file changes after the
// bit was cleared, as Windows sets it on every write: incremental and
// differential runs must never miss a changed file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/file_attributes.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Probes the real POSIX file system directly, bypassing any installed fault layer, by setting and
// removing a throwaway user xattr. Only the set result decides; a failed removal is ignored.
bool UserXattrs(const std::string& path) {
  const int r = FileSystem::Posix().SetXattr(path, "user.svprobe", "1", true);
  FileSystem::Posix().RemoveXattr(path, "user.svprobe", true);
  return r == 0;
}

// A failed read (-1) fails the test and also reports the bit as not set, so a failing case cannot
// pass by accident.
bool ArchiveSet(const std::string& path) {
  const int32_t attr = FileGetAttr(path);
  EXPECT_NE(-1, attr) << path;
  return attr != -1 && (static_cast<uint32_t>(attr) & faArchive) != 0;
}

// Returns the raw stored attribute record. A missing record fails the test and yields an empty
// value.
std::string Record(const std::string& path) {
  std::string value;
  EXPECT_EQ(0, FileSystem::Current().GetXattr(path, kAttribXattr, true, &value));
  return value;
}

void SetMTime(const std::string& path, fs::file_time_type t) { fs::last_write_time(path, t); }

class ArchiveBitTest : public ::testing::Test {
 protected:
  // The file starts with 13 bytes, the size that shows up in the stored stamp. Tests are skipped
  // where the temp directory cannot hold user xattrs, since the record lives in one.
  void SetUp() override {
    file_ = dir_ / "doc.txt";
    test::WriteFile(file_, "first version");
    if (!UserXattrs(file_)) GTEST_SKIP() << "no user xattrs on " << dir_.path();
    // A time well in the past, so that any later write moves it.
    base_time_ = fs::last_write_time(file_) - std::chrono::hours(2);
    SetMTime(file_, base_time_);
  }

  test::TempDir dir_;
  std::string file_;
  fs::file_time_type base_time_;
};

// Each case restores the same content and time, clears every attribute to store a fresh stamp,
// applies one change, and checks whether the archive bit reads as set again.
TEST_F(ArchiveBitTest, ChangesAfterClearingSetTheBitAgain) {
  struct Case {
    const char* what;
    std::function<void(const std::string&, fs::file_time_type)> change;
    bool archive;
  } cases[] = {
      {"nothing changed", [](const std::string&, fs::file_time_type) {}, false},
      {"rewritten with other content",
       [](const std::string& f, fs::file_time_type) { test::WriteFile(f, "second version, longer"); }, true},
      {"rewritten with content of the same size",
       [](const std::string& f, fs::file_time_type) { test::WriteFile(f, "FIRST VERSION"); }, true},
      {"appended",
       [](const std::string& f, fs::file_time_type t) {
         // Appending grows the file from 13 to 14 bytes. Restoring the old time leaves the size as
         // the only difference.
         std::ofstream(f, std::ios::binary | std::ios::app) << "+";
         SetMTime(f, t);  // even with the old time the size tells
       },
       true},
      {"only the time touched",
       [](const std::string& f, fs::file_time_type t) { SetMTime(f, t + std::chrono::nanoseconds(1000)); }, true},
      {"replaced by a renamed copy with the same time and size",
       [](const std::string& f, fs::file_time_type t) {
         // The copy matches the original in content, time, size and even record, so only the inode
         // of the renamed file differs from the stamp.
         test::WriteFile(f + ".new", "first version");
         SetMTime(f + ".new", t);
         // Carry the record along, as a copy that keeps xattrs would.
         std::string rec;
         ASSERT_EQ(0, FileSystem::Current().GetXattr(f, kAttribXattr, true, &rec));
         ASSERT_EQ(0, FileSystem::Current().SetXattr(f + ".new", kAttribXattr, rec, true));
         ASSERT_EQ(0, std::rename((f + ".new").c_str(), f.c_str()));
       },
       true},
      {"only the permissions changed",
       [](const std::string& f, fs::file_time_type) {
         // Permission changes leave the bit clear, so mode changes are not part of the stamp.
         fs::permissions(f, fs::perms::owner_exec, fs::perm_options::add);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(file_, "first version");
    SetMTime(file_, base_time_);
    // Setting attributes to 0 clears the archive bit and stores a stamp of the file's current
    // state.
    ASSERT_EQ(0, FileSetAttr(file_, 0));
    ASSERT_FALSE(ArchiveSet(file_));
    c.change(file_, base_time_);
    EXPECT_EQ(c.archive, ArchiveSet(file_));
    // Clearing it again takes the new state as the unchanged one.
    ASSERT_EQ(0, ModifyFileAttr(file_, faArchive, true));
    EXPECT_FALSE(ArchiveSet(file_));
  }
}

// The record is "<attr>;<mtime in ns>;<size>;<inode>". Here 4 is the stored faSysFile value and 13
// is the length of "first version".
TEST_F(ArchiveBitTest, StoredFormat) {
  ASSERT_EQ(0, FileSetAttr(file_, faSysFile));
  struct stat st{};
  ASSERT_EQ(0, ::stat(file_.c_str(), &st));
  const int64_t ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  EXPECT_EQ(Record(file_), "4;" + std::to_string(ns) + ";13;" + std::to_string(st.st_ino));
  // The stamp still matches the file, so only faSysFile reads back, with no archive bit.
  EXPECT_EQ(static_cast<int32_t>(faSysFile), FileGetAttr(file_));
  // Setting the archive bit drops the stamp; archive alone drops the record.
  ASSERT_EQ(0, FileSetAttr(file_, faSysFile | faArchive));
  // 36 is faSysFile plus faArchive. While the bit is set there is nothing to compare, so no stamp
  // is kept.
  EXPECT_EQ(Record(file_), "36");
  ASSERT_EQ(0, FileSetAttr(file_, faArchive));
  std::string value;
  // With only the archive bit left, no record is kept at all, and reading it reports
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, FileSystem::Current().GetXattr(file_, kAttribXattr, true, &value));
}

TEST_F(ArchiveBitTest, RecordsWithoutStampReadAsChanged) {
  // Records of the plain "<attr>" form, and any that do not parse, never
  // claim a clear archive bit for a file.
  struct Case { const char* record; int32_t expected; } cases[] = {
      {"32", static_cast<int32_t>(faArchive)},
      {"0", static_cast<int32_t>(faArchive)},
      {"4", static_cast<int32_t>(faArchive | faSysFile)},
      {"36", static_cast<int32_t>(faArchive | faSysFile)},
      {"0;", static_cast<int32_t>(faArchive)},
      {"0;1;13", static_cast<int32_t>(faArchive)},
      {"0;x;y;z", static_cast<int32_t>(faArchive)},
      {"\x20", static_cast<int32_t>(faArchive)},
      {"", static_cast<int32_t>(faArchive)},
      {"99999999999999999999", static_cast<int32_t>(faArchive)},
  };
  // Each record replaces the previous one, so the cases do not affect each other. Stored low bits
  // such as faSysFile survive, and faArchive is always added.
  for (const Case& c : cases) {
    ASSERT_EQ(0, FileSystem::Current().SetXattr(file_, kAttribXattr, c.record, true));
    EXPECT_EQ(c.expected, FileGetAttr(file_)) << '"' << c.record << '"';
  }
  // An old "0" record is renewed by clearing the bit again.
  ASSERT_EQ(0, FileSystem::Current().SetXattr(file_, kAttribXattr, "0", true));
  ASSERT_EQ(0, ModifyFileAttr(file_, faArchive, true));
  // After clearing, a full stamp replaces the old "0" record, so no attribute bit remains set.
  EXPECT_EQ(static_cast<int32_t>(faNormal), FileGetAttr(file_));
}

TEST_F(ArchiveBitTest, ReadOnlyFileKeepsItsStamp) {
  // faReadOnly removes write permission, which is why owner_write is added before writing and
  // removed again afterwards.
  ASSERT_EQ(0, FileSetAttr(file_, faReadOnly));
  EXPECT_EQ(static_cast<int32_t>(faReadOnly), FileGetAttr(file_));
  fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
  test::WriteFile(file_, "changed while writable");
  fs::permissions(file_, fs::perms::owner_write, fs::perm_options::remove);
  // The read-only bit and its stamp survive the permission round trip, and the write still sets
  // the archive bit.
  EXPECT_EQ(static_cast<int32_t>(faReadOnly | faArchive), FileGetAttr(file_));
}

// Folders store their bits without a stamp ("32" is faArchive alone), so adding entries that
// change the folder's time never alters them.
TEST_F(ArchiveBitTest, FoldersKeepTheirBits) {
  const std::string folder = dir_ / "folder";
  ASSERT_EQ(0, FileSystem::Current().MakeDir(folder, 0755));
  ASSERT_EQ(0, FileSetAttr(folder, faArchive));
  EXPECT_EQ(Record(folder), "32");
  test::WriteFile(folder + "/new.txt", "x");  // changes the folder's time
  EXPECT_EQ(static_cast<int32_t>(faDirectory | faArchive), FileGetAttr(folder));
  ASSERT_EQ(0, FileSetAttr(folder, faSysFile));
  test::WriteFile(folder + "/other.txt", "x");
  EXPECT_EQ(static_cast<int32_t>(faDirectory | faSysFile), FileGetAttr(folder));
}

// ClearArchiveIfUnchanged compares the file with the time and size seen before a copy, not with
// its current state, so a change made during the copy keeps the bit set.
TEST_F(ArchiveBitTest, ClearingAfterACopyLooksAtTheStateBeforeIt) {
  struct Case { const char* what; bool write_during_copy; bool touch_during_copy; bool archive; } cases[] = {
      {"unchanged during the copy", false, false, false},
      {"written during the copy", true, false, true},
      {"touched during the copy", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, FileSetAttr(file_, faArchive));
    SetMTime(file_, base_time_);
    TFileAttrData seen;
    ASSERT_EQ(0, GetFileAttrData(file_, seen, true));
    if (c.write_during_copy) test::WriteFile(file_, "written while it was copied");
    if (c.touch_during_copy) SetMTime(file_, base_time_ + std::chrono::seconds(5));
    EXPECT_EQ(0, ClearArchiveIfUnchanged(file_, seen.ftLastWriteTime, seen.FileSize));
    EXPECT_EQ(c.archive, ArchiveSet(file_));
    test::WriteFile(file_, "first version");
  }
  // A missing file reports ERROR_FILE_NOT_FOUND whatever time and size are passed.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, ClearArchiveIfUnchanged(dir_ / "missing", 0, 0));
}

// With every xattr operation failing with EOPNOTSUPP, setting and clearing still return 0, but no
// record can be kept, so the file always reads as archive only.
TEST(ArchiveBitWithoutXattrs, ArchiveReadsAsSet) {
  test::TempDir dir;
  const std::string file = dir / "f";
  test::WriteFile(file, "x");
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kGetXattr, "", EOPNOTSUPP);
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "", EOPNOTSUPP);
  faults.FailOperation(FaultFileSystem::Op::kRemoveXattr, "", EOPNOTSUPP);
  ScopedFileSystem use(faults);
  EXPECT_EQ(0, FileSetAttr(file, faSysFile));
  EXPECT_EQ(0, ModifyFileAttr(file, faArchive, true));
  EXPECT_EQ(static_cast<int32_t>(faArchive), FileGetAttr(file));
}

}  // namespace
}  // namespace sv
