#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/copy_dispatcher.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7 + seed) & 0xFF);
  return s;
}

// "src" + a letter for the index (few files).
std::string Indexed(const std::string& base, size_t i) { return base + static_cast<char>('a' + i); }

// Waits for the workers in order, as the backup run closes its copies.
void RunAll(std::vector<std::unique_ptr<TWinCopyThread>>& workers, TWorkerPool& pool) {
  for (auto& w : workers) w->Start(&pool);
  for (auto& w : workers) w->WaitFor();
}

TEST(WorkerPool, ThreadsAreReusedFromJobToJob) {
  TWorkerPool pool;
  for (int i = 0; i < 20; ++i) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    pool.Submit([&](TTransferBuffer&) {
      std::lock_guard<std::mutex> lock(m);
      done = true;
      cv.notify_all();
    });
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return done; });
    }
    // The thread that ran the job is back among the idle ones before the
    // next job comes (on a busy machine that may take a while).
    while (pool.IdleCount() < pool.ThreadCount())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One job at a time never needs a second thread.
  EXPECT_EQ(pool.ThreadCount(), 1);
}

TEST(WorkerPool, JobsInFlightAtOnceGetThreadsOfTheirOwn) {
  TWorkerPool pool;
  std::mutex m;
  std::condition_variable cv;
  int waiting = 0;
  bool release = false;
  for (int i = 0; i < 4; ++i) {
    pool.Submit([&](TTransferBuffer&) {
      std::unique_lock<std::mutex> lock(m);
      ++waiting;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    });
  }
  {
    // All four run at once: none waits behind another.
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return waiting == 4; });
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(pool.ThreadCount(), 4);
  // The jobs use the mutex and condition above: they end before those go
  // (a pool leaves a thread that is still in a job to end by itself).
  while (pool.IdleCount() < pool.ThreadCount()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// With a limit, jobs beyond it wait and start in the order they came; a job
// that was given up no longer holds a place, so the ones behind it run.
TEST(WorkerPool, JobsBeyondTheLimitWaitTheirTurnInOrder) {
  TWorkerPool pool;
  pool.SetMaxThreads(2);
  std::mutex m;
  std::condition_variable cv;
  std::vector<int> started;
  int released = 0;  // jobs [0, released) may end
  const int kJobs = 6;
  for (int i = 0; i < kJobs; ++i) {
    pool.Submit([&, i](TTransferBuffer&) {
      std::unique_lock<std::mutex> lock(m);
      started.push_back(i);
      cv.notify_all();
      cv.wait(lock, [&] { return i < released; });
    });
  }
  const auto wait_started = [&](size_t n) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return started.size() >= n; });
  };
  ASSERT_TRUE(wait_started(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> lock(m);
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(pool.ThreadCount(), 2);
  // Job 0 hangs and is given up: job 2 gets a thread of its own.
  pool.GaveUpJob();
  ASSERT_TRUE(wait_started(3));
  EXPECT_EQ(pool.ThreadCount(), 3);
  {
    std::lock_guard<std::mutex> lock(m);
    released = kJobs;
  }
  cv.notify_all();
  ASSERT_TRUE(wait_started(kJobs));
  {
    // (Jobs taken at once by several threads may note their start in
    // either order.)
    std::lock_guard<std::mutex> lock(m);
    std::sort(started.begin() + 3, started.end());
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  }
  EXPECT_LE(pool.ThreadCount(), 3);
  while (pool.IdleCount() < pool.ThreadCount()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Copies of many sizes through one pool, several at once, with the sizes
// mixed so that a buffer sized for a small file meets a large one next.
TEST(WorkerPool, PooledCopiesOfMixedSizesAreExact) {
  test::TempDir dir;
  const size_t sizes[] = {0, 1, 65536, 3 * 1024 * 1024 + 17, 100, 65537, 5000, 2 * 1024 * 1024};
  std::vector<std::string> data;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    data.push_back(Pattern(sizes[i], static_cast<unsigned>(i)));
    test::WriteFile(dir / Indexed("src", i), data.back());
  }
  struct Case { const char* name; TCopyOptions options; };
  const Case cases[] = {
      {"plain", 0},
      {"verified", CopyOptions({coVerify})},
  };
  TWorkerPool pool;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TWinCopyThread>> workers;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const std::string dst = dir / Indexed(c.name, i);
      workers.push_back(std::make_unique<TWinCopyThread>(dir / Indexed("src", i), dst, nullptr,
                                                         c.options, 1 << 20));
      // The hint is what the scan saw; the files do not keep to it.
      workers.back()->SetSizeHint(static_cast<int64_t>(sizes[(i + 3) % std::size(sizes)]));
    }
    RunAll(workers, pool);
    for (size_t i = 0; i < std::size(sizes); ++i) {
      EXPECT_EQ(workers[i]->ErrorCode(), 0) << i << " " << workers[i]->SysErrorMsg();
      EXPECT_EQ(test::ReadFile(dir / Indexed(c.name, i)), data[i]) << i;
    }
  }
  EXPECT_LE(pool.ThreadCount(), static_cast<int>(2 * std::size(sizes)));
}

