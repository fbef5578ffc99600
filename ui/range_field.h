// A range edit with its up-down arrows in a holder of their own (the arrows
// place themselves beside the edit), for forms built with layouts. The
// field never holds the focus: a value outside the range, a typed 0 or an
// emptied field, is put back into the range when the field is left, as
// TRangeEdit::SetValue clamps.
#pragma once

#include <cstdint>

class QWidget;

namespace sv {

class TRangeEdit;

struct TRangeField {
  QWidget* Holder;
  TRangeEdit* Edit;
};
TRangeField MakeRangeField(QWidget* parent, const char* name, int64_t min, int64_t max,
                           int64_t value, int width = 80);

}  // namespace sv
