/*
 * Turns short secrets and texts into printable strings and back. EncodeCodecText puts a length
 * prefix before the text, encrypts the result with TEncryption when a key is given, and writes the
 * bytes either as hexadecimal or as a Base85 variant that uses 'z' for zero groups.
 * DecodeCodecText reverses each step and drops everything after the declared length.
 * EncryptPassword and EncryptText first pad the secret with random characters, so secrets shorter
 * than the padding all give output of one size; the prefix still records the real length.
 * GetCodecKey derives the built-in key from hexadecimal key material and a constant table, and
 * plain intermediate copies are wiped after use.
 */
#include "engine/password_codec.h"

#include <cstdint>
#include <random>
#include <vector>

#include "engine/aes_encryption.h"
#include "engine/password_codec_key.h"
#include "foundation/exceptions.h"
#include "foundation/stream.h"
#include "foundation/translate.h"
#include "platform/secure_wipe.h"

namespace sv {
namespace {

constexpr int kCodecBufferSize = 4096;
constexpr int kKeyModeByLength = 0;
// Lengths below this fit the one-byte prefix L + 33, which gives 33 .. 255. From this value on,
// two bytes are used and the first is at most 31, which is how DecodeCodecText tells the two forms
// apart.
constexpr int kShortPrefixLimit = 223;
constexpr int kPrefixOffset = 33;
constexpr int kTextPadLength = 32;

// Returns the value of one hexadecimal digit in either case, and -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


// Appends random characters '!' .. '`' (33 .. 96) until text has `length`
// bytes. The generator is seeded afresh for every padding.
void Pad(std::string& text, size_t length) {
  if (text.size() >= length) return;
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pick(33, 96);
  while (text.size() < length) text.push_back(static_cast<char>(pick(random)));
}

std::string ToString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string GetCodecKey(std::string_view KeyMaterial) {
  if (KeyMaterial.empty()) return {};
  // 1. hexadecimal pairs to bytes, 2. combined with the constant table.
  std::vector<uint8_t> b;
  // An invalid digit counts as 0, and an odd last character is ignored.
  for (size_t i = 0; i + 1 < KeyMaterial.size(); i += 2) {
    const int hi = HexDigit(KeyMaterial[i]);
    const int lo = HexDigit(KeyMaterial[i + 1]);
    const uint8_t byte = static_cast<uint8_t>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
    b.push_back(byte ^ kCodecXorTable[b.size() % sizeof kCodecXorTable]);
  }
  // 3. each output byte from a pair of bytes: low nibbles for even places,
  // high nibbles for odd ones.
  std::vector<uint8_t> out;
  // Example: b[0] = 0x12 and b[1] = 0x34 give 0x42 at an even i, and the same pair would give 0x13
  // at an odd i. A trailing odd byte of b is never used.
  for (size_t i = 0; 2 * i + 1 < b.size(); ++i) {
    const uint8_t first = b[2 * i], second = b[2 * i + 1];
    if (i % 2 == 0) {
      out.push_back(static_cast<uint8_t>((second & 0x0F) << 4 | (first & 0x0F)));
    } else {
      out.push_back(static_cast<uint8_t>((first & 0xF0) | (second >> 4)));
    }
  }
  // 4. byte 0 is the key length; a length beyond the bytes at hand is cut.
  std::string key;
  if (!out.empty()) {
    // Example: 10 bytes in out with out[0] = 20 yield a 9-byte key.
    const size_t length = std::min<size_t>(out[0], out.size() - 1);
    key.assign(out.begin() + 1, out.begin() + 1 + static_cast<ptrdiff_t>(length));
  }
  WipeBytes(b);
  WipeBytes(out);
  return key;
}

std::string CodecKey() { return GetCodecKey(kCodecKeyMaterial); }

// Writes two uppercase digits per byte, high nibble first.
std::string BytesToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// A pair with an invalid digit yields a zero byte and an odd last character is dropped, so this
// step never fails. Wrong input shows up only later, in decryption or in the length prefix.
std::string HexToBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    out.push_back(hi < 0 || lo < 0 ? '\0' : static_cast<char>(hi << 4 | lo));
  }
  return out;
}

