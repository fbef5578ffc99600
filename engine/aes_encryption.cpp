#include "engine/aes_encryption.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/pause_gate.h"
#include "engine/salt_source.h"

namespace sv {

namespace {
constexpr size_t kMaxPassword = 128;
constexpr int kIterations = 1000;
constexpr size_t kBlock = 16;
constexpr size_t kMacLength = 10;
// Counter blocks encrypted with one ECB call.
constexpr size_t kBatchBlocks = 4096;
}  // namespace

// One run's state: the ECB cipher as the key-stream generator, the counter,
// the unused rest of the last key-stream block and the HMAC.
struct TCrypt::CryptCtx {
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* hmac = nullptr;
  uint64_t counter_lo = 0;  // the 16-byte little-endian counter in two halves
  uint64_t counter_hi = 0;
  uint8_t stream[kBlock] = {};
  size_t stream_pos = kBlock;  // kBlock: no key-stream bytes left
  bool running = false;
  std::vector<uint8_t> batch_in = std::vector<uint8_t>(kBatchBlocks * kBlock);
  std::vector<uint8_t> batch_out = std::vector<uint8_t>(kBatchBlocks * kBlock + kBlock);

  void Reset() {
    if (cipher) EVP_CIPHER_CTX_free(cipher);
    if (hmac) EVP_MAC_CTX_free(hmac);
    cipher = nullptr;
    hmac = nullptr;
    counter_lo = counter_hi = 0;
    OPENSSL_cleanse(stream, sizeof stream);
    OPENSSL_cleanse(batch_out.data(), batch_out.size());
    stream_pos = kBlock;
    running = false;
  }
  ~CryptCtx() {
    Reset();
    if (mac) EVP_MAC_free(mac);
  }

  static void StoreLE64(uint8_t* out, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &v, 8);
    } else {
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }

  // Writes the next `blocks` counter values (the first is 1 in a new run).
  void NextCounters(uint8_t* out, size_t blocks) {
    for (size_t b = 0; b < blocks; ++b, out += kBlock) {
      if (++counter_lo == 0) ++counter_hi;
      StoreLE64(out, counter_lo);
      StoreLE64(out + 8, counter_hi);
    }
  }

  static void Xor(uint8_t* data, const uint8_t* key, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, data + i, 8);
      std::memcpy(&b, key + i, 8);
      a ^= b;
      std::memcpy(data + i, &a, 8);
    }
    for (; i < n; ++i) data[i] ^= key[i];
  }

  // XORs the key stream into `data`.
  void Apply(uint8_t* data, size_t length) {
    while (length > 0 && stream_pos < kBlock) {
      *data++ ^= stream[stream_pos++];
      --length;
    }
    while (length >= kBlock) {
      size_t blocks = std::min(length / kBlock, kBatchBlocks);
      NextCounters(batch_in.data(), blocks);
      int out_len = 0;
      EVP_EncryptUpdate(cipher, batch_out.data(), &out_len, batch_in.data(),
                        static_cast<int>(blocks * kBlock));
      size_t n = blocks * kBlock;
      Xor(data, batch_out.data(), n);
      data += n;
      length -= n;
    }
    if (length > 0) {
      uint8_t ctr[kBlock];
      NextCounters(ctr, 1);
      int out_len = 0;
      EVP_EncryptUpdate(cipher, stream, &out_len, ctr, kBlock);
      stream_pos = 0;
      while (length > 0) {
        *data++ ^= stream[stream_pos++];
        --length;
      }
    }
  }
};

TCrypt::TCrypt(const std::string& password, int mode, int buf_size)
    : FCryptCtx(std::make_unique<CryptCtx>()),
      FPwd(password.substr(0, std::min(password.size(), kMaxPassword))),
      CBufSize(static_cast<uint32_t>(std::max(buf_size, 1))),
      CBuffer(CBufSize) {
  SetKeyMode(mode);
}

