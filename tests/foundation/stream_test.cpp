/*
 * Checks memory stream writing, seeking, reading and copying, including the exceptions for a short
 * exact read and a negative seek.
 */
#include "foundation/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

TEST(MemoryStream, WriteSeekReadAndExactReads) {
  TMemoryStream s;
  s.WriteBuffer("hello world", 11);
  EXPECT_EQ(s.GetSize(), 11);
  s.SetPosition(6);
  char buf[5];
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  // At the end Read returns 0 instead of throwing, while ReadBuffer from position 8 with only 3
  // bytes left throws EReadError.
  EXPECT_EQ(s.Read(buf, 5), 0);
  s.SetPosition(8);
  EXPECT_THROW(s.ReadBuffer(buf, 5), EReadError);
}

TEST(MemoryStream, CopyFromWholeSourceAndSetSize) {
  TMemoryStream src(std::vector<uint8_t>(300000, 0x5A));
  src.SetPosition(1234);
  TMemoryStream dst;
  // A count of 0 copies the whole source from its start, regardless of its position at 1234, and
  // returns all 300000 bytes.
  EXPECT_EQ(dst.CopyFrom(src, 0, 4096), 300000);
  EXPECT_EQ(dst.Bytes(), src.Bytes());
  dst.SetSize(10);
  EXPECT_EQ(dst.GetSize(), 10);
  // Shrinking below the position moves the position back to the new size.
  EXPECT_EQ(dst.GetPosition(), 10);
  EXPECT_THROW(dst.Seek(-1, soBeginning), EStreamError);
}

}  // namespace
}  // namespace sv
