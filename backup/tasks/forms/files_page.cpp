// The "Files" page: the name filter of the current source folder and its
// selection by file date, size and attributes.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/editor_file_dialogs.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/number_format.h"
#include "foundation/shared_texts.h"
#include "ui/filter_dialog.h"
#include "ui/win_utils.h"

namespace sv {

using namespace view;

namespace {

// Turns a day count and a day fraction into a QDateTime. The whole part of d counts days from
// 1899-12-30, and the fraction of t becomes seconds, rounded and wrapped into 0..86399. Example: d
// = 2.75, t = 0.5 gives 1900-01-01 12:00:00, and a fraction rounding up to 86400 wraps to midnight
// of the same date.
QDateTime ToQDateTime(TDateTime d, TDateTime t) {
  const QDate base(1899, 12, 30);
  const QDate date = base.addDays(static_cast<qint64>(std::floor(d)));
  const int secs = static_cast<int>(std::lround((t - std::floor(t)) * 86400.0)) % 86400;
  return QDateTime(date, QTime(0, 0).addSecs(secs));
}

// Inverse of the date part above: whole days from 1899-12-30, so 1900-01-01 gives 2.0.
TDateTime DaysOf(const QDate& d) { return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(d)); }

// Day fraction of hours and minutes only; seconds are dropped, so 18:30:45 gives 1110 / 1440 ≈
// 0.7708.
TDateTime TimeOf(const QTime& t) { return (t.hour() * 60 + t.minute()) / 1440.0; }

// Surrounding whitespace is trimmed before parsing; false leaves the caller to report the bad
// text.
bool ReadSize(const QString& text, int64_t& size) {
  return TryStrToByteSize(S(text.trimmed()), size, U'.');
}

}  // namespace

