// A fake machine for the volume tests: the mount table of
// tests/data/volumes/mountinfo.txt with its mount points made real folders in
// a temporary folder, and /dev/disk/by-label, /dev/disk/by-uuid and
// /sys/class/block trees that describe its devices:
//   sda2 /            ext4   label "system", ATA disk (the root file system)
//   sda3 ROOT/home    ext4   no label, ATA disk; also bind-mounted at ROOT/bind
//   sdb1 ROOT/media/me/BACKUP      vfat  label "BACKUP", USB stick (removable)
//   sdc1 ROOT/media/me/Backup Two  exfat label "Backup Two", USB hard disk
//   sdd1 ROOT/mnt/second  ext4   label "backup" (the second volume so named)
//   ROOT/net/share cifs, ROOT/net/nfs nfs4, ROOT/ram tmpfs, ROOT/cdrom iso9660
//   sde1 ROOT/mnt/over ext4 label "HIDDEN", over-mounted by sdf1 btrfs "OVER"
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/mounts.h"
#include "tests/support/test_support.h"

namespace sv::test {

class FakeVolumes {
 public:
  FakeVolumes() {
    namespace fs = std::filesystem;
    root_ = fs::canonical(dir_.path()).string() + "/machine";
    for (const char* m : {"home/me", "media/me/BACKUP/Data", "media/me/Backup Two", "mnt/second",
                          "net/share", "net/nfs", "ram", "cdrom", "bind", "mnt/over", "other"})
      fs::create_directories(root_ + "/" + m);
    std::string table = ReadFile(DataPath("volumes/mountinfo.txt"));
    for (size_t p; (p = table.find("@ROOT@")) != std::string::npos;) table.replace(p, 6, root_);
    WriteFile(dir_ / "mountinfo", table);

    std::string dev = dir_ / "dev/disk";
    Link(dev + "/by-label/system", "../../sda2");
    Link(dev + "/by-label/BACKUP", "../../sdb1");
    Link(dev + "/by-label/Backup\\x20Two", "../../sdc1");
    Link(dev + "/by-label/backup", "../../sdd1");
    Link(dev + "/by-label/HIDDEN", "../../sde1");
    Link(dev + "/by-label/OVER", "../../sdf1");
    Link(dev + "/by-uuid/0b6c1f3e-8d7a-4c52-9a44-1c2d3e4f5a6b", "../../sda2");
    Link(dev + "/by-uuid/1A2B-3C4D", "../../sdb1");
    Link(dev + "/by-uuid/5e6f-7a8b", "../../sdc1");

    const std::string ata = "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/";
    const std::string usb =
        "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/";
    Disk(ata, "sda", {"sda2", "sda3"}, "0");
    Disk(usb, "sdb", {"sdb1"}, "1");
    Disk(usb, "sdc", {"sdc1"}, "0");
    Disk(ata, "sdd", {"sdd1"}, "0");
    Disk(ata, "sde", {"sde1"}, "0");
    Disk(ata, "sdf", {"sdf1"}, "0");
    Disk("devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/", "sr0", {}, "1");

    MountPaths paths;
    paths.mountinfo = dir_ / "mountinfo";
    paths.disk_by_label = dev + "/by-label";
    paths.disk_by_uuid = dev + "/by-uuid";
    paths.sys_class_block = dir_ / "sys/class/block";
    // A data disk the system mounts at "data", which did not come up; the
    // second disk, a memory file system and a bind mount that are there.
    WriteFile(dir_ / "fstab", "# <device> <mount point> <type> <options> <dump> <pass>\n"
                              "UUID=0b6c1f3e / ext4 errors=remount-ro 0 1\n"
                              "LABEL=DATA " + root_ + "/data ext4 defaults,nofail 0 2\n"
                              "/dev/sdd1\t" + root_ + "/mnt/second ext4 defaults 0 2\n"
                              "tmpfs " + root_ + "/scratch tmpfs defaults 0 0\n"
                              "/srv/x " + root_ + "/other none bind 0 0\n"
                              "/swapfile none swap sw 0 0\n");
    paths.fstab = dir_ / "fstab";
    scope_ = std::make_unique<ScopedMountPaths>(paths);
  }

  // The folder that stands for the machine's mount points.
  const std::string& Root() const { return root_; }
  std::string operator/(const std::string& rel) const { return root_ + "/" + rel; }
  const TempDir& Dir() const { return dir_; }

 private:
  static void Link(const std::string& link, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::filesystem::create_symlink(target, link);
  }
  void Disk(const std::string& bus, const std::string& disk, std::initializer_list<const char*> parts,
            const char* removable) {
    std::string sys = dir_ / "sys";
    std::string disk_dir = sys + "/" + bus + disk;
    WriteFile(disk_dir + "/removable", std::string(removable) + "\n");
    Link(sys + "/class/block/" + disk, "../../" + bus + disk);
    for (const char* part : parts) {
      WriteFile(disk_dir + "/" + part + "/partition", "1\n");
      Link(sys + "/class/block/" + part, "../../" + bus + disk + "/" + part);
    }
  }

  TempDir dir_;
  std::string root_;
  std::unique_ptr<ScopedMountPaths> scope_;
};

}  // namespace sv::test
