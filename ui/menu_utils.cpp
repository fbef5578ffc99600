/*
 * Installs a proxy style on a menu that hands the measuring and drawing of that menu's items to
 * caller-given handlers and leaves every other element to the menu's previous style.
 * SetMenuItemHandlers removes a proxy it set earlier, which it finds by object name, then parents
 * a new one to the menu and repeats this for each sub-menu reached through the menu's actions. For
 * a draw, the style finds the action at the item's rect centre; for a measure, it finds the action
 * by caption or, for a separator, by kind.
 */
#include "ui/menu_utils.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>

namespace sv {

namespace {

// The object name by which SetMenuItemHandlers finds, and replaces, a proxy it installed before.
constexpr const char* kStyleName = "svOwnerDrawStyle";

// The style of an owner-drawn menu: measuring and drawing of the menu's
// items go to the handlers, everything else to the application's style.
class TOwnerDrawMenuStyle : public QProxyStyle {
 public:
  TOwnerDrawMenuStyle(QMenu& menu, TMenuMeasureItem measure, TMenuDrawItem draw)
      : QProxyStyle(menu.style()->name()),
        FMenu(menu),
        FMeasure(std::move(measure)),
        FDraw(std::move(draw)) {
    setObjectName(kStyleName);
    // Parenting makes the menu own the style and lets findChild find it on the next call.
    setParent(&menu);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // Only items of this very menu go to FDraw, since each sub-menu gets its own proxy; a failed
    // cast or a false from FDraw falls back to the base style.
    if (element == CE_MenuItem && FDraw && widget == &FMenu) {
      const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      if (item && FDraw(*painter, *item, FMenu.actionAt(item->rect.center()))) return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem || !FMeasure || widget != &FMenu) return base;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return FMeasure(item ? ActionOf(*item) : nullptr, base);
  }

 private:
  // The menu asks for sizes without a position: the item is found by its
  // caption (a separator by its kind).
  const QAction* ActionOf(const QStyleOptionMenuItem& item) const {
    for (const QAction* a : FMenu.actions()) {
      if (!a->isVisible()) continue;
      // Only the caption before the tab is compared, because the item text carries the shortcut
      // after a tab; the first visible match is taken.
      if (item.menuItemType == QStyleOptionMenuItem::Separator ? a->isSeparator()
                                                               : a->text() == item.text.section('\t', 0, 0))
        return a;
    }
    return nullptr;
  }

  QMenu& FMenu;
  TMenuMeasureItem FMeasure;
  TMenuDrawItem FDraw;
};

}  // namespace

void SetMenuItemHandlers(QMenu& menu, TMenuMeasureItem OnMeasure, TMenuDrawItem OnDraw) {
  if (auto* old = menu.findChild<QStyle*>(kStyleName, Qt::FindDirectChildrenOnly)) {
    // The menu is reset to the application style before the old proxy is deleted, so it is no
    // longer in use when it goes.
    menu.setStyle(nullptr);
    delete old;
  }
  menu.setStyle(new TOwnerDrawMenuStyle(menu, OnMeasure, OnDraw));
  for (QAction* a : menu.actions())
    if (QMenu* sub = a->menu()) SetMenuItemHandlers(*sub, OnMeasure, OnDraw);
}

void SetOwnerDrawMenu(QMenu& menu, TMenuMeasureItem OnMeasure, TMenuDrawItem OnDraw) {
  SetMenuItemHandlers(menu, std::move(OnMeasure), std::move(OnDraw));
}

}  // namespace sv
