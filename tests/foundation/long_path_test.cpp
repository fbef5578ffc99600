/*
 * Checks that MakeXlPath returns every path unchanged, whatever its length or form, and where
 * PathExceedsLimits draws its lines for a single name and for a whole path.
 */
#include "foundation/long_path.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

TEST(LongPath, MakeXlPathLeavesEveryPathAsItIs) {
  const std::string drive247 = "/" + std::string(246, 'a');
  const std::string drive248 = "/" + std::string(247, 'a');
  const std::string share248 = "//server/share/" + std::string(233, 'b');
  const std::string prefixed = "\\\\?\\C:\\" + std::string(300, 'c');
  const std::string relative300(300, 'r');
  const std::string deep = "/" + std::string(4000, 'd');
  // The list includes the empty string, which must also come back unchanged.
  for (const std::string& p : {drive247, drive248, share248, prefixed, relative300, deep, std::string()})
    EXPECT_EQ(MakeXlPath(p), p);
  // These checks confirm that the built strings have exactly the lengths the loop cases were meant
  // to cover.
  EXPECT_EQ(share248.size(), 248u);
  EXPECT_EQ(drive248.size(), 248u);
}

TEST(LongPath, LimitsOfTheSystem) {
  EXPECT_FALSE(PathExceedsLimits(""));
  // A single name of 255 characters passes, while one of 256 is too long.
  EXPECT_FALSE(PathExceedsLimits("/home/user/" + std::string(255, 'n')));
  EXPECT_TRUE(PathExceedsLimits("/home/user/" + std::string(256, 'n') + "/x"));
  std::string long_path;
  while (long_path.size() < 4096) long_path += "/" + std::string(100, 'p');
  EXPECT_TRUE(PathExceedsLimits(long_path));
  EXPECT_FALSE(PathExceedsLimits(long_path.substr(0, 4095)));
}

}  // namespace
}  // namespace sv
