/*
 * Covers the check combo box and the check group box at two levels. CalcCheckComboTexts is tested
 * alone on split entries. The combo is then driven as a shown widget for its display text,
 * tooltip, bit mask selection and popup, and the group box for how its caption box enables its
 * children. The fixture waits until the window is exposed before any test clicks, because item
 * rectangles and style geometry are only valid for a visible widget.
 */
#include "ui/check_boxes.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace sv {
namespace {

// Long text before the bar, short text after it. The fixture adds all seven unchecked, so row i is
// weekday i and bit i of Selected.
const char* const kWeekdays[] = {"Monday|Mo", "Tuesday|Tu",  "Wednesday|We", "Thursday|Th",
                                 "Friday|Fr", "Saturday|Sa", "Sunday|Su"};

// The default item is checked only when no other item is checked. With nothing checked and default
// 0 the result is "Mo" with count 1. An index past the four items changes nothing.
TEST(CheckComboTextsTest, JoinsShortAndLongTextsAndChecksTheDefault) {
  const struct {
    std::vector<bool> checked;
    int default_index, last_count;
    const char* text;
    const char* hint;
    int count;
  } cases[] = {
      {{true, false, true, false}, -1, 2, "Mo,We", "Monday,Wednesday", 2},
      {{false, false, false, false}, -1, 0, "", "", 0},
      {{false, false, false, false}, 0, 0, "Mo", "Monday", 1},  // the default checked
      {{false, false, false, false}, 9, 0, "", "", 0},          // no such item
      {{false, true, false, false}, 0, 1, "Tu", "Tuesday", 1},  // count not 0: no default
      {{false, false, false, true}, -1, 0, "Last", "Last", 1},  // no "|": whole text
  };
  // The items are rebuilt for each case, so a default checked by one case cannot carry into the
  // next.
  for (const auto& c : cases) {
    std::vector<TCheckComboItem> items;
    // An entry without a bar, such as "Last", uses its whole text as both the short and the long
    // form.
    for (const char* e : {"Monday|Mo", "Tuesday|Tu", "Wednesday|We", "Last"})
      items.push_back(SplitCheckComboEntry(e));
    // Each case's checked vector must hold exactly four values, one per item, because it is
    // indexed by item position.
    for (size_t i = 0; i < items.size(); ++i) items[i].Checked = c.checked[i];
    const TCheckComboTexts t = CalcCheckComboTexts(items, c.default_index, c.last_count);
    EXPECT_EQ(t.Text, c.text);
    EXPECT_EQ(t.Hint, c.hint);
    EXPECT_EQ(t.CheckedCount, c.count);
  }
}

// The combo sits in a layout inside a real window so the popup view has a position and size to
// click into.
class CheckComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    combo = new TCheckComboBox(&window);
    layout->addWidget(combo);
    for (const char* d : kWeekdays) combo->AddChecked(d, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // visualRect gives the row's rectangle in the viewport's coordinates, which is what the mouse
  // clicks on view->viewport() expect. It is only meaningful while the popup is shown.
  QRect ItemRect(int row) const {
    return combo->view()->visualRect(combo->model()->index(row, 0));
  }

  QWidget window;
  TCheckComboBox* combo = nullptr;
};

TEST_F(CheckComboTest, SelectedBitsShowTheShortTextsAndTheHintTheLongOnes) {
  combo->SetHintPrefix("Days: ");
  // Mask 5 is binary 101, so bits 0 and 2 check Monday and Wednesday. The display text shows their
  // short forms and the tooltip shows the hint prefix plus the long forms.
  combo->SetSelected(5);
  EXPECT_EQ(combo->DisplayText(), "Mo,We");
  EXPECT_EQ(combo->toolTip(), "Days: Monday,Wednesday");
  EXPECT_EQ(combo->CheckedCount(), 2);
  EXPECT_EQ(combo->Selected(), 5u);
  // A caption replaces only the display text; the tooltip still lists the checked days.
  combo->SetCaption("Every other day");
  EXPECT_EQ(combo->DisplayText(), "Every other day");
  EXPECT_EQ(combo->toolTip(), "Days: Monday,Wednesday");
}

// Clicking rows 0, 2 and 4 and then row 2 again leaves Monday and Friday checked, and each of
// these four clicks emits OnCheckClick. The popup must stay visible after each click.
TEST_F(CheckComboTest, PopupStaysOpenWhileItemsAreChecked) {
  QSignalSpy clicks(combo, &TCheckComboBox::OnCheckClick);
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  for (int row : {0, 2, 4}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ItemRect(row).center());
    EXPECT_TRUE(view->isVisible()) << "closed after row " << row;
  }
  // Clicking a checked item again unchecks it; below the last item nothing.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ItemRect(2).center());
  // A point five pixels under the last row. It is clicked only if it still lies inside the
  // viewport, and the count of four shows that such a click emits nothing.
  const QPoint below(ItemRect(6).center().x(), ItemRect(6).bottom() + 5);
  if (view->viewport()->rect().contains(below))
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(clicks.count(), 4);
  // Space toggles the current item.
  view->setCurrentIndex(combo->model()->index(6, 0));
  // Space on row 6 checks Sunday, giving "Mo,Fr,Su". The combo's own current index stays 0 even
  // though the view's current row was set to 6.
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_TRUE(view->isVisible());
  combo->hidePopup();
  EXPECT_EQ(combo->DisplayText(), "Mo,Fr,Su");
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(CheckComboTest, DefaultIndexIsCheckedWhenNothingElseIs) {
  // Setting a default while nothing is checked checks it at once. Moving the default to 1 unchecks
  // item 0 and checks item 1.
  combo->SetDefaultIndex(0);
  EXPECT_EQ(combo->DisplayText(), "Mo");
  EXPECT_TRUE(combo->IsChecked(0));
  combo->SetDefaultIndex(1);  // the old default is unchecked
  EXPECT_FALSE(combo->IsChecked(0));
  EXPECT_EQ(combo->DisplayText(), "Tu");
}

// Selected covers only the first 32 items. The all-ones mask checks 0 to 31, leaves 35 as it was
// and 33 unchecked, so the count is 32 + 1 = 33.
TEST(CheckComboManyItemsTest, SelectedCoversThirtyTwoItemsSelectedIndexesAll) {
  TCheckComboBox combo;
  for (int i = 0; i < 40; ++i) combo.AddChecked(QString::number(i), false);
  combo.SetChecked(35, true);
  combo.SetSelected(0xFFFFFFFFu);
  EXPECT_EQ(combo.Selected(), 0xFFFFFFFFu);
  EXPECT_TRUE(combo.IsChecked(35));  // beyond 32: kept
  EXPECT_FALSE(combo.IsChecked(33));
  EXPECT_EQ(combo.CheckedCount(), 33);
  TSelected set;
  set[39] = true;
  // SelectedIndexes reaches every item. With only index 39 set, bits 0 to 31 are all clear, so
  // Selected reads 0.
  combo.SetSelectedIndexes(set);
  EXPECT_EQ(combo.SelectedIndexes(), set);
  EXPECT_EQ(combo.Selected(), 0u);
}

// The group box starts checked. SetChecked toggles the enabled state of its children without
// emitting OnCheckClick, while a real mouse click on the caption box emits it once.
TEST(CheckGroupBoxTest, CaptionBoxEnablesAndDisablesTheChildren) {
  TCheckGroupBox group("Execute before backup:");
  auto* layout = new QVBoxLayout(&group);
  auto* command = new QLineEdit(&group);
  layout->addWidget(command);
  group.show();
  QSignalSpy clicks(&group, &TCheckGroupBox::OnCheckClick);
  EXPECT_TRUE(group.Checked());
  EXPECT_TRUE(command->isEnabled());
  group.SetChecked(false);
  EXPECT_FALSE(command->isEnabled());
  group.SetChecked(true);
  EXPECT_TRUE(command->isEnabled());
  EXPECT_EQ(clicks.count(), 0);  // only the user's click reports
  // The style option is filled like the group's own, with its title, so the style returns the same
  // check box rectangle the group paints. The click then lands on its centre.
  QStyleOptionGroupBox opt;
  opt.initFrom(&group);
  opt.subControls = QStyle::SC_GroupBoxCheckBox;
  opt.text = group.title();
  opt.features = QStyleOptionFrame::None;
  const QRect box = group.style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                  QStyle::SC_GroupBoxCheckBox, &group);
  QTest::mouseClick(&group, Qt::LeftButton, {}, box.center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(group.Checked());
  EXPECT_FALSE(command->isEnabled());
}

}  // namespace
}  // namespace sv
