#include "foundation/volumes.h"

#include <gtest/gtest.h>

#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

TEST(Volumes, DriveTypesAndPathKinds) {
  test::FakeVolumes fake;
  struct Case { std::string path; int drive_type; int path_kind; bool local; bool fixed; };
  const Case cases[] = {
      {"", 0, pkNoDrive, false, false},
      {"backup", 0, pkNoDrive, false, false},
      {"C:\\Data", 0, pkNoDrive, false, false},
      {"\\\\server\\share\\x", 4, pkNetwork, false, false},
      {"//server/share/x", 4, pkNetwork, false, false},
      {"\\\\?\\Volume{1234}\\", 0, pkFixed, true, true},
      {"/", 3, pkFixed, true, true},
      {fake / "other/dir", 3, pkFixed, true, true},  // on the root file system
      {fake / "home/me", 3, pkFixed, true, true},
      {fake / "media/me/BACKUP/Data", 2, pkRemovable, true, false},  // USB stick
      {fake / "media/me/Backup Two", 2, pkRemovable, true, false},   // USB hard disk
      {fake / "net/share/dir", 4, pkNetwork, false, false},          // CIFS
      {fake / "net/nfs", 4, pkNetwork, false, false},                // NFS
      {fake / "ram", 6, pkFixed, true, true},
      {fake / "cdrom", 5, pkRemovable, true, false},
      // An automount folder whose medium is gone is not the root disk.
      {"/media/me/GONE/backup", 1, pkUnknown, false, false},
      {"/run/media/me/GONE", 1, pkUnknown, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.path.rfind("\\\\?", 0) != 0) {
      EXPECT_EQ(GetDriveTypeEx(c.path), c.drive_type);
    }
    EXPECT_EQ(GetPathKind(c.path), c.path_kind);
    EXPECT_EQ(IsLocalDrivePath(c.path), c.local);
    EXPECT_EQ(IsFixedDrivePath(c.path), c.fixed);
  }
}

TEST(Volumes, LabelsSerialsAndFileSystems) {
  test::FakeVolumes fake;
  struct Case { std::string path; bool ok; const char* label; const char* serial; const char* fs; const char* root; };
  const Case cases[] = {
      {"/", true, "system", "0B6C1F3E-8D7A-4C52-9A44-1C2D3E4F5A6B", "ext4", "/"},
      {fake / "home/me/x", true, "", "", "ext4", ""},
      {fake / "media/me/BACKUP/Data", true, "BACKUP", "1A2B-3C4D", "vfat", ""},
      {fake / "media/me/Backup Two", true, "Backup Two", "5E6F-7A8B", "exfat", ""},
      {fake / "net/share", true, "", "", "cifs", ""},
      {"relative", false, "not available", "", "", ""},
      {"/media/me/GONE", false, "not available", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string label;
    EXPECT_EQ(ReadVolumeLabel(c.path, label), c.ok);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(VolumeInfoAvailable(c.path), c.ok);
    EXPECT_EQ(GetVolumeInfoText(c.path, 1), c.serial);
    EXPECT_EQ(GetFileSystemName(c.path), c.fs);
    if (c.ok) {
      EXPECT_EQ(GetVolumeInfoText(c.path, 0), c.label);
    }
  }
  EXPECT_EQ(GetDriveRoot(fake / "home/me/x"), fake / "home/");
  EXPECT_EQ(GetDriveRoot("/etc"), "/");
  EXPECT_EQ(GetDriveRoot("relative"), "");
  EXPECT_EQ(GetVolumeInfoText("", 0), "");
  EXPECT_EQ(GetVolumeInfoText("/", 7), "");
  EXPECT_FALSE(GetVolumeInfoText(fake / "home", 3).empty());
  EXPECT_TRUE(IsUsbDrive(fake / "media/me/BACKUP"));
  EXPECT_TRUE(IsUsbDrive(fake / "media/me/Backup Two"));
  EXPECT_FALSE(IsUsbDrive(fake / "home"));
  EXPECT_EQ(GetVolumeGuidPath("/"), "");
}

TEST(Volumes, FindDriveByLabel) {
  test::FakeVolumes fake;
  struct Case { const char* label; int first; std::string root; };
  const Case cases[] = {
      {"BACKUP", 0, fake / "media/me/BACKUP/"},
      // Two volumes share the label (ignoring case): the first mounted wins,
      // a later start index finds the other.
      {"backup", 0, fake / "media/me/BACKUP/"},
      {"Backup", 3, fake / "mnt/second/"},
      {"backup two", 0, fake / "media/me/Backup Two/"},
      {"system", 0, "/"},
      {"missing", 0, ""},
      {"", 0, ""},
      {"HIDDEN", 0, ""},  // over-mounted: not reachable
      {"OVER", 0, fake / "mnt/over/"},
      {"system", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FindDriveByLabel(c.label, c.first), c.root);
  }
}

TEST(Volumes, DiskSpace) {
  test::FakeVolumes fake;
  EXPECT_GT(GetDiskSize(fake / "home"), 0u);
  EXPECT_LE(GetDiskFree(fake / "home"), GetDiskSize(fake / "home"));
  EXPECT_EQ(GetDiskFree(fake / "no/such/folder"), 0u);
  EXPECT_EQ(GetDiskSize(""), 0u);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(Volumes, UnmountedMediaBelowAutomountFolders) {
  test::FakeVolumes fake;
  MountPaths paths = MountPaths::Current();
  // "cdrom" stands for a data disk mounted at the automount folder itself,
  // "ram" for a memory file system there that only holds mount folders.
  paths.automount_roots = {fake / "media", fake / "mnt", fake / "cdrom", fake / "ram"};
  ScopedMountPaths automount(paths);
  struct Case {
    std::string path;
    bool unmounted;
  };
  const Case cases[] = {
      {fake / "media/me/BACKUP/Data", false},  // the stick is there
      {fake / "media/me/GONE/Data", true},     // its folder is on the root disk
      {fake / "media", false},                 // the automount folder itself
      {fake / "mnt/second/x", false},
      {fake / "mnt/gone", true},
      {fake / "cdrom/photos", false},
      {fake / "ram/stick/Data", true},
      // Folders the system mounts disks at: one that did not come up.
      {fake / "data", true},
      {fake / "data/photos", true},
      {fake / "mnt/second/y", false},
      {fake / "scratch/x", false},
      {fake / "other/x", false},
      {fake / "other/dir", false},
      {"backup", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUnmountedMediaPath(c.path), c.unmounted) << c.path;
  EXPECT_EQ(GetPathKind(fake / "mnt/gone"), pkUnknown);
}

}  // namespace
}  // namespace sv
