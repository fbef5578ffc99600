#include "ui/zk_buttons.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/svg_image_list.h"

namespace sv {
namespace {

TEST(ButtonLayoutTest, PlacesGlyphAndCaptionAsTheLayoutSays) {
  const QSize client(100, 40), glyph(16, 16), text(40, 14);
  const struct {
    TButtonLayout layout;
    int margin, spacing;
    QSize glyph, text;
    QPoint glyph_pos, text_pos;
  } cases[] = {
      // margin -1: glyph and caption centred as a block with the spacing
      {TButtonLayout::blGlyphLeft, -1, 4, glyph, text, {20, 12}, {40, 13}},
      {TButtonLayout::blGlyphRight, -1, 4, glyph, text, {64, 12}, {20, 13}},
      {TButtonLayout::blGlyphTop, -1, 4, glyph, text, {42, 3}, {30, 23}},
      {TButtonLayout::blGlyphBottom, -1, 4, glyph, text, {42, 21}, {30, 3}},
      // a fixed margin
      {TButtonLayout::blGlyphLeft, 5, 4, glyph, text, {5, 12}, {25, 13}},
      // a negative spacing spreads them by thirds of the free room
      {TButtonLayout::blGlyphLeft, -1, -1, glyph, text, {14, 12}, {44, 13}},
      // margin given, spacing negative: the caption centred in the rest
      {TButtonLayout::blGlyphLeft, 4, -1, glyph, text, {4, 12}, {40, 13}},
      // without caption or without glyph the spacing is 0
      {TButtonLayout::blGlyphLeft, -1, 4, glyph, QSize(0, 0), {42, 12}, {58, 20}},
      {TButtonLayout::blGlyphLeft, -1, 4, QSize(0, 0), text, {30, 20}, {30, 13}},
  };
  for (const auto& c : cases) {
    const TButtonGeometry g = ButtonLayout(client, c.glyph, c.text, c.layout, c.margin, c.spacing);
    EXPECT_EQ(g.GlyphPos, c.glyph_pos) << static_cast<int>(c.layout) << " m" << c.margin << " s" << c.spacing;
    EXPECT_EQ(g.TextBounds.topLeft(), c.text_pos) << static_cast<int>(c.layout) << " m" << c.margin << " s" << c.spacing;
  }
  // Right to left swaps left and right; the offset of a pressed button moves both.
  EXPECT_EQ(ButtonLayout(client, glyph, text, TButtonLayout::blGlyphLeft, -1, 4, {}, true).GlyphPos,
            QPoint(64, 12));
  EXPECT_EQ(ButtonLayout(client, glyph, text, TButtonLayout::blGlyphLeft, -1, 4, {1, 1}).GlyphPos,
            QPoint(21, 13));
}

TEST(ZkButtonTest, MarginBelowMinusOneIsIgnoredAndTheGlyphWidensTheButton) {
  TZkButton button("Cancel");
  button.SetMargin(-2);
  EXPECT_EQ(button.Margin(), -1);
  button.SetMargin(3);
  EXPECT_EQ(button.Margin(), 3);
  const QSize plain = button.sizeHint();
  TSvgImageList list;
  list.SetSize(QSize(48, 48));
  list.Add("cancel");
  button.SetImages(&list);
  button.SetImageIndex(0);
  button.SetLayout(TButtonLayout::blGlyphLeft);
  EXPECT_GT(button.sizeHint().width(), plain.width());
  EXPECT_GE(button.sizeHint().height(), 48);
  // A glyph outside the list takes no room.
  button.SetImageIndex(5);
  EXPECT_EQ(button.sizeHint().width(), plain.width());
}

// A row of speed buttons on one parent; clicks and SetDown by a script.
class SpeedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      buttons[i] = new TZkSpeedButton(&parent);
      buttons[i]->setGeometry(30 * i, 0, 25, 22);
    }
    parent.resize(100, 30);
    parent.show();
  }
  void Click(int i) { QTest::mouseClick(buttons[i], Qt::LeftButton, {}, QPoint(10, 10)); }
  std::string DownState() const {
    std::string s;
    for (auto* b : buttons) s += b->Down() ? 'D' : '-';
    return s;
  }

  QWidget parent;
  TZkSpeedButton* buttons[3] = {};
};

TEST_F(SpeedButtonTest, GroupsKeepAtMostOneButtonDown) {
  const struct {
    int group;
    bool allow_all_up;
    std::vector<int> clicks;
    const char* expected;
  } cases[] = {
      {1, false, {0}, "D--"},
      {1, false, {0, 1}, "-D-"},        // pressing another raises the first
      {1, false, {0, 0}, "D--"},        // without AllowAllUp a click cannot raise it
      {1, true, {0, 0}, "---"},         // with it the click raises it
      {1, true, {2, 1, 1}, "---"},
      {0, false, {0, 1, 2}, "---"},     // no group: never stays down
  };
  for (const auto& c : cases) {
    for (auto* b : buttons) {
      b->SetAllowAllUp(true);
      b->SetDown(false);
      b->SetGroupIndex(0);
    }
    for (auto* b : buttons) {
      b->SetGroupIndex(c.group);
      b->SetAllowAllUp(c.allow_all_up);
    }
    for (int i : c.clicks) Click(i);
    EXPECT_EQ(DownState(), c.expected) << "group " << c.group << " all up " << c.allow_all_up;
  }
}

TEST_F(SpeedButtonTest, SetDownFollowsTheGroupRules) {
  for (auto* b : buttons) b->SetGroupIndex(2);
  buttons[0]->SetDown(true);
  buttons[1]->SetDown(true);
  EXPECT_EQ(DownState(), "-D-");
  buttons[1]->SetDown(false);  // AllowAllUp false: stays down
  EXPECT_EQ(DownState(), "-D-");
  // AllowAllUp set on one button is shared by the group.
  buttons[2]->SetAllowAllUp(true);
  EXPECT_TRUE(buttons[1]->AllowAllUp());
  buttons[1]->SetDown(false);
  EXPECT_EQ(DownState(), "---");
  // Another group on the same parent is left alone.
  buttons[2]->SetGroupIndex(3);
  buttons[2]->SetDown(true);
  buttons[0]->SetDown(true);
  EXPECT_EQ(DownState(), "D-D");
}

TEST_F(SpeedButtonTest, ReleaseOutsideFiresNoClickAndLeavesTheButtonUp) {
  buttons[0]->SetGroupIndex(1);
  QSignalSpy clicked(buttons[0], &TZkSpeedButton::clicked);
  QTest::mousePress(buttons[0], Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(buttons[0]->State(), TButtonState::bsDown);
  QTest::mouseMove(buttons[0], QPoint(60, 10));
  QTest::mouseRelease(buttons[0], Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_FALSE(buttons[0]->Down());
  Click(0);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(buttons[0]->State(), TButtonState::bsExclusive);
}

TEST_F(SpeedButtonTest, DisabledButtonIgnoresTheMouse) {
  buttons[0]->SetGroupIndex(1);
  buttons[0]->setEnabled(false);
  QSignalSpy clicked(buttons[0], &TZkSpeedButton::clicked);
  Click(0);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_FALSE(buttons[0]->Down());
}

}  // namespace
}  // namespace sv
