/*
 * Checks the numeric edits. A range edit keeps the focus when left with a value outside its bounds
 * and reports why by signal or exception; it also clamps set values. The number edit shows and
 * reads decimal and "$" hex and drops keys the mode rejects. The float edit parses and steps its
 * text. The arrow pair steps and clamps its attached edit. The range tests run in a shown, active
 * window, because the check runs when the focus moves away.
 */
#include "ui/number_edits.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace sv {
namespace {

// A shown, active window with a range edit and another field to move to.
class RangeEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    edit = new TRangeEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Types `text` into the edit and tabs out of it; whether the focus
  // stayed in the edit.
  bool LeaveWith(const QString& text) {
    edit->setFocus();
    QApplication::processEvents();
    edit->setText(text);
    other->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    return edit->hasFocus();
  }

  QWidget window;
  TRangeEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

// Empty text reads as 0 and fails a minimum of 1. Hex bounds are quoted with "$". Equal minimum
// and maximum turn the check off, so 12345 passes.
TEST_F(RangeEditTest, LeavingWithAValueOutsideTheRangeKeepsTheFocusAndSaysWhy) {
  const struct {
    int64_t min, max;
    TNumMode mode;
    const char* text;
    bool error;
    const char* message;
  } cases[] = {
      {1, 999, nmDecimal, "0", true, "Range check error (1 .. 999)"},
      {1, 999, nmDecimal, "1000", true, "Range check error (1 .. 999)"},
      {1, 999, nmDecimal, "999", false, ""},
      {1, 999, nmDecimal, "", true, "Range check error (1 .. 999)"},  // empty reads as 0
      {0, 255, nmHex, "$100", true, "Range check error ($0 .. $FF)"},
      {5, 5, nmDecimal, "12345", false, ""},  // min = max: no range
  };
  for (const auto& c : cases) {
    edit->SetNumMode(c.mode);
    edit->SetMinValue(c.min);
    edit->SetMaxValue(c.max);
    // A fresh spy for each case counts only the errors raised by this one leave.
    QSignalSpy errors(edit, &TRangeEdit::RangeErrorRaised);
    const bool stayed = LeaveWith(c.text);
    EXPECT_EQ(stayed, c.error) << c.text;
    EXPECT_EQ(edit->RangeError(), c.error) << c.text;
    ASSERT_EQ(errors.count(), c.error ? 1 : 0) << c.text;
    if (c.error) {
      EXPECT_EQ(errors.at(0).at(0).toString().toStdString(), c.message);
    }
  }
}

// Callers that validate without moving the focus get the same message from CheckValue as an
// EUserRangeError.
TEST_F(RangeEditTest, CheckValueRaisesTheRangeErrorForCallers) {
  edit->SetMinValue(1);
  edit->SetMaxValue(999);
  edit->setText("0");
  try {
    edit->CheckValue();
    ADD_FAILURE() << "no range error";
  } catch (const EUserRangeError& e) {
    EXPECT_EQ(e.Message(), "Range check error (1 .. 999)");
  }
  edit->setText("5");
  EXPECT_NO_THROW(edit->CheckValue());
}

// 5000 is clamped to 999 and -3 to 1. Once the maximum is set to 1, minimum equals maximum and
// values pass unclamped.
TEST_F(RangeEditTest, SetValueClampsUnlessMinEqualsMax) {
  edit->SetMinValue(1);
  edit->SetMaxValue(999);
  edit->SetValue(5000);
  EXPECT_EQ(edit->text(), "999");
  edit->SetValue(-3);
  EXPECT_EQ(edit->text(), "1");
  edit->SetMaxValue(1);
  edit->SetValue(5000);
  EXPECT_EQ(edit->text(), "5000");
}

// At 16 bits, hex shows four padded digits, so 255 becomes "$00FF". In decimal, text with a letter
// reads as 0 and sets CheckError.
TEST(NumberEditTest, ShowsAndReadsTheModesAndDropsKeysTheModeDoesNotTake) {
  TNumberEdit edit;
  edit.SetBits(16);
  edit.SetNumMode(nmHex);
  edit.SetValue(255);
  EXPECT_EQ(edit.text(), "$00FF");
  edit.setText("$1_2");
  EXPECT_EQ(edit.Value(), 258);
  edit.SetNumMode(nmDecimal);
  edit.setText("12a");
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_TRUE(edit.CheckError());
  // Typing: a letter is dropped in decimal, taken after "$".
  edit.setText("");
  // Typed keys are filtered. "x" is dropped in decimal. After "$", "f" is taken and "g" is
  // dropped.
  QTest::keyClicks(&edit, "1x2");
  EXPECT_EQ(edit.text(), "12");
  edit.setText("");
  QTest::keyClicks(&edit, "$fg");
  EXPECT_EQ(edit.text(), "$f");
}

// Values show with two decimals. A lone "-" keeps the last value, 2.5, while "abc" throws
// EConvertError. With multiplier 0.5, one step from 1.5 gives "2.00".
TEST(FloatEditTest, KeepsTheValueForALoneSignAndFiltersTypedKeys) {
  TFloatEdit edit;
  edit.SetValue(2.5);
  EXPECT_EQ(edit.text(), "2.50");
  edit.setText("-");
  EXPECT_DOUBLE_EQ(edit.GetValue(), 2.5);
  edit.setText("abc");
  EXPECT_THROW(edit.GetValue(), EConvertError);
  edit.setText("");
  QTest::keyClicks(&edit, "1x.5");
  EXPECT_EQ(edit.text(), "1.5");
  edit.SetStepMultiplier(0.5);
  edit.IncrementValue(1);
  EXPECT_EQ(edit.text(), "2.00");
}

TEST(NumUpDownTest, StepsItsEditAndRefusesASecondArrowPairOnTheSameEdit) {
  QWidget parent;
  auto* edit = new TRangeEdit(&parent);
  edit->setObjectName("edDays");
  edit->setGeometry(10, 10, 60, 24);
  edit->SetMaxValue(10);
  edit->SetValue(9);
  auto* arrows = new TNumUpDown(&parent);
  arrows->setObjectName("udDays");
  arrows->SetAssociate(edit);
  // The arrows sit right of the edit: x = 10 + 60 = 70, width 16, with the edit's y and height.
  // Left alignment puts them at 10 - 16 = -6.
  EXPECT_EQ(arrows->geometry(), QRect(70, 10, 16, 24));
  arrows->SetAlignButton(TNumUpDown::abLeft);
  EXPECT_EQ(arrows->x(), -6);
  parent.show();
  // A click at y 3 hits the upper half and steps 9 to 10. The next click is clamped at the maximum
  // of 10. y 20 hits the lower half and steps back to 9.
  QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(8, 3));
  EXPECT_EQ(edit->text(), "10");
  QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(8, 3));
  EXPECT_EQ(edit->text(), "10");  // clamped by the range
  QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(8, 20));
  EXPECT_EQ(edit->text(), "9");
  auto* second = new TNumUpDown(&parent);
  second->setObjectName("udOther");
  // A second arrow pair on the same edit throws, naming both the edit and its current arrows.
  try {
    second->SetAssociate(edit);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "edDays is already associated with udDays");
  }
  // An edit of another parent is not attached.
  QWidget elsewhere;
  auto* foreign = new TNumberEdit(&elsewhere);
  // An edit under a different parent is not attached, and Associate stays null.
  second->SetAssociate(foreign);
  EXPECT_EQ(second->Associate(), nullptr);
}

}  // namespace
}  // namespace sv
