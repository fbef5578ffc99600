/*
 * Builds the field: a holder of width + 20 by 26 pixels, owned by parent, with the edit at (0, 1),
 * width by 24, and a TNumUpDown tied to it. Both pointers are returned for layout and reading.
 */
#include "ui/range_field.h"

#include <QWidget>

#include "ui/number_edits.h"

namespace sv {

TRangeField MakeRangeField(QWidget* parent, const char* name, int64_t min, int64_t max,
                           int64_t value, int width) {
  auto* holder = new QWidget(parent);
  holder->setFixedSize(width + 20, 26);
  auto* edit = new TRangeEdit(holder);
  edit->setObjectName(name);
  edit->SetRangeCheck(false);
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  edit->SetAlignment(Qt::AlignRight);
  edit->setGeometry(0, 1, width, 24);
  auto* arrows = new TNumUpDown(holder);
  arrows->setObjectName(QString(name) + "UpDown");
  arrows->SetAssociate(edit);
  // Reapplies the typed value through SetValue when editing ends.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] { edit->SetValue(edit->Value()); });
  return {holder, edit};
}

}  // namespace sv
