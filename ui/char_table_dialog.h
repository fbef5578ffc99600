// TCharTableDialog: the characters 0 to 255 of a font in a 16 x 16 table
// with the hexadecimal row and column numbers as headers, to pick one that
// is hard to type. Typing a hexadecimal value in "Hex value:" selects its
// cell. SelectCharacter returns the chosen character, or 0 when cancelled.
#pragma once

#include <QChar>
#include <QDialog>
#include <QPoint>
#include <QString>

class QLineEdit;
class QTableWidget;

namespace sv {

class TZkButton;

// The character value of a "Hex value:" text: 0..255, -1 for a text that is
// not a hexadecimal number or is above FF.
int CharTableHexValue(const QString& text);
// The cell of a value (row, column from 0; header not counted).
inline int CharTableRow(int value) { return value / 16; }
inline int CharTableColumn(int value) { return value % 16; }

class TCharTableDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TCharTableDialog(QWidget* parent = nullptr);

  void Prepare(QPoint Position, const QString& FontName);
  // The character of the selected cell; 0 without one.
  QChar Selected() const;
  void SelectValue(int value);

  QTableWidget* CharGrid;
  QLineEdit* leValue;
  TZkButton* btnSelect;
  TZkButton* btnCancel;
  QString GridFontName;
};

QChar SelectCharacter(QPoint Position, const QString& FontName);

}  // namespace sv
