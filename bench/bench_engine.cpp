// Throughput of the engine's deflate and AES paths, as the workers run them:
// a buffer loop over a stream into a memory destination. The data comes from
// the file named by SV_BENCH_FILE (so that bench/compare_engine.sh measures
// the same bytes as gzip and openssl), or is generated.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "engine/aes_encryption.h"
#include "engine/compression_streams.h"

namespace {

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    if (const char* file = std::getenv("SV_BENCH_FILE")) {
      std::ifstream in(file, std::ios::binary);
      return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<uint8_t> out;
    std::mt19937 rng(42);
    const char* words[] = {"backup ", "archive ", "folder ", "2026-12-12 ", "copy\n"};
    while (out.size() < (32u << 20)) {
      const char* w = words[rng() % 5];
      out.insert(out.end(), w, w + std::char_traits<char>::length(w));
      if (rng() % 5 == 0) out.push_back(static_cast<uint8_t>(rng()));
    }
    return out;
  }();
  return data;
}

constexpr int64_t kBuffer = 1 << 20;

void BM_Deflate(benchmark::State& state) {
  const auto& data = Data();
  // One destination for all rounds, so that its pages are touched once.
  sv::TMemoryStream dest;
  for (auto _ : state) {
    dest.SetPosition(0);
    dest.SetSize(0);
    sv::TZCompressionStream z(dest, static_cast<sv::TZCompressionLevel>(state.range(0)), -15);
    uint32_t crc = 0;
    for (size_t pos = 0; pos < data.size(); pos += kBuffer) {
      int64_t n = std::min<int64_t>(kBuffer, static_cast<int64_t>(data.size() - pos));
      crc = sv::Crc32(crc, data.data() + pos, static_cast<size_t>(n));
      z.Write(data.data() + pos, n);
    }
    z.Finish();
    benchmark::DoNotOptimize(crc);
    state.counters["ratio"] = static_cast<double>(dest.GetSize()) / data.size();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Deflate)->Arg(sv::zcDefault)->Arg(sv::zcFastest)->Unit(benchmark::kMillisecond);

void BM_Inflate(benchmark::State& state) {
  const auto& data = Data();
  sv::TMemoryStream packed;
  {
    sv::TZCompressionStream z(packed, sv::zcDefault, -15);
    z.Write(data.data(), static_cast<int64_t>(data.size()));
    z.Finish();
  }
  std::vector<uint8_t> buf(kBuffer);
  for (auto _ : state) {
    packed.SetPosition(0);
    sv::TZDecompressionStream z(packed, 0, -15);
    while (z.Read(buf.data(), kBuffer) > 0) {
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

void BM_AesEncrypt(benchmark::State& state) {
  const auto& data = Data();
  sv::TEncryption e("benchmark password", static_cast<int>(state.range(0)), kBuffer);
  sv::TMemoryStream src(data);
  sv::TMemoryStream dest;
  dest.SetSize(static_cast<int64_t>(data.size()) + 28);
  for (auto _ : state) {
    src.SetPosition(0);
    dest.SetPosition(0);
    if (e.EncryptStreamEx(src, dest, false) != sv::orOk) state.SkipWithError("encryption failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_AesEncrypt)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of BM_AesEncrypt/3: OpenSSL's own AES-256-CTR and HMAC-SHA1 over
// the same buffers, without key derivation and stream framing.
void BM_OpenSslCtrHmac(benchmark::State& state) {
  std::vector<uint8_t> data = Data();
  const uint8_t key[32] = {1}, iv[16] = {}, mac_key[32] = {2};
  EVP_CIPHER* ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* hmac = EVP_MAC_CTX_new(mac);
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  for (auto _ : state) {
    EVP_EncryptInit_ex2(cipher, ctr, key, iv, nullptr);
    EVP_MAC_init(hmac, mac_key, sizeof mac_key, params);
    for (size_t pos = 0; pos < data.size(); pos += kBuffer) {
      const int n = static_cast<int>(std::min<size_t>(kBuffer, data.size() - pos));
      int out = 0;
      EVP_EncryptUpdate(cipher, data.data() + pos, &out, data.data() + pos, n);
      EVP_MAC_update(hmac, data.data() + pos, static_cast<size_t>(n));
    }
    uint8_t code[EVP_MAX_MD_SIZE];
    size_t code_len = 0;
    EVP_MAC_final(hmac, code, &code_len, sizeof code);
    benchmark::DoNotOptimize(code);
  }
  EVP_MAC_CTX_free(hmac);
  EVP_MAC_free(mac);
  EVP_CIPHER_CTX_free(cipher);
  EVP_CIPHER_free(ctr);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslCtrHmac)->Unit(benchmark::kMillisecond);

// Encrypting many small files: each one a run of its own with a fresh salt
// and key derivation, as a backup of small files encrypts them.
void BM_AesSmallFile(benchmark::State& state) {
  const auto& data = Data();
  sv::TEncryption e("benchmark password", 3, 0x400000);
  const int64_t size = state.range(0);
  sv::TMemoryStream src(std::vector<uint8_t>(data.begin(), data.begin() + size));
  sv::TMemoryStream dest;
  dest.SetSize(size + 28);
  for (auto _ : state) {
    src.SetPosition(0);
    dest.SetPosition(0);
    if (e.EncryptStreamEx(src, dest, false) != sv::orOk) state.SkipWithError("encryption failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AesSmallFile)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
