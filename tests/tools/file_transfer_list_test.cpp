// The file transfer list: what the constructors store, the sentinel of
// invalid indexes, keeping the newest version, searches and sorting.
#include <gtest/gtest.h>

#include "tools/file_transfer_list.h"

namespace sv {
namespace {

// An entry added as ftZipFile reads back as ftFile with FromZip set, and FName takes the entry's
// text.
TEST(FileTransferList, ZipFileEntriesAndTheSentinel) {
  TFileTransferList list;
  const int i = list.AddItem("a.txt", ftZipFile, "dir/a.txt", "/restore/dir/a.txt", 44000.5, 0x20, 0, 10, 7,
                             true, false, true, true);
  EXPECT_EQ(list.GetFileType(i), ftFile);
  EXPECT_TRUE(list.GetFileTransferInfo(i).FromZip);
  EXPECT_EQ(list.GetFileTransferInfo(i).FName, "a.txt");
  // Both -1 and Count() are out of range. They give ftNone and return the one shared NoItem entry
  // instead of throwing.
  EXPECT_EQ(list.GetFileType(-1), ftNone);
  EXPECT_EQ(list.GetFileType(list.Count()), ftNone);
  EXPECT_EQ(&list.GetFileTransferInfo(-1), &list.GetFileTransferInfo(list.Count()));
  EXPECT_EQ(&list.GetFileTransferInfo(-1), &list.NoItem());
  // Index 5 is out of range, so it reads false, and setting it leaves the shared NoItem unticked.
  EXPECT_FALSE(list.GetSelected(5));
  list.SetSelected(5, true);  // writes nothing
  EXPECT_FALSE(list.NoItem().IsSelected);
  // AddSourceItem leaves FName empty and stores its size argument, 99, as FSize.
  const int n = list.AddSourceItem("b", ftFile, "/src/b", 1.0, 99, 0);
  EXPECT_TRUE(list.GetFileTransferInfo(n).FName.empty());
  EXPECT_EQ(list.GetFileTransferInfo(n).FSize, 99);
  // IndexOf compares names without regard to case, so "A.TXT" finds a.txt at 0.
  EXPECT_EQ(list.IndexOf("A.TXT"), 0);
  // UpdateIndex does not fall back to the sentinel: index 7 throws std::out_of_range.
  EXPECT_THROW(list.UpdateIndex(7, 1), std::out_of_range);
}

TEST(FileTransferList, UpdateItemKeepsTheNewerVersion) {
  TFileTransferList list;
  const int i = list.AddAndSelectItem("f", ftFile, "/old/f", "/dest/f", 44000.0, 1);
  // The timestamp equals the stored one, so nothing is taken and the source stays "/old/f".
  list.UpdateItem(i, "/same/f", 44000.0, 2, 3, 4, 5, true, true, true);
  EXPECT_EQ(list.GetFileTransferInfo(i).FSource, "/old/f");
  // Timestamps count days, so adding 1/86400 makes the entry one second newer, which is enough for
  // UpdateItem to take every new value.
  const double later = 44000.0 + 1.0 / 86400;
  list.UpdateItem(i, "/new/f", later, 2, 3, 4, 5, true, true, true);
  const TFileTransferInfo& e = list.GetFileTransferInfo(i);
  EXPECT_EQ(e.FSource, "/new/f");
  EXPECT_EQ(e.FTimeStamp, later);
  EXPECT_EQ(e.FAttr, 2);
  EXPECT_EQ(e.DirIndex, 3);
  EXPECT_EQ(e.USize, 4);
  EXPECT_EQ(e.FSize, 5);
  EXPECT_TRUE(e.Compressed && e.ZipCompressed && e.Encrypted);
  EXPECT_TRUE(e.IsSelected);
  // FDest is not an argument of UpdateItem and keeps its value, and the tick from AddAndSelectItem
  // stays.
  EXPECT_EQ(e.FDest, "/dest/f");
  list.UpdateItem(9, "/x", later + 1, 0, 0, 0, 0, false, false, false);  // beyond: nothing
  // An index beyond the end does nothing, but a negative index throws.
  EXPECT_THROW(list.UpdateItem(-1, "/x", later + 1, 0, 0, 0, 0, false, false, false), std::out_of_range);
  // SetError turns the entry into ftError and puts the message in its text.
  list.SetError(i, "cannot read");
  EXPECT_EQ(list.GetFileType(i), ftError);
  EXPECT_EQ(list.Strings(i), "cannot read");
}

TEST(FileTransferList, SearchesAndSorting) {
  TFileTransferList list;
  list.AddSourceItem("five", ftFile, "/s/5", 3.0, 5, 0);
  list.AddSourceItem("seven", ftFile, "/s/7", 1.0, 7, 0);
  list.AddSourceItem("six", ftFile, "/s/6", 2.0, 6, 0);
  // The second argument is the index to search after. From -1 the search finds 2; from 2 nothing
  // further matches.
  EXPECT_EQ(list.IndexOfSourceFile("/s/6", -1), 2);
  EXPECT_EQ(list.IndexOfSourceFile("/s/6", 2), -1);
  EXPECT_EQ(list.IndexOfSourceFile("/S/6", -1), -1);  // paths are exact
  // Sizes 5, 7 and 6 sort largest first, and dates 3.0, 1.0 and 2.0 sort oldest first. In both
  // orders seven leads and five comes last.
  list.SortBySize();
  EXPECT_EQ(list.Strings(0), "seven");
  EXPECT_EQ(list.Strings(1), "six");
  EXPECT_EQ(list.Strings(2), "five");
  list.SortByDate();
  EXPECT_EQ(list.Strings(0), "seven");
  EXPECT_EQ(list.Strings(2), "five");
  list.RemoveEntry(0);
  // Index 10 is out of range and removes nothing, so two entries remain.
  list.RemoveEntry(10);
  EXPECT_EQ(list.Count(), 2);
  const int e = list.AddError("archive unreadable");
  EXPECT_EQ(list.GetFileType(e), ftError);
  // ftLink counts as a file entry. ftEmpty counts as a folder only when the second argument is
  // true.
  EXPECT_TRUE(IsFileEntry(ftLink));
  EXPECT_FALSE(IsFileEntry(ftDir));
  EXPECT_TRUE(IsDirEntry(ftEmpty, true));
  EXPECT_FALSE(IsDirEntry(ftEmpty, false));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear, index 0 is out of range and gives ftNone.
  EXPECT_EQ(list.GetFileType(0), ftNone);
}

}  // namespace
}  // namespace sv
