// The small text dialogs: TInputStringDialog (one line, InputStringDlg),
// TTextEingabe (one or two lines and a switch, EnterText) and TMemoDialog
// (several lines, EditMemoText / EditMemoCommaText). Each routine makes
// its dialog, runs it and frees it; Cancel leaves the caller's values
// untouched.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace sv {

class TZkButton;

// The OK / Cancel row every one of these dialogs ends with.
class TOkCancelDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TOkCancelDialog(QWidget* parent = nullptr);

  TZkButton* OKBtn;
  TZkButton* CancelBtn;

 protected:
  // Adds the button row under the dialog's content (call last).
  void AddButtonRow();
};

class TInputStringDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TInputStringDialog(QWidget* parent = nullptr);
  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, const QString& AText);

  QLabel* Descriptor;
  QLineEdit* TextFeld;
};
bool InputStringDlg(QPoint APos, const QString& Titel, const QString& Desc, QString& AText);

enum class TSwitchMode { tsNotVis, tsOff, tsOn };

class TTextEingabe : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TTextEingabe(QWidget* parent = nullptr);
  void Prepare(QPoint APos, const QString& Titel, const QString& Desc1, const QString& Desc2,
               const QString& SwDesc, const QString& AText, const QString& BText, TSwitchMode TSw);
  bool Execute(QPoint APos, const QString& Titel, const QString& Desc1, const QString& Desc2,
               const QString& SwDesc, QString& AText, QString& BText, TSwitchMode& TSw);

  QLabel* Descriptor1;
  QLineEdit* TextFeld1;
  QLabel* Descriptor2;
  QLineEdit* Textfeld2;
  QCheckBox* Switch;
};
bool EnterText(QPoint APos, const QString& Titel, const QString& Desc1, QString& AText);

class TMemoDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TMemoDialog(QWidget* parent = nullptr);
  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, const QString& AText);

  QLabel* Descriptor;
  QPlainTextEdit* Memo;
};
// The text as lines.
bool EditMemoText(QPoint APos, const QString& Titel, const QString& Desc, QString& AText);
// The text as a comma list, one item per line (quoted where needed).
bool EditMemoCommaText(QPoint APos, const QString& Titel, const QString& Desc, QString& AText);

// The comma list of lines: items with a blank, a comma or a double quote
// are quoted (inner quotes doubled); empty lines are left out.
std::string LinesToCommaText(std::string_view lines);

}  // namespace sv
