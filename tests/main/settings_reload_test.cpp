#include <gtest/gtest.h>

#include "main/program_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Reading the settings again by their own file name (as an import of
// settings does) reads that file, not an emptied name.
TEST(SettingsReload, ReadingByTheOwnFileName) {
  test::TempDir dir;
  TSettingsContext ctx;
  ctx.DefaultTaskDir = dir / "docs/SvMain/";
  ctx.SettingsDir = dir / "cfg/";
  test::WriteFile(dir / "cfg/SvMain.ini", "[Config]\r\nDriveId=Usb?\r\n");
  TProgramSettings p;
  p.IniName = dir / "cfg/SvMain.ini";
  ASSERT_TRUE(p.Read(p.IniName, ctx));
  EXPECT_EQ(p.IniName, dir / "cfg/SvMain.ini");
  EXPECT_EQ(p.Settings.OtherSettings.DefDriveId, "Usb?");
  EXPECT_EQ(p.DefaultLogName, dir / "cfg/SvMain.log");
}

}  // namespace
}  // namespace sv
