/*
 * Tests how the version description is built from an os-release file and uname fields given by the
 * test, so no real system is read; also edition names and the screen-reader check on a fake
 * process tree.
 */
#include "foundation/system_info.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(SystemInfo, OsReleaseOfKnownAndUnknownSystems) {
  const UnameInfo amd64{"Linux", "6.1.0-18-amd64", "#1 SMP", "x86_64"};
  const UnameInfo arm64{"Linux", "5.15.0-91-generic", "#1", "aarch64"};
  const UnameInfo i686{"Linux", "4.19.7", "#1", "i686"};
  const struct {
    const char* file;
    UnameInfo uname;
    std::string text;
  } cases[] = {
      {"system/os-release-debian", amd64,
       "Debian GNU/Linux (Version 12, Kernel 6.1.0-18-amd64, 64-bit Edition)"},
      // A 64-bit ARM machine is shown as 64-bit, though it is no x86_64.
      {"system/os-release-ubuntu", arm64,
       "Ubuntu Server Edition (Version 22.04, Kernel 5.15.0-91-generic, 64-bit Edition)"},
      {"system/os-release-unknown", i686, "Home Brew Linux (Kernel 4.19.7, 32-bit Edition)"},
      {"system/no-such-file", amd64, "Linux (Kernel 6.1.0-18-amd64, 64-bit Edition)"},
  };
  // Name and version come from the file, kernel and bitness from the uname release and machine; a
  // missing file still succeeds with the uname system name alone.
  for (const auto& c : cases) {
    TSysVersionInfo info;
    ASSERT_TRUE(GetSysVersionInfoFrom(test::DataPath(c.file).string(), c.uname, info));
    EXPECT_EQ(SysVersionText(info), c.text) << c.file;
  }
}

TEST(SystemInfo, FieldsOfTheUbuntuServer) {
  TSysVersionInfo info;
  ASSERT_TRUE(GetSysVersionInfoFrom(test::DataPath("system/os-release-ubuntu").string(),
                                    {"Linux", "5.15.0-91-generic", "", "aarch64"}, info));
  EXPECT_EQ(info.SystemName, "Ubuntu");
  EXPECT_EQ(info.SubVersion, "22.04");
  // MajorVersion and MinorVersion come from the kernel release 5.15, while the distribution's
  // 22.04 lands in SubVersion.
  EXPECT_EQ(info.MajorVersion, 5);
  EXPECT_EQ(info.MinorVersion, 15);
  EXPECT_EQ(info.Build, 0);
  // aarch64 is 64-bit but not x86_64, so IsX64 is false while Is64Bit is true.
  EXPECT_FALSE(info.IsX64);
  EXPECT_TRUE(info.Is64Bit);
  EXPECT_TRUE(info.IsServer);

  TOsRelease release;
  ASSERT_TRUE(ReadOsRelease(test::DataPath("system/os-release-ubuntu").string(), release));
  EXPECT_EQ(release.Version, "22.04.3 LTS (Jammy Jellyfish)");
  EXPECT_EQ(release.PrettyName, "Ubuntu 22.04.3 LTS");
  EXPECT_FALSE(ReadOsRelease(test::DataPath("system/no-such-file").string(), release));
  // An empty path with empty uname fields fails.
  EXPECT_FALSE(GetSysVersionInfoFrom("", {}, info));
}

TEST(SystemInfo, EditionNames) {
  // A name starts with a space so it can be appended to the system name; codes without a name,
  // here 0 and 36, give an empty string.
  EXPECT_EQ(GetEditionName(48), " Professional");
  EXPECT_EQ(GetEditionName(0xABCDABCD), " Unlicensed product");
  EXPECT_EQ(GetEditionName(0), "");
  EXPECT_EQ(GetEditionName(36), "");
}

TEST(SystemInfo, ScreenReaderIsAnOrcaProcess) {
  test::TempDir proc;
  test::WriteFile(proc.path() / "1/comm", "systemd\n");
  test::WriteFile(proc.path() / "self/comm", "orca\n");  // not a process id
  // Only numeric folders are treated as processes, so a "self" entry with the reader's name does
  // not count, and a numeric one does.
  EXPECT_FALSE(IsScreenReaderActiveIn(proc.path().string()));
  test::WriteFile(proc.path() / "4242/comm", "orca\n");
  EXPECT_TRUE(IsScreenReaderActiveIn(proc.path().string()));
}

}  // namespace
}  // namespace sv
