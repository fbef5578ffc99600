/*
 * Builds and runs the information box. InfoBoxClientSize and InfoBoxTopLeft are pure helpers for
 * sizing and placement. Prepare fills the texts, shows or hides the optional widgets and sizes and
 * positions the box. Execute runs it modally and maps the result to a modal code. The stored
 * file-list callback is used later by "Show files" and "Start immediate backup", so it stays valid
 * only until the next Prepare.
 */
#include "ui/info_dialog.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/svg_image_list.h"
#include "ui/list_select_dialog.h"
#include "ui/msg_dialog_rules.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

QSize InfoBoxClientSize(const TInfoBoxMetrics& m) {
  // Using the absolute value makes a negative font height count the same as a positive one. A
  // height of 13 gives a line of 13·12/10 = 15 pixels.
  const int line = std::abs(m.FontHeight) * 12 / 10;
  // With the default metrics and one line: 15 + 40 + 15 + 10 + 15 = 95. The status lines add 2·15
  // + 10, giving 135.
  int height = m.Margin + m.BottomPanel + m.TextTop + m.S + m.Lines * line;
  if (m.ShowStatus) height += 2 * line + m.S;
  // A 200-pixel text gives 200 + 60 + 20 = 280, which is below 360, so the width is 360.
  const int width = std::max(m.DefaultWidth, m.TextWidth + m.TextLeft + 2 * m.S);
  return {width, height};
}

QPoint InfoBoxTopLeft(QPoint APos, QSize size, bool bottom_right) {
  // With bottom_right, APos (400,300) and size 200×100, the top-left is (200,200).
  return bottom_right ? QPoint(APos.x() - size.width(), APos.y() - size.height()) : APos;
}

TShowInfoDialog::TShowInfoDialog(QWidget* parent)
    : QDialog(parent),
      imInfo(new QLabel(this)),
      laInfo(new QLabel(this)),
      laStatus(new QLabel(this)),
      laFiles(new QLabel(this)),
      FileListDlg(new TListSelectDialog(this)) {
  setObjectName("ShowInfoDialog");
  imInfo->setObjectName("imInfo");
  laInfo->setObjectName("laInfo");
  laInfo->setTextFormat(Qt::PlainText);
  laStatus->setObjectName("laStatus");
  laFiles->setObjectName("laFiles");
  FileListDlg->SetSorted(false);
  FileListDlg->SetBakColor(palette().color(QPalette::ToolTipBase));
  auto* icons = DialogGlyphs(this, {"info"}, 32);
  // The pixmap is requested at the device pixel ratio so the icon stays sharp on scaled screens.
  imInfo->setPixmap(icons->Icon(0).pixmap(QSize(32, 32), devicePixelRatioF()));
  imInfo->setFixedSize(36, 36);
  auto* glyphs = DialogGlyphs(this, {"no", "ok", "list", "save"}, 16);
  btnClose = DialogButton(this, "btnClose", "Close", glyphs, 0);
  btnDesktop = DialogButton(this, "btnDesktop", nullptr, glyphs, 1);
  btnShowFiles = DialogButton(this, "btnShowFiles", "Show files", glyphs, 2);
  btnStart = DialogButton(this, "btnStart", "Start immediate backup", glyphs, 3);
  auto* text = new QVBoxLayout;
  text->addWidget(laInfo);
  text->addWidget(laStatus);
  text->addWidget(laFiles);
  text->addStretch();
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  top->addWidget(imInfo, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnShowFiles);
  buttons->addWidget(btnStart);
  buttons->addStretch();
  buttons->addWidget(btnDesktop);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 15, 10);
  layout->setSpacing(15);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // Each button ends the box with its own code, and Execute returns that code.
  connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(btnDesktop, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(btnShowFiles, &QPushButton::clicked, this, &TShowInfoDialog::ShowFiles);
  connect(btnStart, &QPushButton::clicked, this, [this] {
    // The list is refreshed first, as "Show files" does, so the run starts
    // from what the box knows now.
    QStringList files;
    if (FGetFileList) FGetFileList(files);
    done(mrContinue);
  });
}

