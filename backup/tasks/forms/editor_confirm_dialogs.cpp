/*
 * Builds the editor's two confirmation dialogs from shared pieces: a standard icon, and Yes/No
 * buttons with glyphs, where Yes is the default. The folder dialog returns its answer as 2, 6 or
 * 7; the delete dialog returns a bool plus a bit mask. Each dialog has a free function that
 * creates, runs and discards one instance.
 */
#include "backup/tasks/forms/editor_confirm_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "backup/tasks/forms/view_support.h"
#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

namespace {

// A folder shown shortened with "..." in the middle to the label's width,
// again whenever the width changes; the whole path is its tool tip.
class TPathLabel : public QLabel {
 public:
  explicit TPathLabel(const char* name) {
    setObjectName(name);
    setMinimumWidth(300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void SetPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    Elide();
  }

 protected:
  // Elides again after each resize, so the middle "..." follows the label's current width.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }
  // Reports a 300-pixel minimum width, so a long path is elided rather than widening the dialog.
  QSize minimumSizeHint() const override { return QSize(300, QLabel::minimumSizeHint().height()); }

 private:
  // Elides from the whole path_, not from the shown text, so widening the label brings characters
  // back.
  void Elide() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, width())); }
  QString path_;
};

QLabel* IconLabel(QStyle::StandardPixmap which) {
  auto* icon = new QLabel;
  icon->setObjectName("imgIcon");
  // The icon size comes from the style's message box metric, so it matches standard message boxes.
  const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(QApplication::style()->standardIcon(which).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

void YesNoButtons(QDialog& dialog, QVBoxLayout& box, TZkButton*& yes, TZkButton*& no) {
  yes = new TZkButton(Tr("Yes"), &dialog);
  no = new TZkButton(Tr("No"), &dialog);
  yes->setObjectName("btnYes");
  no->setObjectName("btnNo");
  // One glyph list serves both buttons: index 0 for Yes, 1 for No.
  auto* glyphs = DialogGlyphs(&dialog, {"ok", "cancel"}, 16);
  yes->SetImages(glyphs);
  yes->SetImageIndex(0);
  no->SetImages(glyphs);
  no->SetImageIndex(1);
  for (TZkButton* b : {yes, no}) {
    b->SetLayout(TButtonLayout::blGlyphLeft);
    b->setMinimumWidth(90);
    // With autoDefault off, a focused button does not take over Enter from Yes, which is made
    // default below.
    b->setAutoDefault(false);
  }
  yes->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(yes);
  row->addWidget(no);
  box.addSpacing(6);
  box.addLayout(row);
}

}  // namespace

TConfirmDelDirDialog::TConfirmDelDirDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfirmDelDirDialog");
  setWindowTitle(Tr("Confirmation"));
  auto* main = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The icon spans the four text rows in column 0; column 1 stretches.
  grid->addWidget(IconLabel(QStyle::SP_MessageBoxQuestion), 0, 0, 4, 1);
  auto* source = new TPathLabel("lbSourceDir");
  auto* dest = new TPathLabel("lbDestDir");
  lbSourceDir = source;
  lbDestDir = dest;
  grid->addWidget(new QLabel(Tr("Do not backup this directory anymore:")), 0, 1);
  grid->addWidget(lbSourceDir, 1, 1);
  grid->addWidget(new QLabel(Tr("Assigned backup directory:")), 2, 1);
  grid->addWidget(lbDestDir, 3, 1);
  grid->setColumnStretch(1, 1);
  main->addLayout(grid);
  cbDelete = new QCheckBox(Tr("Delete all files backed-up from this directory"));
  cbDelete->setObjectName("cbDelete");
  main->addWidget(cbDelete);
  YesNoButtons(*this, *main, btnYes, btnNo);
  connect(btnYes, &QPushButton::clicked, this,
          [this] { done(cbDelete->isChecked() ? 6 : 7); });
  connect(btnNo, &QPushButton::clicked, this, [this] { done(2); });
  AddHintKey(*this);
}

void TConfirmDelDirDialog::Prepare(QPoint APos, const QString& SDir, const QString& DDir) {
  // These casts hold because the constructor stores TPathLabel objects in both fields.
  static_cast<TPathLabel*>(lbSourceDir)->SetPath(SDir);
  static_cast<TPathLabel*>(lbDestDir)->SetPath(DDir);
  // The box is reset on every call, so a reused dialog never starts with deletion checked.
  cbDelete->setChecked(false);
  // The size is adjusted first so that positioning uses the dialog's final size.
  adjustSize();
  SetFormPosition(*this, APos);
}

int TConfirmDelDirDialog::Execute(QPoint APos, const QString& SDir, const QString& DDir) {
  Prepare(APos, SDir, DDir);
  const int result = exec();
  // Esc and the close box answer "No".
  return result == 6 || result == 7 ? result : 2;
}

int ConfirmRemoveDirectory(QPoint APos, const std::string& SDir, const std::string& DDir) {
  TConfirmDelDirDialog dialog;
  return dialog.Execute(APos, Q(SDir), Q(DDir));
}

TConfirmDeleteDialog::TConfirmDeleteDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfirmDeleteDialog");
  setWindowTitle(Tr("Confirmation"));
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(IconLabel(QStyle::SP_MessageBoxWarning));
  auto* texts = new QVBoxLayout;
  auto* warning = new QLabel(Tr("Files will be deleted at source after backup!"));
  QFont bold = warning->font();
  bold.setBold(true);
  warning->setFont(bold);
  texts->addWidget(warning);
  texts->addWidget(new QLabel(Tr("Are you sure you wish to do this?")));
  top->addLayout(texts, 1);
  main->addLayout(top);
  cbDelSubDirs = new QCheckBox(Tr("Delete also empty subdirectories at source"));
  cbDelSubDirs->setObjectName("cbDelSubDirs");
  cbDelRootDirs = new QCheckBox(Tr("Delete also empty root directories at source"));
  cbDelRootDirs->setObjectName("cbDelRootDirs");
  main->addWidget(cbDelSubDirs);
  main->addWidget(cbDelRootDirs);
  YesNoButtons(*this, *main, btnYes, btnNo);
  connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
  // With a fixed size constraint, the dialog takes its layout's size and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  AddHintKey(*this);
}

void TConfirmDeleteDialog::Prepare(const QString& Titel, int32_t DelDirs) {
  setWindowTitle(Titel.isEmpty() ? Tr("Confirmation") : Titel);
  // Each box mirrors one bit: DelDirs 3 checks both boxes, 1 checks only the subfolders box.
  cbDelSubDirs->setChecked((DelDirs & kDelEmptySubDirs) != 0);
  cbDelRootDirs->setChecked((DelDirs & kDelEmptyRootDirs) != 0);
}

int32_t TConfirmDeleteDialog::SelectedDirs() const {
  // The inverse of Prepare: both boxes checked give 1 | 2 = 3.
  return (cbDelSubDirs->isChecked() ? kDelEmptySubDirs : 0) |
         (cbDelRootDirs->isChecked() ? kDelEmptyRootDirs : 0);
}

bool TConfirmDeleteDialog::Execute(const QString& Titel, int32_t& DelDirs) {
  Prepare(Titel, DelDirs);
  if (exec() != QDialog::Accepted) return false;
  // DelDirs changes only on Yes; No or Esc leave the caller's bits as they were.
  DelDirs = SelectedDirs();
  return true;
}

bool ConfirmSourceDelete(const std::string& Titel, int32_t& DelDirs, QWidget* parent) {
  TConfirmDeleteDialog dialog(parent);
  return dialog.Execute(Q(Titel), DelDirs);
}

}  // namespace sv