TCrypt::~TCrypt() {
  if (!FPwd.empty()) OPENSSL_cleanse(FPwd.data(), FPwd.size());
  if (!CBuffer.empty()) OPENSSL_cleanse(CBuffer.data(), CBuffer.size());
}

void TCrypt::SetKeyMode(int value) {
  if (value >= 1 && value <= 3) {
    FMode = value;
  } else if (FPwd.size() < 32) {
    FMode = 1;
  } else if (FPwd.size() >= 48) {
    FMode = 3;
  } else {
    FMode = 2;
  }
}

void TCrypt::WaitIfPaused() const {
  if (FEvent) FEvent->Wait();
}

bool TCrypt::StartRun(const uint8_t* salt, uint8_t verifier[2]) {
  CryptCtx& c = *FCryptCtx;
  c.Reset();
  const size_t key_len = 8 + 8 * static_cast<size_t>(FMode);
  uint8_t derived[2 * 32 + 2];
  const size_t derived_len = 2 * key_len + 2;
  bool ok = PKCS5_PBKDF2_HMAC_SHA1(FPwd.data(), static_cast<int>(FPwd.size()), salt,
                                   SaltLength(), kIterations, static_cast<int>(derived_len),
                                   derived) == 1;
  const EVP_CIPHER* aes = FMode == 1 ? EVP_aes_128_ecb()
                          : FMode == 2 ? EVP_aes_192_ecb()
                                       : EVP_aes_256_ecb();
  if (ok) {
    c.cipher = EVP_CIPHER_CTX_new();
    ok = c.cipher && EVP_EncryptInit_ex(c.cipher, aes, nullptr, derived, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_padding(c.cipher, 0) == 1;
  }
  if (ok) {
    if (!c.mac) c.mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    c.hmac = c.mac ? EVP_MAC_CTX_new(c.mac) : nullptr;
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end()};
    ok = c.hmac && EVP_MAC_init(c.hmac, derived + key_len, key_len, params) == 1;
  }
  if (ok) {
    verifier[0] = derived[2 * key_len];
    verifier[1] = derived[2 * key_len + 1];
    c.running = true;
  } else {
    c.Reset();
  }
  OPENSSL_cleanse(derived, sizeof derived);
  return ok;
}

void TCrypt::EncryptBlock(uint8_t* buffer, size_t length) {
  CryptCtx& c = *FCryptCtx;
  if (!c.running || length == 0) return;
  c.Apply(buffer, length);
  EVP_MAC_update(c.hmac, buffer, length);
}

void TCrypt::DecryptBlock(uint8_t* buffer, size_t length) {
  CryptCtx& c = *FCryptCtx;
  if (!c.running || length == 0) return;
  EVP_MAC_update(c.hmac, buffer, length);
  c.Apply(buffer, length);
}

namespace {
bool FinishMac(EVP_MAC_CTX* hmac, uint8_t out[EVP_MAX_MD_SIZE]) {
  size_t len = 0;
  return hmac && EVP_MAC_final(hmac, out, &len, EVP_MAX_MD_SIZE) == 1 && len >= kMacLength;
}
}  // namespace