// Each 4-byte group, read most significant byte first, becomes five base-85 digits written as '!'
// plus the digit. A full all-zero group becomes 'z'. A last group of k bytes is zero-filled and
// written with only k + 1 digits. Example: the single byte 0x41 gives n = 0x41000000, and only its
// first two digits are kept.
std::string Base85Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 3) / 4 * 5);
  for (size_t pos = 0; pos < bytes.size(); pos += 4) {
    const size_t k = std::min<size_t>(4, bytes.size() - pos);
    uint32_t n = 0;
    for (size_t j = 0; j < 4; ++j)
      n = n << 8 | (j < k ? static_cast<unsigned char>(bytes[pos + j]) : 0u);
    if (k == 4 && n == 0) {
      out.push_back('z');
      continue;
    }
    char digits[5];
    for (int j = 4; j >= 0; --j) {
      digits[j] = static_cast<char>(n % 85 + 33);
      n /= 85;
    }
    out.append(digits, k + 1);
  }
  return out;
}

// Reverses Base85Encode. A short last group is filled with 'u', the highest digit, and yields one
// byte fewer than it has digits. Characters outside '!' .. 'u', or a group whose value exceeds 32
// bits, clear bytes and return false.
bool Base85Decode(std::string_view text, std::string& bytes) {
  bytes.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == 'z') {
      bytes.append(4, '\0');
      ++pos;
      continue;
    }
    const size_t taken = std::min<size_t>(5, text.size() - pos);
    uint64_t n = 0;
    for (size_t j = 0; j < 5; ++j) {
      const char c = j < taken ? text[pos + j] : 'u';
      if (c < '!' || c > 'u') {
        bytes.clear();
        return false;
      }
      n = n * 85 + static_cast<uint64_t>(c - 33);
    }
    if (n > 0xFFFFFFFFu) {
      bytes.clear();
      return false;
    }
    for (size_t j = 0; j + 1 < taken; ++j)
      bytes.push_back(static_cast<char>(n >> (24 - 8 * j) & 0xFF));
    pos += taken;
  }
  return true;
}

// L is the length recorded in the prefix and may be less than Text when Text carries padding; L 0
// writes no prefix. Example: L 5 gives the prefix byte 38, and L 300 gives the bytes 1 and 44.
std::string EncodeCodecText(const std::string& Key, const std::string& Text, int L, bool HexOut) {
  if (Text.empty()) return {};
  if (L > kCodecMaxLength)
    throw EConvertError(_("The text is too long to be stored encoded (at most 8191 bytes)."));
  std::vector<uint8_t> plain;
  plain.reserve(Text.size() + 2);
  if (L > 0) {
    if (L < kShortPrefixLimit) {
      plain.push_back(static_cast<uint8_t>(L + kPrefixOffset));
    } else {
      // The high part keeps only 5 bits, so it never exceeds 31 and can never be mistaken for a
      // one-byte prefix.
      plain.push_back(static_cast<uint8_t>((L >> 8) & 0x1F));
      plain.push_back(static_cast<uint8_t>(L & 0xFF));
    }
  }
  plain.insert(plain.end(), Text.begin(), Text.end());

  std::string cipher;
  if (Key.empty()) {
    cipher = ToString(plain);
  } else {
    TMemoryStream source(plain);
    TMemoryStream dest;
    TEncryption encryption(Key, kKeyModeByLength, kCodecBufferSize);
    const bool ok = encryption.EncryptStream(source, dest, false);
    // The plain copy held by the memory stream is zeroed whether or not encryption succeeded.
    if (source.GetSize() > 0) std::fill_n(source.Memory(), source.GetSize(), 0);
    if (!ok) {
      WipeBytes(plain);
      throw EWriteError(_("Stream write error"));
    }
    cipher = ToString(dest.Bytes());
  }
  WipeBytes(plain);
  return HexOut ? BytesToHex(cipher) : Base85Encode(cipher);
}

