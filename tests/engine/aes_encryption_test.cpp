#include "engine/aes_encryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/salt_source.h"

namespace sv {
namespace {

std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Encrypt(TEncryption& e, const std::vector<uint8_t>& plain) {
  TMemoryStream src(plain), dst;
  EXPECT_EQ(e.EncryptStreamEx(src, dst, false), orOk);
  return dst.Bytes();
}

// Expected streams computed with the openssl command line: the keys with
// "openssl kdf -keylen N -kdfopt pass:P -kdfopt hexsalt:S -kdfopt iter:1000
// -kdfopt digest:SHA1 PBKDF2", the key stream with "openssl enc -aes-N-ecb
// -nopad -K key" over the little-endian counter blocks 1, 2, 3, the code
// with "openssl mac -digest SHA1 -macopt hexkey:K HMAC" over the ciphertext.
TEST(AesEncryption, KnownAnswers) {
  struct Case { int mode; std::string password, salt, plain, verifier, cipher, code; };
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  const Case cases[] = {
      {1, "password", "0102030405060708", fox, "882f",
       "0eef82e251d0269671c92ae4559a44424c4a415e78ef6ad9f2c5a2551a99c52a480e1083b65542996380f9",
       "216aa195fb82aff04803"},
      {2, "secret", "0102030405060708090a0b0c", fox, "76ad",
       "af3bba7e30f42e79c6c010739a57da33f2dc7c00b119b38bebfb892f4523dfe7d797ea797e017ba9f96feb",
       "35afcf550cf7811d625f"},
      {3, "password", "000102030405060708090a0b0c0d0e0f", fox, "256b",
       "dfbcaf7ba944fec02667f6f2d4d256664b0889e9a6ac9e9167bacc9b49c1e8e61e09a497a2cc0060c96b30",
       "5f6e226c8ac068ff7f73"},
      {1, "password", "0102030405060708", "", "882f", "", "b35e17d30bed48800e66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    FixedSaltSource salt(Hex(c.salt));
    ScopedSaltSource use(salt);
    std::vector<uint8_t> expected = Hex(c.salt + c.verifier + c.cipher + c.code);
    // Buffer sizes that split the counter blocks differently give one result.
    for (int buf : {4096, 5, 16}) {
      TEncryption e(c.password, c.mode, buf);
      EXPECT_EQ(Encrypt(e, Bytes(c.plain)), expected) << "buffer " << buf;
      TMemoryStream src(expected), dst;
      EXPECT_EQ(e.DecryptStreamEx(src, &dst, src.GetSize(), false), orOk);
      EXPECT_EQ(dst.Bytes(), Bytes(c.plain));
    }
  }
}

TEST(AesEncryption, KeyModeByPasswordLength) {
  struct Case { size_t length; int mode_given; int mode; int header; };
  const Case cases[] = {{31, 0, 1, 10}, {32, 0, 2, 14}, {47, 0, 2, 14}, {48, 0, 3, 18},
                        {200, 0, 3, 18}, {5, 3, 3, 18}, {60, 1, 1, 10}, {60, 4, 3, 18}};
  for (const Case& c : cases) {
    TEncryption e(std::string(c.length, 'x'), c.mode_given, 4096);
    EXPECT_EQ(e.KeyMode(), c.mode) << c.length;
    EXPECT_EQ(e.GetHeaderSize(), c.header);
    EXPECT_EQ(e.GetTrailerSize(), 10);
  }
}

TEST(AesEncryption, PasswordIsCutTo128Bytes) {
  FixedSaltSource salt(Hex("0102030405060708090a0b0c0d0e0f10"));
  ScopedSaltSource use(salt);
  std::string p128(128, 'k');
  TEncryption a(p128, 3, 4096), b(p128 + "more bytes", 3, 4096);
  std::vector<uint8_t> plain = Bytes("some plain data");
  EXPECT_EQ(Encrypt(a, plain), Encrypt(b, plain));
}

TEST(AesEncryption, EmptyStreamIsSaltVerifierAndCode) {
  TEncryption e("pw", 1, 4096);
  EXPECT_EQ(Encrypt(e, {}).size(), 20u);
  TEncryption e3("pw", 3, 4096);
  EXPECT_EQ(Encrypt(e3, {}).size(), 28u);
  // Fresh salts each run.
  EXPECT_NE(Encrypt(e3, {}), Encrypt(e3, {}));
}

TEST(AesEncryption, FlippedBitFailsAfterTheDataWasWritten) {
  TEncryption e("correct horse", 3, 1000);
  std::vector<uint8_t> plain(10000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> packed = Encrypt(e, plain);
  packed[18 + 5000] ^= 0x10;
  TMemoryStream src(packed), dst;
  EXPECT_EQ(e.DecryptStreamEx(src, &dst, src.GetSize(), false), orError);
  EXPECT_EQ(dst.GetSize(), 10000);
  // A flipped bit in the code itself fails as well.
  packed[18 + 5000] ^= 0x10;
  packed.back() ^= 1;
  TMemoryStream src2(packed);
  EXPECT_EQ(e.DecryptStreamEx(src2, nullptr, src2.GetSize(), false), orError);
}

TEST(AesEncryption, WrongPasswordFailsInReadHeader) {
  FixedSaltSource salt(Hex("0102030405060708"));
  ScopedSaltSource use(salt);
  TEncryption e("password", 1, 4096);
  std::vector<uint8_t> packed = Encrypt(e, Bytes("data"));
  TEncryption wrong("passwore", 1, 4096);
  TMemoryStream src(packed);
  EXPECT_FALSE(wrong.ReadHeader(src));
  src.SetPosition(0);
  TMemoryStream dst;
  EXPECT_EQ(wrong.DecryptStreamEx(src, &dst, src.GetSize(), false), orError);
  EXPECT_EQ(dst.GetSize(), 0);
  // Wrong key mode fails the same way.
  TEncryption mode3("password", 3, 4096);
  src.SetPosition(0);
  EXPECT_EQ(mode3.DecryptStreamEx(src, nullptr, src.GetSize(), false), orError);
}

TEST(AesEncryption, TruncatedAndTooShortInputFail) {
  TEncryption e("pw", 1, 64);
  std::vector<uint8_t> packed = Encrypt(e, std::vector<uint8_t>(500, 1));
  for (size_t cut : {0u, 5u, 19u, 100u, 519u}) {
    std::vector<uint8_t> part(packed.begin(), packed.begin() + cut);
    TMemoryStream src(part);
    // Both the stream's real length and the length the caller claims.
    EXPECT_EQ(e.DecryptStreamEx(src, nullptr, static_cast<int64_t>(cut), false), orError) << cut;
    src.SetPosition(0);
    EXPECT_EQ(e.DecryptStreamEx(src, nullptr, 520, false), orError) << cut;
  }
}

TEST(AesEncryption, CancelStopsWithoutCodeAndProgressCounts) {
  TEncryption e("pw", 2, 100);
  std::vector<int64_t> reports;
  e.SetOnProgress([&](TFileAction a, int64_t n, bool limit) {
    EXPECT_EQ(a, acEncrypt);
    EXPECT_TRUE(limit);
    reports.push_back(n);
  });
  TMemoryStream src(std::vector<uint8_t>(1000, 3)), dst;
  int calls = 0;
  EXPECT_EQ(e.EncryptStreamEx(src, dst, true, [&] { return ++calls == 3; }), orUserBreak);
  EXPECT_EQ(reports, (std::vector<int64_t>{100, 200, 300}));
  EXPECT_EQ(dst.GetSize(), 14 + 300);
  reports.clear();
  src.SetPosition(0);
  TMemoryStream full;
  EXPECT_TRUE(e.EncryptStream(src, full, true));
  EXPECT_EQ(reports.back(), 1000);
  EXPECT_EQ(reports.size(), 11u);  // ten full buffers and one empty read
}

// A source that hands out at most 7 bytes per read, as a pipe may.
class TrickleStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* buffer, int64_t count) override {
    return TMemoryStream::Read(buffer, std::min<int64_t>(count, 7));
  }
};

TEST(AesEncryption, ShortReadsAreNotTheEnd) {
  TEncryption e("pw", 1, 64);
  std::vector<uint8_t> plain(1000, 9);
  TrickleStream src(plain);
  TMemoryStream packed;
  ASSERT_EQ(e.EncryptStreamEx(src, packed, false), orOk);
  EXPECT_EQ(packed.GetSize(), 1020);
  packed.SetPosition(0);
  TMemoryStream back;
  EXPECT_EQ(e.DecryptStreamEx(packed, &back, 1020, false), orOk);
  EXPECT_EQ(back.Bytes(), plain);
}

}  // namespace
}  // namespace sv
