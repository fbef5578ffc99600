/*
 * Tests for TExtFileStream. A parameterised test moves 300,000 bytes in and out by four routes:
 * the Read and Write overloads that return an error code, the TStream virtuals, the raising buffer
 * calls and CopyFrom. It checks the bytes both on disk and after reading them back. Other tests
 * check the open modes, and that open, read and write failures raise EExtFileStreamError carrying
 * a Windows code translated from errno, with faults injected by FaultFileSystem through
 * ScopedFileSystem. The rest covers seeking, truncation and flushing.
 */
#include "foundation/file_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fault_file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

constexpr int64_t kBig = 300000;

// Byte i is (7i + i/251) & 0xFF, so the pattern does not repeat every 256 bytes and data written
// at the wrong offset shows; for example byte 251 is (1757 + 1) & 0xFF = 222.
std::string Pattern(int64_t size) {
  std::string s(static_cast<size_t>(size), '\0');
  for (int64_t i = 0; i < size; ++i) s[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

enum class Path { kCodeReadWrite, kVirtualReadWrite, kBuffers, kCopyFrom };

// Names each instantiation after its Path value; the order of kNames must match the enum.
std::string PathName(const ::testing::TestParamInfo<Path>& info) {
  static const char* const kNames[] = {"CodeReadWrite", "VirtualReadWrite", "Buffers", "CopyFrom"};
  return kNames[static_cast<int>(info.param)];
}

class FileStreamPaths : public ::testing::TestWithParam<Path> {};

// Every way of moving bytes in and out of a TExtFileStream carries the same
// 300,000 bytes intact (more than one buffer, not a multiple of one).
TEST_P(FileStreamPaths, CarriesBigStreamIntact) {
  test::TempDir dir;
  const std::string name = dir / "big.bin";
  const std::string data = Pattern(kBig);
  {
    TExtFileStream out(name, fmCreate);
    switch (GetParam()) {
      case Path::kCodeReadWrite:
        // Writes in pieces of at most 65536 bytes, the last being 300000 − 4 × 65536 = 37856; each
        // call must return 0 and report the whole piece as done.
        for (int64_t pos = 0; pos < kBig;) {
          int64_t done = 0;
          const int64_t chunk = std::min<int64_t>(65536, kBig - pos);
          ASSERT_EQ(0, out.Write(data.data() + pos, chunk, done));
          ASSERT_EQ(chunk, done);
          pos += done;
        }
        break;
      case Path::kVirtualReadWrite:
        // The cast selects the virtual Write that returns a byte count instead of the overload
        // with an out-parameter.
        ASSERT_EQ(kBig, static_cast<TStream&>(out).Write(data.data(), kBig));
        break;
      case Path::kBuffers:
        out.WriteBuffer(data.data(), 100000);
        out.WriteBuffer(data.data() + 100000, kBig - 100000);
        break;
      case Path::kCopyFrom: {
        TMemoryStream src(std::vector<uint8_t>(data.begin(), data.end()));
        // With a count of 0 the whole source is copied, and the 300000-byte total is returned.
        ASSERT_EQ(kBig, out.CopyFrom(src, 0, 4096));
        break;
      }
    }
    EXPECT_EQ(kBig, out.GetSize());
    EXPECT_EQ(0, out.Close());
  }
  EXPECT_EQ(data, test::ReadFile(name));

  // The file is reopened with fmShareDenyNone to read it back.
  TExtFileStream in(name, fmOpenRead | fmShareDenyNone);
  std::string back(static_cast<size_t>(kBig), '\0');
  switch (GetParam()) {
    case Path::kCodeReadWrite: {
      int64_t pos = 0, done = 0;
      // Loops until a read yields nothing or all bytes are in; one more 1-byte read at the end
      // returns 0 with extra set to 0, so reaching the end is no error for this overload.
      do {
        ASSERT_EQ(0, in.Read(back.data() + pos, std::min<int64_t>(65536, kBig - pos), done));
        pos += done;
      } while (done > 0 && pos < kBig);
      EXPECT_EQ(kBig, pos);
      int64_t extra = -1;
      char c;
      EXPECT_EQ(0, in.Read(&c, 1, extra));
      EXPECT_EQ(0, extra);
      break;
    }
    case Path::kVirtualReadWrite: {
      int64_t pos = 0;
      while (pos < kBig) {
        const int64_t n = static_cast<TStream&>(in).Read(back.data() + pos, kBig - pos);
        ASSERT_GT(n, 0);
        pos += n;
      }
      break;
    }
    case Path::kBuffers:
      in.ReadBuffer(back.data(), kBig);
      // ReadBuffer must fill the whole request; one byte past the end raises EReadError.
      EXPECT_THROW(in.ReadBuffer(back.data(), 1), EReadError);
      break;
    case Path::kCopyFrom: {
      TMemoryStream dst;
      dst.CopyFrom(in, 0, 4096);
      back.assign(dst.Bytes().begin(), dst.Bytes().end());
      break;
    }
  }
  EXPECT_EQ(data, back);
}

INSTANTIATE_TEST_SUITE_P(AllPaths, FileStreamPaths,
                         ::testing::Values(Path::kCodeReadWrite, Path::kVirtualReadWrite,
                                           Path::kBuffers, Path::kCopyFrom),
                         PathName);

// Opening a missing file raises EExtFileStreamError with ERROR_FILE_NOT_FOUND and the message
// Cannot open file "path". followed by the system text; creating in a missing folder also gives
// ERROR_FILE_NOT_FOUND, with a message starting Cannot create file.
TEST(FileStream, OpenFailuresCarryWindowsCodeAndMessage) {
  test::TempDir dir;
  try {
    TExtFileStream s(dir / "missing.bin", fmOpenRead);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, e.ErrorCode);
    EXPECT_EQ("Cannot open file \"" + (dir / "missing.bin") + "\". " +
                  SystemErrorText(ERROR_FILE_NOT_FOUND),
              e.Message());
  }
  try {
    TExtFileStream s(dir / "no/such/folder/x.bin", fmCreate);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, e.ErrorCode);
    EXPECT_EQ(0u, e.Message().find("Cannot create file \""));
  }
}

