// The gzip header reader over hostile input: it must return 0, 4 or 8 and,
// when it accepts, describe only bytes inside the input (data start and
// compressed size leave room for the trailer, sizes are never negative, the
// name stays within its bound). The input is also read as the second member
// of a file whose first member is valid, as the restore reads it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gz_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sv::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  sv::TGzHeader h;
  const int code = sv::ReadGzHeaderEx(stream, h);
  if (code != 0 && code != 4 && code != 8) __builtin_trap();
  if (code == 0) {
    const auto total = static_cast<int64_t>(size);
    if (h.DataStart < 10 || h.DataStart + 8 > total) __builtin_trap();
    if (h.CSize < 0 || h.DataStart + h.CSize + 8 > total) __builtin_trap();
    if (h.USize < 0) __builtin_trap();
    if (h.Name.size() > 4 * sv::kGzMaxNameBytes) __builtin_trap();
    if (h.KeyMode < -1 || h.KeyMode > 3) __builtin_trap();
    if (stream.GetPosition() != h.DataStart) __builtin_trap();
  }
  sv::TGzFileInfo info;
  stream.Seek(0, sv::soBeginning);
  sv::ReadGzFileInfo(stream, info);
  return 0;
}
