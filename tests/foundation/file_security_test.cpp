/*
 * Tests for alternate streams stored as user extended attributes, and for copying POSIX ACLs and
 * permission bits. Streams are written, listed, read and copied by name. The attribute xattr is
 * kept out of the list, and a reserved name is refused as a stream name. Copy failures come back
 * as Windows error codes, with FaultFileSystem injecting an errno. The ACL tests build raw
 * system.posix_acl_* values with Acl, copy them with CopyFileAcl and compare bytes and mode bits;
 * tests skip where the temp file system lacks user xattrs or ACLs.
 */
#include "foundation/file_security.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/file_attributes.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Probes for user xattr support by setting and then removing a throwaway attribute; only the
// result of the set counts, so a failing remove does not change the answer.
bool UserXattrs(const std::string& path) {
  const int r = FileSystem::Posix().SetXattr(path, "user.svprobe", "1", true);
  FileSystem::Posix().RemoveXattr(path, "user.svprobe", true);
  return r == 0;
}

// A POSIX ACL in the kernel's xattr form: version 2, then tag, permissions
// and id per entry.
std::string Acl(std::initializer_list<std::array<uint32_t, 3>> entries) {
  // Each value is appended lowest byte first: put(2, 4) writes 02 00 00 00, and each entry adds 2
  // + 2 + 4 = 8 bytes after the 4-byte header.
  std::string out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return out;
}

// The id field of entries that name no particular user or group, as in the user::, group::, mask::
// and other:: entries below.
constexpr uint32_t kUndefined = 0xFFFFFFFF;

TEST(AltStreams, CopiedByNameWithTheirContents) {
  test::TempDir dir;
  test::WriteFile(dir / "src", "main data");
  test::WriteFile(dir / "dst", "main data");
  if (!UserXattrs(dir / "src")) GTEST_SKIP() << "no user xattrs on " << dir.path();
  ASSERT_EQ(0, WriteAltStream(dir / "src", "Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3"));
  ASSERT_EQ(0, WriteAltStream(dir / "src", "thumb", std::string("\0\1\2binary", 9)));
  ASSERT_EQ(0, FileSetAttr(dir / "src", faSysFile));  // the attribute xattr is no stream
  std::vector<std::string> names;
  ASSERT_EQ(0, ListAltStreams(dir / "src", names));
  std::sort(names.begin(), names.end());
  // Names come back in no set order, hence the sort; only the two streams are listed.
  EXPECT_EQ((std::vector<std::string>{"Zone.Identifier", "thumb"}), names);

  ASSERT_EQ(0, CopyAltStreams(dir / "src", dir / "dst"));
  std::string data;
  ASSERT_EQ(0, ReadAltStream(dir / "dst", "Zone.Identifier", data));
  EXPECT_EQ("[ZoneTransfer]\r\nZoneId=3", data);
  ASSERT_EQ(0, ReadAltStream(dir / "dst", "thumb", data));
  EXPECT_EQ(std::string("\0\1\2binary", 9), data);
  // After the copy, dst reads as faArchive alone, so CopyAltStreams does not carry the faSysFile
  // set on src.
  EXPECT_EQ(static_cast<int32_t>(faArchive), FileGetAttr(dir / "dst"));
  // The name is refused with ERROR_INVALID_NAME.
  EXPECT_EQ(ERROR_INVALID_NAME, WriteAltStream(dir / "dst", "savrin.attrib", "1"));
}

TEST(AltStreams, NoStreamsCopiesNothingAndFailuresAreReported) {
  test::TempDir dir;
  test::WriteFile(dir / "src", "x");
  test::WriteFile(dir / "dst", "x");
  // A source with no streams copies nothing and returns 0; this check runs before the xattr probe,
  // so it holds even without user xattrs.
  EXPECT_EQ(0, CopyAltStreams(dir / "src", dir / "dst"));
  std::vector<std::string> names;
  ASSERT_EQ(0, ListAltStreams(dir / "dst", names));
  EXPECT_TRUE(names.empty());
  if (!UserXattrs(dir / "src")) GTEST_SKIP() << "no user xattrs on " << dir.path();
  ASSERT_EQ(0, WriteAltStream(dir / "src", "s", "v"));
  FaultFileSystem faults;
  // Setting an xattr on the path matching "dst" fails with EOPNOTSUPP, which CopyAltStreams
  // reports as ERROR_NOT_SUPPORTED; a missing source gives ERROR_FILE_NOT_FOUND.
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "dst", EOPNOTSUPP);
  ScopedFileSystem use(faults);
  EXPECT_EQ(ERROR_NOT_SUPPORTED, CopyAltStreams(dir / "src", dir / "dst"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, CopyAltStreams(dir / "none", dir / "dst"));
}

