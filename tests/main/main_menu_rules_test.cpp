/*
 * Checks the main menu's help-topic pages by tag and that every page the menu and the preferences
 * open is present in the shipped help folder, with its anchor where one is given. It also checks
 * the order of the companion-program menu items.
 */
#include "main/main_menu_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"


namespace sv {
namespace {

TEST(MainMenuRules, HelpTopics) {
  EXPECT_EQ(HelpTopicPage(0), "sv-panel.html");
  EXPECT_EQ(HelpTopicPage(1), "sv-auto.html");
  EXPECT_EQ(HelpTopicPage(2), "sv-sched.html");
  EXPECT_EQ(HelpTopicPage(3), "sv-panel.html#rest");
  EXPECT_EQ(HelpTopicPage(4), "sv-panel.html#verify");
  EXPECT_EQ(HelpTopicPage(5), "sv-panel.html#cleanup");
  // A tag outside 0 to 5 falls back to the panel page.
  EXPECT_EQ(HelpTopicPage(9), "sv-panel.html");
}

// Every page the menu and the preferences open is shipped.
TEST(MainMenuRules, HelpPagesExist) {
  const std::filesystem::path help = test::DataPath("../../help");
  std::vector<std::string> pages = {kHelpLicense, kHelpPreferences, "index.html"};
  for (int tag = 0; tag <= 5; ++tag) pages.push_back(HelpTopicPage(tag));
  for (std::string page : pages) {
    SCOPED_TRACE(page);
    const size_t hash = page.find('#');
    const std::string anchor = hash == std::string::npos ? "" : page.substr(hash + 1);
    // substr(0, npos) keeps the whole name when there is no anchor.
    page = page.substr(0, hash);
    const std::string text = test::ReadFile(help / page);
    // The anchor must exist as an id attribute in the page.
    if (!anchor.empty()) EXPECT_NE(text.find("id=\"" + anchor + "\""), std::string::npos);
  }
}

TEST(MainMenuRules, CompanionsInMenuOrder) {
  const auto& items = CompanionItems();
  // Only the first three and the last of the seven items are checked.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].Kind, TCompanion::Planer);
  EXPECT_STREQ(items[1].Program, "SvRestore");
  EXPECT_STREQ(items[2].Program, "SvRestore");
  EXPECT_STREQ(items[6].Program, "SvWatchdog");
}

}  // namespace
}  // namespace sv
