/*
 * Tests TCopyThread through CopyWorker, whose Execute runs the plain copy and, when asked, the
 * verification, with optional damage to the copy in between. RunCopy starts a worker, waits for it
 * and returns its result word. The tests cover copied data, CRC, ratio, times and progress phases,
 * result words and messages for failures, and file system faults. They also cover cancel and
 * pause, verification, stream sources with short reads, retries when opening for verification, and
 * xattr failures. A last test covers a worker that is abandoned while it hangs.
 */
#include "engine/copy_thread.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "foundation/error_texts.h"
#include "foundation/file_times.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  // Each byte follows from its index alone, so the expected content can be rebuilt for any size.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

// The plain copy, optionally followed by the verification; can damage the
// written file between the two to prove that the verification reads it.
class CopyWorker : public TCopyThread {
 public:
  using TCopyThread::TCopyThread;
  bool verify = false;
  bool damage = false;
  // When set, the destructor raises this flag, so a test can see when the last owner has let go of
  // the worker.
  std::atomic<bool>* destroyed = nullptr;
  ~CopyWorker() override {
    if (destroyed) *destroyed = true;
  }

 protected:
  void Execute() override {
    // Each later step runs only if the steps before it succeeded, and FinishThread always receives
    // the final code.
    int code = CopyFileData();
    if (code == 0 && damage) {
      std::string bytes = test::ReadFile(DestName);
      // Flipping one bit in the middle keeps the size equal, so only a check of the content can
      // find it.
      bytes[bytes.size() / 2] ^= 1;
      test::WriteFile(DestName, bytes);
    }
    if (code == 0 && verify) code = VerifyCopy();
    FinishThread(code);
  }
};

int RunCopy(CopyWorker& w) {
  // WaitFor without a time limit returns only when the worker has ended.
  w.Start();
  w.WaitFor();
  EXPECT_TRUE(w.Done());
  return w.ErrorCode();
}

TEST(CopyThread, CopiesDataCrcTimesAndRatio) {
  test::TempDir dir;
  // The sizes are empty, one byte, exactly one buffer and just over 24 buffers.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{100001}}) {
    SCOPED_TRACE(size);
    std::string src = dir / ("src" + std::to_string(size));
    std::string dst = dir / ("dst" + std::to_string(size));
    test::WriteFile(src, Pattern(size));
    ASSERT_EQ(SetFileWriteTime(src, 130000000000000000ull, false), 0);
    CopyWorker w(src, dst, 4096);
    std::vector<int64_t> counts;
    std::vector<TFileAction> actions;
    w.SetOnProgress([&](TFileAction a, int64_t n, bool) {
      actions.push_back(a);
      counts.push_back(n);
    });
    // SetVerify tells the thread about the verification, while the verify flag makes Execute call
    // VerifyCopy.
    w.SetVerify(true);
    w.verify = true;
    EXPECT_EQ(RunCopy(w), 0) << w.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(dst), Pattern(size));
    std::string data = Pattern(size);
    EXPECT_EQ(w.Crc(), Crc32(0, data.data(), data.size()));
    // A plain copy reports a ratio of exactly 1000.
    EXPECT_EQ(w.Ratio(), 1000);
    EXPECT_EQ(GetFileWriteTime(dst), 130000000000000000ull);
    ASSERT_FALSE(counts.empty());
    // The first report has the copy action and a negative count, the negated source size, marking
    // the start of the phase.
    EXPECT_EQ(counts.front(), -static_cast<int64_t>(size));
    EXPECT_EQ(actions.front(), acCopy);
    // The verification opens its own phase with the plain size.
    auto verify = std::find(actions.begin(), actions.end(), acVerify);
    ASSERT_NE(verify, actions.end());
    // The verify phase opens the same way, with the negated plain size.
    EXPECT_EQ(counts[verify - actions.begin()], -static_cast<int64_t>(size));
  }
}

TEST(CopyThread, FailuresGiveTheirResultWords) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(50000));
  test::WriteFile(dir / "exists", "old");
  struct Case { std::string src, dst; bool overwrite; int word; std::string msg_end; };
  const Case cases[] = {
      {dir / "missing", dir / "d1", false, 0x110E, ""},
      {dir / "src", "", false, 0x1101, ""},
      {dir / "src", dir / "exists", false, 0x1101, "(0x00000050)"},
      {dir / "src", dir / "no/such/folder/d", false, 0x1101, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dst);
    CopyWorker w(c.src, c.dst, 4096);
    w.Overwrite = c.overwrite;
    EXPECT_EQ(RunCopy(w), c.word) << w.SysErrorMsg();
    const std::string& m = w.SysErrorMsg();
    if (!c.msg_end.empty()) {
      // Only cases with an expected ending check the message.
      EXPECT_EQ(m.substr(m.size() - c.msg_end.size()), c.msg_end) << m;
    }
  }
  // The refused copy did not touch the existing file.
  EXPECT_EQ(test::ReadFile(dir / "exists"), "old");
  // With Overwrite a read-only destination is replaced.
  chmod((dir / "exists").c_str(), 0444);
  CopyWorker w(dir / "src", dir / "exists", 4096);
  w.Overwrite = true;
  EXPECT_EQ(RunCopy(w), 0) << w.SysErrorMsg();
  EXPECT_EQ(test::ReadFile(dir / "exists"), Pattern(50000));
}

