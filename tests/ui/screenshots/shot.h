// Shared pieces of the screenshot program: the picture sink and small helpers
// for building a form with fixture data. Each group of windows has a file of
// its own in this folder with a Render... routine declared in renders.h.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QWidget>

#include "ui/image_loader.h"
#include "ui/svg_image_list.h"

namespace sv::shots {

struct Shot {
  QString folder;
  QString look;
  int count = 0;

  void Save(QWidget& w, const QString& name) {
    QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(look + "-" + name + ".png");
    if (!w.grab().save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      std::exit(1);
    }
    ++count;
  }
};

// A panel holding a few controls on the window colour, as on a form.
inline std::unique_ptr<QWidget> Panel(const QString& title) {
  auto panel = std::make_unique<QWidget>();
  panel->setWindowTitle(title);
  panel->setAutoFillBackground(true);
  return panel;
}

inline void Show(QWidget& w) {
  w.adjustSize();
  w.show();
  QCoreApplication::processEvents();
}

inline TSvgImageList* Glyphs(QObject* owner, const TImageLoader& icons, const std::string& group,
                      const QStringList& names) {
  auto* list = new TSvgImageList(owner);
  for (const QString& n : names) list->Add(n);
  icons.LoadGroupIcons(group, {list});
  return list;
}

}  // namespace sv::shots
