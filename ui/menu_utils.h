// Owner-drawn popup menus: the caller measures and draws each item itself
// (the folder picker draws its menus with icons this way). SetOwnerDrawMenu
// hands every item of a menu, its sub-menus included, to the two handlers.
#pragma once

#include <functional>

#include <QSize>
#include <QStyleOptionMenuItem>

class QAction;
class QMenu;
class QPainter;

namespace sv {

// The size of `action`'s item; `size` is what the style would give it.
using TMenuMeasureItem = std::function<QSize(const QAction* action, QSize size)>;
// Draws `action`'s item into option.rect; false leaves it to the style.
using TMenuDrawItem =
    std::function<bool(QPainter& painter, const QStyleOptionMenuItem& option, const QAction* action)>;

// The handlers of `menu` and of all its sub-menus, recursively (a menu
// given new handlers replaces its old ones).
void SetMenuItemHandlers(QMenu& menu, TMenuMeasureItem OnMeasure, TMenuDrawItem OnDraw);
// The same for a popup menu: the menu's own mnemonic handling stays as Qt
// does it (hot keys marked with "&" in the captions).
void SetOwnerDrawMenu(QMenu& menu, TMenuMeasureItem OnMeasure, TMenuDrawItem OnDraw);

}  // namespace sv
