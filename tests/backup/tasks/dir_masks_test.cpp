// Sub-folder filter patterns: which folder names a pattern tags.
#include "backup/tasks/dir_masks.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Each case asks whether one filter tags one folder name. A plain pattern is a wildcard matched
// from the start of the name regardless of case. A leading "#" makes the rest a regular
// expression, and "##" stands for a literal "#" at the start of the name.
TEST(DirMaskFilterTest, PatternKinds) {
  const struct {
    const char* pattern;
    const char* name;
    bool tagged;
  } cases[] = {
      {"cache*", "cache", true},          {"cache*", "Cache2", true},
      {"cache*", "mycache", false},       {"#^temp", "temporary", true},
      {"#^temp", "mytemp", false},        {"##temp", "#temp", true},
      {"##temp", "temp", false},          {"#", "#", true},
      {"build|out", "out", true},         {"#(a|b)x$", "bx", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    std::unique_ptr<TTextFilter> filter = MakeDirMaskFilter(c.pattern);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->MatchesFilter(c.name), c.tagged);
  }
  // Both an empty pattern and a regular expression that fails to compile give no filter at all.
  EXPECT_FALSE(MakeDirMaskFilter(""));
  EXPECT_FALSE(MakeDirMaskFilter("#(unclosed"));  // refused: skipped silently
}

}  // namespace
}  // namespace sv
