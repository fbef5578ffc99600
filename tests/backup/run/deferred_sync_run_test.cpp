// Small copies are written without a sync of their own and made durable by
// one sync of the destination's file system before they take their names:
// no name may ever stand for data that is not on the disk yet.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/fault_file_system.h"
#include "platform/folder_sync.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Records, in the order they happen, the end of every written file, every
// sync (of a file or of the whole file system) and every rename.
class SyncOrderFileSystem : public FaultFileSystem {
 public:
  struct Event {
    enum Kind { kClosedWritten, kSyncedFile, kSyncedAll, kRenamed } kind;
    std::string path;
  };

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void Note(Event::Kind kind, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({kind, path});
  }

  int Open(const std::string& path, const OpenOptions& options,
           std::unique_ptr<FileHandle>* out) override {
    std::unique_ptr<FileHandle> inner;
    const int r = FaultFileSystem::Open(path, options, &inner);
    if (r != 0) return r;
    *out = std::make_unique<Handle>(std::move(inner), *this, options.access != OpenAccess::kRead);
    return 0;
  }
  int SyncFileSystem(const std::string& path) override {
    const int r = FaultFileSystem::SyncFileSystem(path);
    if (r == 0) Note(Event::kSyncedAll, path);
    return r;
  }
  int Rename(const std::string& from, const std::string& to) override {
    const int r = FaultFileSystem::Rename(from, to);
    if (r == 0) Note(Event::kRenamed, from);
    return r;
  }

 private:
  class Handle : public FileHandle {
   public:
    Handle(std::unique_ptr<FileHandle> inner, SyncOrderFileSystem& owner, bool writes)
        : inner_(std::move(inner)), owner_(owner), writes_(writes) {}
    ~Handle() override { End(); }
    int Read(void* b, size_t n, size_t* done) override { return inner_->Read(b, n, done); }
    int Write(const void* b, size_t n, size_t* done) override { return inner_->Write(b, n, done); }
    int Seek(int64_t o, int w, int64_t* p) override { return inner_->Seek(o, w, p); }
    int Truncate(int64_t size) override { return inner_->Truncate(size); }
    int Stat(FileStat* out) override { return inner_->Stat(out); }
    int SetTimes(const timespec& a, const timespec& m) override { return inner_->SetTimes(a, m); }
    int SyncAndDropCache() override {
      const int r = inner_->SyncAndDropCache();
      if (r == 0) owner_.Note(Event::kSyncedFile, inner_->Path());
      return r;
    }
    int CopyTo(FileHandle& dest, size_t count, size_t* done) override {
      // The real handle behind the destination, so that the kernel copy
      // still runs (the wrapper only watches).
      if (auto* d = dynamic_cast<Handle*>(&dest)) return inner_->CopyTo(*d->inner_, count, done);
      return inner_->CopyTo(dest, count, done);
    }
    void AdviseSequential() override { inner_->AdviseSequential(); }
    int Close() override {
      const int r = inner_->Close();
      End();
      return r;
    }
    const std::string& Path() const override { return inner_->Path(); }

   private:
    void End() {
      if (writes_) owner_.Note(Event::kClosedWritten, inner_->Path());
      writes_ = false;
    }
    std::unique_ptr<FileHandle> inner_;
    SyncOrderFileSystem& owner_;
    bool writes_;
  };

  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

std::string Bytes(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 7;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>('a' + (x >> 16) % 23);
  }
  return s;
}

void SetTime(const fs::path& p, int64_t unix_seconds) {
  fs::last_write_time(p, fs::file_time_type::clock::from_sys(
                             std::chrono::sys_seconds(std::chrono::seconds(unix_seconds))));
}

constexpr int64_t kMay2020 = 1588334400;
constexpr int kFilesPerFolder = 40;