QWidget* TBackupFormView::BuildFilesPage() {
  tsFiles = new QWidget;
  tsFiles->setObjectName("tsFiles");
  auto* grid = new QGridLayout(tsFiles);

  auto* gbFilter = new QGroupBox(Tr("Filename filter"));
  gbFilter->setObjectName("gbFilter");
  auto* fl = new QHBoxLayout(gbFilter);
  paFilterMask = new QLabel;
  paFilterMask->setObjectName("paFilterMask");
  paFilterMask->setFrameShape(QFrame::StyledPanel);
  paFilterMask->setMinimumWidth(120);
  lbRegular = new QLabel(Tr("As regular expression"));
  lbRegular->setObjectName("lbRegular");
  FilterBtn = new QPushButton(Tr("Settings"));
  FilterBtn->setObjectName("FilterBtn");
  FilterBtn->setToolTip(Tr("Edit filename filter"));
  CopyBtn = new QPushButton(Tr("Copy"));
  CopyBtn->setObjectName("CopyBtn");
  CopyBtn->setToolTip(Tr("Copy settings from previous directory entry"));
  fl->addWidget(paFilterMask, 1);
  fl->addWidget(lbRegular);
  fl->addWidget(FilterBtn);
  fl->addWidget(CopyBtn);
  grid->addWidget(gbFilter, 0, 0, 1, 2);

  auto* gbTime = new QGroupBox(Tr("Time slot"));
  gbTime->setObjectName("gbTimeSlot");
  auto* tl = new QGridLayout(gbTime);
  cbTimeSlot = new QComboBox;
  cbTimeSlot->setObjectName("cbTimeSlot");
  // The item order is the combo index that SetTimeMode casts to TTimeMode and that ShowFileFilters
  // sets from the period's mode.
  for (const char* t : {"All", "All since", "All before", "Time period", "Today from",
                        "Not older than", "Older than", "Since last backup"})
    cbTimeSlot->addItem(Tr(t));
  btnCopyTime = new QPushButton(Tr("Copy"));
  btnCopyTime->setObjectName("btnCopyTime");
  btnCopyTime->setToolTip(Tr("Copy settings from previous directory entry"));
  tl->addWidget(cbTimeSlot, 0, 0, 1, 3);
  tl->addWidget(btnCopyTime, 0, 3);
  lblFrom = new QLabel(Tr("from:"));
  FromDate = new QDateTimeEdit;
  FromDate->setObjectName("FromDate");
  FromDate->setCalendarPopup(true);
  lblTo = new QLabel(Tr("to:"));
  ToDate = new QDateTimeEdit;
  ToDate->setObjectName("ToDate");
  ToDate->setCalendarPopup(true);
  ToDate->setDisplayFormat("yyyy-MM-dd");
  reDays = new QSpinBox;
  reDays->setObjectName("reDays");
  reDays->setRange(1, 9999);
  reDays->setSuffix(" " + Tr("days"));
  lblLastBackup = new QLabel;
  lblLastBackup->setObjectName("lblLastBackup");
  btnApplyTime = new QPushButton(Tr("Apply settings"));
  btnApplyTime->setObjectName("btnApplyTime");
  tl->addWidget(lblFrom, 1, 0);
  tl->addWidget(FromDate, 1, 1);
  // FromDate, reDays and lblLastBackup share cell (1, 1); ShowTimeSlot shows at most one of them
  // for any mode.
  tl->addWidget(reDays, 1, 1);
  tl->addWidget(lblLastBackup, 1, 1);
  tl->addWidget(btnApplyTime, 1, 2, 1, 2);
  tl->addWidget(lblTo, 2, 0);
  tl->addWidget(ToDate, 2, 1);
  rgTimeSelect = new QGroupBox(Tr("Timestamp"));
  rgTimeSelect->setObjectName("rgTimeSelect");
  auto* rl = new QHBoxLayout(rgTimeSelect);
  const char* refs[] = {"Modified", "Created", "Both"};
  // The button index is the TTimeRef value stored by the toggled handlers and by ApplyTimeSlot.
  for (int i = 0; i < 3; ++i) {
    rbTimeRef[i] = new QRadioButton(Tr(refs[i]));
    rbTimeRef[i]->setObjectName(QString("rbTimeRef%1").arg(i));
    rl->addWidget(rbTimeRef[i]);
  }
  tl->addWidget(rgTimeSelect, 3, 0, 1, 4);
  tl->setRowStretch(4, 1);
  grid->addWidget(gbTime, 1, 0, 2, 1);

  gbSize = new QGroupBox(Tr("File size"));
  gbSize->setObjectName("gbSize");
  auto* sl = new QGridLayout(gbSize);
  const char* sizes[] = {"All", "Smaller than", "Larger than", "Between"};
  for (int i = 0; i < 4; ++i) {
    rbSize[i] = new QRadioButton(Tr(sizes[i]));
    rbSize[i]->setObjectName(QString("rbSize%1").arg(i));
    sl->addWidget(rbSize[i], i, 0);
  }
  edMin = new QLineEdit;
  edMin->setObjectName("edMin");
  edMax = new QLineEdit;
  edMax->setObjectName("edMax");
  lblSizeAnd = new QLabel(Tr("and"));
  // These positions are provisional: ShowSizeEdits removes both edits and the label and re-adds
  // them for the current size mode.
  sl->addWidget(edMin, 2, 1);
  sl->addWidget(edMax, 1, 1);
  sl->addWidget(lblSizeAnd, 3, 1);
  grid->addWidget(gbSize, 1, 1);

  gbAttributes = new QGroupBox(Tr("Attributes"));
  gbAttributes->setObjectName("gbAttributes");
  auto* al = new QGridLayout(gbAttributes);
  al->addWidget(new QLabel(Tr("Only")), 0, 1);
  al->addWidget(new QLabel(Tr("Not")), 0, 2);
  const char* attrs[] = {"Archive", "Read only", "Hidden", "System"};
  // Each attribute row has an Only and a Not box; SetAttrMode keeps at most one of the two
  // checked.
  for (int i = 0; i < 4; ++i) {
    al->addWidget(new QLabel(Tr(attrs[i])), i + 1, 0);
    cbAttrOnly[i] = new QCheckBox;
    cbAttrOnly[i]->setObjectName(QString("cbAttrOnly%1").arg(i));
    cbAttrNot[i] = new QCheckBox;
    cbAttrNot[i]->setObjectName(QString("cbAttrNot%1").arg(i));
    al->addWidget(cbAttrOnly[i], i + 1, 1);
    al->addWidget(cbAttrNot[i], i + 1, 2);
  }
  grid->addWidget(gbAttributes, 2, 1);

  auto* bottom = new QHBoxLayout;
  lblFilesTotal = new QLabel;
  lblFilesTotal->setObjectName("lblFilesTotal");
  btnFilesUpdate = new QPushButton(Tr("Update view"));
  btnFilesUpdate->setObjectName("btnFilesUpdate");
  PreviewBtn = new QToolButton;
  PreviewBtn->setObjectName("PreviewBtn");
  PreviewBtn->setText(Tr("Preview"));
  PreviewBtn->setToolTip(Tr("Show selected files"));
  PreviewBtn->setPopupMode(QToolButton::MenuButtonPopup);
  auto* preview_menu = new QMenu(PreviewBtn);
  QAction* all = preview_menu->addAction(Tr("Show all selected files ..."));
  all->setObjectName("pmiPreview");
  QAction* left_out = preview_menu->addAction(Tr("Show all excluded files ..."));
  left_out->setObjectName("pmiExludePreview");
  preview_menu->addSeparator();
  pmiBackupPreview = preview_menu->addAction(Tr("Show all files to be backed up ..."));
  pmiBackupPreview->setObjectName("pmiBackupPreview");
  pmiNoBackupPreview = preview_menu->addAction(Tr("Show all files not to be backed up ..."));
  pmiNoBackupPreview->setObjectName("pmiNoBackupPreview");
  PreviewBtn->setMenu(preview_menu);
  // The first two entries preview the filter selection (all / excluded), the last two what the
  // backup would copy or skip; clicking the button itself runs the first.
  connect(all, &QAction::triggered, this, [this] { ShowSelectionPreview(false); });
  connect(left_out, &QAction::triggered, this, [this] { ShowSelectionPreview(true); });
  connect(pmiBackupPreview, &QAction::triggered, this, [this] { ShowBackupPreview(false); });
  connect(pmiNoBackupPreview, &QAction::triggered, this, [this] { ShowBackupPreview(true); });
  bottom->addWidget(PreviewBtn);
  bottom->addStretch(1);
  bottom->addWidget(lblFilesTotal);
  bottom->addWidget(btnFilesUpdate);
  grid->addLayout(bottom, 3, 0, 1, 2);
  grid->setRowStretch(2, 1);
  return tsFiles;
}

