// The progress and result window of the runs.
#include "backup/run/forms/progress_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/mem_ini_file.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "ui/image_loader.h"
#include "ui/password_dialogs.h"
#include "ui/select_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/style_utils.h"
#include "ui/svg_image_list.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// Implements the window that follows a backup run and then shows its result. During a run, callers
// fill FStatus through setters such as SetAction, SetStepAmount, SetStepProgress and
// SetTotalProgress. A 100 ms timer (RefreshTick) adds elapsed time and speed and repaints through
// UpdateView. ShowProgress opens a run, and ShowStatus switches the same widgets to a result view,
// then runs a local event loop until CloseWin is set; Terminate ends a run without that view.
// Button clicks reach the run through Owner, FLockStatus gates them while dialogs are open, and
// LoadFromIni and SaveToIni keep the position and width.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Glyphs of the buttons, in this order.
enum { giOk, giCancel, giWarning, giPause, giRun, giMinimize, giLog };

// Success and error colours of the status lines (dark blue, red); a dark
// look gets lighter tones of the same.
QColor StatusColor(bool error) {
  const bool dark = IsDarkStyleActive();
  if (error) return dark ? QColor(0xF6, 0x61, 0x51) : QColor(0xC0, 0x1C, 0x28);
  return dark ? QColor(0x62, 0xA0, 0xEA) : QColor(0x00, 0x30, 0x50);
}

// Only the WindowText role changes. ResetView undoes it by giving the labels the dialog's palette
// again.
void SetTextColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// The source prefix of a kind ("File ", ...).
std::string SubjectText(TSourceSelection s) {
  // ssNoSrc and any other source give an empty subject.
  switch (s) {
    case ssFile: return _("File") + " ";
    case ssDir: return _("Directory") + " ";
    case ssZip: return _("Zip archive") + " ";
    case ssTempZip: return _("Temporary zip archive") + " ";
    default: return std::string();
  }
}

// A path shortened in its middle: folders give way to "..." until it fits.
QString ShortenPath(const QString& path, const QFontMetrics& fm, int width) {
  // Example: a/b/c/d/file.txt that is too wide tries a/b/c/.../file.txt, then a/b/.../file.txt,
  // then a/.../file.txt. The first item and the last item always stay, and when nothing fits the
  // full path comes back.
  if (fm.horizontalAdvance(path) <= width) return path;
  QStringList parts = path.split('/');
  // With fewer than three items there is no middle to drop.
  if (parts.size() < 3) return path;
  const QString last = parts.takeLast();
  while (parts.size() > 1) {
    parts.removeLast();
    const QString candidate = parts.join('/') + "/.../" + last;
    if (fm.horizontalAdvance(candidate) <= width) return candidate;
  }
  return path;
}

}  // namespace

