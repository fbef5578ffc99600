#include "ui/dialog_support.h"

#include <QCoreApplication>
#include <QVariant>

#include "foundation/format.h"
#include "foundation/languages.h"
#include "ui/image_loader.h"
#include "ui/svg_image_list.h"

namespace sv {

namespace {
constexpr const char* kIconsProperty = "svDialogIcons";
}  // namespace

QString DlgText(const char* text) {
  return QString::fromStdString(dgettext("dialogs-svg", text));
}

QString DlgFormat(const char* format, const QString& arg) {
  return QString::fromStdString(
      Format(dgettext("dialogs-svg", format), {FormatArg(arg.toStdString())}));
}

void InstallDialogIcons(const TImageLoader* icons) {
  if (auto* app = QCoreApplication::instance())
    app->setProperty(kIconsProperty, QVariant::fromValue(const_cast<void*>(
                                         static_cast<const void*>(icons))));
}

const TImageLoader* DialogIcons() {
  auto* app = QCoreApplication::instance();
  if (!app) return nullptr;
  return static_cast<const TImageLoader*>(app->property(kIconsProperty).value<void*>());
}

TSvgImageList* DialogGlyphs(QObject* owner, const QStringList& names, int size) {
  auto* list = new TSvgImageList(owner);
  list->SetSize(QSize(size, size));
  for (const QString& name : names) list->Add(name);
  if (const TImageLoader* icons = DialogIcons()) icons->LoadGroupIcons("dialogs", {list});
  return list;
}

}  // namespace sv
