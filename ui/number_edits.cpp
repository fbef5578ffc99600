/*
 * Numeric edit widgets on QLineEdit that leave every text conversion and key check to the
 * foundation number-edit functions. TCustomNumEdit filters typed characters through the virtual
 * IsValidChar. TNumberEdit keeps a parsed 64-bit value: key releases refresh it from the text, and
 * leaving the field writes it back as normalised text. TRangeEdit clamps in SetValue, and on
 * focus-out it reports an out-of-range value and pulls the focus back. TFloatEdit follows the same
 * parse-on-release, normalise-on-leave pattern for doubles, and TNumUpDown steps its associated
 * edit through IncrementValue.
 */
#include "ui/number_edits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include "foundation/format.h"
#include "foundation/number_edit_text.h"
#include "foundation/translate.h"

namespace sv {

EUserRangeError::EUserRangeError(int32_t Min, int32_t Max, TNumMode NumMode)
    : Exception(RangeErrorText(Min, Max, NumMode)) {}

// ---- TCustomNumEdit ------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Only text without Ctrl or Alt is checked, so shortcuts and navigation keys with empty text
  // pass; one rejected character drops the whole event with a beep.
  if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
      if (!IsValidChar(static_cast<char32_t>(c))) {
        QApplication::beep();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TCustomNumEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Selects everything only on keyboard focus, so a left click keeps the caret where the user
  // clicked.
  if (!(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

// ---- TNumberEdit ---------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget* parent) : TCustomNumEdit(parent) { setText(QStringLiteral("0")); }

void TNumberEdit::ParseText() {
  // Parsing uses FInpNumMd, not FNumMode; SetNumMode keeps the two equal.
  FValue = NumEditTextToValue(text().toStdString(), FPrefix, FInpNumMd, FConvertError);
  if (FConvertError) QApplication::beep();
}

int64_t TNumberEdit::Value() {
  // Value re-parses each time, so callers get what is typed now, and an unreadable text beeps on
  // every read.
  ParseText();
  return FValue;
}

void TNumberEdit::SetValue(int64_t value) {
  const bool changed = value != FValue;
  FValue = value;
  setText(QString::fromStdString(
      NumEditValueToText(value, FNumMode, FBits, FDigits, FGroupDigits, FPrefix, FBytes)));
  // end(false) puts the caret after the text without selecting anything.
  end(false);
  // setText clears QLineEdit's modified flag, so the flag is raised again only when the value
  // really changed.
  if (changed) setModified(true);
}

template <typename T>
void TNumberEdit::SetDisplayOption(T& field, T value) {
  // An unchanged option returns here, so the text is not rewritten and the modified flag is not
  // reset.
  if (field == value) return;
  field = value;
  SetValue(FValue);
}

// A bit width of 0 is taken as 32.
void TNumberEdit::SetBits(int bits) { SetDisplayOption(FBits, bits == 0 ? 32 : bits); }
void TNumberEdit::SetDigits(int digits) { SetDisplayOption(FDigits, digits); }
void TNumberEdit::SetGroupDigits(int digits) { SetDisplayOption(FGroupDigits, digits); }
void TNumberEdit::SetPrefix(bool value) { SetDisplayOption(FPrefix, value); }
void TNumberEdit::SetBytes(bool value) { SetDisplayOption(FBytes, value); }

void TNumberEdit::SetNumMode(TNumMode mode) {
  // The input mode is set first, because SetDisplayOption returns early when the display mode is
  // already equal.
  FInpNumMd = mode;
  SetDisplayOption(FNumMode, mode);
}

// The cast truncates toward zero, so a delta of 1.9 steps by 1.
void TNumberEdit::IncrementValue(double delta) { SetValue(Value() + static_cast<int64_t>(delta)); }

bool TNumberEdit::IsValidChar(char32_t key) {
  // A key typed over a full selection replaces the whole text, so the check is told about it.
  const bool all_selected = hasSelectedText() && selectedText() == text();
  return IsValidNumEditChar(text().toStdString(), all_selected, key, FPrefix, FInpNumMd);
}

void TNumberEdit::keyReleaseEvent(QKeyEvent* event) {
  TCustomNumEdit::keyReleaseEvent(event);
  // Refreshes the value after each key without ParseText, so an unfinished text does not beep; the
  // error flag still follows the text.
  FValue = NumEditTextToValue(text().toStdString(), FPrefix, FInpNumMd, FConvertError);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
  // The parse-then-SetValue round trip rewrites the text in normal form before the focus leaves.
  SetValue(Value());
  TCustomNumEdit::focusOutEvent(event);
}

// ---- TRangeEdit ----------------------------------------------------------------

TRangeEdit::TRangeEdit(QWidget* parent) : TNumberEdit(parent) {}

void TRangeEdit::SetValue(int64_t value) {
  // Every value passes through here, including those from IncrementValue and the focus-out round
  // trip, because SetValue is virtual.
  TNumberEdit::SetValue(ClampToRange(value, FMinValue, FMaxValue));
}

void TRangeEdit::SetMinValue(int64_t value) {
  FMinValue = value;
  // Re-applying the stored value clamps it against the new limit; SetMaxValue does the same.
  SetValue(StoredValue());
}

void TRangeEdit::SetMaxValue(int64_t value) {
  FMaxValue = value;
  SetValue(StoredValue());
}

bool TRangeEdit::CheckRange(int64_t value) {
  FRangeError = !InRange(value, FMinValue, FMaxValue);
  return !FRangeError;
}

void TRangeEdit::CheckValue() {
  const int64_t v = Value();
  // With RangeCheck off nothing is checked, and FRangeError keeps its last value.
  if (FRangeCheck && !CheckRange(v))
    throw EUserRangeError(static_cast<int32_t>(FMinValue), static_cast<int32_t>(FMaxValue),
                          NumMode());
}

void TRangeEdit::focusOutEvent(QFocusEvent* event) {
  try {
    CheckValue();
  } catch (const EUserRangeError& e) {
    QApplication::beep();
    const QString message = QString::fromStdString(e.Message());
    // Calls QLineEdit's handler only: TNumberEdit's would run SetValue, which clamps the value
    // into range and hides what the user typed.
    QLineEdit::focusOutEvent(event);
    // Back into the field once the focus change is done.
    QTimer::singleShot(0, this, [this, message] {
      setFocus(Qt::OtherFocusReason);
      selectAll();
      QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
    });
    emit RangeErrorRaised(message);
    return;
  }
  // The value is in range, so the normal normalising path runs.
  TNumberEdit::focusOutEvent(event);
}

// ---- TFloatEdit ----------------------------------------------------------------

TFloatEdit::TFloatEdit(QWidget* parent) : TCustomNumEdit(parent) { ShowValue(); }

double TFloatEdit::GetValue() {
  return FloatEditTextToValue(text().toStdString(), FFloatFormat, FValue, FThSep);
}

// Swallows EConvertError so that key release, focus-out and stepping never throw; GetValue itself
// still raises for callers.
double TFloatEdit::ParsedOrStored() {
  try {
    return GetValue();
  } catch (const EConvertError&) {
    return FValue;
  }
}

void TFloatEdit::SetValue(double value) {
  if (value != FValue) {
    FValue = value;
    setModified(true);
  }
  ShowValue();
}

void TFloatEdit::ShowValue() {
  setText(QString::fromStdString(
      FloatEditValueToText(FValue, FFloatFormat, FDigits, FDecimal, FThSep)));
}

void TFloatEdit::SetDigits(int digits) {
  FDigits = digits;
  ShowValue();
}

void TFloatEdit::SetDecimal(int decimals) {
  FDecimal = decimals;
  ShowValue();
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat format) {
  FFloatFormat = format;
  ShowValue();
}

void TFloatEdit::SetThSeparator(char32_t sep) {
  FThSep = sep;
  ShowValue();
}

// The delta is scaled by FMult: with FMult 0.1, one arrow step of 1 adds 0.1.
void TFloatEdit::IncrementValue(double delta) { SetValue(ParsedOrStored() + delta * FMult); }

bool TFloatEdit::IsValidChar(char32_t key) { return IsValidFloatEditChar(key, FFloatFormat, FThSep); }

void TFloatEdit::keyReleaseEvent(QKeyEvent* event) {
  TCustomNumEdit::keyReleaseEvent(event);
  // Keeps FValue following the typed text without rewriting the text.
  FValue = ParsedOrStored();
}

void TFloatEdit::focusOutEvent(QFocusEvent* event) {
  SetValue(ParsedOrStored());
  TCustomNumEdit::focusOutEvent(event);
}

// ---- TNumUpDown ----------------------------------------------------------------

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent) {
  resize(16, 21);
  // NoFocus keeps the arrows out of the tab order, and clicking them does not take the focus from
  // the edit.
  setFocusPolicy(Qt::NoFocus);
}

void TNumUpDown::SetAssociate(TCustomNumEdit* edit) {
  if (edit && parentWidget()) {
    for (auto* other : parentWidget()->findChildren<TNumUpDown*>(QString(), Qt::FindDirectChildrenOnly)) {
      // The check runs before anything changes, so on the exception the previous associate stays.
      if (other != this && other->FAssociate == edit)
        throw Exception(SafeFormatStr(_("%s is already associated with %s"),
                                      {edit->objectName().toStdString(),
                                       other->objectName().toStdString()}));
    }
  }
  FAssociate = nullptr;
  // An edit with a different parent is not attached, because Realign places the arrows by the
  // edit's geometry, which is in parent coordinates.
  if (edit && edit->parentWidget() == parentWidget()) FAssociate = edit;
  Realign();
}

void TNumUpDown::SetAlignButton(TAlignButton align) {
  FAlignButton = align;
  Realign();
}

void TNumUpDown::Realign() {
  if (FAssociate) {
    const QRect e = FAssociate->geometry();
    // With an edit at x 10 and width 100, abRight puts the arrows at x 110 and abLeft at x -6.
    const int left = FAlignButton == abRight ? e.left() + e.width() : e.left() - 16;
    setGeometry(left, e.top(), 16, e.height());
  }
  update();
}

void TNumUpDown::StepUp() {
  if (FAssociate) FAssociate->IncrementValue(FIncrement);
  emit OnUpClick();
}

void TNumUpDown::StepDown() {
  if (FAssociate) FAssociate->IncrementValue(-FIncrement);
  emit OnDownClick();
}

void TNumUpDown::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  // The upper half means up: a height of 21 splits at 10.5, so y 0 to 10 presses up.
  if (event->position().y() < height() / 2.0)
    FUpPressed = true;
  else
    FDownPressed = true;
  update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A release over the up half with up pressed steps up; otherwise a pending down press steps
  // down.
  const bool over_up = rect().contains(event->position().toPoint()) &&
                       event->position().y() < height() / 2.0;
  if (over_up && FUpPressed)
    StepUp();
  else if (FDownPressed)
    StepDown();
  // Both flags are cleared on every left release, so no press outlives it.
  FUpPressed = FDownPressed = false;
  update();
}

void TNumUpDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
    StepUp();
  else if (event->key() == Qt::Key_Minus)
    StepDown();
  // The key is passed on, so the parent still sees it.
  QWidget::keyPressEvent(event);
}

void TNumUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height();
  // The halves share one row so their borders meet: a height of 21 gives up at rows 0 to 10 and
  // down at rows 10 to 20.
  const QRect up(0, 0, width(), h / 2 + 1);
  const QRect down(0, h / 2, width(), h - h / 2);
  auto draw = [&](const QRect& r, bool pressed, QStyle::PrimitiveElement arrow) {
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
    p.fillRect(r.adjusted(1, 1, -1, -1), palette().color(pressed ? QPalette::Mid : QPalette::Button));
    p.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The arrow is inset by 3 and 2 and shifted by one pixel when pressed, so it looks pushed.
    opt.rect = r.adjusted(3, 2, -3, -2).translated(pressed ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(arrow, &opt, &p, this);
  };
  draw(up, FUpPressed, QStyle::PE_IndicatorArrowUp);
  draw(down, FDownPressed, QStyle::PE_IndicatorArrowDown);
}

}  // namespace sv
