#include "engine/aes_encryption.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/pause_gate.h"
#include "engine/pbkdf2_sha1.h"
#include "engine/salt_source.h"

namespace sv {

namespace {
constexpr size_t kMaxPassword = 128;
constexpr int kIterations = 1000;
constexpr size_t kBlock = 16;
constexpr size_t kMacLength = 10;
// Key-stream bytes made with one cipher call, and the piece of data that is
// encrypted and then authenticated while it is still in the cache.
constexpr size_t kChunk = 16384;
}  // namespace

// One run's state: the ECB cipher as the key-stream generator, the counter,
// the unused rest of the last key-stream block and the HMAC. The cipher and
// HMAC contexts and the fetched algorithms live as long as the object and are
// given new keys by each run: a file's run then costs its key derivation and
// two key set-ups, not the look-up and allocation of its algorithms.
struct TCrypt::CryptCtx {
  EVP_CIPHER* ecb[3] = {};  // AES-128/192/256-ECB, fetched when first used
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC_CTX* hmac = nullptr;
  // The 16-byte little-endian counter of the last block used; the high half
  // only moves after 2^64 blocks.
  uint64_t counter_lo = 0;
  uint64_t counter_hi = 0;
  size_t stream_pos = kBlock;  // kBlock: no key-stream bytes left
  bool running = false;
  // Counter blocks, encrypted in place into key stream; the last block's
  // unused rest stays at the end of the chunk for the next call.
  alignas(64) uint8_t stream[kChunk] = {};
  // The keys and verifier of the last salt (key mode 0: none).
  int derived_mode = 0;
  uint8_t derived_salt[16] = {};
  uint8_t derived[2 * 32 + 2] = {};

  CryptCtx() {
    cipher = EVP_CIPHER_CTX_new();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    hmac = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    EVP_MAC_free(mac);  // the context holds its own reference
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (hmac && EVP_MAC_CTX_set_params(hmac, params) != 1) {
      EVP_MAC_CTX_free(hmac);
      hmac = nullptr;
    }
  }
  ~CryptCtx() {
    Reset();
    ForgetKeys();
    EVP_CIPHER_CTX_free(cipher);
    EVP_MAC_CTX_free(hmac);
    for (EVP_CIPHER* c : ecb) EVP_CIPHER_free(c);
  }
  CryptCtx(const CryptCtx&) = delete;
  CryptCtx& operator=(const CryptCtx&) = delete;

  // Ends a run: the key schedule and the key stream are wiped. The HMAC
  // context's pad states and the keys of the last salt stay until the next
  // run replaces them or the object is destroyed (which wipes them).
  void Reset() {
    if (cipher) EVP_CIPHER_CTX_reset(cipher);
    counter_lo = counter_hi = 0;
    if (stream_pos < kBlock || running) OPENSSL_cleanse(stream, sizeof stream);
    stream_pos = kBlock;
    running = false;
  }

  void ForgetKeys() {
    OPENSSL_cleanse(derived, sizeof derived);
    derived_mode = 0;
  }

  // Sets up a run with the AES key and the authentication key.
  bool Start(int mode, const uint8_t* aes_key, const uint8_t* mac_key, size_t key_len) {
    Reset();
    EVP_CIPHER*& aes = ecb[mode - 1];
    if (!aes) {
      static const char* const kNames[] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"};
      aes = EVP_CIPHER_fetch(nullptr, kNames[mode - 1], nullptr);
    }
    const bool ok = aes && cipher && hmac &&
                    EVP_EncryptInit_ex2(cipher, aes, aes_key, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(cipher, 0) == 1 &&
                    EVP_MAC_init(hmac, mac_key, key_len, nullptr) == 1;
    if (!ok) Reset();
    running = ok;
    return ok;
  }

  static void StoreLE64(uint8_t* out, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &v, 8);
    } else {
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }

