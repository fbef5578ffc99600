// The copying snapshot service of the tests.
#include "platform/fake_snapshots.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {

namespace {

// Copies a tree with the last-write times of its files and folders.
void CopyTree(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // Symbolic links are copied as links, which is why the time pass below skips them.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) return;
  std::vector<fs::path> dirs;
  // Each source entry is mapped to its copy by its path relative to `from`. Files get their times
  // at once, folders are collected, and a failure to set a file's time ends the loop with ec set.
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink()) continue;
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory())
      dirs.push_back(it->path());
    else
      fs::last_write_time(target, fs::last_write_time(it->path()), ec);
  }
  // The root is added so that it too gets its source time.
  dirs.push_back(from);
  // Folders last: copying their files changed their times.
  for (const fs::path& d : dirs) {
    // Failures to set a folder's time are ignored and do not fail the copy.
    std::error_code ignored;
    fs::last_write_time(to / fs::relative(d, from), fs::last_write_time(d), ignored);
  }
}

}  // namespace

int FakeSnapshotService::Probe(const std::string& path, SnapshotVolume* volume, std::string* why) {
  Calls.push_back("probe " + path);
  *volume = SnapshotVolume{};
  // With ProbeResult set, the volume stays empty and the scripted reason is returned.
  if (ProbeResult) {
    *why = ProbeWhy;
    return ProbeResult;
  }
  volume->Kind = Kind;
  if (Kind == SnapshotKind::kLvm) volume->LvName = LvName;
  // Trailing slashes are trimmed but a lone '/' is kept, so '/data//' becomes '/data'.
  volume->Origin = Origin.empty() ? path : Origin;
  while (volume->Origin.size() > 1 && volume->Origin.back() == '/') volume->Origin.pop_back();
  // The fake treats the origin as its own mount point.
  volume->MountPoint = volume->Origin;
  volume->FsType = "fake";
  return 0;
}

int FakeSnapshotService::Create(const std::string& path, const std::string& mount_dir,
                                Snapshot* snap, std::string* why) {
  Calls.push_back("create " + path);
  MountDir = mount_dir;
  *snap = Snapshot{};
  SnapshotVolume v;
  if (ProbeResult) {
    *why = ProbeWhy;
    return ProbeResult;
  }
  // Probe cannot fail here because ProbeResult was checked above. The 'probe' entry it adds is
  // popped, so Calls shows only 'create' for this call.
  Probe(path, &v, why);
  Calls.pop_back();
  snap->Kind = v.Kind;
  snap->Name = NewSnapshotName();
  snap->Origin = v.Origin;
  // For LVM the volume is the logical volume name, otherwise it is the origin folder.
  snap->Volume = v.Kind == SnapshotKind::kLvm ? v.LvName : v.Origin;
  snap->Path = (fs::path(store_) / snap->Name).string();
  // Only LVM snapshots get a mount folder, and it is set to the copy itself rather than to
  // mount_dir.
  if (v.Kind == SnapshotKind::kLvm) snap->MountDir = snap->Path;
  snap->CreatedUnix = static_cast<int64_t>(std::time(nullptr));
  std::error_code ec;
  fs::create_directories(store_, ec);
  CopyTree(v.Origin, snap->Path, ec);
  // A copy or time error removes the partial copy and returns ERROR_INVALID_FUNCTION with the
  // error text.
  if (ec) {
    *why = "copy failed: " + ec.message();
    fs::remove_all(snap->Path, ec);
    return ERROR_INVALID_FUNCTION;
  }
  // OnCreated runs only after a complete copy, so the test can change the origin between snapshot
  // and read.
  if (OnCreated) OnCreated(*snap);
  return 0;
}

int FakeSnapshotService::Remove(const Snapshot& snap, std::string* why) {
  Calls.push_back("remove " + snap.Name);
  // A scripted failure leaves the copy in the store.
  if (RemoveResult) {
    *why = "the snapshot is busy";
    return RemoveResult;
  }
  std::error_code ec;
  // Errors while deleting are ignored, and Remove still reports success.
  fs::remove_all(snap.Path, ec);
  return 0;
}

int FakeSnapshotService::RemoveStale(std::vector<std::string>* report) {
  Calls.push_back("stale");
  // Only names accepted by IsStaleSnapshotName are removed, each reported with its full store
  // path; the result is always 0.
  for (const std::string& name : Existing()) {
    if (!IsStaleSnapshotName(name)) continue;
    std::error_code ec;
    fs::remove_all(fs::path(store_) / name, ec);
    report->push_back("Removed the snapshot left by an earlier run: " + (fs::path(store_) / name).string());
  }
  return 0;
}

std::vector<std::string> FakeSnapshotService::Existing() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing store gives an empty list; sorting keeps results independent of directory order.
  for (fs::directory_iterator it(store_, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sv
