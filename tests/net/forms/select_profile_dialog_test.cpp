/*
 * Checks that the profile chooser lists profiles by display name, preselects the default one, and
 * gives back the profile name of the chosen row rather than the text shown for it.
 */
#include <QListWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "net/forms/select_profile_dialog.h"
#include "net/mail_profiles.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(SelectProfileDialogTest, ShowsDisplayNamesAndGivesTheName) {
  test::TempDir tmp;
  for (const char* d : {"p/a", "p/b"}) std::filesystem::create_directories(tmp.path() / d);
  test::WriteFile(tmp.path() / "profiles.ini",
                  "[Profile0]\nName=work\nPath=p/a\n[Profile1]\nName=home\nPath=p/b\nDefault=1\n");
  TProfileList list;
  ASSERT_TRUE(list.ReadUserProfiles(tmp.path().string() + "/"));
  TSelectProfileDialog dialog;
  std::string chosen;
  dialog.Prepare(list, chosen);
  EXPECT_EQ(chosen, "home");
  ASSERT_EQ(dialog.lbProfiles->count(), 2);
  EXPECT_EQ(dialog.lbProfiles->item(0)->text(), "work");
  // The profile marked Default=1 ("home") is listed as "Default user", yet Prepare reports "home"
  // and makes row 1 current.
  EXPECT_EQ(dialog.lbProfiles->item(1)->text(), "Default user");
  EXPECT_EQ(dialog.lbProfiles->currentRow(), 1);
  dialog.lbProfiles->setCurrentRow(0);
  EXPECT_EQ(dialog.Selected(list), "work");
}

}  // namespace
}  // namespace sv
