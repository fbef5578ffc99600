/*
 * Tests a registry emulation that keeps each root key in its own UTF-16LE INI file, at paths taken
 * from the RegistryLocation installed by ScopedRegistryLocation. Key and value names match without
 * regard to case. Leading and trailing backslashes of a key path are dropped, each key path with
 * values gets its own section, and the default value is written as @. Machine-root writes need the
 * location's root flag. Invalid names or values are refused without creating anything, and two
 * threads writing at once lose no values.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/unicode.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

constexpr TRootKey HKCU = TRootKey::HKEY_CURRENT_USER;
constexpr TRootKey HKLM = TRootKey::HKEY_LOCAL_MACHINE;

// Each test gets fresh user and machine files in its own temporary folder; the false third
// argument, unlike the true one used later, denies machine-root writes.
class Registry : public ::testing::Test {
 protected:
  test::TempDir tmp_;
  FixedRegistryLocation location_{tmp_ / "user/registry.ini", tmp_ / "machine/registry.ini",
                                  false};
  ScopedRegistryLocation scoped_{location_};
};

TEST_F(Registry, WriteReadAndOneSectionPerKeyPath) {
  std::string value = "default";
  // A missing value leaves the caller's variable unchanged, so it can carry a default.
  EXPECT_FALSE(RegReadString(HKCU, "Software\\Savrin6", "IniPath", value));
  EXPECT_EQ(value, "default");

  ASSERT_EQ(RegWriteString(HKCU, "Software\\Savrin6", "IniPath", "/home/me/sv \xC3\xA4"), 0);
  ASSERT_EQ(RegWriteString(HKCU, "Software\\Classes\\Folder\\shell\\Savrin", "",
                           "Backup this folder using Savrin .."),
            0);
  ASSERT_EQ(RegWriteString(HKCU, "\\Software\\Classes\\Folder\\shell\\Savrin\\command\\", "",
                           "\"/usr/bin/SvMain\" /hide \"/dir:%1\""),
            0);
  ASSERT_EQ(RegWriteInteger(HKCU, "Software\\Savrin6", "Count", -12), 0);

  ASSERT_TRUE(RegReadString(HKCU, "software\\SAVRIN6", "inipath", value));
  EXPECT_EQ(value, "/home/me/sv \xC3\xA4");
  int32_t n = 0;
  ASSERT_TRUE(RegReadInteger(HKCU, "Software\\Savrin6", "Count", n));
  EXPECT_EQ(n, -12);
  // A value stored as text is not read as an integer.
  EXPECT_FALSE(RegReadInteger(HKCU, "Software\\Savrin6", "IniPath", n));
  ASSERT_TRUE(RegReadString(HKCU, "Software\\Classes\\Folder\\shell\\Savrin", "", value));
  EXPECT_EQ(value, "Backup this folder using Savrin ..");

  // The file is a suite INI file: UTF-16LE with its marker section.
  const std::string bytes = test::ReadFile(tmp_ / "user/registry.ini");
  // The file must start with the UTF-16LE byte order mark FF FE; the rest is decoded before
  // searching it.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const std::string text = Utf16LeToUtf8(bytes.substr(2));
  // Lines end in CR LF, and the non-ASCII character survives the round trip through UTF-16LE.
  EXPECT_NE(text.find("[Software\\Savrin6]\r\nIniPath=/home/me/sv \xC3\xA4\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("[Software\\Classes\\Folder\\shell\\Savrin\\command]\r\n@="),
            std::string::npos);
  // The file's marker section is not reported as a registry key.
  EXPECT_FALSE(RegKeyExists(HKCU, "Unicode"));
}

TEST_F(Registry, KeysSubKeysAndDeletion) {
  ASSERT_EQ(RegWriteString(HKCU, "A\\B\\C", "x", "1"), 0);
  ASSERT_EQ(RegWriteString(HKCU, "A\\D", "y", "2"), 0);
  ASSERT_EQ(RegWriteString(HKCU, "AB", "z", "3"), 0);
  // RegCreateKey makes a key without values exist on its own.
  ASSERT_EQ(RegCreateKey(HKCU, "A\\Empty"), 0);
  EXPECT_TRUE(RegKeyExists(HKCU, "a"));  // only its sub-keys have sections
  EXPECT_TRUE(RegKeyExists(HKCU, "A\\Empty"));
  std::vector<std::string> names;
  ASSERT_TRUE(RegGetKeyNames(HKCU, "A", names));
  // Only direct children are listed; "AB" is not a child of "A" despite the shared prefix.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "D", "Empty"}));
  ASSERT_TRUE(RegGetValueNames(HKCU, "A\\D", names));
  EXPECT_EQ(names, (std::vector<std::string>{"y"}));

  ASSERT_EQ(RegDeleteValue(HKCU, "A\\D", "y"), 0);
  EXPECT_FALSE(RegValueExists(HKCU, "A\\D", "y"));
  // Deleting a key, named here in lower case, removes its whole subtree.
  ASSERT_EQ(RegDeleteKey(HKCU, "a"), 0);
  EXPECT_FALSE(RegKeyExists(HKCU, "A"));
  EXPECT_FALSE(RegKeyExists(HKCU, "A\\B\\C"));
  EXPECT_TRUE(RegKeyExists(HKCU, "AB"));  // a sibling with the same prefix stays
  // Deleting a key that does not exist still reports success.
  EXPECT_EQ(RegDeleteKey(HKCU, "Never\\There"), 0);
}

TEST_F(Registry, MachineKeysOnlyForRootAndBadInputChangesNothing) {
  // Without the root flag a machine write is refused with a non-zero code, and no machine file is
  // created.
  EXPECT_EQ(RegWriteString(HKLM, "Software\\Savrin6", "Program", "/usr/bin/SvMain"), 5);
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "machine/registry.ini"));
  FixedRegistryLocation as_root(tmp_ / "user/registry.ini", tmp_ / "machine/registry.ini", true);
  {
    ScopedRegistryLocation scoped(as_root);
    ASSERT_EQ(RegWriteString(HKLM, "Software\\Savrin6", "Program", "/usr/bin/SvMain"), 0);
  }
  std::string value;
  // Reading the machine root needs no flag, and the value does not show through under the user
  // root.
  ASSERT_TRUE(RegReadString(HKLM, "Software\\Savrin6", "Program", value));
  EXPECT_EQ(value, "/usr/bin/SvMain");
  EXPECT_FALSE(RegReadString(HKCU, "Software\\Savrin6", "Program", value));

  // A line break in a value, an = in a value name and a key path made only of a backslash are all
  // refused with the same code; none of them leaves key K behind.
  EXPECT_EQ(RegWriteString(HKCU, "K", "v", "two\nlines"), 87);
  EXPECT_EQ(RegWriteString(HKCU, "K", "a=b", "x"), 87);
  EXPECT_EQ(RegWriteString(HKCU, "\\", "v", "x"), 87);
  EXPECT_FALSE(RegKeyExists(HKCU, "K"));
}

TEST_F(Registry, WritersAtTheSameTimeLoseNothing) {
  auto writer = [](const char* prefix) {
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(RegWriteInteger(HKCU, "Software\\Savrin6", prefix + std::to_string(i), i), 0);
  };
  // Two threads each write 15 differently named values into one key; all 30 must remain, so
  // neither writer may overwrite the other's values.
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  std::vector<std::string> names;
  ASSERT_TRUE(RegGetValueNames(HKCU, "Software\\Savrin6", names));
  EXPECT_EQ(names.size(), 30u);
}

TEST(RegistryLocationDefault, UserFileFollowsXdgConfigHomeMachineNeedsRoot) {
  FakeSystemServices fake;
  fake.Env["XDG_CONFIG_HOME"] = "/cfg";
  ScopedSystemServices scoped(fake);
  // Current is fetched once, yet MayWrite follows later changes to the services: setting Admin
  // afterwards changes the answer for the same object.
  const auto& loc = RegistryLocation::Current();
  EXPECT_EQ(loc.FileOf(HKCU), "/cfg/Savrin6/registry.ini");
  EXPECT_EQ(loc.FileOf(HKLM), "/etc/savrin6/registry.ini");
  EXPECT_TRUE(loc.MayWrite(HKCU));
  EXPECT_FALSE(loc.MayWrite(HKLM));
  fake.Admin = true;
  EXPECT_TRUE(loc.MayWrite(HKLM));
}

}  // namespace
}  // namespace sv
