// Writes a folder tree into a zip archive with TZipWrite, as a backup into
// one archive does: the tree is scanned folder by folder, each folder gets
// an entry, each file is added deflated with the find data of the scan.
// Usage: sv_zipwrite ARCHIVE FOLDER [PASSWORD]
// Exit status 0 on success; the error on standard error otherwise.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/zip_writer.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/long_path_files.h"

namespace {

void AddTree(sv::TZipWrite& zip, const std::string& dir) {
  std::vector<std::string> subdirs;
  sv::TSearchRec rec;
  if (sv::XlFindFirst(dir + "/*", static_cast<int32_t>(sv::faAnyFile), rec) == 0) {
    do {
      if (rec.Name == "." || rec.Name == "..") continue;
      const std::string path = dir + "/" + rec.Name;
      if (rec.Attr & static_cast<int32_t>(sv::faDirectory)) {
        subdirs.push_back(path);
      } else {
        zip.AddFile(path, rec.FindData, true);
      }
    } while (sv::FindNext(rec) == 0);
    sv::FindClose(rec);
  }
  for (const auto& sub : subdirs) {
    zip.AddDir(sub);
    AddTree(zip, sub);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE FOLDER [PASSWORD]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string archive = argv[1];
  const std::string root = fs::absolute(argv[2]).string();
  const std::string password = argc > 3 ? argv[3] : "";
  try {
    sv::TZipWrite zip(archive, 0, 3, password, root);
    AddTree(zip, root);
    zip.WriteDirectory();
  } catch (const sv::EZipError& e) {
    std::fprintf(stderr, "%s: %s\n", e.what(), e.SysErrorMsg.c_str());
    return 1;
  }
  return 0;
}