void TBackupFormView::ConnectFilesPage() {
  connect(FilterBtn, &QPushButton::clicked, this, [this] {
    TExtensionList* e = CurrentEntry();
    if (!e) return;
    // A files-only entry lists the single files of its folder.
    if (e->SubDirMode == sdmFiles) {
      // The source path may need resolving; an empty result falls back to the raw SPath. Both
      // dialogs edit the entry's filter in place, and a cancel returns before the view is
      // refreshed.
      std::string rel, drive, resolved;
      form_.ResolveSourceDir(e->SPath, e->VName, rel, drive, resolved, false);
      if (!SelectFilesAt(ControlBottomLeft(*FilterBtn), resolved.empty() ? e->SPath : resolved,
                         *e->FFilter, this))
        return;
    } else if (!ShowFilterDialog(Tr("Filter for filenames"), Tr("Backup files"), true, true,
                                 *e->FFilter)) {
      return;
    }
    ShowFileFilters();
    AfterSelectionChange();
  });
  connect(CopyBtn, &QPushButton::clicked, this, [this] {
    // Entry 0 has no previous entry to copy from; ShowFileFilters also disables the button there.
    if (current_ < 1) return;
    form_.Dir(current_).FFilter->Assign(*form_.Dir(current_ - 1).FFilter);
    ShowFileFilters();
    AfterSelectionChange();
  });
  connect(btnCopyTime, &QPushButton::clicked, this, &TBackupFormView::CopyFiltersFromPrevious);
  // Index changes made while ShowFileFilters fills the combo must not write back into the entry.
  connect(cbTimeSlot, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) SetTimeMode(i);
  });
  connect(btnApplyTime, &QPushButton::clicked, this, &TBackupFormView::ApplyTimeSlot);
  for (int i = 0; i < 3; ++i)
    connect(rbTimeRef[i], &QRadioButton::toggled, this, [this, i](bool on) {
      TExtensionList* e = CurrentEntry();
      if (!on || filling_ || !e) return;
      e->TmPeriod.TmRef = static_cast<TTimeRef>(i);
      AfterSelectionChange();
    });
  connect(FromDate, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
    TExtensionList* e = CurrentEntry();
    if (filling_ || !e) return;
    // In "Today from" mode the edit shows a time of day, which is stored at once. For dates only
    // the To date is pushed forward so the span never inverts, and the dates reach the entry only
    // through ApplyTimeSlot.
    if (e->TmPeriod.Mode == tmToday) {
      e->TmPeriod.DayTime = TimeOf(t.time());
      AfterSelectionChange();
    } else if (ToDate->date() < t.date()) {
      // The guard stops ToDate's own handler from reacting to this change.
      TFillGuard fill(*this);
      ToDate->setDate(t.date());
    }
  });
  connect(ToDate, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
    if (filling_) return;
    // Mirror of the check above: a To date before From pulls From back to it.
    if (FromDate->date() > t.date()) {
      TFillGuard fill(*this);
      FromDate->setDate(t.date());
    }
  });
  for (int i = 0; i < 4; ++i)
    connect(rbSize[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !filling_) SetSizeMode(i);
    });
  connect(edMin, &QLineEdit::editingFinished, this, [this] {
    // Bit 1 reads the minimum edit, bit 2 the maximum; the selection is refreshed only when the
    // value was read without error.
    if (!filling_ && ReadSizeEdits(1) == 0) AfterSelectionChange();
  });
  connect(edMax, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && ReadSizeEdits(2) == 0) AfterSelectionChange();
  });
  for (int i = 0; i < 4; ++i) {
    connect(cbAttrOnly[i], &QCheckBox::toggled, this,
            [this, i](bool on) { SetAttrMode(i, true, on); });
    connect(cbAttrNot[i], &QCheckBox::toggled, this,
            [this, i](bool on) { SetAttrMode(i, false, on); });
  }
  connect(PreviewBtn, &QToolButton::clicked, this, [this] { ShowSelectionPreview(false); });
  connect(btnFilesUpdate, &QPushButton::clicked, this, [this] { RefreshSelectedDir(true); });
}

