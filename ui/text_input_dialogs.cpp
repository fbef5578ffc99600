/*
 * Builds three modal text dialogs on a shared OK/Cancel base and wraps each in a routine that
 * fills, runs and reads it back. The base constructor makes both buttons and the dialog's vertical
 * layout. Each subclass constructor adds labelled fields through AddLabelled and calls
 * AddButtonRow last, so the buttons sit at the bottom. Each Prepare sets texts, focus and size,
 * then places the dialog with SetFormPosition. The routines copy values back only on Accepted.
 * LinesToCommaText reverses CommaTextToLines for the comma-list memo.
 */
#include "ui/text_input_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/string_utils.h"
#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

TOkCancelDialog::TOkCancelDialog(QWidget* parent)
    : QDialog(parent),
      OKBtn(new TZkButton(DlgText("OK"), this)),
      CancelBtn(new TZkButton(DlgText("Cancel"), this)) {
  OKBtn->setObjectName("OKBtn");
  CancelBtn->setObjectName("CancelBtn");
  // One glyph list serves both buttons, and the indices follow the order of the names: 0 is "ok",
  // 1 is "cancel".
  auto* glyphs = DialogGlyphs(this, {"ok", "cancel"}, 16);
  OKBtn->SetImages(glyphs);
  OKBtn->SetImageIndex(0);
  CancelBtn->SetImages(glyphs);
  CancelBtn->SetImageIndex(1);
  for (TZkButton* b : {OKBtn, CancelBtn}) {
    b->SetLayout(TButtonLayout::blGlyphLeft);
    b->setMinimumWidth(90);
    // Turning off auto-default on both buttons and making OK the only default sends Enter in a
    // field to accept.
    b->setAutoDefault(false);
  }
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Installed on the dialog itself, so AddLabelled and AddButtonRow reach it through layout().
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
}

void TOkCancelDialog::AddButtonRow() {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  // The static_cast relies on the base constructor having installed a QVBoxLayout.
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->addSpacing(6);
  box->addLayout(buttons);
}

namespace {

QLabel* AddLabelled(QDialog& dialog, const char* label_name, QWidget* field) {
  auto* label = new QLabel(&dialog);
  label->setObjectName(label_name);
  // The buddy lets the label's mnemonic move focus to the field.
  label->setBuddy(field);
  dialog.layout()->addWidget(label);
  dialog.layout()->addWidget(field);
  return label;
}

}  // namespace

// ---- one line ----

TInputStringDialog::TInputStringDialog(QWidget* parent)
    : TOkCancelDialog(parent), TextFeld(new QLineEdit(this)) {
  setObjectName("InputStringDialog");
  setWindowTitle(DlgText("Edit text"));
  TextFeld->setObjectName("TextFeld");
  Descriptor = AddLabelled(*this, "Descriptor", TextFeld);
  AddButtonRow();
}

void TInputStringDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                                 const QString& AText) {
  // An empty title keeps "Edit text" from the constructor.
  if (!Titel.isEmpty()) setWindowTitle(Titel);
  Descriptor->setText(Desc);
  TextFeld->setToolTip(Desc);
  TextFeld->setText(AText);
  TextFeld->selectAll();
  TextFeld->setFocus();
  // Width is at least 300, else the text width plus 40. A 500-pixel text gives 540.
  setMinimumWidth(std::max(300, GetTextWidth(AText, TextFeld->font()) + 40));
  adjustSize();
  SetFormPosition(*this, APos);
}

bool InputStringDlg(QPoint APos, const QString& Titel, const QString& Desc, QString& AText) {
  TInputStringDialog dialog;
  dialog.Prepare(APos, Titel, Desc, AText);
  if (dialog.exec() != QDialog::Accepted) return false;
  AText = dialog.TextFeld->text();
  return true;
}

// ---- two lines and a switch ----

TTextEingabe::TTextEingabe(QWidget* parent)
    : TOkCancelDialog(parent),
      TextFeld1(new QLineEdit(this)),
      Textfeld2(new QLineEdit(this)),
      Switch(new QCheckBox(this)) {
  setObjectName("TextEingabe");
  setWindowTitle(DlgText("Dialog"));
  TextFeld1->setObjectName("TextFeld1");
  Textfeld2->setObjectName("Textfeld2");
  Switch->setObjectName("Switch");
  Descriptor1 = AddLabelled(*this, "Descriptor1", TextFeld1);
  Descriptor2 = AddLabelled(*this, "Descriptor2", Textfeld2);
  layout()->addWidget(Switch);
  AddButtonRow();
}

