/*
 * Builds the one-line text input dialog on top of TOkCancelDialog's layout and button row. Prepare
 * sets the texts, font and width. Execute runs the dialog and, on OK, reads the text and adds it
 * to the history combo. InputTextHistory wraps this for callers that keep their own history list:
 * it copies the list in before the dialog runs and copies the combo's entries back out on OK.
 */
#include "ui/input_text_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/char_table_dialog.h"
#include "ui/dialog_support.h"
#include "ui/history_combo.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

TInputTextDialog::TInputTextDialog(QWidget* parent)
    : TOkCancelDialog(parent), TextFeld(new THistoryCombo(this)), Descriptor(new QLabel(this)) {
  setObjectName("InputTextDialog");
  setWindowTitle(DlgText("Edit text"));
  TextFeld->setObjectName("TextFeld");
  // The history keeps at most 100 entries and is not updated on its own; Execute adds the accepted
  // text.
  TextFeld->SetMaxItems(100);
  TextFeld->SetAutoUpdate(false);
  TextFeld->SetEraseSection(true);
  Descriptor->setObjectName("Descriptor");
  Descriptor->setBuddy(TextFeld);
  layout()->addWidget(Descriptor);
  layout()->addWidget(TextFeld);
  AddButtonRow();
  CharTabBtn = DialogButton(this, "CharTabBtn", "Character table",
                            DialogGlyphs(this, {"font"}, 16), 0);
  // After AddButtonRow, the last layout item is taken to be the button row, and the character
  // button is put at its left end. If that item is not a layout, the button is not placed in any
  // row.
  if (auto* row = layout()->itemAt(layout()->count() - 1)->layout())
    static_cast<QBoxLayout*>(row)->insertWidget(0, CharTabBtn);
  connect(CharTabBtn, &QPushButton::clicked, this, [this] {
    const QChar c = SelectCharacter(ControlTopRight(*CharTabBtn), TextFeld->font().family());
    // A null character means nothing was chosen, and the text is left as it was.
    if (!c.isNull()) TextFeld->setEditText(TextFeld->currentText() + c);
    TextFeld->setFocus();
    // Focus and the cursor go to the end with no selection, so typing goes on after the inserted
    // character.
    TextFeld->lineEdit()->end(false);
  });
}

TInputTextDialog::~TInputTextDialog() = default;

void TInputTextDialog::LoadFromIni(const QString& IniName, const QString& Section) {
  // Without both names nothing is loaded, and the combo keeps its current entries.
  if (IniName.isEmpty() || Section.isEmpty()) return;
  TextFeld->LoadFromIni(IniName, Section);
}

QStringList TInputTextDialog::Items() const {
  QStringList items;
  for (const std::string& s : TextFeld->HistoryList().Items()) items << QString::fromStdString(s);
  return items;
}

void TInputTextDialog::SetItems(const QStringList& items, bool sorted) {
  QStringList list = items;
  // The caller's list is left unchanged; only the copy is sorted, ignoring case.
  if (sorted) list.sort(Qt::CaseInsensitive);
  TextFeld->AssignList(list);
}

void TInputTextDialog::Prepare(QPoint Position, const QString& Title, const QString& Text,
                               const QString& FontName, const QString& Description,
                               bool ShowTable) {
  if (!Title.isEmpty()) setWindowTitle(Title);
  CharTabBtn->setVisible(ShowTable);
  Descriptor->setText(Description);
  TextFeld->setToolTip(Description);
  if (!FontName.isEmpty()) {
    QFont font = TextFeld->font();
    font.setFamily(FontName);
    TextFeld->setFont(font);
  }
  TextFeld->setEditText(Text);
  // The whole text is selected so that typing replaces it.
  TextFeld->lineEdit()->selectAll();
  TextFeld->setFocus();
  const int text_width = GetTextWidth(Text, TextFeld->font()) + 40;
  const int screen_width = screen() ? screen()->availableGeometry().width() - 60 : 1200;
  // A 500-pixel text gives 540, which is kept between defWidth (300) and the screen width less 60.
  // A 1920-pixel screen caps it at 1860, and with no screen the cap is 1200.
  setMinimumWidth(std::min(std::max(defWidth, text_width), screen_width));
  adjustSize();
  SetFormPosition(*this, Position);
}

bool TInputTextDialog::Execute(QPoint Position, const QString& Title, QString& Text,
                               const QString& FontName, const QString& Description,
                               bool ShowTable) {
  Prepare(Position, Title, Text, FontName, Description, ShowTable);
  // On cancel, Text keeps the caller's value and the history is not changed.
  if (exec() != QDialog::Accepted) return false;
  Text = TextFeld->currentText();
  TextFeld->AddItem(Text);
  return true;
}

bool InputTextHistory(QPoint Position, const QString& Title, const QString& Description,
                      QString& Text, bool Sorted, QStringList* History, const QString& FontName,
                      bool ShowTable) {
  TInputTextDialog dialog;
  if (History) dialog.SetItems(*History, Sorted);
  if (!dialog.Execute(Position, Title, Text, FontName, Description, ShowTable)) return false;
  // The caller's list is written only on OK, so a cancel leaves it as it was.
  if (History) *History = dialog.Items();
  return true;
}

bool InputText(QPoint Position, const QString& Title, const QString& Description, QString& Text,
               bool ShowTable) {
  return InputTextHistory(Position, Title, Description, Text, false, nullptr, QString(),
                          ShowTable);
}

}  // namespace sv
