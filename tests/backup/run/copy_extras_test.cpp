// A backup copy keeps the named streams (`user.*` xattrs) and the access
// rights (POSIX ACL) of its source exactly when the task asks for them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

constexpr char kAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// An access ACL in the kernel's xattr form: the owner rw, the named user
// `uid` r, the group r, mask r, others nothing.
std::string AclGivingUserRead(uint32_t uid) {
  std::string acl;
  auto put16 = [&acl](uint16_t v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&acl](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
  auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
    put16(tag);
    put16(perm);
    put32(id);
  };
  put32(2);  // version
  entry(0x01, 6, 0xFFFFFFFF);  // user::rw-
  entry(0x02, 4, uid);         // user:<uid>:r--
  entry(0x04, 4, 0xFFFFFFFF);  // group::r--
  entry(0x10, 4, 0xFFFFFFFF);  // mask::r--
  entry(0x20, 0, 0xFFFFFFFF);  // other::---
  return acl;
}

std::optional<std::string> GetXattr(const std::string& path, const char* name) {
  char buf[4096];
  const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
  if (n < 0) return std::nullopt;
  return std::string(buf, size_t(n));
}

class CopyExtrasRunTest : public test::BackupRunFixture {
 protected:
  void SetUp() override {
    file_ = src_ + "/odd name #1.dat";
    test::WriteFile(file_, "payload");
    fs::permissions(file_, fs::perms(0640));
    // User xattrs and ACLs are not on every file system (tmpfs before 6.6).
    if (::setxattr(file_.c_str(), "user.note", "from 2020", 9, 0) != 0)
      GTEST_SKIP() << "no user xattrs where the test folder lies: " << std::strerror(errno);
    const std::string acl = AclGivingUserRead(4242);
    if (::setxattr(file_.c_str(), kAcl, acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no POSIX ACLs where the test folder lies: " << std::strerror(errno);
    acl_ = *GetXattr(file_, kAcl);
    // A folder whose new files get the ACL by default.
    folder_ = src_ + "/inner dir";
    test::WriteFile(folder_ + "/x.txt", "x");
    if (::setxattr(folder_.c_str(), kDefaultAcl, acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no default ACLs where the test folder lies: " << std::strerror(errno);
    default_acl_ = *GetXattr(folder_, kDefaultAcl);
  }

  std::string file_, acl_, folder_, default_acl_;
};

TEST_F(CopyExtrasRunTest, StreamsAndPermissionsFollowTheOptions) {
  const struct {
    const char* what;
    bool streams, permissions;
  } cases[] = {
      {"neither", false, false},
      {"streams", true, false},
      {"permissions", false, true},
      {"both", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dest_);
    WritePlainTask({src_}, [&c](TBackupTaskData& t) {
      t.CopyAltStreams = c.streams;
      t.CopyPermissions = c.permissions;
    });
    THeadlessRunInterface ui;
    ASSERT_EQ(RunTask(ui), 0) << Log();
    const std::string copy = dest_ + "/Docs/odd name #1.dat";
    ASSERT_EQ(test::ReadFile(copy), "payload");
    EXPECT_EQ(GetXattr(copy, "user.note"),
              c.streams ? std::optional<std::string>("from 2020") : std::nullopt);
    EXPECT_EQ(GetXattr(copy, kAcl), c.permissions ? std::optional<std::string>(acl_) : std::nullopt);
    EXPECT_EQ(GetXattr(dest_ + "/Docs/inner dir", kDefaultAcl),
              c.permissions ? std::optional<std::string>(default_acl_) : std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the mode is kept either way
  }
}

}  // namespace
}  // namespace sv
