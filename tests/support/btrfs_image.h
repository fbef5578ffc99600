// A btrfs file system made by a test: an image file in a temporary folder,
// formatted with mkfs.btrfs and loop-mounted beside it. It is unmounted (and
// its loop device freed) when the object goes away, also after a failed
// assertion. Needs root, btrfs-progs and loop devices; where one is missing
// Ok() is false and Why() says which, for GTEST_SKIP.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace sv::test {

class BtrfsImage {
 public:
  BtrfsImage() {
    if (geteuid() != 0) {
      why_ = "btrfs snapshots need root";
      return;
    }
    if (Runner().FindProgram("mkfs.btrfs").empty()) {
      why_ = "mkfs.btrfs is not installed (btrfs-progs)";
      return;
    }
    const std::string image = tmp_ / "btrfs.img";
    mount_ = tmp_ / "mnt";
    std::filesystem::create_directories(mount_);
    std::string out;
    if (Run({"truncate", "-s", "256M", image}, &out) != 0 ||
        Run({"mkfs.btrfs", "-q", "-f", image}, &out) != 0) {
      why_ = "mkfs.btrfs failed: " + out;
      return;
    }
    if (Run({"mount", "-o", "loop", image, mount_}, &out) != 0) {
      why_ = "loop-mounting a btrfs image failed (no loop devices or no btrfs in the kernel): " + out;
      return;
    }
    mounted_ = true;
  }

  ~BtrfsImage() {
    if (!mounted_) return;
    std::string out;
    // Snapshots left by a failed test go with the file system.
    if (Run({"umount", mount_}, &out) != 0) Run({"umount", "-l", mount_}, &out);
  }

  BtrfsImage(const BtrfsImage&) = delete;
  BtrfsImage& operator=(const BtrfsImage&) = delete;

  bool Ok() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The mount point (no trailing '/').
  const std::string& Mount() const { return mount_; }

  // Makes the subvolume `relative` below the mount point; its path.
  std::string CreateSubvolume(const std::string& relative) {
    const std::string path = mount_ + "/" + relative;
    std::string out;
    if (Run({"btrfs", "subvolume", "create", path}, &out) != 0) return {};
    return path;
  }

  // The folder in the mount's root that holds the suite's snapshots.
  std::string SnapshotFolder() const { return mount_ + "/.savrin-snapshots"; }
  // The names of the snapshots in it, sorted.
  std::vector<std::string> Snapshots() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(SnapshotFolder(), ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a command with its output captured; its exit code (-1 when it
  // could not start). Always through the real runner: a test may have
  // installed a fake one.
  static int Run(const std::vector<std::string>& argv, std::string* out) {
    uint32_t code = 0;
    if (RunAndCapture(argv, out, &code, &Runner()) != 0) return -1;
    return static_cast<int>(code);
  }

 private:
  static PosixProcessRunner& Runner() {
    static PosixProcessRunner runner;
    return runner;
  }

  TempDir tmp_;
  std::string mount_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace sv::test