  // Fills the first `blocks` blocks of `stream` with key stream: the next
  // counter values (the first is 1 in a new run) encrypted in place.
  void MakeKeyStream(size_t blocks) {
    uint8_t* out = stream;
    for (size_t b = 0; b < blocks; ++b, out += kBlock) {
      if (++counter_lo == 0) ++counter_hi;
      StoreLE64(out, counter_lo);
      StoreLE64(out + 8, counter_hi);
    }
    int out_len = 0;
    EVP_EncryptUpdate(cipher, stream, &out_len, stream, static_cast<int>(blocks * kBlock));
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

  // XORs the key stream into `data`. A call that ends inside a block keeps
  // that block's rest (at the end of `stream`) for the next call.
  void Apply(uint8_t* data, size_t length) {
    if (stream_pos < kBlock) {
      const size_t n = std::min(length, kBlock - stream_pos);
      Xor(data, stream + kChunk - kBlock + stream_pos, n);
      stream_pos += n;
      data += n;
      length -= n;
    }
    while (length > 0) {
      const size_t blocks = std::min((length + kBlock - 1) / kBlock, kChunk / kBlock);
      MakeKeyStream(blocks);
      const size_t n = std::min(length, blocks * kBlock);
      Xor(data, stream, n);
      data += n;
      length -= n;
      if (n % kBlock != 0) {
        // Move the partly used last block to where the next call looks.
        const size_t last = (blocks - 1) * kBlock;
        if (last != kChunk - kBlock) std::memcpy(stream + kChunk - kBlock, stream + last, kBlock);
        stream_pos = n % kBlock;
      }
    }
  }

  // Encrypts `data` and authenticates the result, a cache-sized piece at a
  // time; `decrypt` authenticates first.
  void Run(uint8_t* data, size_t length, bool decrypt) {
    while (length > 0) {
      const size_t n = std::min(length, kChunk);
      if (decrypt) EVP_MAC_update(hmac, data, n);
      Apply(data, n);
      if (!decrypt) EVP_MAC_update(hmac, data, n);
      data += n;
      length -= n;
    }
  }
};

TCrypt::TCrypt(const std::string& password, int mode, int buf_size)
    : FCryptCtx(std::make_unique<CryptCtx>()),
      FPwd(password.substr(0, std::min(password.size(), kMaxPassword))),
      CBufSize(static_cast<uint32_t>(std::max(buf_size, 1))) {
  SetKeyMode(mode);
}

TCrypt::~TCrypt() {
  if (!FPwd.empty()) OPENSSL_cleanse(FPwd.data(), FPwd.size());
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
  const size_t key_len = 8 + 8 * static_cast<size_t>(FMode);
  const size_t salt_len = static_cast<size_t>(SaltLength());
  // Every stream has a salt of its own, so the keys are derived anew for
  // each one; only reading back the stream just written (the verification
  // after a copy) meets the same salt again and takes the keys as they are.
  const bool same = c.derived_mode == FMode && std::memcmp(c.derived_salt, salt, salt_len) == 0;
  if (!same) {
    c.ForgetKeys();
    if (!DerivePbkdf2Sha1(reinterpret_cast<const uint8_t*>(FPwd.data()), FPwd.size(), salt,
                          salt_len, kIterations, c.derived, 2 * key_len + 2)) {
      c.Reset();
      return false;
    }
    std::memcpy(c.derived_salt, salt, salt_len);
    c.derived_mode = FMode;
  }
  if (!c.Start(FMode, c.derived, c.derived + key_len, key_len)) return false;
  verifier[0] = c.derived[2 * key_len];
  verifier[1] = c.derived[2 * key_len + 1];
  return true;
}

void TCrypt::EncryptBlock(uint8_t* buffer, size_t length) {
  CryptCtx& c = *FCryptCtx;
  if (!c.running || length == 0) return;
  c.Run(buffer, length, false);
}

void TCrypt::DecryptBlock(uint8_t* buffer, size_t length) {
  CryptCtx& c = *FCryptCtx;
  if (!c.running || length == 0) return;
  c.Run(buffer, length, true);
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

namespace {

// The buffer of one stream run: no larger than the data needs, and wiped
// when it goes (it held plain text).
class TRunBuffer {
 public:
  TRunBuffer(uint32_t limit, int64_t length)
      : data_(length < 0 ? limit : static_cast<size_t>(std::clamp<int64_t>(length, 1, limit))) {}
  ~TRunBuffer() { OPENSSL_cleanse(data_.data(), data_.size()); }
  TRunBuffer(const TRunBuffer&) = delete;
  TRunBuffer& operator=(const TRunBuffer&) = delete;
  uint8_t* data() { return data_.data(); }
  int64_t size() const { return static_cast<int64_t>(data_.size()); }

 private:
  std::vector<uint8_t> data_;
};

// What is left to read of a stream; -1 when it cannot tell.
int64_t StreamLeft(TStream& stream) {
  try {
    return stream.GetSize() - stream.GetPosition();
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

TOpResult TEncryption::EncryptStreamEx(TStream& source, TStream& dest, bool speed_limit,
                                       const TStatusEvent& cancel) {
  if (!WriteHeader(dest)) return orError;
  TRunBuffer buffer(CBufSize, StreamLeft(source));
  int64_t total = 0;
  int64_t n = 0;
  do {
    const TOpResult step = RunBlock(
        [&] {
          WaitIfPaused();
          n = source.Read(buffer.data(), buffer.size());
          if (n < 0) throw EReadError("Stream read error");
          total += n;
          Report(acEncrypt, total, speed_limit);
          EncryptBlock(buffer.data(), static_cast<size_t>(n));
          dest.WriteBuffer(buffer.data(), n);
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
  TRunBuffer buffer(CBufSize, left);
  int64_t total = 0;
  while (left > 0) {
    const TOpResult step = RunBlock(
        [&] {
          WaitIfPaused();
          int64_t want = std::min<int64_t>(buffer.size(), left);
          int64_t n = source.Read(buffer.data(), want);
          if (n <= 0) throw EReadError("Stream read error");
          total += n;
          Report(acDecrypt, total, speed_limit);
          DecryptBlock(buffer.data(), static_cast<size_t>(n));
          if (dest) dest->WriteBuffer(buffer.data(), n);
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
