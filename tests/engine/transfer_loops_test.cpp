/*
 * Drives the protected stream loops of TCopyThread directly in the test thread through a subclass
 * that re-exports them, and runs TCopyStreamThread as a real thread. Each case checks the returned
 * code, the running CRC against Crc32 over the same data, the progress reports, and where the
 * input stream is left. Results are 0 on success and distinct codes otherwise: 0x104 for a read
 * error, 0x105 and 0x107 for write failures, and 0x115 and 0x11E for compare mismatches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/copy_stream_thread.h"
#include "engine/copy_thread.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

#include <errno.h>

namespace sv {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> v(size);
  // The i / 100 term shifts the i * 7 cycle every 100 bytes, so the data does not repeat every 256
  // bytes.
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>((i * 7 + i / 100) & 0xFF);
  return v;
}

// Opens the protected loops of the worker to the tests; they run in the
// test's thread.
class LoopProbe : public TCopyThread {
 public:
  explicit LoopProbe(int buf) : TCopyThread("src", "dst", buf) {}
  using TCopyThread::CompareStreams;
  using TCopyThread::CopyStreamData;
  using TCopyThread::DeflateStream;
  using TCopyThread::FinishThread;
  using TCopyThread::InflateGzData;
  using TCopyThread::InflateStream;
  // Sets the totals that FinishThread derives Ratio from, without running a copy.
  void SetTotals(bool compress, int64_t u, int64_t c) {
    FCompress = compress;
    UTotal = u;
    CTotal = c;
  }
  int64_t Plain() const { return UTotal; }
};

TEST(TransferLoops, CompareStreamsTable) {
  struct Case { std::vector<uint8_t> a, b; int result; };
  // other differs only in the last bit of its last byte, so with 1000-byte buffers the mismatch
  // shows up only in the tenth and final block.
  std::vector<uint8_t> big = Pattern(10000), other = big;
  other[9999] ^= 1;
  const Case cases[] = {
      {{}, {}, 0},
      {Pattern(10), Pattern(11), 0x115},
      {big, big, 0},
      {big, other, 0x11E},
  };
  for (const Case& c : cases) {
    LoopProbe p(1000);
    TMemoryStream a(c.a), b(c.b);
    a.SetPosition(static_cast<int64_t>(c.a.size()) / 2);  // rewound by the routine
    EXPECT_EQ(p.CompareStreams(a, b, false), c.result) << c.a.size() << " " << c.b.size();
  }
}

TEST(TransferLoops, CopyWithoutDestinationOnlyComputesCrc) {
  LoopProbe p(300);
  std::vector<uint8_t> data = Pattern(1000);
  TMemoryStream src(data);
  std::vector<TFileAction> actions;
  p.SetOnProgress([&](TFileAction a, int64_t, bool) { actions.push_back(a); });
  // With no destination the loop only reads and computes the CRC. 1000 bytes in 300-byte buffers
  // take four reads (300, 300, 300, 100), hence four acPrepare reports.
  EXPECT_EQ(p.CopyStreamData(&src, nullptr, true, 1000), 0);
  EXPECT_EQ(actions, std::vector<TFileAction>(4, acPrepare));
  EXPECT_EQ(p.Crc(), Crc32(0, data.data(), data.size()));
  // A source shorter than the length asked for is a read error.
  TMemoryStream short_src(Pattern(10));
  TMemoryStream dst;
  EXPECT_EQ(p.CopyStreamData(&short_src, &dst, false, 20), 0x104);
}

TEST(TransferLoops, DeflateThenInflateAGzipLikeMember) {
  std::vector<uint8_t> data = Pattern(200000);
  LoopProbe in(4096);
  TMemoryStream src(data), packed;
  // A 4-byte head and an 8-byte trailer around the deflate data imitate a gzip member. Inflating
  // from offset 4 must stop where the deflate data ends, leaving the position at size − 8.
  packed.WriteBuffer("HEAD", 4);
  ASSERT_EQ(in.DeflateStream(&src, packed, false), 0);
  uint32_t crc = in.Crc();
  EXPECT_EQ(crc, Crc32(0, data.data(), data.size()));
  packed.WriteBuffer("TRAILER!", 8);

  LoopProbe out(4096);
  TMemoryStream plain;
  packed.SetPosition(4);
  ASSERT_EQ(out.InflateGzData(packed, &plain, false), 0);
  EXPECT_EQ(plain.Bytes(), data);
  EXPECT_EQ(out.Crc(), crc);
  EXPECT_EQ(packed.GetPosition(), packed.GetSize() - 8);

  // Deflate data cut in the middle yields fewer bytes and no error.
  std::vector<uint8_t> cut(packed.Bytes().begin() + 4, packed.Bytes().begin() + 4 + 500);
  TMemoryStream cut_src(cut);
  LoopProbe partial(4096);
  EXPECT_EQ(partial.InflateStream(cut_src, nullptr, false, static_cast<int64_t>(cut.size())), 0);
  // Plain() reads UTotal, the count of inflated bytes, which falls short of the full 200000.
  EXPECT_LT(partial.Plain(), 200000);

  // Corrupt data is a read error.
  TMemoryStream bad(std::vector<uint8_t>{0xff, 0xff, 0xff});
  LoopProbe corrupt(4096);
  EXPECT_EQ(corrupt.InflateStream(bad, nullptr, false, 3), 0x104);
}

TEST(TransferLoops, DeflateIntoAFullDisk) {
  test::TempDir dir;
  struct Case { uint64_t room; int err; int result; };
  // The disk fills during the loop, while finishing, or takes nothing.
  const Case cases[] = {{70000, ENOSPC, 0x107}, {290000, ENOSPC, 0x107}, {0, EIO, 0x105}};
  for (const Case& c : cases) {
    FaultFileSystem faults;
    faults.FailWritesAfter(c.room, c.err, "packed");
    ScopedFileSystem use(faults);
    // Incompressible: the deflate output is as large as the input.
    std::vector<uint8_t> data(300000);
    uint32_t x = 12345;
    // One byte per LCG step, taken from the top byte, keeps deflate from shrinking the data.
    for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    TMemoryStream src(data);
    TWriteFileStream dest(dir / "packed", true);
    LoopProbe p(65536);
    EXPECT_EQ(p.DeflateStream(&src, dest, false), c.result) << c.room;
  }
}

TEST(TransferLoops, RatioInPerMille) {
  struct Case { bool compress; int64_t u, c; int ratio; };
  // Ratio is c × 1000 / u, rounded with halves going to even: 3000 / 2000 = 1.5 gives 2, 1000 /
  // 2000 = 0.5 gives 0. u = 0 gives 1000, and so does not compressing.
  const Case cases[] = {{true, 1000, 333, 333}, {true, 0, 0, 1000}, {false, 1000, 333, 1000},
                        {true, 2000, 1, 0}, {true, 2000, 3, 2}};
  for (const Case& c : cases) {
    LoopProbe p(16);
    p.SetTotals(c.compress, c.u, c.c);
    p.FinishThread(0);
    EXPECT_EQ(p.Ratio(), c.ratio) << c.u << " " << c.c;
    EXPECT_EQ(p.ErrorCode(), 0);
  }
}

TEST(TransferLoops, StreamCopyThread) {
  struct Case { size_t have; int64_t length; int error; };
  // A length below the source size copies only that prefix; 5000 asked from 100 bytes ends in
  // 0x1004, and the output checks are skipped.
  const Case cases[] = {{0, 0, 0}, {100000, 100000, 0}, {100000, 5000, 0}, {100, 5000, 0x1004}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data = Pattern(c.have);
    TMemoryStream src(data), dst;
    TCopyStreamThread t(src, dst, c.length, true, 4096);
    int64_t last = -1;
    t.SetOnProgress([&](TFileAction a, int64_t n, bool limit) {
      EXPECT_EQ(a, acCopy);
      EXPECT_TRUE(limit);
      last = n;
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.ErrorCode(), c.error) << c.length;
    if (c.error == 0) {
      EXPECT_EQ(dst.GetSize(), c.length);
      EXPECT_TRUE(std::equal(dst.Bytes().begin(), dst.Bytes().end(), data.begin()));
      // With 4096-byte buffers the last report equals the whole length (100000, not 100000 %
      // 4096), so reports carry a running total.
      EXPECT_EQ(last, c.length);
    }
  }
}

}  // namespace
}  // namespace sv