TZeigFortschritt::TZeigFortschritt(QWidget* parent, const TImageLoader* icons)
    : QDialog(parent),
      laSubject(new QLabel(this)),
      laAction(new QLabel(this)),
      laDesc(new QLabel(this)),
      laDest(new QLabel(this)),
      laHint(new QLabel(this)),
      laSingle(new QLabel(this)),
      EinzelBalken(new TNewProgressBar(this)),
      laTotal(new QLabel(this)),
      laTotalPercent(new QLabel(this)),
      GesamtBalken(new TNewProgressBar(this)),
      laStatus1(new QLabel(this)),
      laStatus2(new QLabel(this)),
      laSpeed(new QLabel(this)),
      rgAction(new QGroupBox(this)),
      cbRepeat(new QCheckBox(Q(_("Repeat")), this)),
      btnCancel(new TZkButton(Q(_("Cancel")), this)),
      btnLog(new TZkButton(Q(_("Log")), this)),
      btnMinimize(new TZkButton(this)),
      btnPause(new TZkButton(this)),
      laVersion(new QLabel(this)),
      laUser(new QLabel(this)),
      tmUpdate(new QTimer(this)),
      tmClose(new QTimer(this)),
      imlGlyphs(new TSvgImageList(this)),
      actionGroup_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("ZeigFortschritt"));
  setModal(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  laSubject->setObjectName("laSubject");
  laAction->setObjectName("laAction");
  laDesc->setObjectName("laDesc");
  laDest->setObjectName("laDest");
  laHint->setObjectName("laHint");
  laSingle->setObjectName("laSingle");
  EinzelBalken->setObjectName("EinzelBalken");
  laTotal->setObjectName("laTotal");
  laTotalPercent->setObjectName("laTotalPercent");
  GesamtBalken->setObjectName("GesamtBalken");
  laStatus1->setObjectName("laStatus1");
  laStatus2->setObjectName("laStatus2");
  laSpeed->setObjectName("laSpeed");
  rgAction->setObjectName("rgAction");
  cbRepeat->setObjectName("cbRepeat");
  btnCancel->setObjectName("btnCancel");
  btnLog->setObjectName("btnLog");
  btnMinimize->setObjectName("btnMinimize");
  btnPause->setObjectName("btnPause");
  laVersion->setObjectName("laVersion");
  laUser->setObjectName("laUser");
  tmUpdate->setObjectName("tmUpdate");
  tmClose->setObjectName("tmClose");

  // "pause" and "run" are in the group "status", the others in "dialogs".
  for (const char* name : {"ok", "cancel", "warning", "pause", "run", "down", "list"})
    imlGlyphs->Add(QString::fromLatin1(name));
  // Each group load fills the glyphs of its own group; without a loader the glyphs are not loaded.
  if (icons) {
    icons->LoadGroupIcons("dialogs", {imlGlyphs});
    icons->LoadGroupIcons("status", {imlGlyphs});
  }
  // All four buttons share one image list. Its indices are the enum above, which follows the order
  // of the names added ("down" for minimize, "list" for the log).
  for (TZkButton* b : {btnCancel, btnLog, btnMinimize, btnPause}) {
    b->SetImages(imlGlyphs);
    b->SetLayout(TButtonLayout::blGlyphLeft);
  }
  btnCancel->SetImageIndex(giCancel);
  btnLog->SetImageIndex(giLog);
  btnPause->SetImageIndex(giPause);
  btnPause->setText(Q(_("Pause")));
  btnPause->setToolTip(Q(_("Pause")));
  btnMinimize->setText(Q(_("Minimize")));
  btnMinimize->SetImageIndex(giMinimize);

  const QFontMetrics fm(font());
  // DesignWidth starts at 64 average characters and is raised further down to the five-column
  // width when that is wider.
  DesignWidth = fm.averageCharWidth() * 64;
  laHint->setMinimumWidth(fm.averageCharWidth() * 20);
  laHint->setTextFormat(Qt::PlainText);
  laDest->setTextFormat(Qt::PlainText);
  laStatus1->setTextFormat(Qt::PlainText);
  laStatus2->setTextFormat(Qt::PlainText);
  // The Ignored horizontal policy keeps long hint and destination texts from widening the window;
  // UpdateView shortens them to the width instead.
  laHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  laDest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  laStatus1->setWordWrap(true);
  laStatus2->setWordWrap(true);
  laSingle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  laTotalPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  laSpeed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (TNewProgressBar* bar : {EinzelBalken, GesamtBalken}) {
    // Each bar is one text line tall and counts percent from 0 to 100.
    bar->setFixedHeight(fm.height());
    bar->SetMin(0);
    bar->SetMax(100);
  }
  QFont small = laVersion->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  laVersion->setFont(small);
  laUser->setFont(small);
  laUser->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The five actions get ids 0 to 4 in this order. SelectedAction and SelectAction use these ids
  // as indices, and None is checked at first.
  const char* const actions[5] = {"None", "Shutdown", "Logoff", "Standby", "Hibernate"};
  rgAction->setTitle(Q(_("Afterwards")));
  for (int i = 0; i < 5; ++i) {
    actionItems_[i] = new QRadioButton(Q(_(actions[i])), rgAction);
    actionItems_[i]->setObjectName(QStringLiteral("rgAction%1").arg(i));
    actionGroup_->addButton(actionItems_[i], i);
  }
  actionItems_[0]->setChecked(true);
  LayoutActions(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 8);
  layout->setSpacing(4);
  auto* actionRow = new QHBoxLayout;
  actionRow->setSpacing(0);
  actionRow->addWidget(laSubject);
  actionRow->addWidget(laAction, 1);
  layout->addLayout(actionRow);
  auto* destRow = new QHBoxLayout;
  destRow->addWidget(laDesc);
  destRow->addWidget(laDest, 1);
  layout->addLayout(destRow);
  auto* hintRow = new QHBoxLayout;
  hintRow->addWidget(laHint, 1);
  hintRow->addWidget(laSingle);
  layout->addLayout(hintRow);
  layout->addWidget(EinzelBalken);
  layout->addSpacing(6);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(laTotal);
  totalRow->addStretch(1);
  totalRow->addWidget(laTotalPercent);
  layout->addLayout(totalRow);
  layout->addWidget(GesamtBalken);
  layout->addWidget(laStatus1);
  layout->addWidget(laStatus2);
  layout->addWidget(laSpeed);
  layout->addWidget(rgAction);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cbRepeat);
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  buttons->addWidget(btnLog);
  buttons->addWidget(btnMinimize);
  buttons->addWidget(btnPause);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(laVersion, 1);
  versionRow->addWidget(laUser, 1);
  layout->addLayout(versionRow);
  // The action group takes 5 columns where there is room for them, else 3.
  LayoutActions(true);
  // The layout is measured in both arrangements. The three-column minimum becomes the window's
  // minimum width, and the five-column minimum is the threshold that resizeEvent checks.
  const int narrow_width = layout->minimumSize().width();
  LayoutActions(false);
  FiveColumnWidth = layout->minimumSize().width();
  DesignWidth = std::max(DesignWidth, FiveColumnWidth);
  setMinimumWidth(narrow_width);
  resize(DesignWidth, sizeHint().height());

  // The refresh ticks every 100 ms and the close countdown every second.
  tmUpdate->setInterval(100);
  tmClose->setInterval(1000);
  connect(tmUpdate, &QTimer::timeout, this, [this] { RefreshTick(); });
  connect(tmClose, &QTimer::timeout, this, [this] { CountdownTick(); });
  // One button serves both views: in the result view it closes, otherwise it asks whether to
  // cancel the run.
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    if (InResult) DoneClick();
    else CancelClick();
  });
  connect(btnPause, &QPushButton::clicked, this, [this] { PauseClick(); });
  connect(btnMinimize, &QPushButton::clicked, this, [this] { MinimizeClick(); });
  connect(btnLog, &QPushButton::clicked, this, [this] { LogClick(); });
  // The version and user lines stay hidden until WriteVersion gives them text.
  ResetView();
  laVersion->hide();
  laUser->hide();
}

