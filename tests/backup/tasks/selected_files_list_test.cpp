// The list of single files a folder's filter names.
#include "backup/tasks/selected_files_list.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Names are separated by '|', and empty pieces between or after separators are dropped. That is
// why joining the split list can differ from the text, as the last row shows. Spaces and non-ASCII
// characters pass through unchanged.
TEST(SelectedFilesList, FilterTextRoundTrip) {
  struct Case { const char* text; std::vector<std::string> names; const char* back; };
  const Case cases[] = {
      {"a b.txt|report.docx", {"a b.txt", "report.docx"}, "a b.txt|report.docx"},
      {"", {}, ""},
      {"ü ß.txt", {"ü ß.txt"}, "ü ß.txt"},
      {"x||y|", {"x", "y"}, "x|y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitSelectedFiles(c.text), c.names) << c.text;
    EXPECT_EQ(JoinSelectedFiles(SplitSelectedFiles(c.text)), c.back) << c.text;
  }
}

// Duplicates are compared case-sensitively, so 'A B.txt' is added. A name containing '|' is
// returned as refused instead of being added.
TEST(SelectedFilesList, AddingKeepsEachNameOnceAndRefusesTheSeparator) {
  std::vector<std::string> selected{"a b.txt"};
  const auto refused = AddSelectedFiles(selected, {"a b.txt", "new.txt", "pipe|name", "A B.txt"});
  EXPECT_EQ(selected, (std::vector<std::string>{"a b.txt", "new.txt", "A B.txt"}));
  EXPECT_EQ(refused, std::vector<std::string>{"pipe|name"});
}

}  // namespace
}  // namespace sv
