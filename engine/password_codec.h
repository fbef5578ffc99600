// The codec of passwords and command lines stored in task and settings files.
// A text is prefixed with its length, padded with random characters,
// encrypted with TEncryption (AES-128 under the codec key, 4096-byte buffer)
// and written as base-85 (passwords) or hexadecimal digits (command lines).
//
// Plain layout: one byte L + 33 when L < 223, else two bytes (L >> 8) & 0x1F
// and L & 0xFF; then the L bytes of the text, then the padding. Cipher
// layout: salt (8), verifier (2), encrypted plain layout, authentication code
// (10). Texts are byte strings: callers pass and get UTF-8 (or whatever bytes
// the file held).
//
// Decoding never raises and never reads past its input: a damaged text, a
// plain value or the wrong key give an empty result. Encoding raises
// EConvertError for a text longer than the length prefix can describe (8191
// bytes); stream errors propagate.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The longest text the length prefix can describe.
constexpr int kCodecMaxLength = 0x1FFF;

// Builds the codec key from 48 hexadecimal digits of key material (see the
// derivation in the .cpp); "" for an empty material.
std::string GetCodecKey(std::string_view KeyMaterial);

// The key of this suite, built from kCodecKeyMaterial on each call; callers
// keep it no longer than they need it.
std::string CodecKey();

// Length prefix for L (only when L > 0) and the bytes of Text, encrypted when
// Key is not empty; hexadecimal when HexOut, else base-85. "" for an empty
// Text.
std::string EncodeCodecText(const std::string& Key, const std::string& Text, int L, bool HexOut);

// The reverse of EncodeCodecText: the L bytes after the length prefix, or ""
// for an empty, damaged or undecryptable Text.
std::string DecodeCodecText(const std::string& Key, const std::string& Text, bool HexIn);

// Encodes a password padded with random characters ('!' .. '`') to
// PadLength - 1 bytes. A longer password is stored whole, unpadded; one
// longer than kCodecMaxLength raises EConvertError. "" for an empty password.
std::string EncryptPassword(const std::string& Key, const std::string& Password, int PadLength,
                            bool HexOut);

// Encodes a text padded with random characters to at least 32 bytes. "" for
// an empty text.
std::string EncryptText(const std::string& Key, const std::string& Text, bool HexOut);

// DecodeCodecText under the names the callers use.
std::string DecryptText(const std::string& Key, const std::string& Text, bool HexIn);
std::string DecryptTextEx(const std::string& Key, const std::string& Text, bool HexIn);

// The text forms. Hexadecimal: two upper-case digits per byte; decoding
// reads pairs (a pair that is not hexadecimal gives 0, an odd last digit is
// ignored). Base-85: groups of four bytes as five digits '!' .. 'u', a whole
// zero group as "z", a final group of k bytes as k + 1 digits.
std::string BytesToHex(std::string_view bytes);
std::string HexToBytes(std::string_view text);
std::string Base85Encode(std::string_view bytes);
// False for a damaged text (a character outside the alphabet, a group whose
// value does not fit 32 bits); `bytes` is then empty.
bool Base85Decode(std::string_view text, std::string& bytes);

}  // namespace sv