void TBackupFormView::ShowFileFilters() {
  // The guard makes every handler that checks filling_ ignore the signals raised while controls
  // are set. The edit status read here is put back at the end, so showing an entry leaves it as it
  // was.
  TFillGuard fill(*this);
  const TEditStatus status = form_.EditStatus;
  TExtensionList* e = CurrentEntry();
  tsFiles->setEnabled(e != nullptr);
  if (!e) {
    paFilterMask->clear();
    lbRegular->hide();
    return;
  }
  FilterBtn->setText(e->SubDirMode == sdmFiles ? Tr("Files") : Tr("Settings"));
  // Copying needs a previous entry, and a files-only entry gets neither the filter copy nor the
  // time copy.
  const bool copy = current_ > 0 && e->SubDirMode != sdmFiles;
  CopyBtn->setEnabled(copy);
  btnCopyTime->setEnabled(copy);
  const TTextFilter& f = *e->FFilter;
  lbRegular->setVisible(f.Mode() != fmOff && f.Regular());
  QString mask = Tr("All files");
  if (f.Mode() == fmInclude) mask = Q(Format(_("only %s"), {f.Filter()}));
  else if (f.Mode() == fmExclude) mask = Q(Format(_("all except %s"), {f.Filter()}));
  paFilterMask->setText(mask);
  // The filter's '|' separators become line breaks in the tooltip.
  paFilterMask->setToolTip(Q(f.Filter()).replace('|', '\n'));
  const TTimePeriod& p = e->TmPeriod;
  FromDate->setDateTime(ToQDateTime(p.Dat1, p.DayTime));
  ToDate->setDate(ToQDateTime(p.Dat2, 0).date());
  // The spin box starts at 1, so a stored 0 or negative day count shows as 1.
  reDays->setValue(std::max(1, p.Days));
  // Modes past tmUpdate show as "All". The clamps below keep out-of-range TmRef or size modes from
  // indexing past the button arrays.
  cbTimeSlot->setCurrentIndex(p.Mode <= tmUpdate ? p.Mode : 0);
  rbTimeRef[std::min<int>(p.TmRef, 2)]->setChecked(true);
  edMin->setText(Q(FormatSizeText(e->SizeLimits.MinSize)));
  edMax->setText(Q(FormatSizeText(e->SizeLimits.MaxSize)));
  rbSize[std::min<int>(e->SizeLimits.Mode, 3)]->setChecked(true);
  ShowTimeSlot();
  ShowSizeEdits();
  const TAttrMode modes[] = {e->Attributes.Archive, e->Attributes.ReadOnly, e->Attributes.Hidden,
                             e->Attributes.System};
  for (int i = 0; i < 4; ++i) {
    cbAttrOnly[i]->setChecked(modes[i] == amInclude);
    cbAttrNot[i]->setChecked(modes[i] == amExclude);
  }
  form_.SetEditStatus(status);
}

