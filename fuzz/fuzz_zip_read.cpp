// The zip reader over hostile archives: reading the directory must end with
// the list or an EZipError, never crash, hang or run out of memory; every
// listed name must be a sanitised relative path; and extracting the first
// entry with data into a memory stream must end the same way, producing no
// more than the entry declares. The archive is handed over as an anonymous
// memory file, so no disk is touched.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/zip_reader.h"

namespace {

// Entries declaring more than this are listed but not extracted here.
constexpr int64_t kMaxExtract = 64 * 1024 * 1024;

bool SafeName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return false;
  if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
  return ("/" + name + "/").find("/../") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz.zip", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  try {
    // The low bit of the first entry's time stamp chooses the password.
    sv::TZipRead zip(name, 65536, 0, size > 10 && (data[10] & 1) ? "password" : "");
    try {
      zip.ReadDirectory();
    } catch (const sv::EZipError&) {
      // Entries read before the failure stay listed and are tried below.
    }
    for (const auto& e : zip.Directory()) {
      if (!SafeName(e.Name)) __builtin_trap();
    }
    for (size_t i = 0; i < zip.Directory().size(); ++i) {
      const sv::TPkHeader& h = *zip.Directory()[i].Header;
      if (h.IsDir || h.USize > kMaxExtract || h.CSize > kMaxExtract) continue;
      sv::TMemoryStream out;
      try {
        if (zip.ExtractToStream(static_cast<int>(i), out) && out.GetSize() != h.USize)
          __builtin_trap();
      } catch (const sv::EZipError&) {
      }
      if (out.GetSize() > h.USize) __builtin_trap();
      break;
    }
  } catch (const sv::EZipError&) {
  }
  close(fd);
  return 0;
}
