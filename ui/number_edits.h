// The suite's edit controls for numbers. The text rules (display, parsing,
// accepted keys, range texts) are the core's (foundation/number_edit_text.h);
// these widgets apply them while the user types and leaves the field.
//
// TNumberEdit: a 64-bit integer in decimal, hex ("$"), octal ("%") or binary
// ("!"), optionally byte by byte. Typed keys the mode does not take are
// dropped with a beep; leaving the field normalises the text.
// TRangeEdit: adds MinValue..MaxValue (not when they are equal): SetValue
// clamps; leaving the field with a value outside the range beeps, keeps the
// focus in the field and reports RangeError with the text of
// EUserRangeError, so the user cannot leave it (Qt does not let exceptions
// cross its event handlers, so the error is signalled and shown as a tool
// tip at the field; CheckValue raises it for callers such as an OK button).
// TFloatEdit: a floating-point value in one of the float formats.
// TNumUpDown: two small arrows that step the attached edit by Increment.
#pragma once

#include <cstdint>
#include <string>

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "foundation/exceptions.h"
#include "foundation/number_format.h"

namespace sv {

// "Range check error (1 .. 999)", the range in the edit's number mode.
class EUserRangeError : public Exception {
 public:
  EUserRangeError(int32_t Min, int32_t Max, TNumMode NumMode);
};

class TCustomNumEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCustomNumEdit(QWidget* parent = nullptr);
  Qt::Alignment Alignment() const { return alignment(); }
  void SetAlignment(Qt::Alignment a) { setAlignment(a | Qt::AlignVCenter); }
  // Steps the value (the up-down arrows, the + and - keys of TNumUpDown).
  virtual void IncrementValue(double delta) { (void)delta; }

 protected:
  // Whether a typed character is taken; every one here.
  virtual bool IsValidChar(char32_t key) { (void)key; return true; }
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

class TNumberEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TNumberEdit(QWidget* parent = nullptr);

  // The value of the text now (parsing sets CheckError).
  int64_t Value();
  virtual void SetValue(int64_t value);
  bool CheckError() const { return FConvertError; }

  int Bits() const { return FBits; }
  void SetBits(int bits);
  int Digits() const { return FDigits; }
  void SetDigits(int digits);
  int GroupDigits() const { return FGroupDigits; }
  void SetGroupDigits(int digits);
  bool Prefix() const { return FPrefix; }
  void SetPrefix(bool value);
  bool Bytes() const { return FBytes; }
  void SetBytes(bool value);
  TNumMode NumMode() const { return FNumMode; }
  void SetNumMode(TNumMode mode);

  void IncrementValue(double delta) override;

 protected:
  bool IsValidChar(char32_t key) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  int64_t StoredValue() const { return FValue; }
  void ParseText();

 private:
  // Stores a display option and shows the value anew when it changed.
  template <typename T>
  void SetDisplayOption(T& field, T value);

  int64_t FValue = 0;
  int FBits = 32;
  int FDigits = 0;
  int FGroupDigits = 0;
  bool FConvertError = false;
  bool FPrefix = true;
  bool FBytes = false;
  TNumMode FInpNumMd = nmDecimal;
  TNumMode FNumMode = nmDecimal;
};

class TRangeEdit : public TNumberEdit {
  Q_OBJECT

 public:
  explicit TRangeEdit(QWidget* parent = nullptr);

  void SetValue(int64_t value) override;
  int64_t MinValue() const { return FMinValue; }
  void SetMinValue(int64_t value);
  int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int64_t value);
  bool RangeCheck() const { return FRangeCheck; }
  void SetRangeCheck(bool value) { FRangeCheck = value; }
  bool RangeError() const { return FRangeError; }
  // True when min = max or the value lies in the range; RangeError is the
  // opposite.
  bool CheckRange(int64_t value);
  // Parses the text and raises EUserRangeError when the value is outside
  // the range (with RangeCheck).
  void CheckValue();

 signals:
  // The field was left with a value outside the range; the focus returns.
  void RangeErrorRaised(const QString& message);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int64_t FMinValue = 0;
  int64_t FMaxValue = 100;
  bool FRangeError = false;
  bool FRangeCheck = true;
};

class TFloatEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TFloatEdit(QWidget* parent = nullptr);

  // The value of the text; an empty text or a lone blank, "+" or "-" gives
  // the current value. Raises EConvertError for a text that does not read.
  double GetValue();
  void SetValue(double value);
  int Digits() const { return FDigits; }
  void SetDigits(int digits);
  int Decimal() const { return FDecimal; }
  void SetDecimal(int decimals);
  TNumFloatFormat FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(TNumFloatFormat format);
  char32_t ThSeparator() const { return FThSep; }
  void SetThSeparator(char32_t sep);
  double StepMultiplier() const { return FMult; }
  void SetStepMultiplier(double m) { FMult = m; }

  void IncrementValue(double delta) override;

 protected:
  bool IsValidChar(char32_t key) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowValue();
  // The value of the text, the stored one when it does not read.
  double ParsedOrStored();

  int FDigits = 10;
  int FDecimal = 2;
  double FMult = 1.0;
  double FValue = 0;
  TNumFloatFormat FFloatFormat = ffFixed;
  char32_t FThSep = 0;
};

class TNumUpDown : public QWidget {
  Q_OBJECT

 public:
  enum TAlignButton { abLeft, abRight };
  explicit TNumUpDown(QWidget* parent = nullptr);

  TCustomNumEdit* Associate() const { return FAssociate; }
  // Attaches the arrows to a numeric edit of the same parent and places
  // them beside it (16 wide, the edit's top and height). Raises Exception
  // "%s is already associated with %s" when another TNumUpDown of the parent
  // is attached to it already.
  void SetAssociate(TCustomNumEdit* edit);
  TAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TAlignButton align);
  int Increment() const { return FIncrement; }
  void SetIncrement(int increment) { FIncrement = increment; }

  void StepUp();
  void StepDown();

  QSize sizeHint() const override { return QSize(16, 21); }

 signals:
  void OnUpClick();
  void OnDownClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Realign();

  QPointer<TCustomNumEdit> FAssociate;
  int FIncrement = 1;
  bool FUpPressed = false, FDownPressed = false;
  TAlignButton FAlignButton = abRight;
};

}  // namespace sv
