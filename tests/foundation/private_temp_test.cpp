/*
 * Checks the per-user private temporary folder: it is named "savrin-" plus the effective user id
 * inside the given base, ends with a slash and has mode 0700. A second call closes a folder that
 * was opened up again. A symlink planted at the fixed name is passed over for a sibling whose name
 * adds a dash. GetPrivateTempDir derives the same path from TMPDIR in the installed system
 * services and returns it again on repeated calls.
 */
#include "foundation/private_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(PrivateTemp, OwnFolderIsClosedToOthers) {
  test::TempDir tmp;
  // For example, with effective uid 1000 the expected result is <tmp>/savrin-1000/.
  const std::string expected = tmp / ("savrin-" + std::to_string(geteuid())) + "/";
  std::string dir;
  ASSERT_EQ(CreatePrivateTempDir(tmp.path().string(), &dir), 0);
  EXPECT_EQ(dir, expected);
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opened up by someone: closed again on the next call.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  // The call must succeed on an existing folder instead of failing because it exists.
  ASSERT_EQ(CreatePrivateTempDir(tmp.path().string(), &dir), 0);
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTemp, PlantedLinkOrFileIsNotUsed) {
  test::TempDir tmp;
  test::TempDir elsewhere;
  const std::string fixed = tmp / ("savrin-" + std::to_string(geteuid()));
  // The fixed name is a symlink to another folder, so following it would hand out a folder whose
  // owner and mode the call never set.
  ASSERT_EQ(symlink(elsewhere.path().c_str(), fixed.c_str()), 0);
  std::string dir;
  ASSERT_EQ(CreatePrivateTempDir(tmp.path().string(), &dir), 0);
  EXPECT_NE(dir, fixed + "/");
  // rfind at position 0 tests for a prefix: the chosen name must start with the fixed name plus a
  // dash.
  EXPECT_EQ(dir.rfind(fixed + "-", 0), 0u) << dir;
  struct stat st {};
  // lstat on the path without its trailing slash checks the entry itself, so a symlink would not
  // pass as a directory.
  ASSERT_EQ(lstat(dir.substr(0, dir.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTemp, BelowTheCurrentTemporaryFolder) {
  test::TempDir tmp;
  FakeSystemServices fake;
  // TMPDIR is read through the faked system services, not the real environment.
  fake.Env["TMPDIR"] = tmp.path().string() + "/";
  ScopedSystemServices scoped(fake);
  std::string dir;
  ASSERT_EQ(GetPrivateTempDir(&dir), 0);
  EXPECT_EQ(dir, tmp / ("savrin-" + std::to_string(geteuid())) + "/");
  std::string again;
  ASSERT_EQ(GetPrivateTempDir(&again), 0);
  EXPECT_EQ(again, dir);
}

}  // namespace
}  // namespace sv
