#include "backup/tasks/forms/naming_dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "backup/tasks/forms/view_support.h"
#include "ui/dialog_support.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

QLineEdit* NamingEdit(const char* name, const QString& text_hint) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setPlaceholderText(text_hint);
  return e;
}

QRadioButton* NamingRadio(const char* name, const QString& text) {
  auto* b = new QRadioButton(text);
  b->setObjectName(name);
  return b;
}

QSpinBox* NamingSpin(const char* name, int min, int max, const QString& hint) {
  auto* s = new QSpinBox;
  s->setObjectName(name);
  s->setRange(min, max);
  s->setToolTip(hint);
  return s;
}

QToolButton* PlaceholderButton(const char* name, std::string_view placeholder,
                               const QString& hint, QLineEdit* edit) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  const QString text = Q(std::string(placeholder));
  b->setText(text);
  b->setToolTip(hint);
  QObject::connect(b, &QToolButton::clicked, edit, [edit, text] {
    edit->insert(text);
    edit->setFocus();
  });
  return b;
}

QLabel* ExampleLabel(int lines) {
  auto* l = new QLabel;
  l->setObjectName("lbExample");
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setFrameShape(QFrame::StyledPanel);
  l->setMinimumWidth(420);
  // Room for the wrapped lines from the start: a label that grows after
  // the layout was made squeezes the rows above it.
  l->setMinimumHeight(l->fontMetrics().lineSpacing() * lines + 2 * l->frameWidth() + 4);
  return l;
}

void AddNamingButtons(QDialog& dialog, QBoxLayout& box, TZkButton*& ok, TZkButton*& cancel) {
  ok = new TZkButton(DlgText("OK"), &dialog);
  cancel = new TZkButton(DlgText("Cancel"), &dialog);
  ok->setObjectName("OKBtn");
  cancel->setObjectName("CancelBtn");
  auto* glyphs = DialogGlyphs(&dialog, {"ok", "cancel"}, 16);
  ok->SetImages(glyphs);
  ok->SetImageIndex(0);
  cancel->SetImages(glyphs);
  cancel->SetImageIndex(1);
  for (TZkButton* b : {ok, cancel}) {
    b->SetLayout(TButtonLayout::blGlyphLeft);
    b->setMinimumWidth(90);
    b->setAutoDefault(false);
  }
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  box.addSpacing(6);
  box.addLayout(row);
}

FILETIME SampleFileTime() { return DateTimeToFileTime(EncodeDateTime(2020, 5, 17, 14, 30, 0, 0)); }

}  // namespace sv
