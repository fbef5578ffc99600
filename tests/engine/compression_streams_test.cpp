/*
 * Tests TZCompressionStream and TZDecompressionStream, which use raw deflate (window bits -15), by
 * packing sample data in uneven writes. The packed data is checked for raw format and unpacked
 * both by Python's zlib and by the stream itself, and Python-packed data is read back too. Further
 * tests cover the end block of an empty stream and how a read limit leaves the source position.
 * They also cover truncated and corrupt input, rejected stream operations and seeking in the
 * decompressor. The remaining tests cover short writes reported as a full disk, and the Crc32,
 * CompressionRate and ZLibLevel helpers.
 */
#include "engine/compression_streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/write_file_stream_error.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// The output depends only on size and seed, so every run builds the same bytes.
std::vector<uint8_t> SampleData(size_t size, unsigned seed) {
  // Text-like data: compressible but not trivial.
  std::mt19937 rng(seed);
  const char* words[] = {"backup ", "file ", "folder ", "zip ", "data ", "copy\n", "0123 "};
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const char* w = words[rng() % 7];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    // About one word in eleven is followed by a random byte, so the data is not only the seven
    // words.
    if (rng() % 11 == 0) out.push_back(static_cast<uint8_t>(rng()));
  }
  // The last word may overshoot, so the vector is cut back to the exact size asked for.
  out.resize(size);
  return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& plain, TZCompressionLevel level) {
  TMemoryStream dest;
  // Negative window bits -15 ask for raw deflate data with no zlib header or trailer.
  TZCompressionStream z(dest, level, -15);
  // Uneven writes exercise the buffer handling.
  size_t pos = 0, step = 1;
  while (pos < plain.size()) {
    size_t n = std::min(step, plain.size() - pos);
    z.Write(plain.data() + pos, static_cast<int64_t>(n));
    pos += n;
    // Write sizes grow 1, 10, 37, 118, 361 and so on, so they fall on every side of the stream's
    // internal buffer size.
    step = step * 3 + 7;
  }
  // Finish flushes what the stream still holds and ends the deflate data; without it the returned
  // bytes would be incomplete.
  z.Finish();
  return dest.Bytes();
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed) {
  TMemoryStream src(packed);
  // A limit of 0 reads the source with no byte limit, until the deflate data ends.
  TZDecompressionStream z(src, 0, -15);
  std::vector<uint8_t> out;
  uint8_t buf[7000];
  int64_t n;
  while ((n = z.Read(buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

// Runs Debian's python3 zlib over a file: mode "inflate" or "deflate".
std::vector<uint8_t> PythonZlib(const std::string& mode, const std::vector<uint8_t>& in) {
  test::TempDir dir;
  test::WriteFile(dir / "in", std::string(in.begin(), in.end()));
  // Both modes use window bits -15, so Python reads and writes the same raw format as the streams.
  std::string code = mode == "inflate"
                         ? "zlib.decompress(d, -15)"
                         : "(lambda c: c.compress(d) + c.flush())(zlib.compressobj(6, zlib.DEFLATED, -15))";
  // The file paths are passed in single quotes as sys.argv[1] and sys.argv[2], so the Python code
  // itself holds no path.
  std::string cmd = "/usr/bin/python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); "
                    "open(sys.argv[2],'wb').write(" + code + ")\" '" + (dir / "in") + "' '" +
                    (dir / "out") + "'";
  // A nonzero exit status fails the test, but the output file is still read.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string out = test::ReadFile(dir.path() / "out");
  return std::vector<uint8_t>(out.begin(), out.end());
}

TEST(CompressionStreams, RoundTripsAgainstPythonZlibAtEveryLevel) {
  struct Case { TZCompressionLevel level; size_t size; };
  // The cases include stored blocks (zcNone), a single byte, an empty input and exactly 65536
  // bytes.
  const Case cases[] = {{zcNone, 70000}, {zcFastest, 300000}, {zcDefault, 300000},
                        {zcMax, 1}, {zcDefault, 0}, {zcDefault, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " size " << c.size);
    // The size is used as the seed, so each case has different data.
    std::vector<uint8_t> plain = SampleData(c.size, static_cast<unsigned>(c.size));
    std::vector<uint8_t> packed = Deflate(plain, c.level);
    // Raw deflate: no zlib header (0x78 ..) at the start.
    if (packed.size() >= 2) {
      // A zlib header would start with 0x78 and read, as a big-endian 16-bit number, as a multiple
      // of 31.
      EXPECT_FALSE(packed[0] == 0x78 && (packed[0] * 256 + packed[1]) % 31 == 0);
    }
    EXPECT_EQ(PythonZlib("inflate", packed), plain);
    EXPECT_EQ(Inflate(packed), plain);
  }
  std::vector<uint8_t> plain = SampleData(200000, 5);
  // The reverse direction: data packed by Python must come back the same through
  // TZDecompressionStream.
  EXPECT_EQ(Inflate(PythonZlib("deflate", plain)), plain);
}

TEST(CompressionStreams, EmptyStreamStillWritesEndBlock) {
  TMemoryStream dest;
  { TZCompressionStream z(dest, zcDefault, -15); }
  // The stream is destroyed without Write or Finish, and the destructor alone must write these two
  // closing bytes.
  EXPECT_EQ(dest.Bytes(), (std::vector<uint8_t>{0x03, 0x00}));
}

TEST(CompressionStreams, LimitLeavesSourceOnTrailer) {
  std::vector<uint8_t> plain = SampleData(100000, 9);
  std::vector<uint8_t> packed = Deflate(plain, zcDefault);
  // The packed data is framed by a three-byte header and an eight-byte trailer, as inside a
  // container file.
  std::vector<uint8_t> file = {'H', 'D', 'R'};
  file.insert(file.end(), packed.begin(), packed.end());
  const uint8_t trailer[] = {'T', 'R', 'L', 'R', 1, 2, 3, 4};
  file.insert(file.end(), trailer, trailer + 8);
  TMemoryStream src(file);
  src.SetPosition(3);
  // The limit equals the packed size, so the stream may read only the deflate data and not the
  // trailer.
  TZDecompressionStream z(src, static_cast<int64_t>(packed.size()), -15);
  std::vector<uint8_t> out(plain.size() + 10);
  int64_t got = 0, n;
  while ((n = z.Read(out.data() + got, 4096)) > 0) got += n;
  EXPECT_EQ(got, static_cast<int64_t>(plain.size()));
  // After the data ends, the source must stand right at the trailer so a caller can go on reading
  // it.
  EXPECT_EQ(src.GetPosition(), 3 + static_cast<int64_t>(packed.size()));
  // Even without a limit the source is put back right behind the data.
  src.SetPosition(3);
  // Without a limit the stream may read ahead into the trailer; the check below shows it still
  // puts the source back behind the data.
  TZDecompressionStream unlimited(src, 0, -15);
  while (unlimited.Read(out.data(), 50000) > 0) {
  }
  EXPECT_EQ(src.GetPosition(), 3 + static_cast<int64_t>(packed.size()));
}

TEST(CompressionStreams, TruncatedDataEndsEarlyWithoutError) {
  std::vector<uint8_t> plain = SampleData(300000, 3);
  std::vector<uint8_t> packed = Deflate(plain, zcDefault);
  // Cutting the data in half removes the end block, so the stream never sees a proper end.
  packed.resize(packed.size() / 2);
  std::vector<uint8_t> out = Inflate(packed);
  EXPECT_LT(out.size(), plain.size());
  // Everything that is returned is still a correct prefix of the original.
  EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
}

TEST(CompressionStreams, CorruptDataRaisesWithZlibMessage) {
  // A stored block whose length complement is wrong, a distance that points
  // before the start of the output, a reserved block type.
  struct Case { std::vector<uint8_t> data; const char* message; };
  const Case cases[] = {
      {{0x00, 0x05, 0x00, 0x00, 0x00, 'a'}, "invalid stored block lengths"},
      {{0xcb, 0xc0, 0x2e, 0x0c, 0x00}, "invalid distance too far back"},
      {{0xff, 0xff, 0xff, 0xff}, "invalid block type"}};
  for (const Case& c : cases) {
    // An exception of any other type leaves the loop uncaught and fails the test.
    try {
      Inflate(c.data);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EZDecompressionError& e) {
      // The message of the exception is zlib's own text.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(CompressionStreams, InvalidOperationsRaise) {
  TMemoryStream dest;
  TZCompressionStream c(dest, zcDefault, -15);
  char b[4];
  // A compression stream only goes forward: seeking back and reading are both refused.
  EXPECT_THROW(c.Seek(0, soBeginning), EZCompressionError);
  EXPECT_THROW(c.Read(b, 4), EZCompressionError);
  c.Write("abcd", 4);
  // A seek of 0 from the current position is allowed and gives the count of uncompressed bytes
  // written so far.
  EXPECT_EQ(c.Seek(0, soCurrent), 4);
  try {
    c.Seek(0, soBeginning);
  } catch (const EZCompressionError& e) {
    EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
  }
  // Finish is called after the failed operations, so a refused call leaves the stream usable.
  c.Finish();
  TMemoryStream src(dest.Bytes());
  TZDecompressionStream d(src, 0, -15);
  EXPECT_THROW(d.Write(b, 4), EZDecompressionError);
  // A relative seek to before the start is refused, though an absolute seek to 0 works in the next
  // test.
  EXPECT_THROW(d.Seek(-1, soCurrent), EZDecompressionError);
}

TEST(CompressionStreams, DecompressionSeeksRestartAndFindSize) {
  std::vector<uint8_t> plain = SampleData(50000, 4);
  TMemoryStream src(Deflate(plain, zcMax));
  TZDecompressionStream d(src, 0, -15);
  // Seeking to the end decompresses the whole stream and returns its plain size.
  EXPECT_EQ(d.Seek(0, soEnd), 50000);
  // Going back to the beginning restarts decompression from the start of the source.
  EXPECT_EQ(d.Seek(0, soBeginning), 0);
  EXPECT_EQ(d.Seek(20000, soBeginning), 20000);
  uint8_t b[10];
  ASSERT_EQ(d.Read(b, 10), 10);
  // The forward seek skips by decompressing, so the bytes read match the plain data at offset
  // 20000.
  EXPECT_TRUE(std::equal(b, b + 10, plain.begin() + 20000));
  EXPECT_EQ(d.GetSize(), 50000);
  EXPECT_EQ(d.GetPosition(), 20010);
}

// A destination that takes only so many bytes, as a full disk would.
class ShortStream : public TMemoryStream {
 public:
  explicit ShortStream(int64_t room) : room_(room) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // Writes beyond the remaining room are cut short, and once the room is used up every write
    // returns 0.
    int64_t n = std::min(count, room_);
    room_ -= n;
    // The base Write is skipped when nothing fits.
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

 private:
  int64_t room_;
};

TEST(CompressionStreams, ShortWriteWhileFinishingIsAFullDisk) {
  // 1000 stored bytes need more than 100 bytes of output, so the shortfall must come to light at
  // the latest in Finish.
  ShortStream dest(100);
  TZCompressionStream z(dest, zcNone, -15);
  std::vector<uint8_t> plain = SampleData(1000, 1);
  z.Write(plain.data(), 1000);
  try {
    z.Finish();
    ADD_FAILURE() << "no exception";
  } catch (const EWriteFileStreamError& e) {
    // The error carries code 112, and its message shows it as eight hex digits, 0x70 being 112.
    EXPECT_EQ(e.ErrorCode, 112);
    EXPECT_NE(std::string(e.what()).find("(0x00000070)"), std::string::npos) << e.what();
  }
}

TEST(CompressionStreams, Crc32MatchesZlibAndRates) {
  std::vector<uint8_t> plain = SampleData(10000, 2);
  EXPECT_EQ(Crc32(0, plain.data(), plain.size()),
            crc32(0, plain.data(), static_cast<uInt>(plain.size())));
  // Nine ASCII digits give the standard CRC-32 check value.
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
  TMemoryStream dest;
  TZCompressionStream z(dest, zcDefault, -15);
  // Before any data is written the rate is 0 and not a division by zero.
  EXPECT_EQ(z.CompressionRate(), 0.0f);
  z.Write(plain.data(), static_cast<int64_t>(plain.size()));
  z.Finish();
  // The repeated words of the sample data compress well enough for the rate to pass 50.
  EXPECT_GT(z.CompressionRate(), 50.0f);
  EXPECT_EQ(ZLibLevel(zcNone), 0);
  EXPECT_EQ(ZLibLevel(zcFastest), 1);
  // zcDefault maps to -1, zlib's own default level, rather than to a fixed level.
  EXPECT_EQ(ZLibLevel(zcDefault), -1);
  EXPECT_EQ(ZLibLevel(zcMax), 9);
}

}  // namespace
}  // namespace sv
