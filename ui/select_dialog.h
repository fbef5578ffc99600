// TSelectDialog: a question with one button per answer (rows of three,
// right-aligned), an optional check box and a cancel button. The answer is
// the pressed button's number, plus 256 when the check box is ticked, -1
// for cancel (SelectAnswer); without answer buttons the single button
// answers 0.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace sv {

class TSvgImageList;
class TZkButton;

using TButtonArray = QStringList;

class TSelectDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectDialog(QWidget* parent = nullptr);

  // Builds the dialog (DlgType 0..3: warning, error, information,
  // confirm; 4 no icon). Option: the check box's text (empty: none);
  // DefaultButton: the cancel button's caption (empty: "Cancel");
  // ButtonWidth 0 is 105 pixels.
  void Setup(QPoint Position, const QString& Title, const QString& Caption,
             const QString& DefaultButton, int PreSelection, int ButtonWidth,
             const QString& Option, const TButtonArray& Buttons, QFont::Weight CaptionWeight,
             int DlgType);
  // Setup, then modal: the answer.
  int Execute(QPoint Position, const QString& Title, const QString& Caption,
              const QString& DefaultButton, int PreSelection, int ButtonWidth,
              const QString& Option, const TButtonArray& Buttons, QFont::Weight CaptionWeight,
              int DlgType);
  int Selection() const { return FSelection; }
  // The answer after the dialog closed (SelectAnswer).
  int Answer() const;

  QLabel* imgIcon;
  QLabel* stCaption;
  QCheckBox* cbOption;
  QVector<TZkButton*> ButtonList;  // answer buttons, then the cancel button
  TSvgImageList* imlIcons;

 private:
  QGridLayout* FGrid;
  int FSelection = -1;
};

int SelectOptionAt(QPoint Position, const QString& Title, const QString& Caption,
                   const QString& DefaultButton, int PreSelection, int ButtonWidth,
                   const QString& Option, const TButtonArray& Buttons,
                   QFont::Weight CaptionWeight = QFont::Normal, int DlgType = 3);
int SelectOption(const QString& Title, const QString& Caption, int DlgType,
                 const QString& DefaultButton, int PreSelection, int ButtonWidth,
                 const QString& Option, const TButtonArray& Buttons,
                 QFont::Weight CaptionWeight = QFont::Normal);

}  // namespace sv
