// The platform's shadow-copy provider and the shadow-copy log.
#include "backup/run/shadow_copy.h"

#include <cstdio>

#include "foundation/file_utils.h"
#include "foundation/translate.h"

namespace sv {

bool TNoShadowCopyProvider::CreateSnapshot(const std::string& /*drive_root*/, std::string& device,
                                           std::string& log_text) {
  device.clear();
  log_text = kVssNotAvailableText;
  return false;
}

void AppendVssLog(const std::string& log_file, const std::string& lines) {
  if (log_file.empty()) return;
  std::FILE* test = std::fopen(log_file.c_str(), "rb");
  if (test)
    std::fclose(test);
  else if (CreateUtf8File(log_file) != 0)
    return;
  std::FILE* f = std::fopen(log_file.c_str(), "ab");
  if (!f) return;
  std::string text;
  for (char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace sv