void TBackupFormView::ShowTimeSlot() {
  const TExtensionList* e = CurrentEntry();
  const int mode = e ? e->TmPeriod.Mode : tmAll;
  // Everything mode-specific is hidden first, then only the controls the mode uses are shown.
  for (QWidget* w : std::initializer_list<QWidget*>{btnApplyTime, reDays, lblFrom, lblTo, FromDate,
                                                   ToDate, lblLastBackup})
    w->hide();
  rgTimeSelect->setVisible(mode != tmAll);
  // Reset on each call because "Today from" reuses FromDate as a time edit with an HH:mm format.
  FromDate->setDisplayFormat("yyyy-MM-dd");
  switch (mode) {
    case tmNewer: FromDate->show(); break;
    case tmOlder: ToDate->show(); break;
    case tmSpan:
      lblFrom->show();
      FromDate->show();
      lblTo->show();
      ToDate->show();
      break;
    case tmToday:
      FromDate->setDisplayFormat("HH:mm");
      FromDate->show();
      break;
    case tmLastDays:
    case tmPrevDays: reDays->show(); break;
    case tmUpdate:
      lblLastBackup->setText(Q(DateTimeToShortText(form_.Task.LastBackupTime)));
      lblLastBackup->show();
      break;
    default: break;
  }
  // "All" and "Since last backup" take no values, so they have nothing to apply.
  btnApplyTime->setVisible(mode != tmAll && mode != tmUpdate);
}

void TBackupFormView::SetTimeMode(int mode) {
  TExtensionList* e = CurrentEntry();
  // Index -1 (no item) and re-selecting the current mode change nothing.
  if (!e || mode < 0 || mode == e->TmPeriod.Mode) return;
  e->TmPeriod.Mode = static_cast<TTimeMode>(mode);
  // The new mode takes the values currently in the controls at once.
  ApplyTimeSlot();
}

void TBackupFormView::ApplyTimeSlot() {
  TExtensionList* e = CurrentEntry();
  if (!e) return;
  TTimePeriod& p = e->TmPeriod;
  // Reads every control into the period whatever the mode, so values for other modes are kept as
  // last shown. For example, switching from Time period to Not older than also stores both dates.
  for (int i = 0; i < 3; ++i)
    if (rbTimeRef[i]->isChecked()) p.TmRef = static_cast<TTimeRef>(i);
  p.Dat1 = DaysOf(FromDate->date());
  p.Dat2 = DaysOf(ToDate->date());
  p.DayTime = TimeOf(FromDate->time());
  p.Days = reDays->value();
  ShowTimeSlot();
  AfterSelectionChange();
}

void TBackupFormView::CopyFiltersFromPrevious() {
  if (current_ < 1) return;
  // Copies only the time period; the name filter has its own copy button.
  form_.Dir(current_).TmPeriod = form_.Dir(current_ - 1).TmPeriod;
  ShowFileFilters();
  AfterSelectionChange();
}