TZeigFortschritt::~TZeigFortschritt() = default;

void TZeigFortschritt::FitHeight() {
  // The user's width stays; the height follows what is shown.
  layout()->activate();
  // The layout is activated first so the height hint counts labels that were just shown or hidden.
  resize(std::max(width(), minimumWidth()), layout()->sizeHint().height());
}

void TZeigFortschritt::LayoutActions(bool narrow) {
  // A widget takes only one layout, so the old grid is deleted before the new one is built. The
  // radio buttons stay children of rgAction and are added again; with 3 columns, items 0 to 2 fill
  // row 0 and items 3 and 4 fill row 1.
  delete rgAction->layout();
  auto* grid = new QGridLayout(rgAction);
  grid->setContentsMargins(8, 4, 8, 4);
  const int columns = narrow ? 3 : 5;
  for (int i = 0; i < 5; ++i) grid->addWidget(actionItems_[i], i / columns, i % columns);
  NarrowActions = narrow;
}

void TZeigFortschritt::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The grid is rebuilt only when the width crosses FiveColumnWidth. UpdateView then shortens the
  // texts for the new width.
  const bool narrow = width() < FiveColumnWidth;
  if (narrow != NarrowActions) LayoutActions(narrow);
  if (FIsActive) UpdateView();
}

// Returns the labels, bars, Cancel button, status lines and counters to their idle state. It
// leaves the title, description, destination, visibility and the pause, log and action controls as
// they are.
void TZeigFortschritt::ResetView() {
  EinzelBalken->SetStyle(TNewProgressBarStyle::npsNormal);
  EinzelBalken->SetPosition(0);
  GesamtBalken->SetPosition(0);
  LastTotal = 0;
  laTotal->setText(Q(_("Total:")));
  for (QLabel* l : {laStatus1, laStatus2}) {
    l->clear();
    // Giving back the dialog's palette removes the result colours that SetTextColor set.
    l->setPalette(palette());
  }
  laStatus2->hide();
  tmClose->stop();
  CloseCount = 0;
  FSource = ssNoSrc;
  FAction = acNone;
  laSubject->clear();
  laAction->clear();
  laSpeed->clear();
  laHint->clear();
  laHint->show();
  laSingle->clear();
  laTotalPercent->clear();
  btnCancel->setText(Q(_("Cancel")));
  btnCancel->SetImageIndex(giCancel);
  btnCancel->setDefault(false);
  btnCancel->setAutoDefault(false);
  FStatus = TUpdateStatus();
  UseFirstStatus = false;
  InResult = false;
  // The byte counters and paused time are zeroed so the next run's speed and elapsed time start
  // fresh.
  FDoneBytes = 0;
  FItemBytes = 0;
  FPausedMs = 0;
}

