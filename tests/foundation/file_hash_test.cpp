/*
 * Tests for CalcStreamHash and the file-summary calls. The hash tests feed it memory streams, a
 * stream that reports more bytes than it yields, and a real file. They check the hex digests
 * against known values, that hashing starts at the current position, the order of the progress
 * callbacks, and that a short read gives false with an empty digest. The summary test checks only
 * return codes and emptiness, for a file that exists and a path that does not.
 */
#include "foundation/file_hash.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/file_properties.h"
#include "foundation/file_stream.h"
#include "foundation/stream.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Builds the stream from the characters of s, so an empty string gives an empty stream, whose
// digests the table also checks.
TMemoryStream Bytes(const std::string& s) { return TMemoryStream(std::vector<uint8_t>(s.begin(), s.end())); }

TEST(CalcStreamHash, PublishedDigests) {
  // Each case pairs a hash kind and input bytes with the expected lowercase hex digest.
  struct Case { int kind; std::string data; const char* digest; } cases[] = {
      {hkMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {hkSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {hkSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {hkMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {hkSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {hkSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {7, "abc", "900150983cd24fb0d6963f7d28e17f72"},  // unknown kinds are MD5
  };
  for (const Case& c : cases) {
    TMemoryStream s = Bytes(c.data);
    std::string digest;
    // A 2-byte buffer makes "abc" arrive in two reads (2 bytes, then 1), so the digest must not
    // depend on how the input is split into chunks.
    EXPECT_TRUE(CalcStreamHash(c.kind, s, 2, digest));
    EXPECT_EQ(c.digest, digest) << c.kind << " " << c.data;
  }
}

// The digest covers only the bytes from the current position to the end: after seeking past "xx"
// it is the MD5 of "abc", and a second call gives the MD5 of no bytes.
TEST(CalcStreamHash, FromTheCurrentPosition) {
  TMemoryStream s = Bytes("xxabc");
  s.Seek(2, soBeginning);
  std::string digest;
  ASSERT_TRUE(CalcStreamHash(hkMd5, s, 4096, digest));
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", digest);
  ASSERT_TRUE(CalcStreamHash(hkMd5, s, 4096, digest));  // now at the end
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", digest);
}

// Collects every (event, value) pair the hash passes to its callback; Record is a plain function
// that reaches the Events object through the void* context.
struct Events {
  std::vector<std::pair<int, int64_t>> seen;
  static void Record(void* self, int event, int64_t value) {
    static_cast<Events*>(self)->seen.push_back({event, value});
  }
};

TEST(CalcStreamHash, CallbackEvents) {
  TMemoryStream one = Bytes("abcdef");
  Events e;
  std::string digest;
  ASSERT_TRUE(CalcStreamHash(hkSha256, one, 1024, digest, &Events::Record, &e));
  // Read from the expectations: event 0 carries the total size 6, each chunk gives event 3 with
  // its length and then event 2 with the bytes done so far, and event 1 ends with the total; a
  // 1024 buffer takes all 6 bytes in one chunk.
  EXPECT_EQ((std::vector<std::pair<int, int64_t>>{{0, 6}, {3, 6}, {2, 6}, {1, 6}}), e.seen);

  TMemoryStream two = Bytes("abcdef");
  Events f;
  // A 4-byte buffer splits the 6 bytes into chunks of 4 and 2, so events 3 and 2 appear twice,
  // with event 2 going 4 then 6.
  ASSERT_TRUE(CalcStreamHash(hkSha256, two, 4, digest, &Events::Record, &f));
  EXPECT_EQ((std::vector<std::pair<int, int64_t>>{{0, 6}, {3, 4}, {2, 4}, {3, 2}, {2, 6}, {1, 6}}),
            f.seen);
}

// A stream that claims more than it delivers.
class ShortStream : public TStream {
 public:
  // Yields one byte per call from "abc" and 0 after three, while GetSize and Seek from the end
  // report 103, so a reader that expects the claimed size runs out 100 bytes early.
  int64_t Read(void* buffer, int64_t count) override {
    if (pos_ >= 3 || count <= 0) return 0;
    static_cast<char*>(buffer)[0] = "abc"[pos_++];
    return 1;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == soBeginning) pos_ = offset;
    return origin == soEnd ? 103 : pos_;
  }
  int64_t GetSize() override { return 103; }

 private:
  int64_t pos_ = 0;
};

TEST(CalcStreamHash, StreamCutShortGivesNoDigest) {
  ShortStream s;
  std::string digest = "junk";
  // With 103 bytes expected and only 3 delivered, CalcStreamHash returns false and clears the
  // digest rather than leaving "junk" in it.
  EXPECT_FALSE(CalcStreamHash(hkMd5, s, 16, digest));
  EXPECT_EQ("", digest);
}

// The 300000 bytes take five 65536-byte reads, the last one partial (300000 = 4 × 65536 + 37856);
// the same bytes hashed from memory through a 7-byte buffer must give the same 40-digit SHA-1.
TEST(CalcStreamHash, BigFileThroughTheFileStream) {
  test::TempDir dir;
  test::WriteFile(dir / "big", std::string(300000, 'a'));
  TExtFileStream f(dir / "big", fmOpenRead);
  std::string digest;
  ASSERT_TRUE(CalcStreamHash(hkSha1, f, 65536, digest));
  EXPECT_EQ(40u, digest.size());
  TMemoryStream m = Bytes(std::string(300000, 'a'));
  std::string expected;
  ASSERT_TRUE(CalcStreamHash(hkSha1, m, 7, expected));
  EXPECT_EQ(expected, digest);
}

TEST(FileSummary, NonePresentAndWritesSucceed) {
  test::TempDir dir;
  test::WriteFile(dir / "doc", "x");
  TFileSummary summary(2);
  // GetFileSummary succeeds with an empty result on a file that has no summary and returns
  // kStgFileNotFound only when the file is missing; SetFileSummary returns 0 even for a missing
  // path, while CopyFileSummary fails with kStgFileNotFound when its source is missing.
  EXPECT_EQ(0, GetFileSummary(dir / "doc", summary));
  EXPECT_TRUE(summary.empty());
  EXPECT_EQ(kStgFileNotFound, GetFileSummary(dir / "none", summary));
  EXPECT_EQ(0, SetFileSummary(dir / "doc", TFileSummary(1)));
  EXPECT_EQ(0, SetFileSummary(dir / "none", {}));
  EXPECT_EQ(0, CopyFileSummary(dir / "doc", dir / "copy"));
  EXPECT_EQ(kStgFileNotFound, CopyFileSummary(dir / "none", dir / "copy"));
}

}  // namespace
}  // namespace sv
