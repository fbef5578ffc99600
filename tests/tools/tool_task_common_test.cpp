#include "tools/tool_task_common.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(StoredNameEnding, NeedsANameBeforeItAndIgnoresCase) {
  const struct {
    std::string name, ext;
    bool has;
    std::string stripped;
  } cases[] = {
      {"report.txt.gz", ".gz", true, "report.txt"},
      {"REPORT.TXT.GZ", ".gz", true, "REPORT.TXT"},
      {"caf\xC3\xA9 menu.Zip", ".zip", true, "caf\xC3\xA9 menu"},
      {".gz", ".gz", false, ".gz"},  // only the ending: a file of that name
      {"a.gze", ".gz", false, "a.gze"},
      {"a.gz.enc", ".gz", false, "a.gz.enc"},
      {"gz", ".gz", false, "gz"},
      {"x.\xC5\xBFvlink", ".svlink", false, "x.\xC5\xBFvlink"},  // a long s is no 's'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasExt(c.name, c.ext), c.has) << c.name;
    EXPECT_EQ(StripExt(c.name, c.ext), c.stripped) << c.name;
  }
}

}  // namespace
}  // namespace sv
