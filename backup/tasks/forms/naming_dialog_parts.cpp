/*
 * Builds the widgets that the naming dialogs share: named edits, radio buttons and spin boxes,
 * buttons that insert a placeholder into an edit, a framed example label, the OK/Cancel row, and
 * TNamingDialog's location group and prefix row. The TNamingDialog builders store the widgets they
 * create in the dialog's members. For that reason AddLocationGroup and AddPrefixRow must run
 * before CheckLocation or ShowPrefixRow use those members. SampleFileTime always returns the same
 * fixed moment.
 */
#include "backup/tasks/forms/naming_dialog_parts.h"

#include <string>

#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "backup/tasks/security_copy_names.h"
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

// The button's caption is the placeholder itself. A click inserts it at the edit's cursor and
// gives focus back to the edit so typing can go on; because the edit is the connection's context,
// the connection ends when the edit is destroyed.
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

// Height is reserved for `lines` text lines plus the frame: with a line spacing of 16, three lines
// and a frame width of 1, the minimum is 48 + 2 + 4 = 54 pixels.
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

// Both buttons belong to the dialog and are returned through ok and cancel. Glyph indexes 0 and 1
// follow the order "ok", "cancel". With autoDefault off and only OK set as default, Enter triggers
// OK even while Cancel has focus.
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

// A fixed moment, so anything that shows it gives the same result on every run.
FILETIME SampleFileTime() { return DateTimeToFileTime(EncodeDateTime(2020, 5, 17, 14, 30, 0, 0)); }

// The names are built from the prefix, for example "bt" gives "btFDate", "btBDate" and "btBTime";
// all three buttons insert into the same edit, and only the file-date hint comes from the caller.
std::tuple<QToolButton*, QToolButton*, QToolButton*> TNamingDialog::DateButtons(
    const char* prefix, const QString& fdate_hint, QLineEdit* edit) {
  const std::string p(prefix);
  return {PlaceholderButton((p + "FDate").c_str(), FDatePlaceholder, fdate_hint, edit),
          PlaceholderButton((p + "BDate").c_str(), BDatePlaceholder,
                            Tr("Insert placeholder for backup date"), edit),
          PlaceholderButton((p + "BTime").c_str(), BTimePlaceholder,
                            Tr("Insert placeholder for backup time"), edit)};
}

// The layout is returned so the caller can add more rows to the group; the button order matches
// the by_mode table in CheckLocation.
QVBoxLayout* TNamingDialog::AddLocationGroup(const QString& title) {
  gbLocation = new QGroupBox(title);
  gbLocation->setObjectName("gbLocation");
  auto* location = new QVBoxLayout(gbLocation);
  rbOrg = NamingRadio("rbOrg", Tr("Leave in original directory"));
  rbDir = NamingRadio("rbDir", Tr("Move to subdirectory"));
  rbSepDir = NamingRadio("rbSepDir", Tr("Move to separate directory"));
  rbRoot = NamingRadio("rbRoot", Tr("Move to subdirectory in root"));
  for (QRadioButton* b : {rbOrg, rbDir, rbSepDir, rbRoot}) location->addWidget(b);
  return location;
}

void TNamingDialog::AddPrefixRow(QBoxLayout& into) {
  auto* prefix_row = new QHBoxLayout;
  lbPrefix = new QLabel(Tr("Directory prefix:"));
  edPrefix = NamingEdit("edPrefix", Tr("Prefix"));
  edPrefix->setAlignment(Qt::AlignRight);
  // Room for the cursor after a closing "_".
  edPrefix->setTextMargins(0, 0, 4, 0);
  lbPrefix->setBuddy(edPrefix);
  edtDir = new QLineEdit;
  edtDir->setObjectName("edtDir");
  edtDir->setReadOnly(true);
  // The directory part is only shown, and Tab skips it.
  edtDir->setFocusPolicy(Qt::NoFocus);
  prefix_row->addWidget(lbPrefix);
  prefix_row->addWidget(edPrefix, 1);
  prefix_row->addWidget(edtDir, 1);
  into.addLayout(prefix_row);
}

void TNamingDialog::CheckLocation(TSecDirMode mode) {
  // The table is indexed by the mode value itself, so the four buttons must follow TSecDirMode
  // from sdNone to sdRootDir; any value outside that range checks rbOrg.
  QRadioButton* by_mode[] = {rbOrg, rbDir, rbSepDir, rbRoot};
  by_mode[mode >= sdNone && mode <= sdRootDir ? mode : 0]->setChecked(true);
}

// The label, the prefix edit and the directory field are shown or hidden together.
void TNamingDialog::ShowPrefixRow(bool moved) {
  for (QWidget* w : {static_cast<QWidget*>(lbPrefix), static_cast<QWidget*>(edPrefix),
                     static_cast<QWidget*>(edtDir)})
    w->setVisible(moved);
}

}  // namespace sv