void TTextEingabe::Prepare(QPoint APos, const QString& Titel, const QString& Desc1,
                           const QString& Desc2, const QString& SwDesc, const QString& AText,
                           const QString& BText, TSwitchMode TSw) {
  setWindowTitle(Titel);
  Descriptor1->setText(Desc1);
  TextFeld1->setToolTip(Desc1);
  TextFeld1->setText(AText);
  // The second label and field appear only when Desc2 is given.
  const bool second = !Desc2.isEmpty();
  Descriptor2->setVisible(second);
  Textfeld2->setVisible(second);
  Descriptor2->setText(Desc2);
  Textfeld2->setToolTip(Desc2);
  Textfeld2->setText(BText);
  Switch->setVisible(TSw != TSwitchMode::tsNotVis);
  Switch->setText(SwDesc);
  // Only tsOn starts checked. tsOff and tsNotVis start unchecked.
  Switch->setChecked(TSw == TSwitchMode::tsOn);
  TextFeld1->selectAll();
  TextFeld1->setFocus();
  setMinimumWidth(360);
  adjustSize();
  SetFormPosition(*this, APos);
}

bool TTextEingabe::Execute(QPoint APos, const QString& Titel, const QString& Desc1,
                           const QString& Desc2, const QString& SwDesc, QString& AText,
                           QString& BText, TSwitchMode& TSw) {
  Prepare(APos, Titel, Desc1, Desc2, SwDesc, AText, BText, TSw);
  if (exec() != QDialog::Accepted) return false;
  AText = TextFeld1->text();
  // A hidden second field or switch leaves BText and TSw as the caller passed them.
  if (!Desc2.isEmpty()) BText = Textfeld2->text();
  if (TSw != TSwitchMode::tsNotVis) TSw = Switch->isChecked() ? TSwitchMode::tsOn : TSwitchMode::tsOff;
  return true;
}

bool EnterText(QPoint APos, const QString& Titel, const QString& Desc1, QString& AText) {
  TTextEingabe dialog;
  QString b;
  TSwitchMode sw = TSwitchMode::tsNotVis;
  // One field and no switch; the second text and the switch mode are thrown away.
  return dialog.Execute(APos, Titel, Desc1, QString(), QString(), AText, b, sw);
}

// ---- several lines ----

TMemoDialog::TMemoDialog(QWidget* parent) : TOkCancelDialog(parent), Memo(new QPlainTextEdit(this)) {
  setObjectName("MemoDialog");
  setWindowTitle(DlgText("Dialog"));
  Memo->setObjectName("Memo");
  Descriptor = AddLabelled(*this, "Descriptor", Memo);
  AddButtonRow();
}

void TMemoDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                          const QString& AText) {
  setWindowTitle(Titel);
  Descriptor->setText(Desc);
  Memo->setToolTip(Desc);
  Memo->setPlainText(AText);
  Memo->moveCursor(QTextCursor::End);
  Memo->setFocus();
  int widest = 0;
  for (const QString& line : AText.split('\n'))
    widest = std::max(widest, GetTextWidth(line, Memo->font()));
  // The widest line plus 10% plus 40, kept between 360 and half the screen width (800 without a
  // screen). A widest line of 400 gives 480, and the height is fixed at 300.
  widest = widest * 110 / 100 + 40;
  const int half = screen() ? screen()->availableGeometry().width() / 2 : 800;
  resize(std::max(360, std::min(widest, half)), 300);
  SetFormPosition(*this, APos);
}

bool EditMemoText(QPoint APos, const QString& Titel, const QString& Desc, QString& AText) {
  TMemoDialog dialog;
  dialog.Prepare(APos, Titel, Desc, AText);
  if (dialog.exec() != QDialog::Accepted) return false;
  AText = dialog.Memo->toPlainText();
  return true;
}

std::string LinesToCommaText(std::string_view lines) {
  std::string result;
  size_t start = 0;
  // Using <= also handles the last segment after the final newline, or the whole text when there
  // is none. start passes size() only after that segment.
  while (start <= lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string line(lines.substr(start, end - start));
    // Strips the \r of CRLF line ends. Example: "a b\r\n\nc" gives the quoted item a b, a comma
    // and c, and the empty line is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      if (!result.empty()) result += ',';
      result += QuoteIfContains(line, " ,\"");
    }
    start = end + 1;
  }
  return result;
}

bool EditMemoCommaText(QPoint APos, const QString& Titel, const QString& Desc, QString& AText) {
  QString lines = QString::fromStdString(CommaTextToLines(AText.toStdString()));
  // CRLF pairs become plain \n before the memo shows the lines.
  lines.replace("\r\n", "\n");
  if (!EditMemoText(APos, Titel, Desc, lines)) return false;
  AText = QString::fromStdString(LinesToCommaText(lines.toStdString()));
  return true;
}

}  // namespace sv
