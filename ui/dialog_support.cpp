/*
 * Helpers the shared dialogs use while they are built: translated texts from the domain
 * "dialogs-svg", image buttons whose glyphs come from an icon loader kept as a property of the
 * application object, the F11 hint key, and moving a list entry.
 */
#include "ui/dialog_support.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QListWidget>
#include <QVariant>

#include "foundation/format.h"
#include "foundation/languages.h"
#include "ui/image_loader.h"
#include "ui/show_msg_dialog.h"
#include "ui/svg_image_list.h"
#include "ui/zk_buttons.h"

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

// Only the loader's address is stored, so it must outlive the dialogs that use it; without an
// application object nothing is stored.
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
  // The list is owned by `owner`; icons are loaded from the "dialogs" group only when a loader has
  // been installed.
  auto* list = new TSvgImageList(owner);
  list->SetSize(QSize(size, size));
  for (const QString& name : names) list->Add(name);
  if (const TImageLoader* icons = DialogIcons()) icons->LoadGroupIcons("dialogs", {list});
  return list;
}

QString ControlHint(const QWidget* control) {
  if (!control) return {};
  if (const auto* edit = qobject_cast<const QLineEdit*>(control))
    if (!edit->placeholderText().isEmpty()) return edit->placeholderText();
  // The line edit inside an editable combo answers with the combo's tool tip rather than its own.
  if (const auto* combo = qobject_cast<const QComboBox*>(control->parentWidget()))
    if (combo->lineEdit() == control) return combo->toolTip();
  return control->toolTip();
}

void AddHintKey(QWidget& form) {
  // The shortcut is a child of the form and lives as long as the form; it looks up the focused
  // widget at the moment F11 is pressed.
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F11), &form);
  QObject::connect(shortcut, &QShortcut::activated, &form, [] {
    const QString hint = ControlHint(QApplication::focusWidget());
    if (!hint.isEmpty())
      ExecuteMsgDialog(GetCursorPosition(), hint.toStdString(), 0, TMsgDialogType::mdtCustom,
                       TMsgDlgBtn::mbOK);
  });
}

TZkButton* DialogButton(QWidget* parent, const char* name, const char* caption,
                        TSvgImageList* glyphs, int index) {
  auto* b = new TZkButton(caption ? DlgText(caption) : QString(), parent);
  b->setObjectName(name);
  b->SetImages(glyphs);
  b->SetImageIndex(index);
  b->SetLayout(TButtonLayout::blGlyphLeft);
  // Without auto-default a focused button does not take Enter, so Enter keeps going to the
  // dialog's default button.
  b->setAutoDefault(false);
  return b;
}

void MoveCurrentItem(QListWidget& list, bool up) {
  const int row = list.currentRow();
  const int to = up ? row - 1 : row + 1;
  // For example, row 0 moving up gives -1, and the last row moving down gives count; both cases
  // are left alone.
  if (row < 0 || to < 0 || to >= list.count()) return;
  QListWidgetItem* item = list.takeItem(row);
  list.insertItem(to, item);
  list.setCurrentRow(to);
}

}  // namespace sv