bool TCrypt::WriteTrailer(TStream& dest) {
  CryptCtx& c = *FCryptCtx;
  uint8_t code[EVP_MAX_MD_SIZE];
  bool ok = c.running && FinishMac(c.hmac, code);
  c.Reset();
  if (!ok) return false;
  try {
    dest.WriteBuffer(code, kMacLength);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TCrypt::ReadHeader(TStream& source) {
  uint8_t salt[16];
  uint8_t stored[2];
  try {
    source.ReadBuffer(salt, SaltLength());
    source.ReadBuffer(stored, 2);
  } catch (const std::exception&) {
    FCryptCtx->Reset();
    return false;
  }
  uint8_t verifier[2];
  if (!StartRun(salt, verifier)) return false;
  if (verifier[0] != stored[0] || verifier[1] != stored[1]) {
    FCryptCtx->Reset();
    return false;
  }
  return true;
}

bool TCrypt::ReadTrailer(TStream& source) {
  CryptCtx& c = *FCryptCtx;
  uint8_t code[EVP_MAX_MD_SIZE];
  bool ok = c.running && FinishMac(c.hmac, code);
  c.Reset();
  if (!ok) return false;
  uint8_t stored[kMacLength];
  try {
    source.ReadBuffer(stored, kMacLength);
  } catch (const std::exception&) {
    return false;
  }
  return CRYPTO_memcmp(code, stored, kMacLength) == 0;
}

// ---- TEncryption ----

TEncryption::TEncryption(const std::string& password, int mode, int buf_size)
    : TCrypt(password, mode, buf_size) {}

TEncryption::~TEncryption() = default;

bool TEncryption::WriteHeader(TStream& dest) {
  uint8_t salt[16];
  uint8_t verifier[2];
  if (!TSaltSource::Current().Fill(salt, SaltLength())) return false;
  if (!StartRun(salt, verifier)) return false;
  try {
    dest.WriteBuffer(salt, SaltLength());
    dest.WriteBuffer(verifier, 2);
  } catch (const std::exception&) {
    FCryptCtx->Reset();
    return false;
  }
  return true;
}

TOpResult TEncryption::RunBlock(const std::function<void()>& block, const TStatusEvent& cancel) {
  try {
    block();
  } catch (const std::exception&) {
    FCryptCtx->Reset();
    return orError;
  }
  if (cancel && cancel()) {
    FCryptCtx->Reset();
    return orUserBreak;
  }
  return orOk;
}

TOpResult TEncryption::EncryptStreamEx(TStream& source, TStream& dest, bool speed_limit,
                                       const TStatusEvent& cancel) {
  if (!WriteHeader(dest)) return orError;
  int64_t total = 0;
  int64_t n = 0;
  do {
    const TOpResult step = RunBlock(
        [&] {
          WaitIfPaused();
          n = source.Read(CBuffer.data(), CBufSize);
          if (n < 0) throw EReadError("Stream read error");
          total += n;
          Report(acEncrypt, total, speed_limit);
          EncryptBlock(CBuffer.data(), static_cast<size_t>(n));
          dest.WriteBuffer(CBuffer.data(), n);
        },
        cancel);
    if (step != orOk) return step;
    // Until a read brings nothing: a stream that delivers less than asked
    // before its end (a pipe, a device) must not be cut short.
  } while (n > 0);
  return WriteTrailer(dest) ? orOk : orError;
}

bool TEncryption::EncryptStream(TStream& source, TStream& dest, bool speed_limit) {
  return EncryptStreamEx(source, dest, speed_limit) == orOk;
}

TOpResult TEncryption::DecryptStreamEx(TStream& source, TStream* dest, int64_t length,
                                       bool speed_limit, const TStatusEvent& cancel) {
  int64_t left = length - GetHeaderSize() - GetTrailerSize();
  // Too short to hold header and code: no password can be right.
  if (left < 0) return orError;
  if (!ReadHeader(source)) return orError;
  int64_t total = 0;
  while (left > 0) {
    const TOpResult step = RunBlock(
        [&] {
          WaitIfPaused();
          int64_t want = std::min<int64_t>(CBufSize, left);
          int64_t n = source.Read(CBuffer.data(), want);
          if (n <= 0) throw EReadError("Stream read error");
          total += n;
          Report(acDecrypt, total, speed_limit);
          DecryptBlock(CBuffer.data(), static_cast<size_t>(n));
          if (dest) dest->WriteBuffer(CBuffer.data(), n);
          left -= n;
        },
        cancel);
    if (step != orOk) return step;
  }
  return ReadTrailer(source) ? orOk : orError;
}

bool TEncryption::DecryptStream(TStream& source, TStream* dest, int64_t length,
                                bool speed_limit) {
  return DecryptStreamEx(source, dest, length, speed_limit) == orOk;
}

}  // namespace sv
