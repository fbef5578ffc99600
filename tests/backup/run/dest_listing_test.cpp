/*
 * Checks TDestListing, which says whether a destination path may exist, using one listing of a
 * folder. Before any load, and for paths outside the loaded folder or deeper than it, the answer
 * is yes. Inside it, only listed names count, along with names passed to Added, while Removed
 * takes a name back. Clear returns to the unloaded state. A missing folder lists as empty, and a
 * case-folding load answers yes to every name.
 */
#include "backup/run/dest_listing.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(DestListing, NamesNotThereWhenListedNeedNoLook) {
  test::TempDir dir;
  test::WriteFile(dir / "dest/a.txt", "a");
  test::WriteFile(dir / "dest/b.txt.gz", "b");
  test::WriteFile(dir / "dest/sub/c.txt", "c");
  TDestListing listing;
  EXPECT_TRUE(listing.MayExist(dir / "dest/x"));  // nothing listed: anything may be there
  listing.Load(dir / "dest", false);
  // Matches are exact: b.txt is not taken for b.txt.gz, and A.TXT is not taken for a.txt when the
  // load does not fold case.
  struct Case { const char* path; bool may_exist; } cases[] = {
      {"dest/a.txt", true},       {"dest/b.txt.gz", true}, {"dest/sub", true},
      {"dest/b.txt", false},      {"dest/A.TXT", false},   {"dest/a.txt.gz", false},
      {"dest/sub/c.txt", true},   // deeper: not this folder's business
      {"other/a.txt", true},      {"dest", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.may_exist, listing.MayExist(dir / c.path)) << c.path;
  listing.Added(dir / "dest/b.txt");
  listing.Removed(dir / "dest/a.txt");
  EXPECT_TRUE(listing.MayExist(dir / "dest/b.txt"));
  EXPECT_FALSE(listing.MayExist(dir / "dest/a.txt"));
  listing.Clear();
  EXPECT_TRUE(listing.MayExist(dir / "dest/a.txt"));
}

TEST(DestListing, MissingFolderHoldsNothingAndCaseFoldingKnowsNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "dest/a.txt", "a");
  TDestListing listing;
  listing.Load(dir / "missing/deeper", false);
  EXPECT_FALSE(listing.MayExist(dir / "missing/deeper/a.txt"));
  // Where "A.TXT" and "a.txt" are one file, only a look tells.
  listing.Load(dir / "dest", true);
  EXPECT_TRUE(listing.MayExist(dir / "dest/A.TXT"));
  EXPECT_TRUE(listing.MayExist(dir / "dest/none"));
}

}  // namespace
}  // namespace sv