// A file system that cannot copy in the kernel (the fault wrapper) gets the
// same copy and the same full-disk result from the read and write loop.
TEST(WorkerPool, PlainCopyFallsBackToReadAndWrite) {
  test::TempDir dir;
  const std::string data = Pattern(300000, 9);
  test::WriteFile(dir / "src", data);
  TWorkerPool pool;
  {
    FaultFileSystem faults;
    ScopedFileSystem use(faults);
    TWinCopyThread w(dir / "src", dir / "dst", nullptr, 0, 65536);
    w.Start(&pool);
    w.WaitFor();
    EXPECT_EQ(w.ErrorCode(), 0) << w.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(dir / "dst"), data);
  }
  {
    FaultFileSystem faults;
    faults.FailWritesAfter(100000, ENOSPC, "full");
    ScopedFileSystem use(faults);
    TWinCopyThread w(dir / "src", dir / "full", nullptr, 0, 65536);
    w.Start(&pool);
    w.WaitFor();
    EXPECT_EQ(w.ErrorCode(), 0x1107) << w.SysErrorMsg();
  }
}

TEST(WorkerPool, CancelAndGiveUpAPooledWorker) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(100000, 1));
  TWorkerPool pool;
  // Cancelled between two rounds of the in-kernel copy.
  TWinCopyThread w(dir / "src", dir / "dst", nullptr, 0, 1000);
  int reports = 0;
  w.SetOnProgress([&](TFileAction, int64_t n, bool) {
    if (n > 0 && ++reports == 3) w.CancelThread();
  });
  w.Start(&pool);
  w.WaitFor();
  EXPECT_EQ(w.ErrorCode(), 0x1080);
  EXPECT_EQ(std::filesystem::file_size(dir / "dst"), 3000u);

  // A worker that hangs is given up; the pool goes on with another thread.
  std::mutex m;
  std::condition_variable cv;
  bool hanging = false, release = false;
  auto hung = std::make_shared<TWinCopyThread>(dir / "src", dir / "hung", nullptr, 0, 1000);
  hung->SetOnProgress([&](TFileAction, int64_t n, bool) {
    if (n <= 0) return;
    std::unique_lock<std::mutex> lock(m);
    hanging = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  hung->Start(&pool);
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return hanging; });
  }
  EXPECT_EQ(TCopyThread::Abandon(hung), 0x1111);
  std::weak_ptr<TWinCopyThread> weak = hung;
  hung.reset();
  TWinCopyThread next(dir / "src", dir / "next", nullptr, 0, 65536);
  next.Start(&pool);
  next.WaitFor();
  EXPECT_EQ(next.ErrorCode(), 0);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  for (int i = 0; i < 500 && !weak.expired(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace sv