void TBackupFormView::ShowSizeEdits() {
  const TExtensionList* e = CurrentEntry();
  const int mode = e ? e->SizeLimits.Mode : szAll;
  lblSizeAnd->setVisible(mode == szBetween);
  edMax->setVisible(mode == szSmaller || mode == szBetween);
  edMin->setVisible(mode == szLarger || mode == szBetween);
  // "Between" shows both edits in its own row.
  auto* grid = static_cast<QGridLayout*>(gbSize->layout());
  grid->removeWidget(edMin);
  grid->removeWidget(edMax);
  grid->removeWidget(lblSizeAnd);
  // Smaller than (row 1) shows only the maximum and Larger than (row 2) only the minimum. Between
  // puts minimum, "and" and maximum side by side in row 3.
  if (mode == szBetween) {
    grid->addWidget(edMin, 3, 1);
    grid->addWidget(lblSizeAnd, 3, 2);
    grid->addWidget(edMax, 3, 3);
  } else {
    grid->addWidget(edMax, 1, 1);
    grid->addWidget(edMin, 2, 1);
    grid->addWidget(lblSizeAnd, 3, 2);
  }
}

// Returns 0 when nothing failed, else the failing edit's code (1 minimum, 2 maximum). When both
// bits are set and both edits apply, only the maximum is read, since its read returns.
int TBackupFormView::ReadSizeEdits(int flags) {
  TExtensionList* e = CurrentEntry();
  if (!e) return 0;
  const int mode = e->SizeLimits.Mode;
  auto read = [this](QLineEdit* edit, int64_t& value, int code) {
    int64_t v = 0;
    // On bad text the stored limit keeps its old value, an error is shown and focus goes to the
    // edit if it is visible.
    if (!ReadSize(edit->text(), v)) {
      form_.Prompts().ShowError(_("Invalid size value!"));
      if (edit->isVisible()) edit->setFocus();
      return code;
    }
    value = v;
    // Rewrites the accepted value in the standard size format under the guard, so the change is
    // not taken as user input.
    TFillGuard fill(*this);
    edit->setText(Q(FormatSizeText(v)));
    return 0;
  };
  if ((flags & 2) && (mode == szSmaller || mode == szBetween))
    return read(edMax, e->SizeLimits.MaxSize, 2);
  if ((flags & 1) && (mode == szLarger || mode == szBetween))
    return read(edMin, e->SizeLimits.MinSize, 1);
  return 0;
}

void TBackupFormView::SetSizeMode(int mode) {
  TExtensionList* e = CurrentEntry();
  if (!e) return;
  // Taken before the mode is stored, so a repeated click on the current button can be told apart.
  const bool changed = e->SizeLimits.Mode != mode;
  e->SizeLimits.Mode = static_cast<TSizeMode>(mode);
  int r = 0;
  switch (mode) {
    case szSmaller: r = ReadSizeEdits(2); break;
    case szLarger: r = ReadSizeEdits(1); break;
    // Both reads run, and r gets the bit of each failed edit: a bad maximum and a bad minimum give
    // 3.
    case szBetween: r = ReadSizeEdits(2) | ReadSizeEdits(1); break;
    default: break;
  }
  ShowSizeEdits();
  if (mode == szBetween && r != 0) {
    Changed();  // the mode is stored; the view waits for a valid size
    return;
  }
  // An unchanged mode with an invalid value triggers no refresh. For example, re-clicking Smaller
  // than with bad text in the maximum gives r = 2 and changed false.
  if (changed || r == 0) AfterSelectionChange();
}

void TBackupFormView::SetAttrMode(int attribute, bool only, bool checked) {
  TExtensionList* e = CurrentEntry();
  if (filling_ || !e) return;
  {
    TFillGuard fill(*this);
    // Checking one box of a pair clears the other; the guard stops that second box's handler from
    // running SetAttrMode again.
    if (checked) (only ? cbAttrNot : cbAttrOnly)[attribute]->setChecked(false);
  }
  TAttrMode* fields[] = {&e->Attributes.Archive, &e->Attributes.ReadOnly, &e->Attributes.Hidden,
                         &e->Attributes.System};
  // Only wins over Not, though the step above leaves at most one checked; both unchecked means the
  // attribute is ignored.
  const TAttrMode now = cbAttrOnly[attribute]->isChecked() ? amInclude
                        : cbAttrNot[attribute]->isChecked() ? amExclude
                                                            : amIgnore;
  if (*fields[attribute] == now) return;
  *fields[attribute] = now;
  AfterSelectionChange();
}

}  // namespace sv
