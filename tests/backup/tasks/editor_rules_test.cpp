// The editor's rules that need no window: the summary texts of a source
// folder, moving file types between the lists, the sub-folder tree's tag
// rules, and the editor state in the settings file.
#include <filesystem>

#include <gtest/gtest.h>

#include "backup/tasks/dir_entry_text.h"
#include "backup/tasks/editor_state.h"
#include "backup/tasks/sub_dir_tree.h"
#include "backup/tasks/type_list_view_rules.h"
#include "backup/tasks/type_moves.h"
#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Gives a source-folder entry with the same view and source path, marked available so that its
// summary text is not replaced by the "(not available)" form.
TExtensionList NewEntry(const std::string& path) {
  TTimePeriod p;
  TExtensionList e(p, sdmNormal);
  e.VPath = e.SPath = path;
  e.IsAvailable = true;
  return e;
}

TEST(DescribeSelectionTest, SummaryTexts) {
  TExtensionList e = NewEntry("/data");
  e.SubDirList.Add("/data/a/");
  e.SubDirList.Add("/data/b/");
  e.Exclude.Add("TMP");
  // The fitting callback accepts every width, so the path stays whole. "-2" counts the two tagged
  // sub-folders, "[all]" stands for no time or name filter, and "[E]" for an exclude list of
  // types.
  EXPECT_EQ(MakeDirItemText(e, true, false, [](const std::string&) { return true; }),
            "/data [-2] [all] [E]");
  e.FFilter->SetFilter("*.doc");
  e.FFilter->SetMode(fmInclude);
  e.TmPeriod.Mode = tmLastDays;
  e.TmPeriod.Days = 7;
  // The file pattern is appended to the time text after a comma, inside the same brackets.
  EXPECT_EQ(DescribeSelection(e, true), " [-2] [not older than 7 days, only *.doc] [E]");
  e.Exclude.Clear();
  e.InclMode = buInclude;
  e.SubDirList.Clear();
  e.IncludeDirs = true;
  e.TmPeriod.Mode = tmAll;
  e.FFilter->SetMode(fmOff);
  e.Attributes.Hidden = amExclude;
  e.Attributes.Archive = amInclude;
  e.SizeLimits.Mode = szSmaller;
  e.SizeLimits.MaxSize = 1024;
  // With IncludeDirs set and no tagged folder the count shows "+0". The attributes follow "all" as
  // "+a-h" (archive required, hidden refused), and a 1024-byte upper size limit is written as
  // "<1.00 KiB".
  EXPECT_EQ(DescribeSelection(e, true), " [+0] [all [+a-h] <1.00 KiB] [I]");
  e.IsAvailable = false;
  // An unavailable entry loses its whole summary, whatever its filters hold.
  EXPECT_EQ(MakeDirItemText(e, true, false), "/data (not available)");
}

// The long form keeps a pattern of up to 75 characters whole: 71 plus ".txt" fits, while 72 plus
// ".txt" keeps its first 75 characters and gains "..". The short form keeps up to 27: 23 plus
// ".txt" fits, while 24 plus ".txt" becomes its first 24 characters and "...".
TEST(DescribeSelectionTest, LongPatternsGetDotsOnlyWhenCut) {
  TExtensionList e = NewEntry("/data");
  e.SubDirMode = sdmFiles;
  e.FFilter->SetMode(fmInclude);
  const struct {
    std::string pattern;
    bool short_form;
    std::string shown;
  } cases[] = {
      {"a.txt|b.txt", false, "a.txt|b.txt"},  // a short pattern is never marked
      {std::string(71, 'x') + ".txt", false, std::string(71, 'x') + ".txt"},
      {std::string(72, 'x') + ".txt", false, std::string(72, 'x') + ".tx.."},
      {std::string(23, 'y') + ".txt", true, std::string(23, 'y') + ".txt"},
      {std::string(24, 'y') + ".txt", true, std::string(24, 'y') + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.size());
    e.FFilter->SetFilter(c.pattern);
    // Files-only mode shows "[F]" where the sub-folder count would stand.
    EXPECT_EQ(DescribeSelection(e, c.short_form), " [F] [only " + c.shown + "]");
  }
}

// The callback accepts texts of at most 40 characters. With the third argument true, a second line
// with the included file count and size is added, and only the path is cut to fit.
TEST(DirItemTextTest, FittingShortensThePathNotTheSummary) {
  TExtensionList e = NewEntry("/home/anna/Documents/Projects/2024/Very long folder name");
  e.ICount = 2;
  e.IBytes = 2048;
  const std::string text =
      MakeDirItemText(e, true, true, [](const std::string& s) { return s.size() <= 40; });
  EXPECT_NE(text.find("..."), std::string::npos) << text;
  EXPECT_NE(text.find(" [all]\r\n   2 files totaling 2.00 KiB"), std::string::npos) << text;
}

