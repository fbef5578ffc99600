// The lists of the editor's previews: what a folder's selection takes and
// what it leaves out, folder by folder.
#include "backup/run/selection_listing.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Keeps each line's text up to the first '|', and for folder header lines, which start with '*',
// appends their Count, so the header of keep/ reads "*keep/ 1".
std::vector<std::string> Texts(const TSelectionListing& l) {
  std::vector<std::string> t;
  for (const auto& line : l.Lines) {
    const std::string text = line.Text.substr(0, line.Text.find('|'));
    t.push_back(text + (line.Text[0] == '*' ? " " + std::to_string(line.Count) : ""));
  }
  return t;
}

// Five files of 5 bytes each; "TMP" leaves out b.tmp, and skip/ is an excluded folder that appears
// as a "#" line; the taken list uses relative paths and counts 3 files and 15 bytes, including
// e.TXT.
TEST(SelectionListingTest, TakenAndLeftOut) {
  test::TempDir tmp;
  const std::string src = tmp / "src";
  for (const char* f : {"a.txt", "b.tmp", "keep/c.txt", "skip/d.txt", "keep/deep/e.TXT"})
    test::WriteFile(fs::path(src) / f, "12345");
  TExtensionList e(TTimePeriod(), sdmNormal);
  e.VPath = e.SPath = src;
  e.Exclude.Add("TMP");
  e.SubDirList.Add(src + "/skip/");
  TBackupTaskData task;
  TSelectionContext context;
  context.Heute = Today();
  TSelectionListing taken;
  ASSERT_TRUE(ListSelection(e, task, context, false, false, taken));
  EXPECT_EQ(Texts(taken), (std::vector<std::string>{"* 1", " a.txt", "*keep/ 1", " c.txt",
                                                    "*keep/deep/ 1", " e.TXT", "#skip/"}));
  EXPECT_EQ(taken.Files, 3);
  EXPECT_EQ(taken.Bytes, 15);
  TSelectionListing left;
  // With both flags set, the list shows what is left out, with absolute folder paths: only b.tmp,
  // with 0 files for the two keep folders.
  ASSERT_TRUE(ListSelection(e, task, context, true, true, left));
  EXPECT_EQ(Texts(left), (std::vector<std::string>{"*" + src + "/ 1", " b.tmp", "*" + src +
                                                   "/keep/ 0", "*" + src + "/keep/deep/ 0",
                                                   "#" + src + "/skip/"}));
  EXPECT_EQ(left.Files, 1);
  // A source folder that does not exist makes ListSelection fail.
  e.SPath = tmp / "missing";
  TSelectionListing none;
  EXPECT_FALSE(ListSelection(e, task, context, false, false, none));
}

}  // namespace
}  // namespace sv
