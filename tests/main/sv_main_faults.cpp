// SvMain over the fault file system, for end-to-end tests of failures that
// a test running as root cannot cause with file modes. The run is SvMain's
// own (the same library and entry routine); only the file system below it
// refuses what the environment names:
//   SV_FAULT_LISTDIR=<part>  listing a folder whose path contains <part>
//                            fails with EACCES;
//   SV_FAULT_FULL=<bytes>    each file written takes <bytes> bytes, then the
//                            disk is full (ENOSPC).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "main/startup.h"
#include "platform/fault_file_system.h"

int main(int argc, char** argv) {
  try {
    sv::FaultFileSystem faults;
    if (const char* part = std::getenv("SV_FAULT_LISTDIR"); part && *part)
      faults.FailOperation(sv::FaultFileSystem::Op::kListDir, part, EACCES);
    if (const char* bytes = std::getenv("SV_FAULT_FULL"); bytes && *bytes)
      faults.FailWritesAfter(std::strtoull(bytes, nullptr, 10), ENOSPC);
    sv::ScopedFileSystem use(faults);
    return sv::RunSvMain(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "SvMain: %s\n", e.what());
    return 5;
  }
}
