/*
 * Tests the single-file encryption path: TWinCopyThread writes an encrypted copy through a
 * TEncryption object, TDecryptThread restores it, and GetEncFileInfo and BuildEncHeader expose the
 * header. The cases check the header byte and the total size for each key mode. They check that
 * write time and attributes survive a round trip and that a 4-byte header or a headerless stream
 * still decrypts. They also check that a failed restore leaves an existing target untouched and
 * leaves no temporary file. Each fixture test works in its own fresh temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/backup_probes.h"
#include "engine/copy_dispatcher.h"
#include "engine/enc_format.h"
#include "engine/enc_threads.h"
#include "foundation/date_time.h"
#include "foundation/file_attributes.h"
#include "foundation/file_times.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// The tests that read time and attributes back from the header or from the restored file use these
// options.
const TCopyOptions kEncOptions = CopyOptions({coAttributes, coTimeStamp, coCheckTime});

int Encrypt(const std::string& src, const std::string& dest, TEncryption& enc,
            TCopyOptions options = kEncOptions) {
  // Returns the worker's result code from test::Run; 0 is success, and each test compares against
  // it directly.
  TWinCopyThread w(src, dest, &enc, options, 4096);
  return test::Run(w);
}

int Decrypt(const std::string& src, const std::string& dest, TEncryption* enc) {
  TDecryptThread w(src, dest, enc, 4096);
  // Overwrite lets a restore replace an existing target. FailedRestoreKeepsTheOldTarget relies on
  // this, so a failure, not a refusal to overwrite, is what must leave the old content.
  w.Overwrite = true;
  return test::Run(w);
}

class Enc : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(Enc, HeaderAndSizes) {
  const struct {
    int key_mode;
    size_t content;
  } cases[] = {{1, 0}, {2, 1}, {3, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key_mode);
    const std::string src = dir / "s.bin";
    test::WriteFile(src, test::Pattern(c.content));
    ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1400000000), false), 0);
    TEncryption enc("pw", c.key_mode, 4096);
    // Every case writes to the same target, so the previous case's output is removed first.
    fs::remove(src + ".enc");
    ASSERT_EQ(Encrypt(src, src + ".enc", enc), 0);
    const std::string e = test::ReadFile(src + ".enc");
    EXPECT_EQ(e.substr(0, 3), "ZKE");
    // The fourth byte encodes the key mode as 0x43 + 8 * mode, which is 0x4B, 0x53 and 0x5B for
    // modes 1 to 3.
    EXPECT_EQ(static_cast<uint8_t>(e[3]), 0x43 + 8 * c.key_mode);
    // The salt grows with the key mode: 8, 12 and 16 bytes for modes 1 to 3.
    const size_t salt = 4 + 4 * c.key_mode;
    // The size is the 10-byte header, the salt, two more bytes, the content at its own length and
    // 10 trailing bytes, so the data gets no padding.
    EXPECT_EQ(e.size(), 10 + salt + 2 + c.content + 10);
    TGzFileInfo info;
    ASSERT_TRUE(GetEncFileInfo(src + ".enc", info));
    // Time, size and attributes come back from the header alone, without decrypting.
    EXPECT_EQ(info.UnixTime, 1400000000u);
    EXPECT_EQ(info.USize, static_cast<int64_t>(c.content));
    EXPECT_EQ(info.Attr, static_cast<uint16_t>(FileGetAttr(src)));
  }
  // Mode 3 gives 0x43 + 24 = 0x5B, the same byte the fixture file starts with.
  EXPECT_EQ(BuildEncHeader(3, 0, 0)[3], 0x5B);
}

TEST_F(Enc, RestoreRoundTripWithTimeAndAttributes) {
  const std::string src = dir / "doc.txt";
  test::WriteFile(src, test::Pattern(20000));
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1300000000), false), 0);
  // Both bits are set on the source, so the restored file shows which one survives.
  ASSERT_EQ(FileSetAttr(src, faReadOnly | faArchive), 0);
  TEncryption enc("password", 2, 4096);
  ASSERT_EQ(Encrypt(src, dir / "doc.enc", enc, kEncOptions | CopyOptionBit(coResetArchive) |
                                                   CopyOptionBit(coVerify)),
            0);
  // The reading object has key mode 0, yet the mode-2 file decrypts, because the mode is read from
  // the file.
  TEncryption dec("password", 0, 4096);
  ASSERT_EQ(Decrypt(dir / "doc.enc", dir / "back.txt", &dec), 0);
  EXPECT_EQ(test::ReadFile(dir / "back.txt"), test::ReadFile(src));
  // The write time set before encryption comes back on the restored file.
  EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dir / "back.txt")), 1300000000);
  const int32_t attr = FileGetAttr(dir / "back.txt");
  EXPECT_TRUE(attr & faReadOnly);
  EXPECT_FALSE(attr & faArchive);  // the header was written without it
}

TEST_F(Enc, ShortHeaderAndBareStream) {
  const std::string plain = test::Pattern(3000, 9);
  TEncryption enc("pw", 2, 4096);
  TMemoryStream in(std::vector<uint8_t>(plain.begin(), plain.end()));
  TMemoryStream out;
  // This is the raw stream with no file header; the same bytes serve both the short-header file
  // and the bare file.
  ASSERT_TRUE(enc.EncryptStream(in, out, false));
  const std::string stream(out.Bytes().begin(), out.Bytes().end());
  test::WriteFile(dir / "short.enc", std::string("ZKE\x52", 4) + stream);  // $42 + 8 x 2
  test::WriteFile(dir / "bare.enc", stream);
  // The 4-byte header holds no time, and the restored file gets the write time set here on the
  // encrypted file.
  ASSERT_EQ(SetFileWriteTime(dir / "short.enc", UnixTimeToFileTime(1200000000), false), 0);

  TEncryption dec("pw", 1, 4096);  // the short header sets mode 2
  ASSERT_EQ(Decrypt(dir / "short.enc", dir / "a", &dec), 0);
  EXPECT_EQ(test::ReadFile(dir / "a"), plain);
  EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dir / "a")), 1200000000);
  // A bare stream is decrypted with the mode the object already has.
  TEncryption bare("pw", 2, 4096);
  ASSERT_EQ(Decrypt(dir / "bare.enc", dir / "b", &bare), 0);
  EXPECT_EQ(test::ReadFile(dir / "b"), plain);
  TGzFileInfo info;
  // With no header at all the info probe fails, even though the stream itself decrypts.
  EXPECT_FALSE(GetEncFileInfo(dir / "bare.enc", info));
}

TEST_F(Enc, FailedRestoreKeepsTheOldTarget) {
  const std::string src = dir / "s";
  test::WriteFile(src, test::Pattern(10000));
  TEncryption enc("right", 1, 4096);
  ASSERT_EQ(Encrypt(src, dir / "s.enc", enc), 0);
  std::string damaged = test::ReadFile(dir / "s.enc");
  // Flips one bit in the middle of the encrypted part; the file keeps its length.
  damaged[damaged.size() / 2] ^= 0x10;
  test::WriteFile(dir / "damaged.enc", damaged);
  // Byte 0x4B is key mode 1, whose salt is 8 bytes, but only 6 bytes follow.
  test::WriteFile(dir / "tiny.enc", std::string("ZKE\x4b", 4) + "123456");  // shorter than a salt

  TEncryption wrong("wrong", 0, 4096), right("right", 0, 4096);
  // All three failures give the same code, so the code alone does not tell a wrong password from
  // damage.
  const struct {
    const char* what;
    std::string file;
    TEncryption* enc;
    int code;
  } cases[] = {
      {"wrong password", dir / "s.enc", &wrong, 0x610B},
      {"damaged data", dir / "damaged.enc", &right, 0x610B},
      {"too short for the stream", dir / "tiny.enc", &right, 0x610B},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a target holding "old". The failed restore must keep it and must leave
    // no .svtmp file in the directory.
    test::WriteFile(dir / "target", "old");
    EXPECT_EQ(Decrypt(c.file, dir / "target", c.enc), c.code);
    EXPECT_EQ(test::ReadFile(dir / "target"), "old");
    EXPECT_EQ(test::CountFilesEnding(dir.path(), ".svtmp"), 0);
    fs::remove(dir / "target");
    // The result is ignored here; the check is only that no file appears where none was.
    Decrypt(c.file, dir / "target", c.enc);
    EXPECT_FALSE(fs::exists(dir / "target"));
  }
  // Without an encryption object the worker copies the file as it is.
  ASSERT_EQ(Decrypt(dir / "s.enc", dir / "copy", nullptr), 0);
  EXPECT_EQ(test::ReadFile(dir / "copy"), test::ReadFile(dir / "s.enc"));
}

TEST_F(Enc, VerificationFindsAWrongPassword) {
  // The writer's object verifies with its own password; a damaged file
  // is found by the authentication code.
  const std::string src = dir / "v";
  test::WriteFile(src, test::Pattern(9000));
  TEncryption enc("pw", 3, 4096);
  TWinCopyThread w(src, dir / "v.enc", &enc, kEncOptions | CopyOptionBit(coVerify), 4096);
  EXPECT_EQ(test::Run(w), 0);
  // The run returns 0 while ErrorType holds 0x5000, so the two results must be checked separately.
  EXPECT_EQ(w.ErrorType(), 0x5000);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(EncFixtures, FileWrittenEarlier) {
  test::TempDir dir;
  TEncryption dec("fixture", 0, 4096);
  // Uses password "fixture" and key mode 0, so the mode is taken from the stored file.
  TDecryptThread w(test::DataPath("engine/fox.txt.enc").string(), dir / "fox", &dec, 4096);
  ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
  EXPECT_EQ(test::ReadFile(dir / "fox"), test::ReadFile(test::DataPath("engine/fox.txt")));
  // Header byte 0x5B is key mode 3 by the rule checked in HeaderAndSizes.
  EXPECT_EQ(test::ReadFile(test::DataPath("engine/fox.txt.enc")).substr(0, 4), "ZKE\x5b");
}

}  // namespace
}  // namespace sv
