/*
 * Builds and runs the choice dialog. The constructor creates the fixed widgets once. Setup fills
 * them for one question and rebuilds the buttons, taking placement, preselection and the answer
 * number from select_dialog_rules.h. Execute runs the dialog modally, reads Answer and deletes the
 * buttons again. SelectOptionAt and SelectOption wrap a stack dialog for single use.
 */
#include "ui/select_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/msg_dialog_rules.h"
#include "ui/select_dialog_rules.h"
#include "ui/svg_image_list.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

// The glyph names are listed in DlgType order, 0 warning to 3 question, so Setup can pick icon
// DlgType directly.
TSelectDialog::TSelectDialog(QWidget* parent)
    : QDialog(parent),
      imgIcon(new QLabel(this)),
      stCaption(new QLabel(this)),
      cbOption(new QCheckBox(this)),
      imlIcons(DialogGlyphs(this, {"warning", "error", "info", "question"}, 32)),
      FGrid(new QGridLayout) {
  setObjectName("SelectDialog");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  imgIcon->setObjectName("imgIcon");
  imgIcon->setFixedSize(32, 32);
  stCaption->setObjectName("stCaption");
  stCaption->setTextFormat(Qt::PlainText);
  cbOption->setObjectName("cbOption");
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(imgIcon, 0, Qt::AlignTop);
  top->addWidget(stCaption, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 5);
  layout->setSpacing(10);
  layout->addLayout(top);
  layout->addWidget(cbOption);
  FGrid->setHorizontalSpacing(5);
  FGrid->setVerticalSpacing(4);
  layout->addLayout(FGrid);
  // With a fixed size constraint the dialog takes its layout's size hint, so adjustSize in Setup
  // fits it to the caption and the button grid.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSelectDialog::Setup(QPoint Position, const QString& Title, const QString& Caption,
                          const QString& DefaultButton, int PreSelection, int ButtonWidth,
                          const QString& Option, const TButtonArray& Buttons,
                          QFont::Weight CaptionWeight, int DlgType) {
  static const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
  setWindowTitle(!Title.isEmpty() ? Title
                 : DlgType >= 0 && DlgType < 4 ? DlgText(kCaptions[DlgType])
                                                : QString());
  imgIcon->setVisible(DlgType >= 0 && DlgType < 4);
  // isVisibleTo reads the flag just set, because the dialog itself is not shown yet. The pixmap
  // uses the device pixel ratio so that the icon is sharp on scaled screens.
  if (imgIcon->isVisibleTo(this))
    imgIcon->setPixmap(imlIcons->Icon(DlgType).pixmap(QSize(32, 32), devicePixelRatioF()));
  QFont font = stCaption->font();
  font.setWeight(CaptionWeight);
  stCaption->setFont(font);
  stCaption->setText(Caption);
  const int count = static_cast<int>(Buttons.size());
  const TSelectPreset preset = SplitPreSelection(PreSelection, count);
  cbOption->setText(Option);
  cbOption->setVisible(!Option.isEmpty());
  // The preset tick applies only when there is a check box.
  cbOption->setChecked(!Option.isEmpty() && preset.Checked);

  // The buttons of an earlier Setup are removed first; deleting a widget also takes it out of the
  // grid.
  qDeleteAll(ButtonList);
  ButtonList.clear();
  const int width = ButtonWidth > 0 ? ButtonWidth : 105;
  const auto cells = SelectButtonCells(count);
  FGrid->setColumnStretch(0, 0);
  for (int i = 0; i <= count; ++i) {
    const bool cancel = i == count;
    auto* button = new TZkButton(
        cancel ? (DefaultButton.isEmpty() ? DlgText("Cancel") : DefaultButton) : Buttons[i], this);
    button->setObjectName(cancel ? QStringLiteral("btnCancel") : QString("btnAnswer%1").arg(i));
    button->SetWordWrap(true);
    button->setMinimumWidth(width);
    // The buttons are not auto-default, so moving the focus with Tab does not shift the default.
    // Only the preselected button is made default below.
    button->setAutoDefault(false);
    // The cancel button answers -1, but 0 when it is the only button. So with no Buttons the
    // result is 0, or 256 when the box is ticked.
    const int tag = cancel ? (count == 0 ? 0 : -1) : i;
    connect(button, &QPushButton::clicked, this, [this, tag] {
      FSelection = tag;
      accept();
    });
    FGrid->addWidget(button, cells[i].Row, cells[i].Column);
    ButtonList.push_back(button);
  }
  // Tab order: the answer buttons, the check box, the cancel button.
  for (int i = 1; i < count; ++i) setTabOrder(ButtonList[i - 1], ButtonList[i]);
  if (count > 0) setTabOrder(ButtonList[count - 1], cbOption);
  // With count 0 this is the only tab link: the check box, then the single button.
  setTabOrder(cbOption, ButtonList[count]);
  // Closing by Escape or the title bar never runs a button lambda, so FSelection stays -1 and the
  // answer is -1.
  FSelection = -1;
  // A preselection outside 0..count - 1 has already come back as -1, which focuses the cancel
  // button.
  TZkButton* focus = preset.Button >= 0 ? ButtonList[preset.Button] : ButtonList[count];
  focus->setDefault(true);
  focus->setFocus();
  // The dialog is sized before it is positioned, so SetFormPosition works with the final size.
  adjustSize();
  SetFormPosition(*this, Position);
}

int TSelectDialog::Execute(QPoint Position, const QString& Title, const QString& Caption,
                           const QString& DefaultButton, int PreSelection, int ButtonWidth,
                           const QString& Option, const TButtonArray& Buttons,
                           QFont::Weight CaptionWeight, int DlgType) {
  Setup(Position, Title, Caption, DefaultButton, PreSelection, ButtonWidth, Option, Buttons,
        CaptionWeight, DlgType);
  // exec's own result is not used; the answer comes from FSelection and the check box.
  exec();
  const int result = Answer();
  qDeleteAll(ButtonList);
  ButtonList.clear();
  return result;
}

int TSelectDialog::Answer() const {
  // isVisibleTo ties the tick to a check box that is shown for this question.
  return SelectAnswer(FSelection, cbOption->isVisibleTo(this) && cbOption->isChecked());
}

int SelectOptionAt(QPoint Position, const QString& Title, const QString& Caption,
                   const QString& DefaultButton, int PreSelection, int ButtonWidth,
                   const QString& Option, const TButtonArray& Buttons,
                   QFont::Weight CaptionWeight, int DlgType) {
  // A parentless dialog on the stack, destroyed once the answer is returned.
  TSelectDialog dialog;
  return dialog.Execute(Position, Title, Caption, DefaultButton, PreSelection, ButtonWidth, Option,
                        Buttons, CaptionWeight, DlgType);
}

int SelectOption(const QString& Title, const QString& Caption, int DlgType,
                 const QString& DefaultButton, int PreSelection, int ButtonWidth,
                 const QString& Option, const TButtonArray& Buttons,
                 QFont::Weight CaptionWeight) {
  // Same as SelectOptionAt at kCenterOnMainForm; note that DlgType comes third here.
  return SelectOptionAt(kCenterOnMainForm, Title, Caption, DefaultButton, PreSelection,
                        ButtonWidth, Option, Buttons, CaptionWeight, DlgType);
}

}  // namespace sv
