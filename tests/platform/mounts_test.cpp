/*
 * Tests the mount table code. ParseMountInfo reads mountinfo-format text into MountEntry records,
 * and FindMountOf picks the entry whose mount point is the longest whole-component prefix of an
 * absolute path. DescribeVolumeOf and ListVolumes give volume descriptions, which FakeVolumes and
 * ScopedMountPaths point at prepared files; QueryVolumeSpace is checked on a real folder.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include "platform/win_errors.h"
#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

TEST(Mounts, ParsesMountInfoWithEscapesAndOptionalFields) {
  auto table = ParseMountInfo(
      "36 35 98:0 /mnt1 /mnt/with\\040blank\\134x rw,noatime master:1 shared:7 - ext3 /dev/root rw\n"
      "37 35 0:40 / /srv/share/ rw - cifs //host/share\\040x rw\n"
      "garbage\n"
      "38 35 0:41 / relative rw - ext4 /dev/x rw\n");
  // \040 and \134 decode to a blank and a backslash, optional fields before "-" are skipped, and a
  // trailing slash is dropped. The garbage line and the relative mount point are left out, so four
  // lines give 2 entries.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].mount_point, "/mnt/with blank\\x");
  EXPECT_EQ(table[0].root, "/mnt1");
  EXPECT_EQ(table[0].fs_type, "ext3");
  EXPECT_EQ(table[0].source, "/dev/root");
  EXPECT_EQ(table[1].mount_point, "/srv/share");
  EXPECT_EQ(table[1].source, "//host/share x");
}

TEST(Mounts, LongestPrefixMatchByWholeComponents) {
  auto table = ParseMountInfo(
      "1 0 8:1 / / rw - ext4 /dev/a rw\n"
      "2 1 8:2 / /data rw - ext4 /dev/b rw\n"
      "3 1 8:3 / /data/deep rw - ext4 /dev/c rw\n"
      "4 1 8:4 / /data/deep rw - btrfs /dev/d rw\n");
  struct Case { const char* path; const char* source; };
  // /database is not under /data because matching is by component, and /data/deeper falls back to
  // /data. /data/x/../deep/q is treated as /data/deep/q, and of the two /data/deep entries the
  // later one, /dev/d, wins.
  const Case cases[] = {
      {"/", "/dev/a"},           {"/etc/x", "/dev/a"},          {"/data", "/dev/b"},
      {"/data/", "/dev/b"},      {"/database", "/dev/a"},       {"/data/x/y", "/dev/b"},
      {"/data/deep/z", "/dev/d"}, {"/data/deeper", "/dev/b"},   {"/data/x/../deep/q", "/dev/d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MountEntry* m = FindMountOf(table, c.path);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->source, c.source);
  }
  EXPECT_EQ(FindMountOf(table, "relative/path"), nullptr);
  // Relative and empty paths match no mount and give nullptr.
  EXPECT_EQ(FindMountOf(table, ""), nullptr);
}

TEST(Mounts, DescribesFakeDevices) {
  test::FakeVolumes fake;
  std::vector<TVolumeDescription> volumes;
  ASSERT_EQ(ListVolumes(volumes), 0);
  ASSERT_EQ(volumes.size(), 11u);  // the hidden over-mount left out
  struct Case { std::string path; const char* label; const char* uuid; bool usb; bool removable; TDriveKind kind; };
  // Each case pairs a path with its expected label, UUID, USB flag, removable flag and kind. A USB
  // disk can be non-removable yet still be classed dkRemovable, as Backup Two shows.
  const Case cases[] = {
      {"/", "system", "0b6c1f3e-8d7a-4c52-9a44-1c2d3e4f5a6b", false, false, TDriveKind::dkFixed},
      {fake / "home/me", "", "", false, false, TDriveKind::dkFixed},
      {fake / "media/me/BACKUP/Data", "BACKUP", "1A2B-3C4D", true, true, TDriveKind::dkRemovable},
      {fake / "media/me/Backup Two", "Backup Two", "5e6f-7a8b", true, false, TDriveKind::dkRemovable},
      {fake / "net/share/x", "", "", false, false, TDriveKind::dkRemote},
      {fake / "net/nfs", "", "", false, false, TDriveKind::dkRemote},
      {fake / "ram", "", "", false, false, TDriveKind::dkRamDisk},
      {fake / "cdrom", "", "", false, true, TDriveKind::dkCdRom},
      {fake / "mnt/over", "OVER", "", false, false, TDriveKind::dkFixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TVolumeDescription v;
    ASSERT_EQ(DescribeVolumeOf(c.path, v), 0);
    EXPECT_EQ(v.label, c.label);
    EXPECT_EQ(v.uuid, c.uuid);
    EXPECT_EQ(v.usb, c.usb);
    EXPECT_EQ(v.removable, c.removable);
    EXPECT_EQ(v.kind, c.kind);
  }
  TVolumeDescription v;
  EXPECT_EQ(DescribeVolumeOf("relative", v), ERROR_PATH_NOT_FOUND);
}

TEST(Mounts, MissingMountTableIsAnError) {
  test::TempDir dir;
  MountPaths paths;
  paths.mountinfo = dir / "none";
  ScopedMountPaths scope(paths);
  std::vector<MountEntry> table;
  // A missing mountinfo file gives ERROR_FILE_NOT_FOUND, and DescribeVolumeOf returns the same
  // code.
  EXPECT_EQ(ReadMountTable(table), ERROR_FILE_NOT_FOUND);
  TVolumeDescription v;
  EXPECT_EQ(DescribeVolumeOf("/", v), ERROR_FILE_NOT_FOUND);
}

TEST(Mounts, VolumeSpaceOfARealFolder) {
  test::TempDir dir;
  uint64_t free_bytes = 0, total = 0;
  uint32_t name_max = 0;
  ASSERT_EQ(QueryVolumeSpace(dir.path().string(), free_bytes, total, name_max), 0);
  EXPECT_GT(total, 0u);
  EXPECT_LE(free_bytes, total);
  EXPECT_GT(name_max, 0u);
  EXPECT_EQ(QueryVolumeSpace(dir / "missing", free_bytes, total, name_max), ERROR_FILE_NOT_FOUND);
  // A failed query sets total to 0 instead of leaving the earlier value.
  EXPECT_EQ(total, 0u);
}

}  // namespace
}  // namespace sv
