/*
 * Exercises the trash module: MoveToTrash moves an item into a trash folder's files directory and
 * writes a matching .trashinfo record under info, ListTrash reads those records back into
 * TTrashEntry values, and RestoreFromTrash moves an item back to its recorded path and deletes the
 * record. The clock and XDG_DATA_HOME are pinned through scoped fakes, so the deletion date and
 * the default trash location are known in advance; other tests pass a trash folder explicitly.
 * FormatTrashInfo and ParseTrashInfo are checked as a pair on the record text.
 */
#include "foundation/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/system_services.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// 2026-03-04 05:06:07 UTC; the tests run with TZ=UTC.
FixedTimeSource Clock() {
  return FixedTimeSource(std::chrono::system_clock::time_point(std::chrono::seconds(1772600767)));
}

TEST(Trash, MoveWritesInfoAndRestoreBringsItBack) {
  test::TempDir tmp;
  FixedTimeSource clock = Clock();
  ScopedTimeSource scoped_clock(clock);
  FakeSystemServices fake;
  // An empty trash argument to MoveToTrash resolves against this variable, so the trash lands in
  // data/Trash below the temporary folder.
  fake.Env["XDG_DATA_HOME"] = tmp / "data";
  ScopedSystemServices scoped(fake);

  // Spaces and '#' in the name exercise the percent-encoding of Path= in the info record, while
  // the copy under files/ keeps the raw name.
  const std::string file = tmp / "docs/My Report #1.txt";
  test::WriteFile(file, "hello");
  TTrashEntry entry;
  // The entry receives the trash folder that was chosen and the name used inside it.
  ASSERT_EQ(MoveToTrash(file, "", &entry), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(entry.TrashDir, tmp / "data/Trash");
  EXPECT_EQ(entry.Name, "My Report #1.txt");
  EXPECT_EQ(test::ReadFile(tmp / "data/Trash/files/My Report #1.txt"), "hello");

  // The original path, percent-encoded; the deletion time in local time.
  const std::string encoded = tmp.path().string() + "/docs/My%20Report%20%231.txt";
  EXPECT_EQ(test::ReadFile(tmp / "data/Trash/info/My Report #1.txt.trashinfo"),
            "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2026-03-04T05:06:07\n");
  struct stat st {};
  ASSERT_EQ(stat((tmp / "data/Trash").c_str(), &st), 0);
  // Only the permission bits are compared; the file-type bits of st_mode are masked off.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::vector<TTrashEntry> listed;
  ASSERT_EQ(ListTrash(tmp / "data/Trash", &listed), 0);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].OriginalPath, file);
  // The date comes back as the stored text, with no conversion.
  EXPECT_EQ(listed[0].DeletionDate, "2026-03-04T05:06:07");

  fs::remove_all(tmp / "docs");  // restore makes the folder again
  ASSERT_EQ(RestoreFromTrash(listed[0]), 0);
  EXPECT_EQ(test::ReadFile(file), "hello");
  EXPECT_FALSE(fs::exists(tmp / "data/Trash/info/My Report #1.txt.trashinfo"));
  EXPECT_FALSE(fs::exists(tmp / "data/Trash/files/My Report #1.txt"));
}