void TShowInfoDialog::Prepare(const QString& Titel, const QString& InfoText,
                              const QString& ButtonText, TGetFileList GetFileList, bool AShowStat,
                              bool AShowDesktopBtn, bool ABottomRight, QPoint APos) {
  setWindowTitle(Titel);
  laInfo->setText(InfoText);
  laStatus->setVisible(AShowStat);
  laFiles->setVisible(AShowStat);
  btnDesktop->setText(ButtonText);
  btnDesktop->setVisible(AShowDesktopBtn);
  FGetFileList = std::move(GetFileList);
  // Both file buttons appear only when a callback is given, because both rely on it.
  btnShowFiles->setVisible(bool(FGetFileList));
  btnStart->setVisible(bool(FGetFileList));
  TInfoBoxMetrics m;
  // CRLF is reduced to LF so each line break is counted once.
  const QString plain = QString(InfoText).replace("\r\n", "\n");
  m.Lines = int(plain.count('\n')) + 1;
  m.TextWidth = GetMultiLineTextWidth(plain, laInfo->font());
  m.FontHeight = QFontMetrics(laInfo->font()).height();
  m.BottomPanel = btnClose->sizeHint().height() + 10;
  m.ShowStatus = AShowStat;
  // The rule's size, but never less than the buttons and texts need.
  layout()->activate();
  setMinimumSize(InfoBoxClientSize(m).expandedTo(layout()->totalMinimumSize()));
  adjustSize();
  // Centring happens only when both coordinates are negative; a point with just one negative
  // coordinate is used as given.
  if (APos.x() < 0 && APos.y() < 0) {
    SetFormPosition(*this, kCenterOnMainForm);
  } else {
    // The frame size is used, so the window border is included when anchoring at the bottom-right
    // corner.
    move(InfoBoxTopLeft(APos, frameGeometry().size(), ABottomRight));
    // Moves the box back onto the screen when it would extend past the edge.
    KeepFormOnScreen(*this);
  }
}

int TShowInfoDialog::Execute(const QString& Titel, const QString& InfoText,
                             const QString& ButtonText, TGetFileList GetFileList, bool AShowStat,
                             bool AShowDesktopBtn, bool ABottomRight, QPoint APos) {
  Prepare(Titel, InfoText, ButtonText, std::move(GetFileList), AShowStat, AShowDesktopBtn,
          ABottomRight, APos);
  const int result = exec();
  // A plain rejection, such as closing the window, reports the same code as "Close".
  return result == QDialog::Rejected ? mrCancel : result;
}

void TShowInfoDialog::ShowStatus(const QString& TimeStatus, const QString& FileStatus) {
  laStatus->setText(TimeStatus);
  laFiles->setText(FileStatus);
  // The labels are shown even when Prepare hid them, so the status lines appear once a status is
  // sent.
  laStatus->show();
  laFiles->show();
}

void TShowInfoDialog::ShowFiles() {
  if (!FGetFileList) return;
  QStringList files;
  FGetFileList(files);
  // The popup is rebuilt from a fresh call to the callback each time, never from an earlier list.
  FileListDlg->Clear();
  for (const QString& f : files) FileListDlg->Add(f);
  // The popup opens beside the button's top-right corner, shifted 5 right and 15 up.
  FileListDlg->ShowList(ControlTopRightOffset(*btnShowFiles, QPoint(5, -15)), 0);
}

void TShowInfoDialog::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc both close the box as "Close" does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    done(mrCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

int ShowInfoDialog(const QString& Titel, const QString& InfoText, const QString& ButtonText,
                   TGetFileList GetFileList, bool AShowStat, bool AShowDesktopBtn,
                   bool ABottomRight, QPoint APos) {
  // The box has no parent and is destroyed when the call returns.
  TShowInfoDialog dialog;
  return dialog.Execute(Titel, InfoText, ButtonText, std::move(GetFileList), AShowStat,
                        AShowDesktopBtn, ABottomRight, APos);
}

}  // namespace sv