class DeferredSyncRunTest : public test::BackupRunFixture {
 protected:
  void SetUp() override {
    for (const char* folder : {"", "sub dir/", "ünï/deep/"}) {
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const fs::path p = fs::path(src_) / folder / ("f " + std::to_string(i) + ".txt");
        WriteFile(p, Bytes(100 + static_cast<size_t>(i) * 331, static_cast<unsigned>(i) + 1));
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
        SetTime(p, kMay2020 + i);
      }
    }
    // Larger than what leaves its sync to the run.
    WriteFile(fs::path(src_) / "sub dir/large.bin", Bytes(kDeferredSyncMaxSize + 4096, 99));
    WritePlainTask({src_}, nullptr);
  }

  int Run(FileSystem& files) {
    ScopedFileSystem use(files);
    return RunWithWorkers(4);
  }

  static bool IsReserved(const std::string& path) {
    return path.find(".svtmp-") != std::string::npos;
  }
};

TEST_F(DeferredSyncRunTest, EveryCopyIsOnTheDiskBeforeItTakesItsName) {
  if (!FileSystemSyncCoversFiles(tmp_.path())) GTEST_SKIP() << "no file system sync here";
  SyncOrderFileSystem files;
  ASSERT_EQ(0, Run(files));
  // The state of each reserved name: written, then synced, then renamed.
  std::map<std::string, int> state;
  int renamed = 0, syncs_of_all = 0;
  for (const auto& e : files.Events()) {
    using E = SyncOrderFileSystem::Event;
    switch (e.kind) {
      case E::kClosedWritten:
        if (IsReserved(e.path)) state[e.path] = 1;
        break;
      case E::kSyncedAll:
        ++syncs_of_all;
        for (auto& [path, s] : state)
          if (s == 1) s = 2;
        break;
      case E::kSyncedFile:
        if (state.count(e.path) && state[e.path] == 1) state[e.path] = 2;
        break;
      case E::kRenamed:
        if (!IsReserved(e.path)) break;
        EXPECT_EQ(state[e.path], 2) << e.path << " renamed before its data was synced";
        ++renamed;
        break;
    }
  }
  EXPECT_EQ(renamed, 3 * kFilesPerFolder + 1);
  // One sync serves many copies.
  EXPECT_GE(syncs_of_all, 1);
  EXPECT_LT(syncs_of_all, renamed / 4);
  for (const char* rel : {"f 0.txt", "sub dir/f 39.txt", "ünï/deep/f 7.txt", "sub dir/large.bin"})
    EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs" / rel), ReadFile(fs::path(src_) / rel)) << rel;
}

// A file system whose own sync fails: each copy is synced by itself, and
// only the copy whose data cannot reach the disk fails; its old version
// stays and the others arrive.
TEST_F(DeferredSyncRunTest, FailedSyncFallsBackToEachFileAndFailsOnlyTheBadOne) {
  FaultFileSystem first;
  ASSERT_EQ(0, Run(first));
  const std::string old_copy = ReadFile(fs::path(dest_) / "Docs/sub dir/f 3.txt");
  for (const char* rel : {"sub dir/f 3.txt", "f 5.txt", "ünï/deep/f 9.txt"}) {
    WriteFile(fs::path(src_) / rel, "changed " + std::string(rel));
    SetTime(fs::path(src_) / rel, kMay2020 + 86400 * 30);
  }
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kSyncFileSystem, "", EIO);
  faults.FailOperation(FaultFileSystem::Op::kSyncFile, "f 3.txt", EIO);
  const int state = Run(faults);
  EXPECT_NE(0, state);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/sub dir/f 3.txt"), old_copy);
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/f 5.txt"), "changed f 5.txt");
  EXPECT_EQ(ReadFile(fs::path(dest_) / "Docs/ünï/deep/f 9.txt"), "changed ünï/deep/f 9.txt");
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "f 3.txt")) << log;
  // Nothing of the failed copy is left under a reserved name.
  for (const auto& e : fs::recursive_directory_iterator(dest_))
    EXPECT_FALSE(IsReserved(e.path().string())) << e.path();
}

}  // namespace
}  // namespace sv