void TZeigFortschritt::ShowProgress(const std::string& Task, const std::string& Desc,
                                    const std::string& Dest, TProgressOptions AOptions,
                                    int SelectedAction, bool Quiet, bool Swapped) {
  CloseWin = false;
  setWindowTitle(Q(GetProgramTitle(0) + " => " + Task));
  TaskDesc = Task;
  SetDestination(Dest);
  SetDescription(Desc);
  SwappedStatus = Swapped;
  FStopped = false;
  FPaused = false;
  FAsking = false;
  ShowLog = false;
  IsBackup = (AOptions & ProgressOptionBit(poBackup)) != 0;
  IsAutoTask = (AOptions & ProgressOptionBit(poAutoTask)) != 0;
  SelAction = SelectedAction;
  rgAction->setVisible((AOptions & ProgressOptionBit(poAction)) != 0);
  // Without the action group only None is checked, but SelAction keeps the caller's choice for the
  // result code.
  SelectAction(rgAction->isVisible() ? SelAction : 0);
  btnLog->hide();
  cbRepeat->hide();
  cbRepeat->setChecked(false);
  btnPause->setVisible((AOptions & ProgressOptionBit(poPause)) != 0);
  btnPause->SetImageIndex(giPause);
  btnPause->setText(Q(_("Pause")));
  btnMinimize->setVisible((AOptions & ProgressOptionBit(poMinimize)) != 0);
  // ResetView runs after the options: it keeps the destination and description set above but
  // clears the status lines and counters.
  ResetView();
  btnCancel->setEnabled(true);
  // The clock and refresh timer start even in a quiet run; RefreshTick does nothing while the
  // window is hidden.
  FRunClock.start();
  tmUpdate->start();
  // A quiet run keeps the window hidden and FIsActive false. Otherwise WA_ShowWithoutActivating
  // lets the window appear without taking focus.
  if (!Quiet) {
    AutoUpdate = true;
    FIsActive = true;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    FitHeight();
    show();
    UpdateView();
  }
}

int TZeigFortschritt::SelectedAction() const {
  const int id = actionGroup_->checkedId();
  // checkedId is -1 when no button is checked, which maps to None.
  return id < 0 ? 0 : id;
}

void TZeigFortschritt::SelectAction(int index) {
  // An index outside 0 to 4 selects None.
  if (index < 0 || index > 4) index = 0;
  actionItems_[index]->setChecked(true);
}

int64_t TZeigFortschritt::RunSeconds() const {
  if (!FRunClock.isValid()) return 0;
  // Time since the start minus finished pauses, and minus the current pause while paused; e.g. 90
  // s since the start with a 20 s pause gives 70.
  int64_t ms = FRunClock.elapsed() - FPausedMs;
  if (FPaused && FPauseClock.isValid()) ms -= FPauseClock.elapsed();
  return ms < 0 ? 0 : ms / 1000;
}

void TZeigFortschritt::RefreshTick() {
  // Nothing is refreshed while the window is hidden, not auto-updating or in the result view.
  if (!isVisible() || !AutoUpdate || InResult) return;
  const int64_t seconds = RunSeconds();
  SetElapsedSeconds(seconds);
  // Bytes done are the finished items plus the current item's share. For example, 10 MB finished
  // and a 4 MB item at 50% give 12 MB, which after 4 s shows 3 MB/s.
  const int64_t done = FDoneBytes + FItemBytes * FStatus.Single / 100;
  if (seconds > 0 && done > 0) SetSpeed(FormatSizeText(done / seconds) + "/s");
  UpdateView();
}

void TZeigFortschritt::UpdateView() {
  laSubject->setText(Q(FStatus.Subject));
  laAction->setText(Q(FStatus.Action));
  std::string speed = FStatus.Speed;
  // Speed and elapsed time are joined by " - " only when both are present.
  if (!speed.empty() && !FStatus.ElapsedTime.empty()) speed += " - ";
  speed += FStatus.ElapsedTime;
  laSpeed->setText(Q(speed));
  // The per-item amount shows only for a known size, a set action and a normal bar. For zip
  // verification FSize counts files, otherwise bytes.
  if (FStatus.FSize > 0 && FAction != acNone && EinzelBalken->Style() == TNewProgressBarStyle::npsNormal) {
    std::string amount =
        FAction == acZipVerify
            ? FormatCount(_("No files"), _("1 file"), _("%u files"), true, FStatus.FSize)
            : FormatSizeText(FStatus.FSize);
    laSingle->setText(Q(std::to_string(FStatus.Single) + "% " + _("of") + " " + amount));
  } else {
    laSingle->clear();
  }
  // In the result view, an empty total amount leaves the label as ShowStatus cleared it.
  if (!FStatus.TotAmount.empty())
    laTotalPercent->setText(Q(std::to_string(FStatus.Total) + "% " + _("of") + " " + FStatus.TotAmount));
  else if (!InResult)
    laTotalPercent->setText(Q(std::to_string(FStatus.Total) + "%"));
  const QString full = Q(FStatus.Hinweis);
  const QString shown = ShortHint(full);
  laHint->setText(shown);
  // The tooltip carries the full text only when the shown one was shortened.
  laHint->setToolTip(shown != full ? full : QString());
  const QFontMetrics fm(laDest->font());
  // A floor of 40 px keeps a label that is not laid out yet from getting a zero width.
  laDest->setText(ShortenPath(Q(FDestination), fm, std::max(laDest->width(), 40)));
}

