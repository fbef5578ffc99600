/*
 * Keeps a list of named SVG texts and turns them into icons through a private QIconEngine that
 * renders the SVG again for every size asked. Add and SetSvgText change items and emit Changed.
 * SetSize emits only when the size really differs. Icon and IconFromSvg return a null icon for
 * empty or unrenderable text, so the engine is only built for text the renderer accepted. The
 * engine holds the bytes in its own QByteArray, and clone passes them on.
 */
#include "ui/svg_image_list.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace sv {
namespace {

class TSvgIconEngine : public QIconEngine {
 public:
  explicit TSvgIconEngine(const QByteArray& svg) : svg_(svg) {}

  // The SVG is parsed again on each paint, and invalid text draws nothing. save/restore keeps the
  // disabled opacity from leaking into the caller's painter.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QSvgRenderer renderer(svg_);
    if (!renderer.isValid()) return;
    painter->save();
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    // Keep the image's aspect inside the rectangle.
    QSizeF size = renderer.defaultSize();
    // Example: a 32 x 16 image asked into a 20 x 20 rectangle scales to 20 x 10 and is centred
    // with 5 units above and below.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.x() + (rect.width() - size.width()) / 2,
                        rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
    renderer.render(painter, target);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    // Renders in device pixels, then marks the ratio. For example, 16 x 16 at scale 2 gives a 32 x
    // 32 pixmap that lays out as 16 x 16.
    QPixmap pm = pixmap(size * scale, mode, state);
    pm.setDevicePixelRatio(scale);
    return pm;
  }

  QIconEngine* clone() const override { return new TSvgIconEngine(svg_); }

 private:
  QByteArray svg_;
};

}  // namespace

QIcon IconFromSvg(const QByteArray& svg) {
  // Checking validity here lets callers tell "no image" apart by QIcon::isNull.
  if (svg.isEmpty() || !QSvgRenderer(svg).isValid()) return QIcon();
  return QIcon(new TSvgIconEngine(svg));
}

TSvgImageList::TSvgImageList(QObject* parent) : QObject(parent) {}

int TSvgImageList::Add(const QString& name, const QByteArray& svg) {
  items_.push_back({name, svg});
  emit Changed();
  // After the push_back the new item is the last one, so its index is Count() - 1.
  return Count() - 1;
}

QString TSvgImageList::Name(int index) const {
  return index >= 0 && index < Count() ? items_[index].name : QString();
}

int TSvgImageList::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    // The first item with the name wins when names repeat.
    if (items_[i].name == name) return i;
  }
  return -1;
}

void TSvgImageList::SetSvgText(int index, const std::string& svg) {
  // An index outside the list is ignored and emits no Changed.
  if (index < 0 || index >= Count()) return;
  items_[index].svg = QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
  emit Changed();
}

QByteArray TSvgImageList::SvgText(int index) const {
  return index >= 0 && index < Count() ? items_[index].svg : QByteArray();
}

void TSvgImageList::SetSize(QSize size) {
  if (size == size_) return;
  size_ = size;
  emit Changed();
}

QIcon TSvgImageList::Icon(int index) const {
  return index >= 0 && index < Count() ? IconFromSvg(items_[index].svg) : QIcon();
}

}  // namespace sv
