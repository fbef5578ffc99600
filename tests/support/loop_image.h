// A file system made by a test (btrfs or ext4): an image file in a
// temporary folder, formatted with mkfs and loop-mounted beside it. It is
// unmounted (and its loop device freed) when the object goes away, also
// after a failed assertion. Needs root, the file system's mkfs and a loop
// device; where one is missing Ok() is false and Why() says which, for
// GTEST_SKIP. Loop devices can be few (a container sees a fixed set, and
// test programs run side by side): a mount that finds none free waits for
// one a while.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace sv::test {

class LoopImage {
 public:
  // `fs_type`: "btrfs" or "ext4".
  explicit LoopImage(const std::string& fs_type) {
    const std::string mkfs = "mkfs." + fs_type;
    if (geteuid() != 0) {
      why_ = "loop-mounting a " + fs_type + " image needs root";
      return;
    }
    if (Runner().FindProgram(mkfs).empty()) {
      why_ = mkfs + " is not installed (" + (fs_type == "btrfs" ? "btrfs-progs" : "e2fsprogs") + ")";
      return;
    }
    const std::string image = tmp_ / (fs_type + ".img");
    mount_ = tmp_ / "mnt";
    std::filesystem::create_directories(mount_);
    std::string out;
    if (Run({"truncate", "-s", "256M", image}, &out) != 0 ||
        Run({mkfs, "-q", fs_type == "btrfs" ? "-f" : "-F", image}, &out) != 0) {
      why_ = mkfs + " failed: " + out;
      return;
    }
    // Up to about half a minute for a free loop device; once a wait came to
    // nothing, the next images of the program do not wait again.
    static bool waited_in_vain = false;
    const bool can_wait = !waited_in_vain && std::filesystem::exists("/dev/loop-control");
    for (int attempt = 0;; ++attempt) {
      if (Run({"mount", "-t", fs_type, "-o", "loop", image, mount_}, &out) == 0) break;
      const bool no_free_device = out.find("loop device") != std::string::npos;
      if (!can_wait || !no_free_device || attempt == 60) {
        if (can_wait && no_free_device) waited_in_vain = true;
        why_ = "loop-mounting a " + fs_type + " image failed (no loop devices or no " + fs_type +
               " in the kernel): " + out;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    mounted_ = true;
  }

  ~LoopImage() {
    if (!mounted_) return;
    std::string out;
    // Snapshots left by a failed test go with the file system.
    if (Run({"umount", mount_}, &out) != 0) Run({"umount", "-l", mount_}, &out);
  }

  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  bool Ok() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The mount point (no trailing '/').
  const std::string& Mount() const { return mount_; }

  // btrfs: makes the subvolume `relative` below the mount point; its path.
  std::string CreateSubvolume(const std::string& relative) {
    const std::string path = mount_ + "/" + relative;
    std::string out;
    if (Run({"btrfs", "subvolume", "create", path}, &out) != 0) return {};
    return path;
  }

  // btrfs: the folder in the mount's root that holds the suite's snapshots.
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