QString TZeigFortschritt::ShortHint(const QString& text) const {
  const QFontMetrics fm(laHint->font());
  // A little room before the percent label.
  const int width = std::max(laHint->width() - fm.averageCharWidth(), 40);
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString path = ShortenPath(text, fm, width);
  if (fm.horizontalAdvance(path) <= width) return path;
  return Q(ShortenHintStart(text.toStdString(), [&](const std::string& s) {
    return fm.horizontalAdvance(Q(s)) <= width;
  }));
}

void TZeigFortschritt::WriteStatus(int Index, const std::string& AText) {
  const int first = SwappedStatus ? 2 : 1;
  if (Index == first) {
    FStatus.Status1 = AText;
    UseFirstStatus = true;
  } else if (UseFirstStatus) {
    FStatus.Status2 = AText;
  } else {
    FStatus.Status1 = AText;
  }
  laStatus1->setText(Q(FStatus.Status1));
  laStatus2->setText(Q(FStatus.Status2));
  // The second line is hidden while it is empty.
  laStatus2->setVisible(!FStatus.Status2.empty());
}

void TZeigFortschritt::UpdatePrompt(TSourceSelection ASource, const std::string& AHint,
                                    const std::string& APrompt, int64_t FileSize) {
  SetSourceType(ASource);
  // An empty hint keeps the current action text. The size is set before the prompt so the per-item
  // amount is current when the view updates.
  if (!AHint.empty()) SetActionHint(AHint);
  SetStepAmount(FileSize);
  SetPrompt(APrompt);
  if (isVisible()) UpdateView();
}

void TZeigFortschritt::SetTitel(const std::string& text) { setWindowTitle(Q(text)); }

void TZeigFortschritt::SetDescription(const std::string& text) { laDesc->setText(Q(text)); }

void TZeigFortschritt::SetDestination(const std::string& text) {
  FDestination = text;
  laDest->setText(Q(text));
}

void TZeigFortschritt::SetActionHint(const std::string& text) {
  // A hint replaces the action text and resets FAction to acNone, so the next SetAction writes its
  // text even for the same action.
  if (text.empty()) return;
  FStatus.Action = text;
  FAction = acNone;
}

void TZeigFortschritt::SetPrompt(const std::string& text) { FStatus.Hinweis = text; }

void TZeigFortschritt::SetSourceType(TSourceSelection value) {
  // The same source again is ignored, so the subject text is not rebuilt.
  if (value == FSource) return;
  FSource = value;
  FStatus.Subject = SubjectText(value);
}

void TZeigFortschritt::SetAction(TFileAction value) {
  // The same action again is ignored, so acAddVerify appends its text only once until another
  // action comes.
  if (value == FAction) return;
  switch (value) {
    case acCopy: FStatus.Action = _("is being copied"); break;
    case acCompress: FStatus.Action = _("is being compressed"); break;
    case acUnCompress: FStatus.Action = _("is being decompressed"); break;
    case acEncrypt: FStatus.Action = _("is being encrypted"); break;
    case acDecrypt: FStatus.Action = _("is being decrypted"); break;
    case acVerify:
    case acZipVerify: FStatus.Action = _("is being verified"); break;
    // The text is appended to the current action rather than replacing it, e.g. "is being copied
    // and verified".
    case acAddVerify: FStatus.Action += " " + _("and verified"); break;
    case acFtpWrite: FStatus.Action = _("is being written via FTP"); break;
    case acFtpRead: FStatus.Action = _("is being read via FTP"); break;
    case acScan:
      FStatus.Action = _("is being scanned");
      laSingle->clear();
      break;
    case acZipCopy:
    case acSegmentCopy: FStatus.Action = _("is being added to zip archive"); break;
    case acPrepare: FStatus.Action = _("is being prepared"); break;
    case acNone: FStatus.Action.clear(); break;
  }
  FAction = value;
}

void TZeigFortschritt::SetSpeed(const std::string& text) { FStatus.Speed = text; }

void TZeigFortschritt::SetElapsedSeconds(int64_t seconds) { FStatus.ElapsedTime = FormatElapsed(seconds); }

void TZeigFortschritt::SetStepProgress(int value) {
  // Any step progress puts the bar back into normal style.
  if (EinzelBalken->Style() != TNewProgressBarStyle::npsNormal)
    EinzelBalken->SetStyle(TNewProgressBarStyle::npsNormal);
  // Values outside the bar's range are clamped; e.g. 130 becomes 100.
  value = std::clamp(value, EinzelBalken->Min(), EinzelBalken->Max());
  FStatus.Single = value;
  EinzelBalken->SetPosition(value);
}

