/*
 * Checks the password codec: base-85 and hex conversion, deriving the codec key from hex material
 * through kCodecXorTable, the unkeyed length-prefixed layout, and the keyed round trips, sizes and
 * refusals of EncryptPassword, EncryptText and DecryptText. Expected values are built by hand from
 * the layout rules, so each case pins down one rule: a prefix byte, a padding range, a size sum,
 * or an empty result for damaged input.
 */
#include "engine/password_codec.h"

#include <gtest/gtest.h>

#include "engine/password_codec_key.h"
#include "foundation/exceptions.h"

namespace sv {
namespace {

// Each int is narrowed to char, so values 128..255 keep their low eight bits as raw bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Characters 33..126 in turn, as a password of the given length.
std::string PasswordOf(size_t length) {
  std::string s;
  // i % 94 wraps after 126 back to 33 (i = 94 gives '!' again), so long passwords repeat the
  // printable run.
  for (size_t i = 0; i < length; ++i) s.push_back(static_cast<char>(33 + i % 94));
  return s;
}

TEST(PasswordCodecTest, Base85Vectors) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"Man ", "9jqo^"},
      {Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "zs8W-!"},
      {"", ""},
      {"M", "9`"},
      {"Ma", "9jn"},
      {"Man", "9jqo"},
      {Bytes({0, 0, 0}), "!!!!"},  // only a whole group becomes "z"
  };
  // Each case is checked in both directions, so the vectors prove that decoding inverts encoding
  // for short final groups (1 byte gives 2 characters, 3 give 4) as well as for whole ones.
  for (const auto& c : cases) {
    EXPECT_EQ(Base85Encode(c.bytes), c.text);
    std::string back;
    EXPECT_TRUE(Base85Decode(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes) << c.text;
  }
}