std::string DecodeCodecText(const std::string& Key, const std::string& Text, bool HexIn) {
  if (Text.empty()) return {};
  std::string bytes;
  if (HexIn) {
    bytes = HexToBytes(Text);
  } else if (!Base85Decode(Text, bytes)) {
    return {};
  }

  std::string plain;
  if (Key.empty()) {
    plain = std::move(bytes);
  } else {
    TEncryption decryption(Key, kKeyModeByLength, kCodecBufferSize);
    // Input too short to hold the encryption header and trailer cannot be decrypted, so it gives
    // an empty result.
    const int64_t overhead = decryption.GetHeaderSize() + TEncryption::GetTrailerSize();
    if (static_cast<int64_t>(bytes.size()) < overhead) return {};
    TMemoryStream source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    TMemoryStream dest;
    const bool ok = decryption.DecryptStream(source, &dest, source.GetSize(), false);
    plain = ToString(dest.Bytes());
    // The decrypted bytes in the stream are zeroed once they have been copied into plain.
    if (dest.GetSize() > 0) std::fill_n(dest.Memory(), dest.GetSize(), 0);
    if (!ok) {
      WipeString(plain);
      return {};
    }
  }

  // The length prefix and the text; a prefix that claims more bytes than
  // there are is damage, not a reason to read on.
  std::string result;
  if (!plain.empty()) {
    const unsigned char first = static_cast<unsigned char>(plain[0]);
    size_t start = 1;
    size_t length = 0;
    // A first byte of 32 or less starts the two-byte prefix. If that byte stands alone, start
    // points past the data and the result stays empty.
    if (first <= 32) {
      if (plain.size() >= 2) {
        length = static_cast<size_t>(first) << 8 | static_cast<unsigned char>(plain[1]);
        start = 2;
      } else {
        start = plain.size() + 1;  // no second byte
      }
    } else {
      length = first - kPrefixOffset;
    }
    // Example: plain holding the byte 38, then "abcde", then padding gives length 5 and returns
    // the five letters; the padding is dropped.
    if (start <= plain.size() && length <= plain.size() - start)
      result = plain.substr(start, length);
  }
  WipeString(plain);
  return result;
}

namespace {

// Encodes `secret` padded to `pad_to` characters (0: no padding). The padded
// copy is wiped before returning, also when encoding throws.
std::string EncodePadded(const std::string& Key, const std::string& secret, size_t pad_to,
                         bool HexOut) {
  // A secret longer than kCodecMaxLength is recorded as one more than that limit, so
  // EncodeCodecText throws instead of storing a cut-down length.
  const int length = static_cast<int>(std::min<size_t>(secret.size(), kCodecMaxLength + 1));
  std::string text = secret;
  struct WipeOnExit {
    std::string& s;
    ~WipeOnExit() { WipeString(s); }
  } wipe{text};
  if (pad_to > 0) Pad(text, pad_to);
  return EncodeCodecText(Key, text, length, HexOut);
}

}  // namespace

// PadLength counts one more than the padded text. Example: PadLength 16 pads a 5-character
// password to 15 characters, while 0 or 1 means no padding.
std::string EncryptPassword(const std::string& Key, const std::string& Password, int PadLength,
                            bool HexOut) {
  if (Password.empty()) return {};
  return EncodePadded(Key, Password, PadLength > 1 ? static_cast<size_t>(PadLength - 1) : 0,
                      HexOut);
}

// Texts are padded to 32 characters; longer texts stay as they are.
std::string EncryptText(const std::string& Key, const std::string& Text, bool HexOut) {
  if (Text.empty()) return {};
  return EncodePadded(Key, Text, kTextPadLength, HexOut);
}

std::string DecryptText(const std::string& Key, const std::string& Text, bool HexIn) {
  if (Text.empty()) return {};
  return DecodeCodecText(Key, Text, HexIn);
}

// Gives the same result as DecryptText.
std::string DecryptTextEx(const std::string& Key, const std::string& Text, bool HexIn) {
  return DecryptText(Key, Text, HexIn);
}

}  // namespace sv
