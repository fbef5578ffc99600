/*
 * Round on/off indicator widgets painted with QPainter. TCustomIndicator holds the two colours and
 * the state, and each setter triggers a repaint. Subclasses supply FaceColor and paintEvent; both
 * paint a disc whose diameter is the widget's height.
 */
#include "ui/indicators.h"

#include <QEvent>
#include <QPainter>

namespace sv {

// The starting size matches sizeHint.
TCustomIndicator::TCustomIndicator(QWidget* parent) : QWidget(parent) { resize(16, 16); }

void TCustomIndicator::SetColorOn(const QColor& c) {
  FColorOn = c;
  update();
}

void TCustomIndicator::SetColorOff(const QColor& c) {
  FColorOff = c;
  update();
}

void TCustomIndicator::SetState(bool on) {
  FOn = on;
  update();
}

void TCustomIndicator::changeEvent(QEvent* event) {
  // TSpotIndicator's face colour depends on the enabled state, so the widget is repainted when
  // that state changes.
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

TSpotIndicator::TSpotIndicator(QWidget* parent) : TCustomIndicator(parent) {
  FColorOff = Qt::white;
  FColorOn = QColor(0xff, 0x00, 0x00);
}

void TSpotIndicator::SetBorder(int border) {
  FBorder = border;
  update();
}

QColor TSpotIndicator::FaceColor() const {
  // While disabled, the face ignores the state and takes the palette's button colour.
  if (!isEnabled()) return palette().color(QPalette::Button);
  return FOn ? FColorOn : FColorOff;
}

void TSpotIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int d = height();
  // The half-pixel offset centres the one-pixel pen on pixel rows. Only a height-by-height square
  // is painted, so any extra width stays empty.
  const QRectF square(0.5, 0.5, d - 1, d - 1);
  // Rim: a white disc with a grey edge; a silver pie over its lower-right
  // half shades it.
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(Qt::white);
  p.drawEllipse(square);
  p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1));
  // Qt angles are in sixteenths of a degree. Starting at 225° and sweeping 180° counter-clockwise
  // covers the lower-right half.
  p.drawPie(square, 225 * 16, 180 * 16);
  p.drawEllipse(square.adjusted(1, 1, -1, -1));
  p.setBrush(FaceColor());
  // The face is inset by Border+1 on every side. With a height of 16 and a Border of 2, the square
  // is 15 wide and the face is 15 − 6 = 9 pixels across.
  p.drawEllipse(square.adjusted(FBorder + 1, FBorder + 1, -(FBorder + 1), -(FBorder + 1)));
}

TLamp::TLamp(QWidget* parent) : TCustomIndicator(parent) {
  FColorOff = QColor(0x80, 0x80, 0x80);
  FColorOn = QColor(0xe4, 0xbc, 0x1b);
  // A lamp starts lit, unlike the base default.
  FOn = true;
}

void TLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(FaceColor());
  const int d = height();
  p.drawEllipse(QRectF(0.5, 0.5, d - 1, d - 1));
}

}  // namespace sv