TEST(FileAcl, ModeAndAclsRoundTrip) {
  test::TempDir dir;
  test::WriteFile(dir / "src", "x");
  test::WriteFile(dir / "dst", "x");
  FileSystem& fs = FileSystem::Current();
  ASSERT_EQ(0, fs.Chmod(dir / "src", 0640));
  // dst starts at 0777, so the mode checked after the copy shows the bits were taken from src.
  ASSERT_EQ(0, fs.Chmod(dir / "dst", 0777));
  // user::rw- user:1234:r-- group::r-- mask::r-- other::---
  const std::string acl = Acl({{0x01, 6, kUndefined}, {0x02, 4, 1234}, {0x04, 4, kUndefined},
                               {0x10, 4, kUndefined}, {0x20, 0, kUndefined}});
  const int set = fs.SetXattr(dir / "src", "system.posix_acl_access", acl, true);
  // SetXattr reports an unsupported ACL name as ERROR_NOT_SUPPORTED, so the test skips instead of
  // failing.
  if (set == ERROR_NOT_SUPPORTED) GTEST_SKIP() << "no POSIX ACLs on " << dir.path();
  ASSERT_EQ(0, set);

  ASSERT_EQ(0, CopyFileAcl(dir / "src", dir / "dst"));
  std::string back;
  ASSERT_EQ(0, fs.GetXattr(dir / "dst", "system.posix_acl_access", true, &back));
  // The ACL bytes arrive unchanged, and the permission bits follow the source's 0640.
  EXPECT_EQ(acl, back);
  FileStat st;
  ASSERT_EQ(0, fs.Stat(dir / "dst", true, &st));
  EXPECT_EQ(0640u, st.mode & 07777);

  // A source without an ACL takes the destination's away.
  test::WriteFile(dir / "plain", "x");
  ASSERT_EQ(0, fs.Chmod(dir / "plain", 0600));
  ASSERT_EQ(0, CopyFileAcl(dir / "plain", dir / "dst"));
  // The absent attribute reads as ERROR_FILE_NOT_FOUND, and the mode follows the plain source's
  // 0600.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, fs.GetXattr(dir / "dst", "system.posix_acl_access", true, &back));
  ASSERT_EQ(0, fs.Stat(dir / "dst", true, &st));
  EXPECT_EQ(0600u, st.mode & 07777);
}

TEST(FileAcl, DefaultAclOfFolders) {
  test::TempDir dir;
  FileSystem& fs = FileSystem::Current();
  ASSERT_EQ(0, fs.MakeDir(dir / "a", 0755));
  ASSERT_EQ(0, fs.MakeDir(dir / "b", 0700));
  const std::string acl = Acl({{0x01, 7, kUndefined}, {0x04, 5, kUndefined}, {0x20, 0, kUndefined}});
  const int set = fs.SetXattr(dir / "a", "system.posix_acl_default", acl, true);
  if (set == ERROR_NOT_SUPPORTED) GTEST_SKIP() << "no POSIX ACLs on " << dir.path();
  ASSERT_EQ(0, set);
  // The default ACL of folder a is copied to b as well, byte for byte; a missing source reports
  // ERROR_FILE_NOT_FOUND.
  ASSERT_EQ(0, CopyFileAcl(dir / "a", dir / "b"));
  std::string back;
  ASSERT_EQ(0, fs.GetXattr(dir / "b", "system.posix_acl_default", true, &back));
  EXPECT_EQ(acl, back);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, CopyFileAcl(dir / "none", dir / "b"));
}

}  // namespace
}  // namespace sv