void TZeigFortschritt::SetStepAmount(int64_t value) {
  // When the item changes, the old item's finished share goes into FDoneBytes; the same size again
  // counts only when the item had reached 100%. Example: a 1000-byte item at 60% followed by
  // SetStepAmount(500) adds 600.
  if (value != FItemBytes || FStatus.Single >= 100) FDoneBytes += FItemBytes * FStatus.Single / 100;
  FItemBytes = value;
  FStatus.FSize = value;
  // A size with no action counts as copying, so UpdateView shows the per-item amount.
  if (FAction == acNone && value > 0) FAction = acCopy;
}

void TZeigFortschritt::SetTotalProgress(int value) {
  // LastTotal is the committed total. SetTempTotalProgress shows LastTotal plus a part without
  // committing it, and UpdateTotalProgress commits an increment.
  LastTotal = ClampTotal(value);
  FStatus.Total = LastTotal;
  GesamtBalken->SetPosition(LastTotal);
}

void TZeigFortschritt::SetTempTotalProgress(int value) {
  FStatus.Total = ClampTotal(LastTotal + value);
  GesamtBalken->SetPosition(FStatus.Total);
}

void TZeigFortschritt::UpdateTotalProgress(int Value) { SetTotalProgress(LastTotal + Value); }

void TZeigFortschritt::SetTotalAmount(const std::string& text) { FStatus.TotAmount = text; }

void TZeigFortschritt::SetPauseEnabled(bool value) { btnPause->setEnabled(value); }

TNewProgressBarStyle TZeigFortschritt::StepStyle() const { return EinzelBalken->Style(); }

void TZeigFortschritt::SetStepStyle(TNewProgressBarStyle style) {
  EinzelBalken->SetStyle(style);
  // Any style other than normal clears the per-item text.
  if (style != TNewProgressBarStyle::npsNormal) laSingle->clear();
}

void TZeigFortschritt::WriteVersion(const std::string& AVersion, const std::string& AUser) {
  laVersion->setText(Q(AVersion));
  laUser->setText(Q(AUser));
  laVersion->setVisible(!AVersion.empty());
  laUser->setVisible(!AUser.empty());
}

QPoint TZeigFortschritt::CancelQuestionPos() const {
  return ControlTopRightOffset(*btnCancel, QPoint(10, -100));
}

void TZeigFortschritt::CancelClick() {
  // The click is ignored while a dialog of this window is open (lock 1) or while the question is
  // already showing. With lock 2, Cancel only stops the wait for an external program.
  if (FLockStatus == 1 || FAsking) return;
  if (FLockStatus == 2) {
    if (Owner) Owner->StopExternalWait();
    return;
  }
  // The run stays paused and the refresh timer stopped while the question is open; continuing
  // resumes the run, and the timer restarts unless the result view is showing.
  if (Owner) Owner->PauseRun(true);
  tmUpdate->stop();
  FAsking = true;
  TCancelChoice choice = ccContinue;
  if (IsAutoTask) {
    const int r = SelectOptionAt(ControlTopRight(*btnCancel), windowTitle(),
                                 Q(_("An automatic backup is running!\r\nDo you really want to cancel?")),
                                 Q(_("Continue")), 0, 0, QString(),
                                 {Q(_("Only current")), Q(_("Cancel all"))});
    // The low byte 0 cancels this task, 1 cancels all tasks, and any other value continues.
    choice = (r & 0xFF) == 0 ? ccThisTask : (r & 0xFF) == 1 ? ccAllTasks : ccContinue;
  } else if (ConfirmDialogAt(CancelQuestionPos(), _("Do you really want to cancel the action?"),
                             TMsgDlgBtn::mbNo)) {
    choice = ccThisTask;
  }
  FAsking = false;
  if (choice != ccContinue) {
    FStopped = true;
    if (Owner) Owner->CancelRun(choice == ccAllTasks);
  } else if (Owner) {
    Owner->PauseRun(false);
  }
  if (!InResult) tmUpdate->start();
}

void TZeigFortschritt::PauseClick() {
  // The pause is refused while locked, while the cancel question is open, or in the result view.
  if (FLockStatus != 0 || FAsking || InResult) return;
  FPaused = !FPaused;
  if (FPaused) {
    FPauseClock.start();
  } else if (FPauseClock.isValid()) {
    // The finished pause goes into FPausedMs, so RunSeconds leaves it out.
    FPausedMs += FPauseClock.elapsed();
    FPauseClock.invalidate();
  }
  if (Owner) Owner->PauseRun(FPaused);
  btnPause->setText(Q(FPaused ? _("Continue") : _("Pause")));
  btnPause->setToolTip(btnPause->text());
  btnPause->SetImageIndex(FPaused ? giRun : giPause);
  // Cancel is disabled and the refresh stops while paused.
  btnCancel->setEnabled(!FPaused);
  if (FPaused) tmUpdate->stop();
  else tmUpdate->start();
  EinzelBalken->Pause(FPaused);
}

