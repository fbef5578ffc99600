// The reserved names copies are written under: which names are of the
// pattern, that a fresh one fits beside any final name, and that only
// leftovers of the pattern are removed.
#include "backup/run/copy_temp_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/probe_files.h"
#include "foundation/unicode.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(CopyTempNames, OnlyThePatternIsReserved) {
  struct Case {
    const char* name;
    bool reserved;
  };
  const Case cases[] = {
      {".x.svtmp-abcdefgh", true},   {".x.svtmp-0a1b2c3d", true},  {".report.doc.svtmp-zz9zz9zz", true},
      {"x", false},                  {"x.tmp", false},              {"x.~tmp", false},
      {"report.doc.tmp", false},     {"x.svtmp-abcdefgh", false},   {".x.svtmp-ABCDEFGH", false},
      {".x.svtmp-abcdefg", false},   {".x.svtmp-abcdefghi", false}, {".x.svtmp-abcdefgh.gz", false},
      {".x.svtmp_abcdefgh", false},  {".x.svtmp-abcd.fgh", false},  {".svtmp-abcdefgh", false},
      {".x.svtmp-", false},          {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReservedTempName(c.name), c.reserved) << '"' << c.name << '"';
}

TEST(CopyTempNames, FreshNameFitsBesideAnyFinalName) {
  const std::string folder = "/backup/Docs/";
  std::string utf8_long;
  while (utf8_long.size() < 250) utf8_long += "\xC3\xA9";  // é
  utf8_long += "x";
  for (const std::string& base : {std::string("a.txt"), std::string(255, 'n'), utf8_long,
                                  std::string("\xE2\x82\xAC") + std::string(252, 'e')}) {
    SCOPED_TRACE(base.size());
    const std::string temp = ReservedTempName(folder + base);
    ASSERT_EQ(temp.rfind(folder, 0), 0u) << temp;
    const std::string name = temp.substr(folder.size());
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(IsValidUtf8(name)) << name;
    EXPECT_TRUE(IsReservedTempName(name)) << name;
    EXPECT_EQ(name.find('/'), std::string::npos);
    if (base.size() + 17 <= 255) {
      EXPECT_EQ(name.substr(1, base.size()), base);
    }
    EXPECT_NE(ReservedTempName(folder + base), temp);  // a unique part each time
  }
}

// A probe file of the destination that a kill left behind is a leftover
// the next run removes like a half-written copy.
TEST(CopyTempNames, ProbeFilesFollowThePattern) {
  for (const char* stem : {"svcase", "svsize"}) {
    const std::string name = ProbeFileName(stem);
    EXPECT_TRUE(IsReservedTempName(name)) << name;
    EXPECT_NE(ProbeFileName(stem), name);
  }
}

TEST(CopyTempNames, LeftoversGoAndEverythingElseStays) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  for (const char* name : {".a.svtmp-abcdefgh", ".b.svtmp-12345678", ".kept.svtmp-abcdefgh", "a", "a.tmp",
                           "a.~tmp", ".a.svtmp-ABCDEFGH"})
    test::WriteFile(dir / name, name);
  fs::create_directories(dir / ".sub.svtmp-abcdefgh");
  EXPECT_EQ(RemoveTempLeftovers(folder, {".kept.svtmp-abcdefgh"}), 2);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{".kept.svtmp-abcdefgh", "a", "a.tmp", "a.~tmp", ".a.svtmp-ABCDEFGH",
                                         ".sub.svtmp-abcdefgh"}));
}

}  // namespace
}  // namespace sv
