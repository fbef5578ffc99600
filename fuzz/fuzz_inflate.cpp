// Inflates arbitrary bytes as raw deflate data, with a source limit taken
// from the input, the way the gzip and zip readers do. Corrupt data must end
// in EZDecompressionError or in fewer bytes, never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/compression_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First two bytes: the limit (0 = whole source) and the read size.
  const int64_t limit = data[0];
  const int64_t chunk = 1 + data[1] * 64;
  std::vector<uint8_t> bytes(data + 2, data + size);
  sv::TMemoryStream source(bytes);
  std::vector<uint8_t> out(static_cast<size_t>(chunk));
  try {
    sv::TZDecompressionStream z(source, limit, -15);
    int64_t total = 0;
    int64_t n;
    while ((n = z.Read(out.data(), chunk)) > 0) {
      total += n;
      if (total > (64 << 20)) break;  // a deflate bomb is not a fault here
    }
    // The source never stands behind the bytes it was allowed to read.
    if (source.GetPosition() > static_cast<int64_t>(bytes.size())) __builtin_trap();
    z.Seek(0, sv::soBeginning);
    z.Read(out.data(), chunk);
  } catch (const sv::EZDecompressionError&) {
  }
  // And the other way: what we deflate inflates to the same bytes.
  sv::TMemoryStream packed;
  {
    sv::TZCompressionStream c(packed, static_cast<sv::TZCompressionLevel>(data[0] & 3), -15);
    c.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    c.Finish();
  }
  packed.SetPosition(0);
  sv::TZDecompressionStream d(packed, 0, -15);
  std::vector<uint8_t> back(bytes.size() + 1);
  int64_t got = 0, n;
  while ((n = d.Read(back.data() + got, static_cast<int64_t>(back.size()) - got)) > 0) got += n;
  if (got != static_cast<int64_t>(bytes.size()) ||
      !std::equal(bytes.begin(), bytes.end(), back.begin()))
    __builtin_trap();
  return 0;
}
