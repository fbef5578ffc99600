// Links in a destination tree.
#include "backup/run/dest_links.h"

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {

// The stat does not follow a final link, and trailing delimiters are removed so the entry itself
// is tested. A failed stat counts as no link.
bool IsSymbolicLink(const std::string& path) {
  FileStat st;
  return FileSystem::Current().Stat(RemovePathDelimiters(path), false, &st) == 0 && st.IsSymlink();
}

// Tests each prefix of path below base from the top down, so the first link is reported before
// anything beyond it is examined. A base shorter than two characters with its delimiter, such as
// "/", gives "".
std::string FindDestinationLink(const std::string& base, const std::string& path) {
  const std::string b = AddPathDelimiter(base);
  const std::string p = RemovePathDelimiters(path);
  if (b.size() < 2 || p.size() <= b.size() || p.compare(0, b.size(), b) != 0) return std::string();
  size_t pos = b.size();
  while (pos <= p.size()) {
    const size_t slash = p.find('/', pos);
    const std::string part = p.substr(0, slash);
    FileStat st;
    if (FileSystem::Current().Stat(part, false, &st) != 0) return std::string();
    if (st.IsSymlink()) return part;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return std::string();
}

std::string DestinationLinkText(const std::string& link) {
  return Format(_("Destination folder \"%s\" is a link that this backup did not make - not written through"),
                {link});
}

}  // namespace sv
