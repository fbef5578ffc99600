#include "tools/ftp_drive_folders.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// "root" names the root file system on every machine.
TEST(FtpDriveFolders, ADriveFolderOnTheWayNamesTheLocalFolder) {
  const struct {
    std::string root, local;
  } cases[] = {
      {"/Drvroot", "/"},
      {"/backups/Drvroot/home/me", "/home/me/"},
      {"/backups/Drvroot/home/my docs/", "/home/my docs/"},
      {"/Drvroot/Drvroot/x", "/Drvroot/x/"},  // the first drive folder counts
      {"/backups/home/me", ""},
      {"/", ""},
      {"/backups/Drvno-such-drive-here/x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalFolderOfFtpPath(c.root, "Drv?"), c.local) << c.root;
}

}  // namespace
}  // namespace sv
