/*
 * Tests how TProfileList reads profiles.ini from a temporary directory. Each test first creates
 * profile folders with Folder and writes the ini text with Profiles, then calls ReadUserProfiles.
 * The tests check which profile becomes the default: one flagged Default=1, the one named in an
 * install section, or one chosen by its name. They also check that profiles whose folders are
 * missing are left out and that Profile10 is not read. Names are decoded from UTF-8.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "net/mail_profiles.h"
#include "tests/support/test_support.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

class MailProfilesTest : public ::testing::Test {
 protected:
  // The trailing slash matters because FullPath is expected to be exactly Dir() followed by the
  // profile's relative Path.
  std::string Dir() const { return tmp_.path().string() + "/"; }
  void Folder(const std::string& rel) { fs::create_directories(tmp_.path() / rel); }
  void Profiles(const std::string& text) { WriteFile(tmp_.path() / "profiles.ini", text); }
  TempDir tmp_;
  TProfileList list_;
};

TEST_F(MailProfilesTest, FlaggedDefaultWinsAndMissingFoldersAreSkipped) {
  Folder("Profiles/a.x");
  Folder("Profiles/b.y");
  Profiles("[Profile0]\nName=a\nIsRelative=1\nPath=Profiles/a.x\n\n"
           "[Profile1]\nName=b\nIsRelative=1\nPath=Profiles/b.y\nDefault=1\n");
  ASSERT_TRUE(list_.ReadUserProfiles(Dir()));
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.DefaultProfile(), "b");
  // GetProfileName reports the default profile as "Default user"; every other profile keeps its
  // own name.
  EXPECT_EQ(list_.GetProfileName("b"), "Default user");
  EXPECT_EQ(list_.GetProfileName("a"), "a");
  EXPECT_EQ(list_.Profile(1).FullPath, Dir() + "Profiles/b.y");

  // After b's folder is removed, a second read gives a count of 1, not 3. The list is rebuilt
  // rather than appended to, and a becomes the default without any flag.
  fs::remove(tmp_.path() / "Profiles/b.y");
  ASSERT_TRUE(list_.ReadUserProfiles(Dir()));
  ASSERT_EQ(list_.Count(), 1);
  EXPECT_EQ(list_.DefaultProfile(), "a");
}

TEST_F(MailProfilesTest, InstallationDefaultAndSectionLimit) {
  Folder("p/one");
  Folder("p/two");
  Folder("p/ten");
  // The install section's Default=p/two wins over Profile0's Default=1, so "two" is the default
  // even though "one" carries the flag.
  Profiles("[Install4F96D1932A9F858E]\nDefault=p/two\nLocked=1\n\n"
           "[Profile0]\nName=one\nPath=p/one\nDefault=1\n\n[Profile1]\nName=two\nPath=p/two\n\n"
           "[Profile10]\nName=ten\nPath=p/ten\n");
  WriteFile(tmp_.path() / "installs.ini", "[4F96D1932A9F858E]\nDefault=p/two\n");
  ASSERT_TRUE(list_.ReadUserProfiles(Dir()));
  // Of the three profile sections, only Profile0 and Profile1 are kept, although p/ten exists.
  EXPECT_EQ(list_.Count(), 2) << "Profile10 is never read";
  EXPECT_EQ(list_.DefaultProfile(), "two");
  EXPECT_EQ(list_.GetProfileName("two"), "Default user");
  EXPECT_EQ(list_.GetProfileName("one"), "one");
}

TEST_F(MailProfilesTest, NamesInUtf8AndDefaultByName) {
  Folder("x");
  Folder("y");
  Folder("z");
  // UTF-8 without a byte-order mark: "Jürgen".
  Profiles("[Profile0]\nName=J\xC3\xBCrgen\nPath=x\n[Profile1]\nName=default\nPath=y\n"
           "[Profile2]\nName=default-release\nPath=z\n");
  ASSERT_TRUE(list_.ReadUserProfiles(Dir()));
  EXPECT_EQ(list_.Name(0), "Jürgen");
  // Once DefProfile is cleared, DefaultProfile picks by name. Of "default" and "default-release",
  // it returns "default-release".
  list_.DefProfile.clear();
  EXPECT_EQ(list_.DefaultProfile(), "default-release");
  // A directory without profiles.ini makes ReadUserProfiles return false.
  EXPECT_FALSE(TProfileList().ReadUserProfiles(Dir() + "missing/"));
}

}  // namespace
}  // namespace sv::test