TEST(CopyThread, DiskFullAndReadErrorsFromTheFileSystem) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(100000));
  struct Case { bool writes; int err; int word; };
  // A full disk on write gives 0x1107, any other write error 0x1105 and a read error 0x1104.
  const Case cases[] = {{true, ENOSPC, 0x1107}, {true, EIO, 0x1105}, {false, EIO, 0x1104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    FaultFileSystem faults;
    if (c.writes) {
      faults.FailWritesAfter(10000, c.err, "dst");
    } else {
      faults.FailReadsAfter(10000, c.err, "src");
    }
    ScopedFileSystem use(faults);
    // A destination left by the previous case is removed first, or the copy would fail with 0x1101
    // instead.
    std::filesystem::remove(dir / "dst");
    CopyWorker w(dir / "src", dir / "dst", 4096);
    EXPECT_EQ(RunCopy(w), c.word) << w.SysErrorMsg();
    EXPECT_FALSE(w.SysErrorMsg().empty());
    // At least one fault must have been injected, so the code came from the injected error.
    EXPECT_GE(faults.FaultsInjected(), 1);
  }
}

TEST(CopyThread, CancelEndsWithUserBreak) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(100000));
  CopyWorker w(dir / "src", dir / "dst", 1000);
  int reports = 0;
  w.SetOnProgress([&](TFileAction, int64_t n, bool) {
    // The cancel comes on the third report with a positive count, that is after the third
    // 1000-byte buffer.
    if (n > 0 && ++reports == 3) w.CancelThread();
  });
  EXPECT_EQ(RunCopy(w), 0x1080);
  EXPECT_EQ(CopyReason(w.ErrorCode()), 128);
  // A user break has severity 0, and its text names the file and the copy operation.
  EXPECT_EQ(CopySeverity(w.ErrorCode()), 0);
  EXPECT_EQ(GetCopyErrorText(w.ErrorCode(), "f.txt"), "Terminated by user: \"f.txt\" (-> Copy)");
  // The partly written destination stays for the caller to judge.
  EXPECT_EQ(std::filesystem::file_size(dir / "dst"), 3000u);
}

TEST(CopyThread, PauseHoldsTheWorkerUntilResumed) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(10000));
  CopyWorker w(dir / "src", dir / "dst", 1000);
  // Pausing before Start holds the worker from the very beginning.
  w.SetPaused(true);
  w.Start();
  // A paused worker cannot finish, however long one waits.
  EXPECT_FALSE(w.WaitFor(std::chrono::milliseconds(100)));
  EXPECT_FALSE(w.Done());
  w.SetPaused(false);
  w.WaitFor();
  EXPECT_EQ(w.ErrorCode(), 0);
  // Once done, pausing is ignored.
  w.SetPaused(true);
  EXPECT_FALSE(w.Paused());
}

TEST(CopyThread, PausedAtTheLastBufferDelaysDone) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(5000));
  CopyWorker w(dir / "src", dir / "dst", 1000);
  w.SetOnProgress([&](TFileAction, int64_t n, bool) {
    // A count of 5000 is the report after the fifth and last 1000-byte buffer, so the pause comes
    // just before the worker would end.
    if (n == 5000) w.SetPaused(true);
  });
  w.Start();
  // Even with all data written, a paused worker is not done.
  EXPECT_FALSE(w.WaitFor(std::chrono::milliseconds(100)));
  w.SetPaused(false);
  w.WaitFor();
  EXPECT_EQ(w.ErrorCode(), 0);
  EXPECT_EQ(test::ReadFile(dir / "dst"), Pattern(5000));
}

TEST(CopyThread, VerificationReadsTheWrittenFile) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(30000));
  CopyWorker w(dir / "src", dir / "dst", 4096);
  w.SetVerify(true);
  w.verify = true;
  w.damage = true;
  // The damaged byte makes the verification fail with 0x110C, which shows that it reads the file
  // on disk.
  EXPECT_EQ(RunCopy(w), 0x110C);
}

// A device stream that hands out at most 333 bytes per read.
class TrickleStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* buffer, int64_t count) override {
    // Asking for more than 333 bytes returns no more than 333, so a caller must loop until it has
    // what it needs.
    return TMemoryStream::Read(buffer, std::min<int64_t>(count, 333));
  }
};