void TZeigFortschritt::MinimizeClick() {
  if (FLockStatus != 0 || InResult) return;
  // The owner is told whether the run is paused while the window is minimized.
  if (Owner) Owner->MinimizeProgram(FPaused);
  Minimized = true;
  showMinimized();
}

void TZeigFortschritt::LogClick() {
  // ShowLog reaches ResultCode when the result loop ends.
  ShowLog = true;
  CloseWin = true;
}

void TZeigFortschritt::DoneClick() { CloseWin = true; }

void TZeigFortschritt::CloseStatus() {
  // Outside the result view this does nothing.
  if (InResult) CloseWin = true;
}

void TZeigFortschritt::closeEvent(QCloseEvent* event) {
  // In the result view closing ends the local loop. An active running window refuses the close and
  // asks to cancel, and an inactive one closes.
  if (InResult) {
    CloseWin = true;
    event->accept();
    return;
  }
  if (FIsActive) {
    // Closing a running window asks to cancel, as its button does.
    event->ignore();
    if (btnCancel->isEnabled()) CancelClick();
    return;
  }
  event->accept();
}

void TZeigFortschritt::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    std::string text;
    if (InResult) {
      text = _("Backup completed") + ": " + FStatus.Status1;
      // A second line of " " counts as no line, as in ShowStatus.
      if (!FStatus.Status2.empty() && FStatus.Status2 != " ") text += "\r\n" + FStatus.Status2;
    } else {
      text = _("Total progress") + ": " + laTotalPercent->text().toStdString();
    }
    InfoDialog(text);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape closes the result view, or asks to cancel a running backup while Cancel is enabled.
    if (InResult) CloseWin = true;
    else if (btnCancel->isEnabled()) CancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TZeigFortschritt::CountdownTick() {
  // The window closes after CloseCount ticks; e.g. 5 shows "(5 s)", then "(4 s)" after the first
  // second, and closes on the fifth tick.
  if (--CloseCount <= 0) {
    tmClose->stop();
    CloseWin = true;
    return;
  }
  btnCancel->setText(Q(_("Done") + " (" + std::to_string(CloseCount) + " s)"));
}

int TZeigFortschritt::ShowStatus(TResultStatus Mode, const std::string& Hinweis,
                                 const std::string& AStatus1, const std::string& AStatus2,
                                 bool AColorError, int Wait) {
  tmUpdate->stop();
  FIsActive = true;
  AutoUpdate = false;
  FLockStatus = 0;
  FAsking = false;
  // A cancelled run keeps its total bar where it stopped; every other mode shows 100%.
  if (Mode != psCancel) {
    GesamtBalken->SetPosition(100);
    FStatus.Total = 100;
  }
  FSource = ssNoSrc;
  FAction = acNone;
  FStatus.Subject.clear();
  FStatus.Action = Hinweis;
  laHint->hide();
  laSingle->clear();
  laTotal->setText(Q(_("Status:")));
  laTotalPercent->clear();
  FStatus.Status1 = AStatus1;
  FStatus.Status2 = AStatus2;
  for (QLabel* l : {laStatus1, laStatus2}) SetTextColor(l, StatusColor(AColorError));
  laStatus1->setText(Q(AStatus1));
  laStatus2->setText(Q(AStatus2));
  // A second line of " " counts as no line and stays hidden.
  laStatus2->setVisible(!AStatus2.empty() && AStatus2 != " ");
  InResult = true;
  UpdateView();
  // From here on, status indices other than the first go to the second line.
  UseFirstStatus = true;
  EinzelBalken->SetStyle(TNewProgressBarStyle::npsNormal);
  EinzelBalken->SetPosition(0);
  btnPause->hide();
  btnMinimize->hide();
  btnCancel->setEnabled(true);
  btnCancel->setText(Q(_("Done")));
  btnCancel->setAutoDefault(true);
  btnCancel->setDefault(true);
  btnCancel->SetImageIndex(Mode == psCancel ? giCancel
                           : (Mode == psError || Mode == psWarning) ? giWarning
                                                                     : giOk);
  // The group's choice counts when it is visible; otherwise it is the action passed to
  // ShowProgress.
  const int selected = rgAction->isVisible() ? SelectedAction() : SelAction;
  // Wait may change for the chosen action before the rule decides between returning at once,
  // showing the result, or counting down.
  Wait = WaitForSelectedAction(Mode, Wait, selected, SelAction, ProgramWait);
  const TResultWait rule = DecideResultWait(Mode, Wait);
  CloseWin = false;
  ShowLog = false;
  // An immediate return gives the code with no repeat and no log. The window stays up only when
  // the rule asks to show it; otherwise it is hidden and reset.
  if (rule.ReturnAtOnce) {
    const int code = ResultCode(false, Mode, selected, false);
    if (!rule.Show) {
      hide();
      FIsActive = false;
      ResetView();
    }
    return code;
  }
  const bool countdown = rule.Countdown > 0;
  btnLog->setVisible(!countdown);
  cbRepeat->setChecked(false);
  // Repeat is offered only without a countdown and not for a successful run.
  cbRepeat->setVisible(!countdown && Mode != psOK);
  if (countdown) {
    CloseCount = rule.Countdown;
    btnCancel->setText(Q(_("Done") + " (" + std::to_string(CloseCount) + " s)"));
    tmClose->start();
  }
  // The result window may take focus; it is raised and activated only when no countdown runs.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  FitHeight();
  show();
  UpdateView();
  if (!countdown) {
    raise();
    activateWindow();
  }
  btnCancel->setFocus();
  // The local loop polls CloseWin every 100 ms, which Done, Log, Escape, closing and the countdown
  // set. The check before exec covers a CloseWin that is already set.
  QEventLoop loop;
  QTimer pump;
  connect(&pump, &QTimer::timeout, &loop, [&] {
    if (CloseWin) loop.quit();
  });
  pump.start(100);
  if (!CloseWin) loop.exec();
  tmClose->stop();
  FIsActive = false;
  // Repeat counts only when its box is both visible and checked.
  const int code = ResultCode(cbRepeat->isVisible() && cbRepeat->isChecked(), Mode,
                              rgAction->isVisible() ? SelectedAction() : SelAction, ShowLog);
  hide();
  // The position is saved each time the result window closes.
  SaveToIni();
  ResetView();
  return code;
}