TEST(PasswordCodecTest, DamagedBase85IsRefused) {
  for (const char* text : {"9jqo~", "9jq o", "vvvvv", "s8W-\"s8W-\"", "uuuuu"}) {
    // The target starts non-empty, so the check below proves that a refusal clears it instead of
    // leaving old bytes behind.
    std::string bytes = "old";
    EXPECT_FALSE(Base85Decode(text, bytes)) << text;
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(PasswordCodecTest, HexForms) {
  // Output is upper case, while the input of the next line mixes cases, so decoding accepts both.
  EXPECT_EQ(BytesToHex(Bytes({0x00, 0x1f, 0xA0, 0xff})), "001FA0FF");
  EXPECT_EQ(HexToBytes("001fA0FF"), Bytes({0x00, 0x1f, 0xA0, 0xff}));
  EXPECT_EQ(HexToBytes("41G142"), Bytes({0x41, 0x00, 0x42}));  // a bad pair gives 0
  EXPECT_EQ(HexToBytes("414"), "A");                          // odd last digit ignored
}

TEST(PasswordCodecTest, CodecKeyDerivation) {
  // Material built backwards from a wanted key through the table: the low
  // nibbles carry even output bytes, the high nibbles odd ones.
  const std::string wanted = "K3y!";
  // The wanted output is a length byte followed by the key: for "K3y!" that is 0x04 then four
  // bytes, five in all.
  const std::string out = std::string(1, static_cast<char>(wanted.size())) + wanted;
  uint8_t b[24] = {};
  // Each output byte fills two material bytes. An even index puts its nibbles in the low halves
  // under fixed high halves A and 5; an odd index puts them in the high halves over fixed low
  // halves C and 3. Five output bytes use b[0..9], and the rest stay zero.
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t o = static_cast<uint8_t>(out[i]);
    if (i % 2 == 0) {
      b[2 * i] = 0xA0 | (o & 0x0F);
      b[2 * i + 1] = 0x50 | (o >> 4);
    } else {
      b[2 * i] = (o & 0xF0) | 0x0C;
      b[2 * i + 1] = static_cast<uint8_t>((o & 0x0F) << 4) | 0x03;
    }
  }
  std::string material;
  char hex[3];
  for (int i = 0; i < 24; ++i) {
    // The table is applied here so that the derivation, which passes through it, recovers b; 24
    // bytes give 48 hex digits, the length of kCodecKeyMaterial.
    std::snprintf(hex, sizeof hex, "%02X", b[i] ^ kCodecXorTable[i]);
    material += hex;
  }
  EXPECT_EQ(GetCodecKey(material), wanted);
  // Empty material gives an empty key rather than an error.
  EXPECT_EQ(GetCodecKey(""), "");

  const std::string key = CodecKey();
  EXPECT_EQ(key.size(), 11u);  // below 32 bytes: AES-128
  EXPECT_EQ(std::string(kCodecKeyMaterial).size(), 48u);
}

TEST(PasswordCodecTest, PlainLayoutWithoutKey) {
  // With L = 3 the single prefix byte is the length plus 33: 3 + 33 = 0x24, followed by the hex of
  // "abc".
  EXPECT_EQ(EncodeCodecText("", "abc", 3, true), "24616263");
  EXPECT_EQ(DecodeCodecText("", "24616263", true), "abc");
  EXPECT_EQ(EncodeCodecText("", "abc", 0, true), "616263");  // no prefix for L = 0
  // An empty text encodes to nothing, not even a prefix.
  EXPECT_EQ(EncodeCodecText("", "", 3, true), "");

  // 300 bytes: the two-byte prefix 1, 44.
  const std::string text = EncryptText("", std::string(300, 'c'), true);
  // 300 = 1 × 256 + 44, so the prefix is written high byte first as 01 2C, followed by 'c' = 0x63.
  EXPECT_EQ(text.substr(0, 6), "012C63");
  EXPECT_EQ(DecodeCodecText("", text, true), std::string(300, 'c'));

  // Short texts are padded to 32 bytes behind their length.
  const std::string padded = HexToBytes(EncryptText("", "ls -l", true));
  ASSERT_EQ(padded.size(), 33u);
  EXPECT_EQ(padded.substr(0, 6), "&ls -l");
  for (char c : padded.substr(6)) EXPECT_TRUE(c >= 33 && c <= 96);
}

TEST(PasswordCodecTest, ZeroGroupsDecodeFromZ) {
  // Eight bytes behind a one-byte prefix put the four zeros at offsets 4..7, one whole aligned
  // group, which base-85 may write as 'z'.
  const std::string text = std::string("abc") + std::string(4, '\0') + "x";
  const std::string encoded = EncodeCodecText("", text, 8, false);
  EXPECT_NE(encoded.find('z'), std::string::npos);
  EXPECT_EQ(DecodeCodecText("", encoded, false), text);
}

TEST(PasswordCodecTest, PasswordRoundTrips) {
  const std::string key = CodecKey();
  std::vector<size_t> lengths;
  // Lengths 1..64 cover every size up to the padded size of 64 passed below, and 70 and 200 go
  // past it.
  for (size_t n = 1; n <= 64; ++n) lengths.push_back(n);
  lengths.push_back(70);
  lengths.push_back(200);
  for (size_t n : lengths) {
    const std::string password = PasswordOf(n);
    // false stores base-85 and true stores hex, as LayoutSizes decodes them; both forms must give
    // the password back.
    const std::string stored = EncryptPassword(key, password, 64, false);
    ASSERT_EQ(DecryptText(key, stored, false), password) << n;
    EXPECT_EQ(DecryptTextEx(key, EncryptPassword(key, password, 64, true), true), password) << n;
  }
}

TEST(PasswordCodecTest, LayoutSizes) {
  const std::string key = CodecKey();
  // 10 characters: prefix, text and padding make 64 bytes; with salt (8),
  // verifier (2) and code (10) 84 bytes: 21 whole base-85 groups.
  std::string cipher;
  ASSERT_TRUE(Base85Decode(EncryptPassword(key, "0123456789", 64, false), cipher));
  EXPECT_EQ(cipher.size(), 84u);
  EXPECT_EQ(HexToBytes(EncryptPassword(key, "0123456789", 64, true)).size(), 84u);
  // A long password is kept whole rather than cut: 70 + 1 + 20 bytes.
  EXPECT_EQ(HexToBytes(EncryptPassword(key, PasswordOf(70), 64, true)).size(), 91u);
  EXPECT_EQ(HexToBytes(EncryptPassword(key, PasswordOf(200), 64, true)).size(), 221u);
  // 322 = 300 + 2 + 20: at 300 bytes the prefix takes two bytes, as the unkeyed layout showed.
  EXPECT_EQ(HexToBytes(EncryptPassword(key, PasswordOf(300), 64, true)).size(), 322u);
  EXPECT_EQ(EncryptPassword(key, "", 64, false), "");
}

TEST(PasswordCodecTest, EncodingsDifferButDecodeAlike) {
  const std::string key = CodecKey();
  const std::string a = EncryptPassword(key, "secret", 64, false);
  const std::string b = EncryptPassword(key, "secret", 64, false);
  // Equal inputs give unequal texts, yet both decode to the same password.
  EXPECT_NE(a, b);
  EXPECT_EQ(DecryptText(key, a, false), "secret");
  EXPECT_EQ(DecryptText(key, b, false), "secret");
}

TEST(PasswordCodecTest, DamagedOrForeignTextsGiveEmpty) {
  const std::string key = CodecKey();
  const std::string good = EncryptPassword(key, "secret", 64, false);
  std::string flipped = good;
  // One middle character is swapped for another base-85 digit ('!' or '"'), so the text keeps its
  // length and alphabet.
  flipped[good.size() / 2] = flipped[good.size() / 2] == '!' ? '"' : '!';
  const std::string cases[] = {
      flipped,
      good.substr(0, good.size() - 5),
      good.substr(0, 7),
      "plain password",
      "~~~~~",
      "z",
      EncryptPassword("another key", "secret", 64, false),
  };
  // Every damaged, cut, unencoded or foreign-key text yields an empty result rather than an
  // exception.
  for (const auto& text : cases) EXPECT_EQ(DecryptText(key, text, false), "") << text;
  EXPECT_EQ(DecryptText(key, "", false), "");
  EXPECT_EQ(DecryptText(key, "00112233445566778899AABBCCDDEEFF00112233", true), "");
  EXPECT_EQ(DecryptText(key, "not hex at all, not at all", true), "");

  // Without a key, a prefix that claims more than the text holds.
  EXPECT_EQ(DecodeCodecText("", "7F41", true), "");
  EXPECT_EQ(DecodeCodecText("", "01", true), "");
  EXPECT_EQ(DecodeCodecText("", "01FF4142", true), "");
}

TEST(PasswordCodecTest, TooLongTextsAreRefused) {
  const std::string key = CodecKey();
  // kCodecMaxLength is the longest text accepted: it round-trips, while one byte more throws
  // EConvertError from both encoders.
  const std::string longest(kCodecMaxLength, 'p');
  EXPECT_EQ(DecryptText(key, EncryptPassword(key, longest, 64, true), true), longest);
  EXPECT_THROW(EncryptPassword(key, longest + "p", 64, false), EConvertError);
  EXPECT_THROW(EncryptText(key, longest + "p", true), EConvertError);
}

}  // namespace
}  // namespace sv