TEST(CopyThread, StreamSourceWithShortReads) {
  test::TempDir dir;
  struct Case { size_t have; int64_t described; int word; };
  // The third case describes 5000 bytes but the stream holds only 100; the early end gives 0x1104,
  // like a read error.
  const Case cases[] = {{0, 0, 0}, {10000, 10000, 0}, {100, 5000, 0x1104}};
  for (const Case& c : cases) {
    std::string data = Pattern(c.have);
    TFileData fd;
    InitFileData(fd);
    fd.FileName = "photo.jpg";
    fd.FileSize = c.described;
    fd.TimeStamps.Valid = true;
    // The copy's write time comes from these time stamps, since there is no source file.
    fd.TimeStamps.LastWriteTime = fd.TimeStamps.LastAccessTime = 130000000000000000ull;
    fd.StreamData.FileStream =
        std::make_shared<TrickleStream>(std::vector<uint8_t>(data.begin(), data.end()));
    // The stream's buffer size is separate from the worker's 4096-byte buffer.
    fd.StreamData.BufferSize = 1024;
    std::string dst = dir / ("dev" + std::to_string(c.have));
    CopyWorker w(fd, dst, 4096);
    // Attribute copying is off because there is no source file to take attributes from.
    w.CopyAttr = false;
    EXPECT_EQ(RunCopy(w), c.word) << w.SysErrorMsg();
    if (c.word == 0) {
      EXPECT_EQ(test::ReadFile(dst), data);
      EXPECT_EQ(GetFileWriteTime(dst), 130000000000000000ull);
    }
  }
}

// Makes the protected open-for-verify method and the message reachable from the test.
class VerifyOpenProbe : public TCopyThread {
 public:
  using TCopyThread::TCopyThread;
  using TCopyThread::OpenDestForVerify;
  using TCopyThread::SysErrorMsg;
};

TEST(CopyThread, VerifyOpenGivesUpAfter26Attempts) {
  test::TempDir dir;
  VerifyOpenProbe p(dir / "src", dir / "dst", 16);
  // With no delay between attempts, the retries run at once.
  p.VerifyDelay = 0;
  // The file never appears, so every attempt fails; the method returns 0x116 without the 0x1000
  // kind bits of the RunCopy results.
  EXPECT_EQ(p.OpenDestForVerify(dir / "never"), 0x116);
  const std::string& m = p.SysErrorMsg();
  // The message ends with the delay between attempts, here 0ms.
  EXPECT_EQ(m.substr(m.size() - 6), " (0ms)") << m;
}

TEST(CopyThread, WarningFromStreamsStopsLaterProperties) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(100));
  if (setxattr((dir / "src").c_str(), "user.note", "x", 1, 0) != 0)
    GTEST_SKIP() << "no user xattrs in " << dir.path();
  ASSERT_EQ(SetFileWriteTime(dir / "src", 130000000000000000ull, false), 0);
  FaultFileSystem faults;
  // Only setting an xattr on the destination fails; data and other calls still work.
  faults.FailOperation(FaultFileSystem::Op::kSetXattr, "dst", EIO);
  ScopedFileSystem use(faults);
  CopyWorker w(dir / "src", dir / "dst", 64);
  w.CopyAltStreams = true;
  // The xattr failure gives 0x1225 rather than a data error.
  EXPECT_EQ(RunCopy(w), 0x1225);
  // The write time was not carried over, so properties after the failed xattr copy were skipped.
  EXPECT_NE(GetFileWriteTime(dir / "dst"), 130000000000000000ull);
}

TEST(CopyThread, AbandonedWorkerEndsOnItsOwn) {
  test::TempDir dir;
  test::WriteFile(dir / "src", Pattern(10000));
  std::atomic<bool> destroyed{false};
  std::mutex m;
  std::condition_variable cv;
  bool hanging = false, release = false;
  auto w = std::make_shared<CopyWorker>(dir / "src", dir / "dst", 1000);
  w->destroyed = &destroyed;
  // A medium that stops answering: the handler blocks until released.
  w->SetOnProgress([&](TFileAction, int64_t n, bool) {
    // The phase start report, with a count of 0 or less, passes, and the handler blocks on the
    // first data report.
    if (n <= 0) return;
    std::unique_lock<std::mutex> lock(m);
    hanging = true;
    cv.notify_all();
    // The worker thread stays here until the test sets release, as it would on a medium that no
    // longer answers.
    cv.wait(lock, [&] { return release; });
  });
  w->Start();
  {
    std::unique_lock<std::mutex> lock(m);
    // The test waits until the worker is surely blocked inside the handler before abandoning it.
    cv.wait(lock, [&] { return hanging; });
  }
  // Abandoning a worker that has not ended returns 0x1111 at once, without waiting for it.
  EXPECT_EQ(TCopyThread::Abandon(w), 0x1111);
  std::weak_ptr<CopyWorker> weak = w;
  w.reset();
  // With the test's own pointer reset, the worker still lives, so something other than the test
  // holds a reference.
  EXPECT_FALSE(destroyed);  // the detached thread still holds it
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  // The worker is given up to 500 times 10 ms to end and be destroyed on its own.
  for (int i = 0; i < 500 && !destroyed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(destroyed);
  // The weak pointer has expired, so no owner of the worker is left.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace sv
