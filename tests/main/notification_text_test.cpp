/*
 * Tests how a task list is turned into notification text, the limit on that text's length, and the
 * mapping of done/total counts to launcher progress values.
 */
#include "main/notification_text.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "ä" counts once although
// it is two bytes.
size_t Chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

TEST(NotificationText, TaskLists) {
  // "#n" names automatic backup n with trailing non-digits ignored, "#" or "#0" means all of them,
  // and anything else is a comma-separated list in which quotes keep commas inside a name.
  struct Case {
    const char* list;
    const char* expected;
  } cases[] = {
      {"", "Savrin\nBackup task: "},
      {"#3", "Savrin\nBackup task: \n- Automatic backup 3: "},
      {"#12x", "Savrin\nBackup task: \n- Automatic backup 12: "},
      {"#", "Savrin\nBackup task: \n- all Automatic backups"},
      {"#0", "Savrin\nBackup task: \n- all Automatic backups"},
      {"Docs.buj,\"My Photos, 2024.buj\"",
       "Savrin\nBackup task: \n- Docs.buj\n- My Photos, 2024.buj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(GetTasksNotificationText("Savrin", "Backup task", c.list), c.expected);
  }
}

TEST(NotificationText, LongListsEndWithFfOnce) {
  std::string list;
  for (int i = 0; i < 40; ++i) {
    if (i) list += ',';
    list += "\"/home/anna/Documents/SvMain/Täglich Sicherung Nummer " + std::to_string(i) + ".buj\"";
  }
  const std::string text = GetTasksNotificationText("Savrin", "Backup task", list);
  EXPECT_LT(Chars(text), 255u);
  // find returns the first match, so finding it at size-4 proves " ff." occurs once and only at
  // the end.
  EXPECT_EQ(text.find(" ff."), text.size() - 4);
  EXPECT_NE(text.find("Nummer 0.buj"), std::string::npos);
}

TEST(NotificationText, LauncherProgressValues) {
  // Zero total or a negative count gives 0, and a count above the total is clamped to 1.
  EXPECT_EQ(LauncherProgressValue(5, 0), 0);
  EXPECT_EQ(LauncherProgressValue(-1, 10), 0);
  EXPECT_DOUBLE_EQ(LauncherProgressValue(5, 10), 0.5);
  EXPECT_EQ(LauncherProgressValue(20, 10), 1);
  EXPECT_EQ(LauncherProgressFor(tbNoProgress, 0.5), TLauncherProgress{});
  EXPECT_EQ(LauncherProgressFor(tbNormal, 0.5), (TLauncherProgress{true, 0.5, false}));
}

}  // namespace
}  // namespace sv
