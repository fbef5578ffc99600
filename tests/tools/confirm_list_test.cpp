// The confirmation list's model on a clean-up's candidates: the folder
// tree, its tri-state ticks, counts, refusal, search, sorting, and the
// answer of runs nobody can be asked.
#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tests/support/test_support.h"
#include "tools/confirm_list.h"

namespace sv {
namespace {

// Each test starts from one list: index 0 is the root "/b/", 1 the folder "/b", 2 top.txt, 3 the
// folder sub, 4 b.txt, 5 c.log, 6 the folder deep and 7 d.txt. The row numbers the tests use are
// these indexes.
class ConfirmListTest : public ::testing::Test {
 protected:
  // scoped_ is built from globals_, which is declared before it, so the suite globals exist by the
  // time scoped_ takes them.
  ConfirmListTest() : scoped_(globals_) {
    list_.AddSourceItem("/b/", ftRoot, "/b/", 0, 0, 0);
    Dir("/b", "/b/");
    File("top.txt", "/b/top.txt", 3, 100);
    Dir("./sub", "/b/sub/");
    File("b.txt", "/b/sub/b.txt", 1, 10);
    File("c.log", "/b/sub/c.log", 2, 20);
    Dir("./sub/deep", "/b/sub/deep/");
    File("d.txt", "/b/sub/deep/d.txt", 4, 5);
  }
  void Dir(const std::string& text, const std::string& path) {
    list_.AddItem(text, ftDir, path, "", 0, 0, 0, 0, 0, false, false, false, true);
  }
  void File(const std::string& text, const std::string& path, int day, int64_t size) {
    list_.AddItem(text, ftFile, path, "", EncodeDate(2020, 1, day), 0, 0, size, size, false, false,
                  false, true);
  }
  // Searches the nodes by name in order and gives -1 when no node has it, which the ASSERT_GE
  // checks then catch.
  int Node(const TConfirmList& m, const std::string& name) {
    for (size_t i = 0; i < m.Nodes().size(); ++i)
      if (m.Nodes()[i].Name == name) return static_cast<int>(i);
    return -1;
  }

  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TFileTransferList list_;
  // Built by a lambda that is called at once, so the member gets both its mode and its context
  // set.
  TConfirmRequest files_ = [] { TConfirmRequest r; r.Mode = cmCleanupFiles; r.Context = cmView; return r; }();
};

TEST_F(ConfirmListTest, TicksPropagateAsThreeStates) {
  TConfirmList m(list_, files_);
  const int top = Node(m, "/b"), sub = Node(m, "sub"), deep = Node(m, "deep");
  ASSERT_GE(top, 0);
  ASSERT_GE(deep, 0);
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(deep)].Parent, sub);
  // All four files start ticked: 100 + 10 + 20 + 5 bytes make the 135.
  EXPECT_EQ(m.SelectedCount(), 4);
  EXPECT_EQ(m.SelectedSize(), 135);
  EXPECT_EQ(m.CountText(), "4 files selected");

  m.ToggleRow(4);  // b.txt off
  // The states read here are 0 for none ticked, 1 for all and 2 for some. With one of sub's files
  // off, sub and the root go to 2, while deep keeps 1.
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(sub)].State, 2);
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(top)].State, 2);
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(deep)].State, 1);
  m.ToggleNode(sub);  // partly ticked: ticks all below
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(top)].State, 1);
  m.ToggleNode(sub);  // fully ticked: unticks all below
  // Unticking sub reaches d.txt (7) two levels down and also sub's own folder entry. Only top.txt
  // (2) is left, which gives the root state 2 and the count of 1.
  EXPECT_FALSE(list_.GetSelected(7));
  EXPECT_FALSE(list_.GetSelected(3));  // the folder entry of sub
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(top)].State, 2);
  EXPECT_EQ(m.SelectedCount(), 1);
  EXPECT_EQ(m.CountText(), "1 file selected");
  m.SelectAll(false);
  // With nothing ticked the count line is empty and the refusal text takes over.
  EXPECT_EQ(m.CountText(), "");
  EXPECT_EQ(m.RefusalText(), "No files selected!");
  EXPECT_EQ(m.Nodes()[static_cast<size_t>(top)].State, 0);
}

TEST_F(ConfirmListTest, RowsSortAndSearch) {
  TConfirmList m(list_, files_);
  const int sub = Node(m, "sub");
  // A node's rows are list indexes, in the order they were added while no sort is set.
  EXPECT_EQ(m.Rows(sub), (std::vector<int>{4, 5}));
  // Column 2 sorts by size. Once it is reversed, c.log with 20 bytes comes before b.txt with 10.
  m.Sort(2);
  m.Sort(2);  // the same column again: largest first
  EXPECT_TRUE(m.SortReversed());
  EXPECT_EQ(m.Rows(sub), (std::vector<int>{5, 4}));
  m.Sort(1);
  EXPECT_FALSE(m.SortReversed());
  int node = -1;
  // Each call goes on after the previous hit and sets node to the folder of the file it found.
  // c.log at 5 is passed over, and after d.txt at 7 the search starts again at the top.
  EXPECT_EQ(m.FindFile("txt", node), 2);
  EXPECT_EQ(m.FindFile("txt", node), 4);
  EXPECT_EQ(node, sub);
  EXPECT_EQ(m.FindFile("txt", node), 7);
  EXPECT_EQ(m.FindFile("txt", node), 2);  // wraps
  // A pattern that matches no file gives -1.
  EXPECT_EQ(m.FindFile("*.zip", node), -1);
  // A folder is found from part of its name.
  EXPECT_EQ(m.FindDir("dee"), Node(m, "deep"));
}

TEST_F(ConfirmListTest, DirectoryModeAndUnattendedAnswers) {
  TFileTransferList dirs;
  for (const char* d : {"2019", "2020"})
    dirs.AddItem(d, ftDir, std::string("/b/") + d, "", 0, 0, 0, 0, 0, false, false, false, true);
  TConfirmRequest request;
  request.Mode = cmCleanUpDirs;
  TConfirmList m(dirs, request);
  EXPECT_TRUE(m.DirMode());
  EXPECT_EQ(m.Rows(-1).size(), 2u);
  EXPECT_EQ(m.CountText(), "2 directories selected");
  // This unticks row 0, "2019", and the count text switches to the singular.
  m.ToggleRow(0);
  EXPECT_EQ(m.CountText(), "1 directory selected");
  // A run that was to prompt and has nobody to ask takes nothing.
  EXPECT_FALSE(TConfirmList::AnswerUnattended(iaPrompt, dirs));
  // m reads the list it was built on, so the answer given to dirs shows in its count. iaQuiet then
  // ticks both folders, including the one unticked by hand.
  EXPECT_EQ(m.SelectedCount(), 0);
  EXPECT_TRUE(TConfirmList::AnswerUnattended(iaQuiet, dirs));
  EXPECT_EQ(m.SelectedCount(), 2);
}

}  // namespace
}  // namespace sv
