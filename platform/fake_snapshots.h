// A SnapshotService for tests: a "snapshot" is a copy of the origin folder
// (file times kept) in a folder of the test's, made at the moment Create is
// called, so a test can change the live files afterwards and see which state
// a backup read. It records every call and fails where the test says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/snapshots.h"

namespace sv {

class FakeSnapshotService : public SnapshotService {
 public:
  // Snapshots are made as sub-folders of `store`, named like real ones.
  explicit FakeSnapshotService(std::string store) : store_(std::move(store)) {}

  // Non-zero: Probe and Create fail with this code and ProbeWhy.
  int ProbeResult = 0;
  std::string ProbeWhy = "the file system has no snapshots";
  // Non-zero: Remove fails with this code (the copy stays).
  int RemoveResult = 0;
  // The folder a snapshot holds; empty: the folder Create is given.
  std::string Origin;
  // What the volume is: btrfs, or the logical volume LvName.
  SnapshotKind Kind = SnapshotKind::kBtrfs;
  std::string LvName = "vg0/home";
  // The mount folder the last Create was given.
  std::string MountDir;
  // Called right after a snapshot was made (the live files may change now).
  std::function<void(const Snapshot&)> OnCreated;
  // "probe <path>", "create <path>", "remove <name>", "stale", in order.
  std::vector<std::string> Calls;

  int Probe(const std::string& path, SnapshotVolume* volume, std::string* why) override;
  int Create(const std::string& path, const std::string& mount_dir, Snapshot* snap,
             std::string* why) override;
  int Remove(const Snapshot& snap, std::string* why) override;
  // Removes the copies in the store whose names are stale.
  int RemoveStale(std::vector<std::string>* report) override;

  // The names of the snapshots that exist in the store.
  std::vector<std::string> Existing() const;
  const std::string& Store() const { return store_; }

 private:
  std::string store_;
};

}  // namespace sv
