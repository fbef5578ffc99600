#include "engine/aes_encryption.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pbkdf2_sha1.h"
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

// The scheme spelled out one block and one byte at a time with OpenSSL's
// standard routines: PBKDF2, AES-ECB of each little-endian counter block,
// HMAC-SHA1 over the whole ciphertext. Returns salt, verifier, data, code.
std::vector<uint8_t> ReferenceStream(const std::string& password, int mode,
                                     const std::vector<uint8_t>& salt,
                                     const std::vector<uint8_t>& plain) {
  const int key_len = 8 + 8 * mode;
  std::vector<uint8_t> derived(2 * key_len + 2);
  EXPECT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                   salt.data(), static_cast<int>(salt.size()), 1000,
                                   static_cast<int>(derived.size()), derived.data()),
            1);
  const EVP_CIPHER* aes = mode == 1 ? EVP_aes_128_ecb() : mode == 2 ? EVP_aes_192_ecb()
                                                                     : EVP_aes_256_ecb();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, aes, nullptr, derived.data(), nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::vector<uint8_t> out(salt);
  out.push_back(derived[2 * key_len]);
  out.push_back(derived[2 * key_len + 1]);
  uint8_t counter[16] = {}, key_stream[16];
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i % 16 == 0) {
      for (uint8_t& b : counter) {  // little-endian increment
        if (++b != 0) break;
      }
      int len = 0;
      EVP_EncryptUpdate(ctx, key_stream, &len, counter, 16);
    }
    out.push_back(plain[i] ^ key_stream[i % 16]);
  }
  EVP_CIPHER_CTX_free(ctx);
  uint8_t code[20];
  unsigned code_len = 0;
  const size_t data_at = salt.size() + 2;
  HMAC(EVP_sha1(), derived.data() + key_len, key_len, out.data() + data_at, out.size() - data_at,
       code, &code_len);
  out.insert(out.end(), code, code + 10);
  return out;
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return out;
}

// Odd sizes and odd splits give the reference's bytes, whichever way the data
// reaches EncryptBlock and DecryptBlock: through the stream routines with
// buffers of odd sizes, or in pieces that cut the counter blocks anywhere.
TEST(AesEncryption, OddSizesAndSplitsMatchTheReference) {
  const std::vector<uint8_t> salt = Hex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  FixedSaltSource fixed(salt);
  ScopedSaltSource use(fixed);
  const std::string passwords[] = {"pw", std::string(100, 'L')};  // above one SHA-1 block
  const std::vector<size_t> pieces = {1, 15, 17, 4095, 3, 16, 16384, 16385, 2, 65537};
  for (int mode : {1, 2, 3}) {
    for (const std::string& password : passwords) {
      const std::vector<uint8_t> mode_salt(salt.begin(), salt.begin() + 4 + 4 * mode);
      for (size_t size : {1u, 15u, 16u, 17u, 4095u, 65537u, 200000u}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", password of "
                                        << password.size() << ", size " << size);
        const std::vector<uint8_t> plain = Pattern(size);
        const std::vector<uint8_t> expected = ReferenceStream(password, mode, mode_salt, plain);
        for (int buf : {1, 7, 4095, 16385, 65536}) {
          if (buf == 1 && size > 4095) continue;
          TEncryption e(password, mode, buf);
          EXPECT_EQ(Encrypt(e, plain), expected) << "buffer " << buf;
        }
        // WriteHeader, EncryptBlock in uneven pieces, WriteTrailer.
        TEncryption e(password, mode, 4096);
        TMemoryStream packed;
        ASSERT_TRUE(e.WriteHeader(packed));
        std::vector<uint8_t> data = plain;
        for (size_t pos = 0, k = 0; pos < data.size(); ++k) {
          const size_t n = std::min(pieces[k % pieces.size()], data.size() - pos);
          e.EncryptBlock(data.data() + pos, n);
          pos += n;
        }
        packed.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        ASSERT_TRUE(e.WriteTrailer(packed));
        EXPECT_EQ(packed.Bytes(), expected);
        // And back, split the other way round.
        packed.SetPosition(0);
        ASSERT_TRUE(e.ReadHeader(packed));
        packed.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
        for (size_t pos = 0, k = 3; pos < data.size(); ++k) {
          const size_t n = std::min(pieces[k % pieces.size()], data.size() - pos);
          e.DecryptBlock(data.data() + pos, n);
          pos += n;
        }
        EXPECT_TRUE(e.ReadTrailer(packed));
        EXPECT_EQ(data, plain);
      }
    }
  }
}

// Reading back the stream just written reuses its keys; any other salt or
// key mode derives its own, also on the same object.
TEST(AesEncryption, KeysOfTheLastSaltServeOnlyThatSaltAndMode) {
  const std::vector<uint8_t> salt = Hex("1112131415161718191a1b1c1d1e1f20");
  const std::vector<uint8_t> plain = Pattern(5000);
  TEncryption e("pw", 3, 4096);
  std::vector<uint8_t> mode3, mode1;
  {
    FixedSaltSource fixed(salt);
    ScopedSaltSource use(fixed);
    mode3 = Encrypt(e, plain);
    TMemoryStream back(mode3), out;
    EXPECT_EQ(e.DecryptStreamEx(back, &out, back.GetSize(), false), orOk);
    EXPECT_EQ(out.Bytes(), plain);
    e.SetKeyMode(1);  // the same first 8 salt bytes, other keys
    mode1 = Encrypt(e, plain);
    EXPECT_EQ(mode1, ReferenceStream("pw", 1, {salt.begin(), salt.begin() + 8}, plain));
  }
  e.SetKeyMode(3);
  TMemoryStream back3(mode3);
  EXPECT_EQ(e.DecryptStreamEx(back3, nullptr, back3.GetSize(), false), orOk);
  std::vector<uint8_t> other_salt = mode3;
  other_salt[0] ^= 1;  // another salt: other keys, so the code cannot match
  TMemoryStream back_other(other_salt);
  EXPECT_EQ(e.DecryptStreamEx(back_other, nullptr, back_other.GetSize(), false), orError);
  EXPECT_EQ(Encrypt(e, plain).size(), mode3.size());
  EXPECT_NE(Encrypt(e, plain), mode3);  // a fresh salt from the real source
}

TEST(AesEncryption, KeyDerivationMatchesOpenSsl) {
  const std::vector<uint8_t> salt = Hex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0");
  for (size_t length : {0u, 1u, 20u, 63u, 64u, 65u, 128u}) {
    const std::string password(length, static_cast<char>('a' + length % 26));
    for (size_t out_len : {1u, 20u, 34u, 66u}) {
      std::vector<uint8_t> expected(out_len), got(out_len);
      ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(length), salt.data(),
                                       static_cast<int>(salt.size()), 1000,
                                       static_cast<int>(out_len), expected.data()),
                1);
      ASSERT_TRUE(DerivePbkdf2Sha1(reinterpret_cast<const uint8_t*>(password.data()), length,
                                   salt.data(), salt.size(), 1000, got.data(), out_len));
      EXPECT_EQ(got, expected) << "password " << length << ", output " << out_len;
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
