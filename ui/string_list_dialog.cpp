/*
 * Implements the shared list window and the free functions that reach it. StringListDialog finds
 * or makes a holder object among the application's direct children and, through it, one parentless
 * TShowStringListDialog. Every public function goes through it, so the modal list and the running
 * status list are the same window. Prepare and OpenStatus reset title, description and list each
 * time; they differ in whether the bottom panel shows and in how the window is placed. A post
 * routine deletes the holder, and with it the window, when the application object is destroyed.
 */
#include "ui/string_list_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// The object name by which FindHolder tells the holder from the application's other children.
constexpr const char* kHolderName = "svStringListHolder";

// Keeps the shared window for the application's life.
class TStringListHolder : public QObject {
 public:
  explicit TStringListHolder(QObject* parent) : QObject(parent) { setObjectName(kHolderName); }
  // The window has no parent, so nothing else deletes it; a QPointer cleared by an earlier
  // deletion makes this a no-op.
  ~TStringListHolder() override { delete Dialog; }
  QPointer<TShowStringListDialog> Dialog;
};

TStringListHolder* FindHolder(QCoreApplication& app) {
  // The holder is the only child of that name (and has no meta object of
  // its own to cast by).
  return static_cast<TStringListHolder*>(
      app.findChild<QObject*>(kHolderName, Qt::FindDirectChildrenOnly));
}

// The window must go while the application can still tear widgets down:
// run first thing when the application object is destroyed.
void DeleteHolder() {
  if (QCoreApplication* app = QCoreApplication::instance()) delete FindHolder(*app);
}

}  // namespace

// Example: a work area at 0,0 of 1920x1080 and a 400x300 window give spTopRight (1515, 5) and
// spCenter (760, 390).
QPoint StatusListTopLeft(TStatusListPos pos, const QRect& work_area, QSize window) {
  const int x0 = work_area.left(), y0 = work_area.top();
  const int right = x0 + work_area.width() - window.width() - 5;
  const int bottom = y0 + work_area.height() - window.height() - 5;
  switch (pos) {
    case TStatusListPos::spTopLeft: return {x0 + 5, y0 + 5};
    case TStatusListPos::spTopRight: return {right, y0 + 5};
    case TStatusListPos::spBottomLeft: return {x0 + 5, bottom};
    case TStatusListPos::spBottomRight: return {right, bottom};
    case TStatusListPos::spCenter: break;
  }
  return {x0 + (work_area.width() - window.width()) / 2,
          y0 + (work_area.height() - window.height()) / 2};
}

TShowStringListDialog::TShowStringListDialog(QWidget* parent)
    : QDialog(parent),
      laDesc(new QLabel(this)),
      lbStrings(new QListWidget(this)),
      laStatus(new QLabel(this)),
      pnBottom(new QWidget(this)) {
  setObjectName("ShowStringListDialog");
  laDesc->setObjectName("laDesc");
  laDesc->setWordWrap(true);
  lbStrings->setObjectName("lbStrings");
  lbStrings->setMinimumSize(360, 200);
  laStatus->setObjectName("laStatus");
  laStatus->setWordWrap(true);
  btnClose = DialogButton(pnBottom, "btnClose", "Close", DialogGlyphs(this, {"no"}, 16), 0);
  btnClose->setMinimumWidth(90);
  btnClose->setDefault(true);
  auto* bottom = new QHBoxLayout(pnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addWidget(laStatus, 1);
  bottom->addWidget(btnClose, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(laDesc);
  layout->addWidget(lbStrings, 1);
  layout->addWidget(pnBottom);
  // reject ends exec() in ShowStringListDlg; in the status form the panel is hidden, so only the
  // window frame can close it.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TShowStringListDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                                    const QStringList& StrList, const QString& Status) {
  setWindowTitle(Titel);
  laDesc->setText(Desc);
  laDesc->setVisible(!Desc.isEmpty());
  lbStrings->clear();
  lbStrings->addItems(StrList);
  laStatus->setText(Status);
  // OpenStatus hides the panel on this same window, so it has to be shown again here.
  pnBottom->show();
  adjustSize();
  SetFormPosition(*this, APos);
}

void TShowStringListDialog::OpenStatus(TStatusListPos APos, const QString& Titel,
                                       const QString& Desc) {
  setWindowTitle(Titel);
  laDesc->setText(Desc);
  laDesc->setVisible(!Desc.isEmpty());
  lbStrings->clear();
  pnBottom->hide();
  adjustSize();
  // The screen is the one nearest the window's current position; when none is found the window
  // stays where it is. frameGeometry includes the frame, so the 5-pixel margin is measured to the
  // outer edge.
  QScreen* screen = ScreenNearest(pos());
  if (screen) move(StatusListTopLeft(APos, screen->availableGeometry(), frameGeometry().size()));
  show();
}

void TShowStringListDialog::AddLine(const QString& line) {
  lbStrings->addItem(line);
  // Keeps the newest line in view.
  lbStrings->scrollToBottom();
}

TShowStringListDialog* StringListDialog(bool create) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  TStringListHolder* holder = FindHolder(*app);
  if (!holder) {
    if (!create) return nullptr;
    holder = new TStringListHolder(app);
    // Registered once, together with the holder.
    qAddPostRoutine(DeleteHolder);
  }
  // The QPointer is null again once the window has been deleted, so a later call with create makes
  // a new one.
  if (!holder->Dialog && create) holder->Dialog = new TShowStringListDialog;
  return holder->Dialog;
}

void ShowStringListDlg(QPoint APos, const QString& Titel, const QString& Desc,
                       const QStringList& StrList, const QString& Status) {
  TShowStringListDialog* dialog = StringListDialog(true);
  // An open status list is hidden first and comes back in the modal form; exec() blocks until it
  // is closed.
  dialog->hide();
  dialog->Prepare(APos, Titel, Desc, StrList, Status);
  dialog->exec();
}

void OpenStatusList(TStatusListPos APos, const QString& Titel, const QString& Desc) {
  StringListDialog(true)->OpenStatus(APos, Titel, Desc);
}

void AddStatusListItem(const QString& line) {
  if (TShowStringListDialog* dialog = StringListDialog(false)) dialog->AddLine(line);
}

void CloseStatusList() {
  // close() hides the window, which is kept for the next use.
  if (TShowStringListDialog* dialog = StringListDialog(false)) dialog->close();
}

}  // namespace sv
