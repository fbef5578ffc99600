// Indicator lamps: small round controls that show an on/off state in two
// colours. TSpotIndicator has a shaded rim of Border pixels and is drawn in
// the button colour while disabled; TLamp is a plain disc whose colour does
// not change when disabled. The diameter is the control's height.
#pragma once

#include <QColor>
#include <QWidget>

namespace sv {

class TCustomIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit TCustomIndicator(QWidget* parent = nullptr);
  QColor ColorOn() const { return FColorOn; }
  void SetColorOn(const QColor& c);
  QColor ColorOff() const { return FColorOff; }
  void SetColorOff(const QColor& c);
  QSize sizeHint() const override { return QSize(16, 16); }
  // The colour the lamp's face is filled with now.
  virtual QColor FaceColor() const = 0;

 protected:
  void SetState(bool on);
  bool State() const { return FOn; }
  void changeEvent(QEvent* event) override;

  QColor FColorOn{Qt::white};
  QColor FColorOff{Qt::black};
  bool FOn = false;
};

class TSpotIndicator : public TCustomIndicator {
  Q_OBJECT

 public:
  explicit TSpotIndicator(QWidget* parent = nullptr);
  bool Indicate() const { return State(); }
  void SetIndicate(bool on) { SetState(on); }
  int Border() const { return FBorder; }
  void SetBorder(int border);
  QColor FaceColor() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int FBorder = 2;
};

class TLamp : public TCustomIndicator {
  Q_OBJECT

 public:
  explicit TLamp(QWidget* parent = nullptr);
  bool LightOn() const { return State(); }
  void SetLightOn(bool on) { SetState(on); }
  QColor FaceColor() const override { return FOn ? FColorOn : FColorOff; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace sv
