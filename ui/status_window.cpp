/*
 * Builds and drives the progress window from ui/status_window.h. The constructor lays out the two
 * labels, the bar and a centred Cancel button in a fixed-size layout. When the window is hidden,
 * ShowStatus sets it up and places it; when it is visible, ShowStatus only updates its texts.
 * While the job runs, SetStatus, SetInfo and SetProgress change single parts, and FStopped is the
 * only state that Cancel touches.
 */
#include "ui/status_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/languages.h"
#include "ui/image_loader.h"
#include "ui/progress_bars.h"
#include "ui/svg_image_list.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {
// The text domain of the shared dialogs.
constexpr const char* kDialogsDomain = "dialogs-svg";
}  // namespace

TStatusWindow::TStatusWindow(QWidget* parent, const TImageLoader* icons)
    : QDialog(parent),
      StatusLabel(new QLabel(this)),
      ProgLabel(new QLabel(this)),
      pbStatus(new TNewProgressBar(this)),
      btnCancel(new TZkButton(QString::fromStdString(dgettext(kDialogsDomain, "Cancel")), this)),
      imlGlyphs(new TSvgImageList(this)) {
  setObjectName(QStringLiteral("StatusWindow"));
  setWindowTitle(QString::fromStdString(dgettext(kDialogsDomain, "Status")));
  setModal(false);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  ProgLabel->setObjectName(QStringLiteral("ProgLabel"));
  pbStatus->setObjectName(QStringLiteral("pbStatus"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  imlGlyphs->Add(QStringLiteral("ok"));
  imlGlyphs->Add(QStringLiteral("cancel"));
  if (icons) icons->LoadGroupIcons("dialogs", {imlGlyphs});
  btnCancel->SetImages(imlGlyphs);
  // Index 1 is "cancel", the second glyph added above.
  btnCancel->SetImageIndex(1);
  btnCancel->SetLayout(TButtonLayout::blGlyphLeft);

  pbStatus->setFixedHeight(14);
  pbStatus->setMinimumWidth(320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addWidget(StatusLabel);
  layout->addWidget(ProgLabel);
  layout->addWidget(pbStatus);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  // SetFixedSize makes the window follow the layout's size hint, so adjustSize in ShowStatus fits
  // it to the new texts and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnCancel, &QPushButton::clicked, this, [this] { FStopped = true; });
}

void TStatusWindow::ShowStatus(QPoint APos, const QString& Titel, const QString& Stat,
                               bool AllowBreak, int AInterval) {
  const bool was_visible = isVisible();
  FStopped = false;
  btnCancel->setVisible(AllowBreak);
  if (!was_visible || !Titel.isEmpty()) setWindowTitle(Titel);
  ProgLabel->clear();
  StatusLabel->setText(Stat);
  // On a refresh the bar is left alone, so a continuously running bar keeps running and a normal
  // bar keeps its position.
  if (!was_visible) {
    if (AInterval > 0) {
      pbStatus->SetStyle(TNewProgressBarStyle::npsContinuous);
      pbStatus->SetInterval(AInterval);
      pbStatus->Reset();
      pbStatus->setVisible(true);
    } else if (AInterval < 0) {
      pbStatus->SetStyle(TNewProgressBarStyle::npsNormal);
      pbStatus->SetPosition(0);
      pbStatus->setVisible(true);
    } else {
      pbStatus->Stop();
      pbStatus->setVisible(false);
    }
    // Sizing comes before placing so that SetFormPosition works with the new size.
    adjustSize();
    SetFormPosition(*this, APos);
  }
  if (was_visible) {
    adjustSize();
    // repaint draws at once rather than waiting for the event loop, which a busy caller may not
    // reach soon.
    repaint();
  } else {
    show();
  }
}

QString TStatusWindow::Shortened(const QString& text) const {
  // The width never goes below the bar's 320-pixel minimum; a long path keeps its start and end
  // with an ellipsis between them.
  return StatusLabel->fontMetrics().elidedText(text, Qt::ElideMiddle,
                                               std::max(pbStatus->width(), pbStatus->minimumWidth()));
}

void TStatusWindow::SetStatus(const QString& text) { StatusLabel->setText(Shortened(text)); }

void TStatusWindow::SetInfo(const QString& text) { ProgLabel->setText(Shortened(text)); }

void TStatusWindow::SetProgress(int value) {
  // std::clamp needs Min() <= Max().
  pbStatus->SetPosition(std::clamp(value, pbStatus->Min(), pbStatus->Max()));
}

}  // namespace sv