TEST(Trash, SameNamesGetNumberedAndRestoreNeverOverwrites) {
  test::TempDir tmp;
  const std::string trash = tmp / "Trash";
  test::WriteFile(tmp / "a/log.txt", "one");
  test::WriteFile(tmp / "b/log.txt", "two");
  fs::create_directories(tmp / "c/sub");
  test::WriteFile(tmp / "c/sub/x", "x");
  TTrashEntry first, second, folder;
  ASSERT_EQ(MoveToTrash(tmp / "a/log.txt", trash, &first), 0);
  ASSERT_EQ(MoveToTrash(tmp / "b/log.txt", trash, &second), 0);
  ASSERT_EQ(MoveToTrash(tmp / "c", trash, &folder), 0);
  EXPECT_EQ(first.Name, "log.txt");
  // A second item with the same base name gets a number inserted before the extension, so log.txt
  // becomes log.2.txt and the first is not replaced.
  EXPECT_EQ(second.Name, "log.2.txt");
  EXPECT_EQ(test::ReadFile(trash + "/files/c/sub/x"), "x");

  test::WriteFile(tmp / "a/log.txt", "new");
  // Restore refuses while something exists at the target: it returns 183, leaves the new file as
  // it is, and keeps the trashed copy in files/.
  EXPECT_EQ(RestoreFromTrash(first), 183);
  EXPECT_EQ(test::ReadFile(tmp / "a/log.txt"), "new");
  EXPECT_TRUE(fs::exists(trash + "/files/log.txt"));
  ASSERT_EQ(RestoreFromTrash(second), 0);
  EXPECT_EQ(test::ReadFile(tmp / "b/log.txt"), "two");
  // Restoring the same entry a second time returns 2, because its file has already left the trash.
  EXPECT_EQ(RestoreFromTrash(second), 2);
}

TEST(Trash, MissingItemIsNotFoundAndLeavesNoInfo) {
  test::TempDir tmp;
  // A missing source gives 2, and the listing afterwards shows that no stray .trashinfo was left
  // behind; ListTrash still returns 0 with an empty list.
  EXPECT_EQ(MoveToTrash(tmp / "nothing", tmp / "Trash"), 2);
  std::vector<TTrashEntry> listed;
  ASSERT_EQ(ListTrash(tmp / "Trash", &listed), 0);
  EXPECT_TRUE(listed.empty());
}

TEST(Trash, TopDirTrashHoldsPathsRelativeToItsMount) {
  test::TempDir tmp;
  // A per-user trash named .Trash- plus the effective uid holds relative Path= values, which
  // resolve against the folder containing the trash, here tmp.
  const std::string trash = tmp / (".Trash-" + std::to_string(geteuid()));
  test::WriteFile(trash + "/files/r.txt", "R");
  test::WriteFile(trash + "/info/r.txt.trashinfo",
                  "[Trash Info]\nPath=docs/r%20x.txt\nDeletionDate=2026-01-01T00:00:00\n");
  // A record without Path= is skipped, so only r.txt is listed.
  test::WriteFile(trash + "/info/broken.trashinfo", "[Trash Info]\nDeletionDate=x\n");
  std::vector<TTrashEntry> listed;
  ASSERT_EQ(ListTrash(trash, &listed), 0);
  ASSERT_EQ(listed.size(), 1u);
  // docs/r%20x.txt decodes to "docs/r x.txt" and is joined to tmp.
  EXPECT_EQ(listed[0].OriginalPath, tmp / "docs/r x.txt");
  ASSERT_EQ(RestoreFromTrash(listed[0]), 0);
  EXPECT_EQ(test::ReadFile(tmp / "docs/r x.txt"), "R");
}

TEST(Trash, InfoTextParsesBackAndRejectsOtherGroups) {
  std::string path, date;
  // The round trip uses non-ASCII bytes, a space and a literal '%', so formatting has to encode
  // the '%' for parsing not to read it as an escape.
  ASSERT_TRUE(ParseTrashInfo(FormatTrashInfo("/h/\xC3\xA4 b%c", "2026-01-02T03:04:05"), &path,
                             &date));
  EXPECT_EQ(path, "/h/\xC3\xA4 b%c");
  EXPECT_EQ(date, "2026-01-02T03:04:05");
  EXPECT_EQ(FormatTrashInfo("/h/\xC3\xA4", "d"), "[Trash Info]\nPath=/h/%C3%A4\nDeletionDate=d\n");
  // The group header has to be [Trash Info]; any other group makes parsing return false.
  EXPECT_FALSE(ParseTrashInfo("[Other]\nPath=/x\n", &path, &date));
}

}  // namespace
}  // namespace sv
