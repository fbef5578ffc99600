#include "ui/input_text_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/char_table_dialog.h"
#include "ui/dialog_support.h"
#include "ui/history_list.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"
#include "foundation/mem_ini_file.h"

namespace sv {

namespace {

// The history of a combo box: its entries, kept in a THistoryList.
THistoryList ComboHistory(const QComboBox& combo) {
  THistoryList list;
  list.SetMaxLen(100);
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  list.AssignList(items);
  return list;
}

}  // namespace

TInputTextDialog::TInputTextDialog(QWidget* parent)
    : TOkCancelDialog(parent), TextFeld(new QComboBox(this)), Descriptor(new QLabel(this)) {
  setObjectName("InputTextDialog");
  setWindowTitle(DlgText("Edit text"));
  TextFeld->setObjectName("TextFeld");
  TextFeld->setEditable(true);
  TextFeld->setMaxVisibleItems(15);
  TextFeld->setInsertPolicy(QComboBox::NoInsert);
  Descriptor->setObjectName("Descriptor");
  Descriptor->setBuddy(TextFeld);
  layout()->addWidget(Descriptor);
  layout()->addWidget(TextFeld);
  AddButtonRow();
  CharTabBtn = DialogButton(this, "CharTabBtn", "Character table",
                            DialogGlyphs(this, {"font"}, 16), 0);
  if (auto* row = layout()->itemAt(layout()->count() - 1)->layout())
    static_cast<QBoxLayout*>(row)->insertWidget(0, CharTabBtn);
  connect(CharTabBtn, &QPushButton::clicked, this, [this] {
    const QChar c = SelectCharacter(ControlTopRight(*CharTabBtn), TextFeld->font().family());
    if (!c.isNull()) TextFeld->setEditText(TextFeld->currentText() + c);
    TextFeld->setFocus();
    TextFeld->lineEdit()->end(false);
  });
}

TInputTextDialog::~TInputTextDialog() {
  if (FIniName.isEmpty() || FIniSection.isEmpty()) return;
  try {
    ComboHistory(*TextFeld).SaveToIni(FIniName.toStdString(), FIniSection.toStdString(), true);
  } catch (...) {
    // A history that cannot be saved is not worth an error on closing.
  }
}

void TInputTextDialog::LoadFromIni(const QString& IniName, const QString& Section) {
  FIniName = IniName;
  FIniSection = Section;
  if (IniName.isEmpty() || Section.isEmpty()) return;
  THistoryList list;
  list.SetMaxLen(100);
  list.LoadFromIni(IniName.toStdString(), Section.toStdString());
  QStringList items;
  for (const std::string& s : list.Items()) items << QString::fromStdString(s);
  SetItems(items, false);
}

QStringList TInputTextDialog::Items() const {
  QStringList items;
  for (int i = 0; i < TextFeld->count(); ++i) items << TextFeld->itemText(i);
  return items;
}

void TInputTextDialog::SetItems(const QStringList& items, bool sorted) {
  TextFeld->clear();
  QStringList list = items;
  if (sorted) list.sort(Qt::CaseInsensitive);
  TextFeld->addItems(list);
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
  TextFeld->lineEdit()->selectAll();
  TextFeld->setFocus();
  const int text_width = GetTextWidth(Text, TextFeld->font()) + 40;
  const int screen_width = screen() ? screen()->availableGeometry().width() - 60 : 1200;
  setMinimumWidth(std::min(std::max(defWidth, text_width), screen_width));
  adjustSize();
  SetFormPosition(*this, Position);
}

bool TInputTextDialog::Execute(QPoint Position, const QString& Title, QString& Text,
                               const QString& FontName, const QString& Description,
                               bool ShowTable) {
  Prepare(Position, Title, Text, FontName, Description, ShowTable);
  if (exec() != QDialog::Accepted) return false;
  Text = TextFeld->currentText();
  THistoryList list = ComboHistory(*TextFeld);
  list.AddString(Text.toStdString());
  QStringList items;
  for (const std::string& s : list.Items()) items << QString::fromStdString(s);
  SetItems(items, false);
  return true;
}

bool InputTextHistory(QPoint Position, const QString& Title, const QString& Description,
                      QString& Text, bool Sorted, QStringList* History, const QString& FontName,
                      bool ShowTable) {
  TInputTextDialog dialog;
  if (History) dialog.SetItems(*History, Sorted);
  if (!dialog.Execute(Position, Title, Text, FontName, Description, ShowTable)) return false;
  if (History) *History = dialog.Items();
  return true;
}

bool InputText(QPoint Position, const QString& Title, const QString& Description, QString& Text,
               bool ShowTable) {
  return InputTextHistory(Position, Title, Description, Text, false, nullptr, QString(),
                          ShowTable);
}

}  // namespace sv
