#include "engine/pbkdf2_sha1.h"

// The SHA-1 block function and context of OpenSSL's low-level interface:
// deprecated in OpenSSL 3, but the only way to hash one prepared block without
// a context copy and an allocation per call.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace sv {

#ifndef OPENSSL_NO_DEPRECATED_3_0

namespace {

constexpr size_t kBlockSize = 64;
constexpr size_t kDigestSize = 20;

void StoreDigest(const SHA_CTX& c, uint8_t out[kDigestSize]) {
  const SHA_LONG h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
  for (int i = 0; i < 5; ++i) {
    out[4 * i] = static_cast<uint8_t>(h[i] >> 24);
    out[4 * i + 1] = static_cast<uint8_t>(h[i] >> 16);
    out[4 * i + 2] = static_cast<uint8_t>(h[i] >> 8);
    out[4 * i + 3] = static_cast<uint8_t>(h[i]);
  }
}

// HMAC-SHA1 with the key's inner and outer pad blocks already hashed.
struct HmacSha1Pads {
  SHA_CTX inner, outer;

  HmacSha1Pads(const uint8_t* key, size_t key_len) {
    uint8_t block[kBlockSize] = {};
    if (key_len > kBlockSize) {
      SHA1(key, key_len, block);
    } else if (key_len > 0) {
      std::memcpy(block, key, key_len);
    }
    uint8_t pad[kBlockSize];
    for (size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, kBlockSize);
    for (size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, kBlockSize);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);
  }
  ~HmacSha1Pads() {
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
  }
};

}  // namespace

bool DerivePbkdf2Sha1(const uint8_t* password, size_t password_len, const uint8_t* salt,
                      size_t salt_len, int iterations, uint8_t* out, size_t out_len) {
  const HmacSha1Pads pads(password, password_len);
  // An iteration hashes a 20-byte message after one 64-byte pad block: one
  // block of message, 0x80, zeros and the bit length (64 + 20) * 8.
  uint8_t block[kBlockSize] = {};
  block[kDigestSize] = 0x80;
  block[kBlockSize - 2] = static_cast<uint8_t>(((kBlockSize + kDigestSize) * 8) >> 8);
  block[kBlockSize - 1] = static_cast<uint8_t>((kBlockSize + kDigestSize) * 8);
  uint8_t u[kDigestSize];
  uint8_t t[kDigestSize];
  SHA_CTX c;
  for (uint32_t index = 1; out_len > 0; ++index) {
    const uint8_t index_be[4] = {static_cast<uint8_t>(index >> 24),
                                 static_cast<uint8_t>(index >> 16),
                                 static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
    c = pads.inner;
    SHA1_Update(&c, salt, salt_len);
    SHA1_Update(&c, index_be, sizeof index_be);
    SHA1_Final(u, &c);
    c = pads.outer;
    SHA1_Update(&c, u, kDigestSize);
    SHA1_Final(u, &c);
    std::memcpy(t, u, kDigestSize);
    for (int i = 1; i < iterations; ++i) {
      std::memcpy(block, u, kDigestSize);
      c = pads.inner;
      SHA1_Transform(&c, block);
      StoreDigest(c, block);
      c = pads.outer;
      SHA1_Transform(&c, block);
      StoreDigest(c, u);
      for (size_t j = 0; j < kDigestSize; ++j) t[j] ^= u[j];
    }
    const size_t n = std::min(out_len, kDigestSize);
    std::memcpy(out, t, n);
    out += n;
    out_len -= n;
  }
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(t, sizeof t);
  OPENSSL_cleanse(&c, sizeof c);
  return true;
}

#else  // an OpenSSL built without the deprecated interfaces

bool DerivePbkdf2Sha1(const uint8_t* password, size_t password_len, const uint8_t* salt,
                      size_t salt_len, int iterations, uint8_t* out, size_t out_len) {
  return PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password),
                                static_cast<int>(password_len), salt, static_cast<int>(salt_len),
                                iterations, static_cast<int>(out_len), out) == 1;
}

#endif

}  // namespace sv
