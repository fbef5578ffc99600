/*
 * Builds a 16 x 16 grid of the character values 0..255 and lets the user pick one by click, by
 * double click or by typing a hexadecimal value. Cells and values are tied by CharTableRow and
 * CharTableColumn, and Selected reverses that as row * 16 + column. Prepare has to run before the
 * dialog is shown: it sets every cell's font, fixes the grid's minimum size and places the dialog.
 * SelectCharacter runs this sequence and returns QChar() on Cancel.
 */
#include "ui/char_table_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

// Texts longer than 8 characters are rejected before parsing; "1f" gives 31, " A " gives 10, and
// "100", "zz" or blank text give -1.
int CharTableHexValue(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 8) return -1;
  bool ok = false;
  const uint value = t.toUInt(&ok, 16);
  return ok && value <= 0xFF ? int(value) : -1;
}

TCharTableDialog::TCharTableDialog(QWidget* parent)
    : QDialog(parent), CharGrid(new QTableWidget(16, 16, this)), leValue(new QLineEdit(this)) {
  setObjectName("CharTableDialog");
  setWindowTitle(DlgText("Character table"));
  CharGrid->setObjectName("CharGrid");
  leValue->setObjectName("leValue");
  // Two characters cover 00..FF, so text the user types never reaches CharTableHexValue with more
  // than two.
  leValue->setMaxLength(2);
  leValue->setFixedWidth(leValue->fontMetrics().horizontalAdvance("WWW") + 12);
  CharGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CharGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList headers;
  // Labels are two uppercase hex digits, 00 to 0F, and the same list serves rows and columns.
  for (int i = 0; i < 16; ++i) headers << QString("%1").arg(i, 2, 16, QChar('0')).toUpper();
  CharGrid->setHorizontalHeaderLabels(headers);
  CharGrid->setVerticalHeaderLabels(headers);
  for (QHeaderView* h : {CharGrid->horizontalHeader(), CharGrid->verticalHeader()}) {
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setDefaultSectionSize(24);
    h->setMinimumSectionSize(20);
  }
  CharGrid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  CharGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CharGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The table shows all its cells without scrolling.
  CharGrid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  for (int v = 0; v < 256; ++v) {
    // Control characters have no glyph: their cells stay empty but can be
    // picked all the same.
    auto* item = new QTableWidgetItem(QChar(v).isPrint() ? QString(QChar(v)) : QString());
    item->setTextAlignment(Qt::AlignCenter);
    // Because the cell comes from the value, the cell at (row, column) holds value row * 16 +
    // column, which Selected and the click handler rely on.
    CharGrid->setItem(CharTableRow(v), CharTableColumn(v), item);
  }
  auto* glyphs = DialogGlyphs(this, {"ok", "cancel"}, 16);
  btnSelect = DialogButton(this, "btnSelect", "Select", glyphs, 0);
  btnCancel = DialogButton(this, "btnCancel", "Cancel", glyphs, 1);
  btnSelect->setDefault(true);
  auto* row = new QHBoxLayout;
  auto* form = new QFormLayout;
  form->addRow(DlgText("Hex value:"), leValue);
  row->addLayout(form);
  row->addStretch();
  row->addWidget(btnSelect);
  row->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(CharGrid);
  layout->addLayout(row);
  connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The double-clicked cell is already selected by then, so Selected returns it.
  connect(CharGrid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  // A picked cell shows its value.
  connect(CharGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // Row 4, column 1 shows "41".
    leValue->setText(QString("%1").arg(row * 16 + column, 2, 16, QChar('0')).toUpper());
  });
  // textEdited fires only on typing, not on the setText of a click, so a click does not select its
  // cell a second time.
  connect(leValue, &QLineEdit::textEdited, this,
          [this](const QString& text) { SelectValue(CharTableHexValue(text)); });
}

void TCharTableDialog::Prepare(QPoint Position, const QString& FontName) {
  GridFontName = FontName;
  // An empty font name keeps the grid's own font; either way it is set to 11 points.
  QFont font = FontName.isEmpty() ? CharGrid->font() : QFont(FontName);
  font.setPointSize(11);
  for (int v = 0; v < 256; ++v) CharGrid->item(CharTableRow(v), CharTableColumn(v))->setFont(font);
  // The minimum size is fixed from the size hint after the fonts are set, so the layout cannot
  // shrink the grid below its 16 x 16 cells; adjustSize then fits the dialog around it.
  CharGrid->setMinimumSize(CharGrid->sizeHint());
  adjustSize();
  SetFormPosition(*this, Position);
}

QChar TCharTableDialog::Selected() const {
  const QList<QTableWidgetItem*> items = CharGrid->selectedItems();
  if (items.isEmpty()) return QChar();
  // The value comes from the cell's position, not its text, so control-character cells with empty
  // text still give their value.
  return QChar(items.front()->row() * 16 + items.front()->column());
}

void TCharTableDialog::SelectValue(int value) {
  // Clearing first means a value of -1 leaves no cell selected, and Selected then returns QChar().
  CharGrid->clearSelection();
  if (value < 0) return;
  // In single-selection mode setCurrentCell also selects the cell.
  CharGrid->setCurrentCell(CharTableRow(value), CharTableColumn(value));
}

QChar SelectCharacter(QPoint Position, const QString& FontName) {
  TCharTableDialog dialog;
  dialog.Prepare(Position, FontName);
  // Cancel returns QChar() even when a cell is selected.
  if (dialog.exec() != QDialog::Accepted) return QChar();
  return dialog.Selected();
}

}  // namespace sv
