// Driver of bench/compare_unzip.sh: lists or extracts a zip archive with the
// engine's zip reader.
//   sv_unzip l ARCHIVE [PASSWORD]          names and sizes, one a line
//   sv_unzip x ARCHIVE FOLDER [PASSWORD]   every entry below FOLDER
// Exit status 0, or 1 with the error on standard error.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/zip_reader.h"

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "l") != 0 && std::strcmp(argv[1], "x") != 0) ||
      (argv[1][0] == 'x' && argc < 4)) {
    std::fprintf(stderr, "usage: sv_unzip l ARCHIVE [PASSWORD] | x ARCHIVE FOLDER [PASSWORD]\n");
    return 2;
  }
  const bool extract = argv[1][0] == 'x';
  const int pw_arg = extract ? 4 : 3;
  const std::string password = argc > pw_arg ? argv[pw_arg] : "";
  try {
    sv::TZipRead zip(argv[2], 0, 0, password);
    zip.SetIsTemp(true);  // no speed limit
    zip.ReadDirectory();
    for (size_t i = 0; i < zip.Directory().size(); ++i) {
      const auto& e = zip.Directory()[i];
      if (extract) {
        if (zip.IsRejected(static_cast<int>(i))) {
          std::fprintf(stderr, "skipped: %s\n", e.Name.c_str());
          continue;
        }
        zip.ExtractToFolder(static_cast<int>(i), argv[3], false);
      } else {
        std::printf("%12lld  %s\n", static_cast<long long>(e.Header->USize), e.Name.c_str());
      }
    }
  } catch (const sv::EZipError& e) {
    std::fprintf(stderr, "%s: %s\n", e.what(), e.SysErrorMsg.c_str());
    return 1;
  }
  return 0;
}