TEST(FileStream, OpenRefusedWithAccessDenied) {
  test::TempDir dir;
  test::WriteFile(dir / "locked.bin", "x");
  FaultFileSystem faults;
  // EACCES from open is reported as ERROR_ACCESS_DENIED.
  faults.FailOpen("locked", EACCES);
  ScopedFileSystem use(faults);
  try {
    TExtFileStream s(dir / "locked.bin", fmOpenRead);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_ACCESS_DENIED, e.ErrorCode);
  }
}

TEST(FileStream, CreateReplacesButCreateNewRefusesExisting) {
  test::TempDir dir;
  test::WriteFile(dir / "f.bin", "old contents");
  { TExtFileStream s(dir / "f.bin", fmCreate); }
  EXPECT_EQ("", test::ReadFile(dir / "f.bin"));
  try {
    TExtFileStream s(dir / "f.bin", fmCreateNew);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_FILE_EXISTS, e.ErrorCode);
  }
}

TEST(FileStream, DiskFullReportsCodeAndBytesStored) {
  test::TempDir dir;
  FaultFileSystem faults;
  // Writes fail with ENOSPC after 1000 bytes: the code-returning Write gives ERROR_DISK_FULL with
  // done at 1000, WriteBuffer raises with the same code, and the count of 2 shows one fault for
  // each stream.
  faults.FailWritesAfter(1000, ENOSPC);
  ScopedFileSystem use(faults);
  const std::string data = Pattern(4096);

  TExtFileStream plain(dir / "a.bin", fmCreate);
  int64_t done = 0;
  EXPECT_EQ(ERROR_DISK_FULL, plain.Write(data.data(), 4096, done));
  EXPECT_EQ(1000, done);

  TExtFileStream raising(dir / "b.bin", fmCreate);
  try {
    raising.WriteBuffer(data.data(), 4096);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_DISK_FULL, e.ErrorCode);
  }
  EXPECT_EQ(2, faults.FaultsInjected());
}

TEST(FileStream, ReadFailureRaisesWithCode) {
  test::TempDir dir;
  test::WriteFile(dir / "r.bin", Pattern(5000));
  FaultFileSystem faults;
  // Reads fail with EIO after 2000 bytes, so a 5000-byte ReadBuffer raises with ERROR_IO_DEVICE.
  faults.FailReadsAfter(2000, EIO);
  ScopedFileSystem use(faults);
  TExtFileStream in(dir / "r.bin", fmOpenRead);
  std::string buf(5000, '\0');
  try {
    in.ReadBuffer(buf.data(), 5000);
    FAIL() << "no exception";
  } catch (const EExtFileStreamError& e) {
    EXPECT_EQ(ERROR_IO_DEVICE, e.ErrorCode);
  }
}

TEST(FileStream, SeekSetSizeAndFlush) {
  test::TempDir dir;
  TExtFileStream s(dir / "s.bin", fmCreate);
  s.WriteBuffer("0123456789", 10);
  EXPECT_EQ(4, s.Seek(4, soBeginning));
  char c = 0;
  s.ReadBuffer(&c, 1);
  EXPECT_EQ('4', c);
  // Reading the byte at offset 4 leaves the position at 5; truncating to 3 pulls the position back
  // to the new end.
  s.SetSize(3);
  EXPECT_EQ(3, s.GetSize());
  EXPECT_EQ(3, s.GetPosition());
  EXPECT_EQ(0, s.FlushToDisk());
  EXPECT_EQ(0, s.Close());
  EXPECT_EQ("012", test::ReadFile(dir / "s.bin"));
}

}  // namespace
}  // namespace sv
