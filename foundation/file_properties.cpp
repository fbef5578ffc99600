/*
 * Treats every file as having no document summary: reading only checks that the file exists and
 * writing does nothing, so copying succeeds exactly when the source can be stat'ed.
 */
#include "foundation/file_properties.h"

#include "platform/file_system.h"

namespace sv {

int32_t GetFileSummary(const std::string& FileName, TFileSummary& Summary) {
  Summary.clear();
  FileStat st;
  if (FileSystem::Current().Stat(FileName, true, &st) != 0) return kStgFileNotFound;
  return 0;
}

int32_t SetFileSummary(const std::string&, const TFileSummary&) { return 0; }

int32_t CopyFileSummary(const std::string& Source, const std::string& Dest) {
  TFileSummary summary;
  const int32_t r = GetFileSummary(Source, summary);
  if (r != 0) return r;
  return SetFileSummary(Dest, summary);
}

}  // namespace sv
