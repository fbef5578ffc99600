/*
 * Checks how a pick-list popup is sized and reports picks, how the status window sets up its
 * progress bar, cancel button and path label, and the colours of two indicator widgets. The popup
 * reports an entry's stored number, not its row. The status window changes its bar only while it
 * is hidden.
 */
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/indicators.h"
#include "ui/list_select_dialog.h"
#include "ui/progress_bars.h"
#include "ui/status_window.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// The height is count × 17 + 6, capped by the maximum height when that is given. The width is the
// widest text plus 11, unless the minimum width is larger. For example, 5 rows and a 100-pixel
// text give 122 × 91.
TEST(ListSelectSizeTest, FitsTheRowsUnlessLimitedAndTheWidestText) {
  const struct {
    int count, widest, min_width, max_height;
    QSize expected;
  } cases[] = {
      {5, 100, 0, 0, {122, 91}},      // 5 x 17 + 6
      {5, 100, 200, 0, {200, 91}},    // the minimum width wins
      {5, 100, 111, 0, {122, 91}},    // not above widest + 11
      {20, 100, 0, 100, {122, 100}},  // limited to AHeight
      {2, 100, 0, 100, {122, 40}},    // rows fit: AHeight not used
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListSelectSize(c.count, c.widest, c.min_width, c.max_height), c.expected) << c.count;
}

TEST(ListSelectDialogTest, ClickReportsTheEntrysNumberAndCloses) {
  QWidget owner;
  owner.show();
  TListSelectDialog dialog(&owner);
  dialog.SetSorted(true);
  dialog.Add("Cyrillic");  // number 0
  dialog.Add("Baltic");    // sorted first, number 0: its position when added
  // AddItem stores an explicit number, which a click reports instead of the row.
  dialog.AddItem("UTF-8", 65001);
  EXPECT_EQ(dialog.GetItem(0), "Baltic");
  EXPECT_EQ(dialog.ItemNumber(0), 0);
  EXPECT_EQ(dialog.ItemNumber(1), 0);
  EXPECT_EQ(dialog.ItemNumber(2), 65001);
  int picked = -1;
  dialog.SetOnSelect([&](int n) { picked = n; });
  dialog.ShowList(QPoint(20, 20), 0);
  ASSERT_TRUE(dialog.isVisible());
  QListWidget* list = dialog.List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(picked, 65001);
  EXPECT_FALSE(dialog.isVisible());
  // A click outside closes it without a pick.
  picked = -1;
  dialog.ShowList(QPoint(20, 20), 0);
  ASSERT_TRUE(dialog.isVisible());
  // A click at a point outside the popup closes it without calling the pick handler.
  QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(picked, -1);
  // An empty list shows nothing.
  TListSelectDialog empty(&owner);
  empty.ShowList(QPoint(20, 20), 0);
  EXPECT_FALSE(empty.isVisible());
}

TEST(StatusWindowTest, ShowStatusSetsUpTheBarOnlyWhenHidden) {
  TStatusWindow status;
  status.ShowStatus(QPoint(50, 50), "Reading task", "Scanning ...", true, 0);
  EXPECT_TRUE(status.isVisible());
  EXPECT_EQ(status.windowTitle(), "Reading task");
  // The last argument 0 leaves the bar hidden even though the first call had the window hidden,
  // while cancel is offered.
  EXPECT_FALSE(status.pbStatus->isVisibleTo(&status));
  EXPECT_TRUE(status.btnCancel->isVisibleTo(&status));
  // Visible: an empty title keeps the caption, the bar stays hidden.
  status.ShowStatus(QPoint(50, 50), "", "Still scanning ...", false, -1);
  EXPECT_EQ(status.windowTitle(), "Reading task");
  EXPECT_EQ(status.StatusLabel->text(), "Still scanning ...");
  EXPECT_FALSE(status.pbStatus->isVisibleTo(&status));
  EXPECT_FALSE(status.btnCancel->isVisibleTo(&status));
  status.hide();
  // Once hidden again, an interval of 25 shows a continuous bar whose timer runs at that interval.
  status.ShowStatus(QPoint(50, 50), "Filters", "Applying ...", true, 25);
  EXPECT_TRUE(status.pbStatus->isVisibleTo(&status));
  EXPECT_EQ(status.pbStatus->Style(), TNewProgressBarStyle::npsContinuous);
  EXPECT_EQ(status.pbStatus->Interval(), 25);
  EXPECT_TRUE(status.pbStatus->TimerActive());
}

TEST(StatusWindowTest, ProgressIsClampedAndCancelOnlySetsStopped) {
  TStatusWindow status;
  status.ShowStatus(QPoint(50, 50), "Restore", "Restoring ...", true, -1);
  const struct {
    int value, position;
  } cases[] = {{40, 40}, {250, 100}, {-5, 0}};
  for (const auto& c : cases) {
    status.SetProgress(c.value);
    EXPECT_EQ(status.pbStatus->Position(), c.position) << c.value;
  }
  EXPECT_FALSE(status.Stopped());
  // Cancel only sets the stopped flag, and the window stays open. The next ShowStatus clears the
  // flag.
  QTest::mouseClick(status.btnCancel, Qt::LeftButton);
  EXPECT_TRUE(status.Stopped());
  EXPECT_TRUE(status.isVisible());
  status.ShowStatus(QPoint(50, 50), "", "Next step", true, -1);
  EXPECT_FALSE(status.Stopped());
  // A long path is shortened in the middle to the bar's width.
  const QString path = "/home/anna/" + QString("very-long-folder-name/").repeated(10) + "report.ods";
  status.SetInfo(path);
  EXPECT_LT(status.ProgLabel->text().size(), path.size());
  EXPECT_TRUE(status.ProgLabel->text().endsWith("report.ods"));
  EXPECT_TRUE(status.ProgLabel->text().startsWith("/home/"));
}

// The spot is white off and red on. The lamp is yellow on and grey off. With the parent disabled,
// the spot takes the palette's button colour while the lamp keeps its grey.
TEST(IndicatorTest, SpotTurnsButtonColouredWhenDisabledALampDoesNot) {
  QWidget parent;
  auto* spot = new TSpotIndicator(&parent);
  auto* lamp = new TLamp(&parent);
  EXPECT_EQ(spot->FaceColor(), QColor(Qt::white));
  spot->SetIndicate(true);
  EXPECT_EQ(spot->FaceColor(), QColor(0xff, 0, 0));
  EXPECT_EQ(lamp->FaceColor(), QColor(0xe4, 0xbc, 0x1b));
  lamp->SetLightOn(false);
  EXPECT_EQ(lamp->FaceColor(), QColor(0x80, 0x80, 0x80));
  parent.setEnabled(false);
  EXPECT_EQ(spot->FaceColor(), spot->palette().color(QPalette::Button));
  EXPECT_EQ(lamp->FaceColor(), QColor(0x80, 0x80, 0x80));
}

}  // namespace
}  // namespace sv
