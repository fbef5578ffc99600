// Setter helpers of the controls: a property that changes repaints its
// widget (and, where it changes the size the widget wants, re-lays it out).
#pragma once

#include <QWidget>

namespace sv {

// Stores `value` in `field`; when it differs, repaints `widget` (after
// updateGeometry with `relayout`). Returns whether it changed.
template <typename T>
bool SetAndRepaint(QWidget& widget, T& field, const T& value, bool relayout = false) {
  if (field == value) return false;
  field = value;
  if (relayout) widget.updateGeometry();
  widget.update();
  return true;
}

}  // namespace sv