TEST(TypeMovesTest, MovingTypesKeepsTotals) {
  TExtensionList e = NewEntry("/data");
  const struct {
    const char* name;
    int files;
    int64_t bytes;
  } types[] = {{"DOC", 3, 300}, {"JPG", 5, 5000}, {"TXT", 2, 20}, {"<ohne>", 1, 7}};
  // Index records each type's position in its list, and the excluded totals are the sums of the
  // types' counts: 11 files and 5327 bytes.
  for (const auto& t : types) {
    TExtListData d;
    d.Index = e.Exclude.Count();
    d.FileCount = t.files;
    d.SizeCount = t.bytes;
    e.Exclude.AddObject(t.name, d);
    e.ECount += t.files;
    e.EBytes += t.bytes;
  }
  e.ICount = 10;
  e.IBytes = 1000;
  // DOC, TXT and <ohne> to the included types.
  EXPECT_EQ(MoveTypes(e, true, {3, 0, 2}), 2);
  EXPECT_EQ(e.Include.Names(), (std::vector<std::string>{"<ohne>", "TXT", "DOC"}));
  EXPECT_EQ(e.Exclude.Names(), std::vector<std::string>{"JPG"});
  // After a move both lists renumber Index from 0 to match their new positions.
  EXPECT_EQ(e.Exclude.Objects(0).Index, 0);
  for (int i = 0; i < e.Include.Count(); ++i) EXPECT_EQ(e.Include.Objects(i).Index, i);
  // The included totals gain 1 + 3 + 2 = 6 files and 7 + 300 + 20 = 327 bytes: 10 → 16 and 1000 →
  // 1327. The excluded totals fall to 5 and 5000.
  EXPECT_EQ(e.ICount, 16);
  EXPECT_EQ(e.IBytes, 1327);
  EXPECT_EQ(e.ECount, 5);
  EXPECT_EQ(e.EBytes, 5000);
  EXPECT_EQ(MoveTypes(e, true, {}), -1);
  // Moving everything back sets the included count to 0 rather than subtracting, so the starting
  // 10 files are not carried to the excluded total, which is 5 + 6 = 11.
  MoveAllTypes(e, false);
  EXPECT_TRUE(e.Include.Empty());
  EXPECT_EQ(e.Exclude.Count(), 4);
  EXPECT_EQ(e.ICount, 0);
  EXPECT_EQ(e.ECount, 11);
  EXPECT_EQ(e.EBytes, 5327);
}

// root_ is built from tmp_, so tmp_ must stay declared before it. The tree holds a with x, y and
// z, then b, and "c d" with one child whose name is not ASCII.
class SubDirTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"a/x", "a/y", "a/z", "b", "c d/ü"})
      std::filesystem::create_directories(root_ / d);
  }
  std::string Root() const { return root_.string(); }
  test::TempDir tmp_;
  std::filesystem::path root_ = tmp_.path() / "src";
};

// In this mode the states read 0 untagged, 1 tagged (excluded) and 2 partly tagged. Children
// appear only after Expand.
TEST_F(SubDirTreeTest, TaggingAndUntagging) {
  TSubDirList tags;
  TSubDirTree tree;
  tree.Build(Root(), &tags, false, false, false);
  ASSERT_EQ(tree.Root()->Children.size(), 3u);
  TSubDirNode& a = *tree.Root()->Children[0];
  tree.Expand(a);
  ASSERT_EQ(a.Children.size(), 3u);
  // Tagging a folder in "All except tagged" mode: excluded, parent partly.
  ASSERT_TRUE(tree.Toggle(a));
  EXPECT_EQ(a.State, 1);
  EXPECT_EQ(a.Children[1]->State, 1);
  EXPECT_EQ(tree.Root()->State, 2);
  // The tag list holds the folder path with a trailing slash, and only the topmost tagged folder
  // is stored.
  EXPECT_EQ(tags.Entries(), (std::vector<TSubDirList::Entry>{{Root() + "/a/", false}}));
  // Untagging one child of it: the folder is partly tagged, the others tagged.
  ASSERT_TRUE(tree.Toggle(*a.Children[1]));
  EXPECT_EQ(a.State, 2);
  EXPECT_EQ(a.Children[0]->State, 1);
  EXPECT_EQ(a.Children[1]->State, 0);
  EXPECT_EQ(a.Children[2]->State, 1);
  // Untagging one child replaces the parent's tag with tags on each remaining sibling.
  EXPECT_EQ(tags.Entries(), (std::vector<TSubDirList::Entry>{{Root() + "/a/x/", false},
                                                             {Root() + "/a/z/", false}}));
  EXPECT_EQ(SubDirStateText(a.State), "partially excluded");
  // The partly tagged folder untagged: nothing below it stays tagged.
  ASSERT_TRUE(tree.Toggle(a));
  EXPECT_TRUE(tags.Empty());
  EXPECT_EQ(a.Children[0]->State, 0);
  EXPECT_EQ(tree.Root()->State, 0);
  // The root while untagged tags every child.
  ASSERT_TRUE(tree.Toggle(*tree.Root()));
  // Tagging the root tags its three children instead of itself, and the root shows as partly
  // tagged.
  EXPECT_EQ(tags.Count(), 3);
  EXPECT_EQ(tree.Root()->State, 2);
  EXPECT_EQ(tree.Root()->Children[2]->State, 1);
}

