// Helpers of the zip archive tests: the standard tools our archives must
// pass, and reading fields of the written bytes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/zip_records.h"
#include "tests/engine/single_file_test_util.h"

namespace sv::test {

inline uint16_t Le16(const std::string& s, size_t at) {
  return ZipGet16(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
inline uint32_t Le32(const std::string& s, size_t at) {
  return ZipGet32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
inline uint64_t Le64(const std::string& s, size_t at) {
  return ZipGet64(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

inline bool HaveZipTools() {
  return HaveTool("/usr/bin/unzip") && HaveTool("/usr/bin/7z") && HaveTool("/usr/bin/bsdtar") &&
         HaveTool("/usr/bin/python3");
}

inline int UnzipTest(const std::string& zip) {
  return Sh("unzip -tq " + Quote(zip) + " >/dev/null 2>&1");
}
inline int SevenZipTest(const std::string& zip, const std::string& password = "x") {
  return Sh("7z t -p" + Quote(password) + " " + Quote(zip) + " >/dev/null 2>&1");
}
inline int BsdtarList(const std::string& zip) {
  // Names are converted to the locale's character set: a UTF-8 one.
  return Sh("LC_ALL=C.UTF-8 bsdtar -tvf " + Quote(zip) + " >/dev/null 2>&1");
}
// Python's zipfile: every entry's CRC checks out, and the names (sorted,
// joined with '|') are `names` when that is not empty.
inline int PythonZipTest(const std::string& zip, const std::string& names = "") {
  return Sh("/usr/bin/python3 -c 'import sys,zipfile\n"
            "z=zipfile.ZipFile(sys.argv[1])\n"
            "bad=z.testzip()\n"
            "n=\"|\".join(sorted(z.namelist()))\n"
            "sys.exit(1 if bad is not None else 2 if (sys.argv[2] and n!=sys.argv[2]) else 0)' " +
            Quote(zip) + " " + Quote(names) + " 2>/dev/null");
}

}  // namespace sv::test
