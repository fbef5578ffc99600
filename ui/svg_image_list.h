// An image list of named SVG icons, as forms and controls hold them: each
// item has the name the icon archives use ("ok", "folder", ...) and its SVG
// text. Icons are drawn from the SVG at the size and pixel ratio asked for,
// so they stay sharp at every scale. Controls that show an item of a list
// repaint when the list changes (Changed signal).
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>

namespace sv {

class TSvgImageList : public QObject {
  Q_OBJECT

 public:
  explicit TSvgImageList(QObject* parent = nullptr);

  // Appends an item; `svg` is its built-in image (may be empty: no image
  // until an icon archive provides one). Returns its index.
  int Add(const QString& name, const QByteArray& svg = QByteArray());
  int Count() const { return static_cast<int>(items_.size()); }
  QString Name(int index) const;
  // The index of the item named `name`, -1 when none.
  int IndexOf(const QString& name) const;
  // Replaces an item's image (the icon archives do this).
  void SetSvgText(int index, const std::string& svg);
  QByteArray SvgText(int index) const;
  // The image size the list is designed for (16 x 16 by default).
  QSize Size() const { return size_; }
  void SetSize(QSize size);

  // The item's icon; a null icon outside the list or for an item without
  // a valid image.
  QIcon Icon(int index) const;

 signals:
  void Changed();

 private:
  struct Item {
    QString name;
    QByteArray svg;
  };
  std::vector<Item> items_;
  QSize size_{16, 16};
};

// An icon drawn from SVG text at whatever size is asked (null icon when the
// text is not a valid SVG image). Disabled icons are drawn faded.
QIcon IconFromSvg(const QByteArray& svg);

}  // namespace sv