int TZeigFortschritt::Terminate() {
  tmUpdate->stop();
  tmClose->stop();
  // A run that ends without a result view returns only the chosen action's code. The position is
  // saved only if the window was shown.
  const int code = ActionCode(rgAction->isVisible() ? SelectedAction() : SelAction);
  FIsActive = false;
  AutoUpdate = false;
  if (isVisible()) SaveToIni();
  hide();
  ResetView();
  return code;
}

bool TZeigFortschritt::Confirm(const std::string& Msg) {
  const int old = FLockStatus;
  // Lock 1 blocks Cancel, Pause and Minimize while the dialog is open; the old value comes back
  // afterwards so a lock of 2 survives it.
  FLockStatus = 1;
  const bool yes = ConfirmDialog(Msg);
  FLockStatus = old;
  return yes;
}

void TZeigFortschritt::ShowError(const std::string& Msg) {
  const int old = FLockStatus;
  // The same lock as in Confirm is held during the message.
  FLockStatus = 1;
  ErrorDialog(Msg);
  FLockStatus = old;
}

bool TZeigFortschritt::RetryMedium(const std::string& Msg) {
  const int old = FLockStatus;
  FLockStatus = 1;
  const bool retry = ConfirmRetryDialog(Msg);
  FLockStatus = old;
  return retry;
}

bool TZeigFortschritt::GetPassword(const std::string& Title, const std::string& Prompt, bool Skip,
                                   std::string& Pwd) {
  const int old = FLockStatus;
  FLockStatus = 1;
  const int result = InputPassword(Q(Title), Q(Prompt), Skip, Pwd);
  FLockStatus = old;
  // Only mrOk counts as a given password.
  return result == mrOk;
}

void TZeigFortschritt::LoadFromIni(const std::string& AIniName) {
  FIniName = AIniName;
  if (FIniName.empty()) return;
  TMemIniFile ini(FIniName);
  const char* section = "StatusWindow";
  // With several screens the position is kept under separate keys, so a position from one screen
  // layout is not applied to the other.
  const bool several = QGuiApplication::screens().size() > 1;
  const int left = ini.ReadInteger(section, several ? "Left2" : "Left", -1);
  const int top = ini.ReadInteger(section, several ? "Top2" : "Top", -1);
  const int w = ini.ReadInteger(section, "Width", 0);
  // A missing width (0) or one below half the design width is ignored; e.g. a design width of 600
  // ignores anything under 300.
  if (w >= DesignWidth / 2) resize(w, height());
  // A missing or negative position keeps the default placement. A restored one is pulled back onto
  // a screen if needed.
  if (left >= 0 && top >= 0) {
    move(left, top);
    KeepFormOnScreen(*this);
  }
}

void TZeigFortschritt::SaveToIni() {
  if (FIniName.empty()) return;
  try {
    TMemIniFile ini(FIniName);
    const char* section = "StatusWindow";
    const bool several = QGuiApplication::screens().size() > 1;
    // The keys follow the screen count the same way as in LoadFromIni.
    ini.WriteInteger(section, several ? "Left2" : "Left", x());
    ini.WriteInteger(section, several ? "Top2" : "Top", y());
    ini.WriteInteger(section, "Width", width());
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The position is a convenience: a settings file that cannot be
    // written loses only it.
  }
}

}  // namespace sv