// The tag on a/y is set before Build, and the states are worked out from the tag list. In this
// mode 4 marks a folder with a tag somewhere below it, and 3 marks a tagged folder.
TEST_F(SubDirTreeTest, TaggedOnlyModeAndRebuild) {
  TSubDirList tags;
  tags.Add(Root() + "/a/y/");
  TSubDirTree tree;
  tree.Build(Root(), &tags, false, true, false);
  EXPECT_EQ(tree.Root()->State, 4);
  TSubDirNode& a = *tree.Root()->Children[0];
  EXPECT_EQ(a.State, 4);  // a tag below it
  EXPECT_EQ(tree.Root()->Children[1]->State, 0);
  tree.Expand(a);
  EXPECT_EQ(a.Children[1]->State, 3);
  EXPECT_EQ(SubDirStateText(3), "included");
  // A locked root (files-only folder) cannot be tagged.
  TSubDirTree locked;
  // With the third argument true the root is locked: Toggle refuses it and no children are listed.
  locked.Build(Root(), &tags, true, false, false);
  EXPECT_FALSE(locked.Toggle(*locked.Root()));
  EXPECT_TRUE(locked.Root()->Children.empty());
}

TEST_F(SubDirTreeTest, LinksBackIntoTheTreeAreLeftOut) {
  // One link points from b to a, inside the tree. The other points to the temporary folder that
  // holds the tree.
  std::filesystem::create_directory_symlink(root_ / "a", root_ / "b" / "loop");
  std::filesystem::create_directory_symlink(tmp_.path(), root_ / "outside");
  TSubDirTree with;
  TSubDirList tags;
  // With the last argument true links are listed among the children, sorted by name, and the link
  // leading out of the tree gets state 8.
  with.Build(Root(), &tags, false, false, true);
  std::vector<std::string> names;
  for (auto& c : with.Root()->Children) names.push_back(c->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c d", "outside"}));
  EXPECT_EQ(with.Root()->Children[3]->State, 8);
  TSubDirNode& b = *with.Root()->Children[1];
  with.Expand(b);
  ASSERT_EQ(b.Children.size(), 1u);  // "loop" points beside b, not into it
  TSubDirTree without;
  // Without that argument both links are left out, leaving a, b and "c d".
  without.Build(Root(), &tags, false, false, false);
  EXPECT_EQ(without.Root()->Children.size(), 3u);
}

TEST(EditorStateTest, LoadAndStore) {
  TMemIniFile ini("");
  ini.WriteString("Backup", "LastDir", "/home/anna");
  // FilterCount claims 150 lists but only 120 sections exist. Loading reads at most 100 of them
  // and drops the one without a name, which leaves 99.
  ini.WriteInteger("Backup", "FilterCount", 150);
  for (int i = 0; i < 120; ++i) {
    ini.WriteString("Filter" + std::to_string(i), "Name", i == 3 ? "" : "L" + std::to_string(i));
    ini.WriteInteger("Filter" + std::to_string(i), "Mode", i % 2);
    ini.WriteString("Filter" + std::to_string(i), "Include", "DOC,\"A B\"");
    ini.WriteString("Filter" + std::to_string(i), "Exclude", "TMP");
  }
  // The width text is read with its spaces trimmed and its trailing marker ignored, giving 250. A
  // non-numeric height becomes 0.
  ini.WriteString("MainWindow", "AutoWidth", " 250 \xE2\x80\xB0");
  ini.WriteString("MainWindow", "SelectionsHeight", "abc");
  ini.WriteInteger("MainWindow", "DualMonPos", 1900);
  ini.WriteInteger("MainWindow", "Width", 500);
  ini.WriteInteger("MainWindow", "Height", 900);
  TEditorState st;
  TFormPos current;
  current.xprim = current.yprim = 50;
  current.w = 1000;
  current.h = 700;
  // A stored width of 500 is below 90 % of the current 1000, so the current width is kept. A
  // height of 900 is taken as stored.
  st.LoadFromIni(ini, 1000, 700, current, 96, TTimePeriod());
  EXPECT_EQ(st.LastDir, "/home/anna");
  EXPECT_EQ(st.TypeLists.size(), 99u);  // 100 read, one without a name
  EXPECT_EQ(st.TypeLists[0].Name, "L0");
  EXPECT_EQ(st.TypeLists[0].List->InclMode, buInclude);
  EXPECT_EQ(st.TypeLists[0].List->Include.Names(), (std::vector<std::string>{"DOC", "A B"}));
  EXPECT_EQ(st.TypeLists[1].List->InclMode, buExclude);
  EXPECT_EQ(st.UForm.CWidth, 250);
  EXPECT_EQ(st.UForm.SHeight, 0);
  EXPECT_EQ(st.UForm.FormPos.xmult, 1900);
  EXPECT_EQ(st.UForm.FormPos.w, 1000);  // below 90 % of the default
  EXPECT_EQ(st.UForm.FormPos.h, 900);
  EXPECT_FALSE(st.UForm.UseDefault);
  st.TypeLists.resize(2);
  // Saving renames DualMonPos to MultLeft, writes the given pixels per inch, and writes the width
  // without spaces. It removes Filter sections from the saved count up to 99, leaving Filter100
  // untouched.
  st.SaveToIni(ini, false, 192);
  EXPECT_FALSE(ini.ValueExists("MainWindow", "DualMonPos"));
  EXPECT_EQ(ini.ReadInteger("MainWindow", "MultLeft", 0), 1900);
  EXPECT_EQ(ini.ReadInteger("MainWindow", "PixelsPerInch", 0), 192);
  EXPECT_EQ(ini.ReadString("MainWindow", "AutoWidth", ""), "250\xE2\x80\xB0");
  EXPECT_EQ(ini.ReadInteger("Backup", "FilterCount", 0), 2);
  EXPECT_FALSE(ini.SectionExists("Filter2"));
  EXPECT_FALSE(ini.SectionExists("Filter99"));
  EXPECT_TRUE(ini.SectionExists("Filter100"));  // beyond what the editor owns
  // Mode 0 lists are saved with only their Include value and mode 1 lists with only their Exclude
  // value, so the other key is removed.
  EXPECT_EQ(ini.ReadString("Filter0", "Include", ""), "DOC,\"A B\"");
  EXPECT_FALSE(ini.ValueExists("Filter0", "Exclude"));
  EXPECT_EQ(ini.ReadString("Filter1", "Exclude", ""), "TMP");
  // The cases expect a value outside 200..800 to give the second argument (900 → 300) and a value
  // inside to be kept as is.
  EXPECT_EQ(PanelProportion(900, 300, 200, 800), 300);
  EXPECT_EQ(PanelProportion(250, 300, 200, 800), 250);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Up to 1 MiB the gauge uses the small scale (false): 50000 → 2, 100 KiB → 5, 1 MiB → 10. Above it
// the large scale (true) is used, and 1 TiB is capped at 10. Sizes of at most 1024 bytes, and
// negative sizes, give 0.
TEST(TypeListViewRulesTest, SizeGauges) {
  const struct {
    int64_t bytes;
    TSizeGauge gauge;
  } cases[] = {{0, {0, false}},           {800, {0, false}},         {1024, {0, false}},
               {50000, {2, false}},        {102400, {5, false}},      {1048576, {10, false}},
               {2000000, {1, true}},       {10485760, {5, true}},     {104857600, {10, true}},
               {1LL << 40, {10, true}},    {-5, {0, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SizeGauge(c.bytes), c.gauge);
  }
}

// Clicking the same column flips TypeSortDescending. On a new column, columns 1 and 2 start
// descending and column 0 starts ascending.
TEST(TypeListViewRulesTest, HeaderClicks) {
  int s = 0;  // by type, ascending
  s = NextTypeSortState(s, 2);
  EXPECT_EQ(s, 2 | TypeSortDescending);  // largest first
  s = NextTypeSortState(s, 2);
  EXPECT_EQ(s, 2);  // then smallest first
  s = NextTypeSortState(s, 0);
  EXPECT_EQ(s, 0);
  s = NextTypeSortState(s, 0);
  EXPECT_EQ(s, TypeSortDescending);
  EXPECT_EQ(NextTypeSortState(s, 1), 1 | TypeSortDescending);
}

}  // namespace
}  // namespace sv
