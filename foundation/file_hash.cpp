/*
 * Digests a stream from its current position to its reported size through OpenSSL EVP, in
 * buffer-sized reads, reports progress through an optional callback, and returns the digest as
 * lower-case hex.
 */
#include "foundation/file_hash.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/stream.h"

namespace sv {
namespace {

// Lets unique_ptr free the EVP context on every exit, including the throws and the false return.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

const EVP_MD* DigestOf(int kind) {
  switch (kind) {
    case hkSha1: return EVP_sha1();
    case hkSha256: return EVP_sha256();
    default: return EVP_md5();
  }
}

// Two digits per byte, high nibble first: 0xA5 gives "a5".
std::string ToHex(const unsigned char* p, unsigned n) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (unsigned i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

}  // namespace

bool CalcStreamHash(int Kind, TStream& Stream, uint32_t BufferSize, std::string& Digest,
                    THashCallback Callback, void* UserData) {
  Digest.clear();
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), DigestOf(Kind), nullptr) != 1)
    throw Exception("Cannot initialise the hash function");
  const int64_t size = Stream.GetSize();
  int64_t position = Stream.GetPosition();
  if (Callback) Callback(UserData, 0, size);
  // A BufferSize of 0 is raised to 1, so each read can still move the position.
  std::vector<unsigned char> buffer(std::max<uint32_t>(BufferSize, 1));
  while (position < size) {
    // The last read is clamped to what remains: size 10000 and position 8192 with a 4096-byte
    // buffer ask for 1808.
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer.size()), size - position);
    const int64_t got = Stream.Read(buffer.data(), want);
    if (got <= 0) return false;  // cut short: no digest of a part
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(got)) != 1)
      throw Exception("Cannot compute the hash");
    position += got;
    if (Callback) {
      Callback(UserData, 3, got);
      Callback(UserData, 2, position);
    }
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) throw Exception("Cannot finish the hash");
  if (Callback) Callback(UserData, 1, size);
  Digest = ToHex(md, len);
  return true;
}

}  // namespace sv
