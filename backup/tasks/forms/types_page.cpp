// The "Types" page (the file types of the current folder split into those
// backed up and those left out) and the tools panel's named type lists with
// their ".but" files.
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/type_list_file.h"
#include "backup/tasks/type_list_view_rules.h"
#include "backup/tasks/type_moves.h"
#include "foundation/format.h"
#include "foundation/shared_texts.h"
#include "ui/filter_dialog.h"
#include "ui/text_input_dialogs.h"

namespace sv {

using namespace view;

namespace {

// The size column: a small gauge of the size (green up to 1 MiB, red above,
// filled in yellow by tenths) before the size text.
class TSizeGaugeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The style draws the cell's background and selection with the text blanked out, and the gauge
  // and size text are then painted over it. The gauge reads the byte count that FillTypeList
  // stores as UserRole, not the formatted text. Large picks the red fill over the green one, and
  // Level gives the number of tenths drawn in yellow.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    const TSizeGauge g = SizeGauge(index.data(Qt::UserRole).toLongLong());
    const QRect r = o.rect;
    const QRect bar(r.left() + 3, r.center().y() - 6, 6, 12);
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(g.Large ? QColor(220, 40, 40) : QColor(40, 170, 60));
    painter->drawRect(bar);
    if (g.Level > 0) {
      // The yellow fill grows from the bottom of the 12-pixel bar by whole tenths of 11 pixels,
      // using integer division. For example, Level 5 gives 11*5/10 = 5 pixels and Level 10 fills
      // all 11.
      const int h = (bar.height() - 1) * g.Level / 10;
      painter->fillRect(QRect(bar.left() + 1, bar.bottom() - h + 1, bar.width() - 1, h),
                        QColor(250, 220, 40));
    }
    painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                     : QPalette::Text));
    // The text starts 14 pixels in, past the gauge (3 + 6 plus a gap), and is right-aligned 3
    // pixels from the edge, in the selected or normal text colour.
    painter->drawText(r.adjusted(14, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
  }
};

// Builds one of the two type lists: three columns, multiple selection and the size gauge in column
// 2. The header does not use Qt's own sort toggle; it uses a sort state kept in the "sortState"
// property, so SortTypeView can apply the same order again after every refill. State 0 means
// column 0 in ascending order.
QTreeWidget* TypeView(const char* name, const QString& hint) {
  auto* v = new QTreeWidget;
  v->setObjectName(name);
  v->setToolTip(hint);
  v->setColumnCount(3);
  v->setHeaderLabels({Tr("Type"), Tr("Files"), Tr("Size")});
  v->setRootIsDecorated(false);
  v->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->setItemDelegateForColumn(2, new TSizeGaugeDelegate(v));
  v->header()->setSectionsClickable(true);
  v->header()->setSortIndicatorShown(true);
  v->setProperty("sortState", 0);
  // The list keeps its own order: a header click sorts by the rule of the
  // type lists (numbers start with the largest).
  QObject::connect(v->header(), &QHeaderView::sectionClicked, v, [v](int column) {
    // The new state keeps the column in its low four bits and TypeSortDescending as a flag, which
    // is how SortTypeView reads it back.
    const int state = NextTypeSortState(v->property("sortState").toInt(), column);
    v->setProperty("sortState", state);
    const Qt::SortOrder order =
        (state & TypeSortDescending) ? Qt::DescendingOrder : Qt::AscendingOrder;
    v->header()->setSortIndicator(column, order);
    v->sortItems(column, order);
  });
  return v;
}

// Sorts a list by its stored state.
void SortTypeView(QTreeWidget* v) {
  const int state = v->property("sortState").toInt();
  const Qt::SortOrder order =
      (state & TypeSortDescending) ? Qt::DescendingOrder : Qt::AscendingOrder;
  v->header()->setSortIndicator(state & 0x0F, order);
  v->sortItems(state & 0x0F, order);
}

// Items sort by their numbers, not by their texts.
class TTypeItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Column 0 compares type names without regard to case. The other columns compare the UserRole
  // numbers, so 9 files sort before 10 and sizes compare by bytes rather than by formatted text.
  // An item outside a tree falls back to comparing names.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (c == 0) return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    return data(c, Qt::UserRole).toLongLong() < other.data(c, Qt::UserRole).toLongLong();
  }
};

}  // namespace

// Builds two pages. The Types page is returned; the tools panel's page of named lists is kept only
// in tsFTypes, so the caller must place it. In the grid, row 0 holds the radio buttons, row 1 the
// include list (left) and exclude list (right) with the move buttons between them, row 2 the sums
// and row 3 the update button. Only columns 0 and 2 stretch, so the middle column stays as wide as
// its buttons.
QWidget* TBackupFormView::BuildTypesPage() {
  tsTypes = new QWidget;
  tsTypes->setObjectName("tsTypes");
  auto* grid = new QGridLayout(tsTypes);
  IncludeRB = new QRadioButton(Tr("Only these"));
  IncludeRB->setObjectName("IncludeRB");
  IncludeRB->setToolTip(Tr("Back up only file types shown in window on left"));
  ExcludeRB = new QRadioButton(Tr("All except"));
  ExcludeRB->setObjectName("ExcludeRB");
  ExcludeRB->setToolTip(Tr("Back up all except file types shown on right"));
  grid->addWidget(IncludeRB, 0, 0);
  grid->addWidget(ExcludeRB, 0, 2);
  lvInclude = TypeView("lvInclude", Tr("Back up only these file types"));
  lvExclude = TypeView("lvExclude", Tr("Never back up these file types"));
  grid->addWidget(lvInclude, 1, 0);
  grid->addWidget(lvExclude, 1, 2);
  auto* mid = new QVBoxLayout;
  auto button = [](const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(QString::fromUtf8(text));
    b->setToolTip(Tr(hint));
    return b;
  };
  // Each arrow points toward the list it moves types into: the left arrow moves types into the
  // include list on the left.
  AnBtn = button("AnBtn", "\u25C0", "Include selected file types");
  AusBtn = button("AusBtn", "\u25B6", "Exclude selected file types");
  AlleAnBtn = button("AlleAnBtn", "\u00AB", "Include all file types");
  AlleAusBtn = button("AlleAusBtn", "\u00BB", "Exclude all file types");
  mid->addStretch(1);
  for (QToolButton* b : {AnBtn, AusBtn, AlleAnBtn, AlleAusBtn}) mid->addWidget(b);
  ExtFilterBtn = new QPushButton(Tr("Filter"));
  ExtFilterBtn->setObjectName("ExtFilterBtn");
  ExtFilterBtn->setToolTip(Tr("Apply a filter for file type selection"));
  mid->addWidget(ExtFilterBtn);
  mid->addStretch(1);
  grid->addLayout(mid, 1, 1);
  IncludeSumme = new QLabel;
  IncludeSumme->setObjectName("IncludeSumme");
  ExcludeSumme = new QLabel;
  ExcludeSumme->setObjectName("ExcludeSumme");
  grid->addWidget(IncludeSumme, 2, 0);
  grid->addWidget(ExcludeSumme, 2, 2);
  btnTypesUpdate = new QPushButton(Tr("Update view"));
  btnTypesUpdate->setObjectName("btnTypesUpdate");
  grid->addWidget(btnTypesUpdate, 3, 2, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  // The tools panel's page of named lists.
  tsFTypes = new QWidget;
  tsFTypes->setObjectName("tsFTypes");
  auto* t = new QVBoxLayout(tsFTypes);
  t->addWidget(new QLabel(Tr("Preconfigured file type lists:")));
  FilterListe = new QComboBox;
  FilterListe->setObjectName("FilterListe");
  t->addWidget(FilterListe);
  FilterTyp = new QLabel;
  FilterTyp->setObjectName("FilterTyp");
  t->addWidget(FilterTyp);
  TypenListe = new QListWidget;
  TypenListe->setObjectName("TypenListe");
  // Stretch factor 1 gives the list of names all the spare height of the panel.
  t->addWidget(TypenListe, 1);
  auto* b = new QGridLayout;
  auto push = [](const char* name, const char* text) {
    auto* p = new QPushButton(Tr(text));
    p->setObjectName(name);
    return p;
  };
  NeuFilterBtn = push("NeuFilterBtn", "New");
  UpdateFilterBtn = push("UpdateFilterBtn", "Update");
  UseFilterBtn = push("UseFilterBtn", "Apply");
  DelFilterBtn = push("DelFilterBtn", "Remove");
  LoadFilterBtn = push("LoadFilterBtn", "Load");
  SaveFilterBtn = push("SaveFilterBtn", "Save");
  b->addWidget(NeuFilterBtn, 0, 0);
  b->addWidget(UpdateFilterBtn, 0, 1);
  b->addWidget(UseFilterBtn, 0, 2);
  b->addWidget(DelFilterBtn, 1, 0);
  b->addWidget(LoadFilterBtn, 1, 1);
  b->addWidget(SaveFilterBtn, 1, 2);
  t->addLayout(b);
  return tsTypes;
}

// Uses widgets created by BuildTypesPage, and also pcSelection, pcTools, tsDirs and tsFiles, so
// all of them must exist before this runs.
void TBackupFormView::ConnectTypesPage() {
  connect(AnBtn, &QToolButton::clicked, this, [this] { MoveSelectedTypes(true); });
  connect(AusBtn, &QToolButton::clicked, this, [this] { MoveSelectedTypes(false); });
  // A double-click moves the item to the other list. MoveSelectedTypes moves every selected item,
  // not only the one clicked.
  connect(lvExclude, &QTreeWidget::itemDoubleClicked, this, [this] { MoveSelectedTypes(true); });
  connect(lvInclude, &QTreeWidget::itemDoubleClicked, this, [this] { MoveSelectedTypes(false); });
  connect(AlleAnBtn, &QToolButton::clicked, this, [this] { MoveAllTypesTo(true); });
  connect(AlleAusBtn, &QToolButton::clicked, this, [this] { MoveAllTypesTo(false); });
  // ShowTypeLists sets the radio buttons inside a fill guard, so filling_ stops those programmatic
  // toggles from writing back into the entry. Choosing the mode the entry already has also does
  // nothing.
  auto mode = [this](TIncludeMode m) {
    TExtensionList* e = CurrentEntry();
    if (filling_ || !e || e->InclMode == m) return;
    e->InclMode = m;
    FillDirItem(current_);
    Changed();
  };
  // Both buttons fire toggled on every switch; only the button turning on sets the mode.
  connect(IncludeRB, &QRadioButton::toggled, this, [mode](bool on) {
    if (on) mode(buInclude);
  });
  connect(ExcludeRB, &QRadioButton::toggled, this, [mode](bool on) {
    if (on) mode(buExclude);
  });
  // The dialog edits the entry's extension filter in place. Only on OK is the task marked changed
  // and the folder entry shown again with an update. The folder item is redrawn either way.
  connect(ExtFilterBtn, &QPushButton::clicked, this, [this] {
    TExtensionList* e = CurrentEntry();
    if (!e) return;
    if (ShowFilterDialog(Tr("Filter for file extensions"), Tr("Backup files"), true, true,
                         *e->EFilter)) {
      Changed();
      ShowDirEntry(current_, true);
    }
    FillDirItem(current_);
  });
  connect(btnTypesUpdate, &QPushButton::clicked, this, [this] { RefreshSelectedDir(true); });
  // On entering the Types page, the entry is reloaded only when the folder changed since it was
  // last shown; the flag is cleared first. The tools panel shows the named type lists for the
  // Types page and the folder tools for every other page. The Files page also refreshes its file
  // filters.
  connect(pcSelection, &QTabWidget::currentChanged, this, [this] {
    if (pcSelection->currentWidget() == tsTypes) {
      if (ex_dir_changed_ && CurrentEntry()) {
        ex_dir_changed_ = false;
        ShowDirEntry(current_, true);
      }
      pcTools->setCurrentWidget(tsFTypes);
    } else {
      pcTools->setCurrentWidget(tsDirs);
      if (pcSelection->currentWidget() == tsFiles) ShowFileFilters();
    }
  });
  // ShowNamedTypeList refills this combo box inside a fill guard. The filling_ check keeps that
  // refill from calling it again.
  connect(FilterListe, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ShowNamedTypeList();
  });
  connect(NeuFilterBtn, &QPushButton::clicked, this, [this] {
    QString name;
    if (EnterText(NeuFilterBtn->mapToGlobal(QPoint(0, NeuFilterBtn->height())), windowTitle(),
                  Tr("Name of type list:"), name) &&
        !name.trimmed().isEmpty())
      NewTypeList(S(name.trimmed()));
  });
  // Overwrites the selected named list with the current folder's types. With nothing selected, it
  // asks for a new name instead.
  connect(UpdateFilterBtn, &QPushButton::clicked, this, [this] {
    const int i = FilterListe->currentIndex();
    if (i < 0) NeuFilterBtn->click();
    else NewTypeList(state_.TypeLists[i].Name);
  });
  connect(UseFilterBtn, &QPushButton::clicked, this, &TBackupFormView::ApplyTypeList);
  connect(DelFilterBtn, &QPushButton::clicked, this, &TBackupFormView::RemoveTypeList);
  connect(LoadFilterBtn, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, Tr("Load type list from file"), QString(),
                                                   Tr("Type lists") + " (*.but);;" + Tr("all") + " (*)");
    if (!f.isEmpty()) LoadTypeListFile(S(f));
  });
  // The dialog suggests the list's name with ".but". Any name not ending in lowercase ".but" gets
  // it appended, so "work" becomes "work.but".
  connect(SaveFilterBtn, &QPushButton::clicked, this, [this] {
    const int i = FilterListe->currentIndex();
    if (i < 0) return;
    QString f = QFileDialog::getSaveFileName(this, Tr("Save type list to file"),
                                             Q(state_.TypeLists[i].Name) + ".but",
                                             Tr("Type lists") + " (*.but);;" + Tr("all") + " (*)");
    if (f.isEmpty()) return;
    if (!f.endsWith(".but")) f += ".but";
    SaveTypeListFile(S(f));
  });
}

// Adds one TTypeItem per type. Column 0's UserRole holds the type's position in `types`;
// MoveSelectedTypes passes that position on, so the row order after sorting does not matter. The
// other columns hold numbers for sorting and for the gauge. The stored sort order is then applied
// again.
void TBackupFormView::FillTypeList(QTreeWidget* view, const TExtTypeList& types) {
  view->clear();
  for (int i = 0; i < types.Count(); ++i) {
    const TExtListData& d = types.Objects(i);
    auto* item = new TTypeItem(view);
    const std::string& name = types.Strings(i);
    item->setText(0, name == NoExtTypeName ? Tr("<none>") : Q(name));
    item->setData(0, Qt::UserRole, i);
    item->setText(1, QString::number(d.FileCount));
    item->setData(1, Qt::UserRole, static_cast<qlonglong>(d.FileCount));
    item->setText(2, Q(FormatSizeText(d.SizeCount)));
    item->setData(2, Qt::UserRole, static_cast<qlonglong>(d.SizeCount));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  SortTypeView(view);
  view->resizeColumnToContents(0);
}

// Runs under a fill guard so setting the radio buttons does not change the entry. With no current
// entry, only the two lists are cleared. When the entry's extension filter is active (mode not
// fmOff), the radio buttons, the move buttons and Apply are disabled. The radio buttons then show
// the filter's mode (fmInclude for "Only these", anything else for "All except") instead of
// InclMode.
void TBackupFormView::ShowTypeLists() {
  TFillGuard fill(*this);
  TExtensionList* e = CurrentEntry();
  if (!e) {
    lvInclude->clear();
    lvExclude->clear();
    return;
  }
  const bool filtered = e->EFilter && e->EFilter->Mode() != fmOff;
  for (QWidget* w : std::initializer_list<QWidget*>{IncludeRB, ExcludeRB, AnBtn, AusBtn, AlleAnBtn,
                                                   AlleAusBtn, UseFilterBtn})
    w->setEnabled(!filtered);
  if (filtered) {
    IncludeRB->setChecked(e->EFilter->Mode() == fmInclude);
    ExcludeRB->setChecked(e->EFilter->Mode() != fmInclude);
  } else {
    IncludeRB->setChecked(e->InclMode == buInclude);
    ExcludeRB->setChecked(e->InclMode == buExclude);
  }
  FillTypeList(lvInclude, e->Include);
  FillTypeList(lvExclude, e->Exclude);
}

// A disabled button also blocks the double-click path, so nothing moves while an extension filter
// is active. A negative result from MoveTypes leaves the view as it is. Otherwise the lists, the
// sums and the folder item are refreshed and the task is marked changed.
void TBackupFormView::MoveSelectedTypes(bool to_include) {
  TExtensionList* e = CurrentEntry();
  QToolButton* button = to_include ? AnBtn : AusBtn;
  if (!e || !button->isEnabled()) return;
  QTreeWidget* from = to_include ? lvExclude : lvInclude;
  std::vector<int> positions;
  for (QTreeWidgetItem* item : from->selectedItems())
    positions.push_back(item->data(0, Qt::UserRole).toInt());
  if (MoveTypes(*e, to_include, positions) < 0) return;
  ShowTypeLists();
  UpdateSummary();
  FillDirItem(current_);
  Changed();
}

void TBackupFormView::MoveAllTypesTo(bool to_include) {
  TExtensionList* e = CurrentEntry();
  if (!e || !(to_include ? AlleAnBtn : AlleAusBtn)->isEnabled()) return;
  MoveAllTypes(*e, to_include);
  ShowTypeLists();
  UpdateSummary();
  FillDirItem(current_);
  Changed();
}

// Rebuilds the combo box from state_.TypeLists and keeps the current index where possible. For
// example, index 3 with two lists left becomes 1, and an empty collection gives -1. The guard ends
// before the name list is filled. Remove and Save need a selection, and Apply also needs a current
// folder. Exclude-mode lists show their excluded names; all others show their included names.
void TBackupFormView::ShowNamedTypeList() {
  {
    TFillGuard fill(*this);
    const int keep = FilterListe->currentIndex();
    FilterListe->clear();
    for (const TNamedTypeList& t : state_.TypeLists) FilterListe->addItem(Q(t.Name));
    FilterListe->setCurrentIndex(keep < FilterListe->count() ? keep : FilterListe->count() - 1);
  }
  TypenListe->clear();
  const int i = FilterListe->currentIndex();
  DelFilterBtn->setEnabled(i >= 0);
  SaveFilterBtn->setEnabled(i >= 0);
  UseFilterBtn->setEnabled(i >= 0 && CurrentEntry());
  if (i < 0) {
    FilterTyp->clear();
    return;
  }
  const TExtensionList& l = *state_.TypeLists[i].List;
  const bool exclude = l.InclMode == buExclude;
  FilterTyp->setText(exclude ? Tr("all except these file types") : Tr("only these file types"));
  for (const std::string& n : (exclude ? l.Exclude : l.Include).Names()) TypenListe->addItem(Q(n));
}

// An unknown name appends a new list; a known name overwrites that list with the current folder's
// types. The item added to the combo box here does not last, because ShowNamedTypeList rebuilds
// the combo from state_ while keeping index i. For a known name, that rebuild also drops the
// duplicate entry.
bool TBackupFormView::NewTypeList(const std::string& name) {
  TExtensionList* e = CurrentEntry();
  if (!e || name.empty()) return false;
  int i = state_.IndexOfTypeList(name);
  if (i < 0) {
    state_.TypeLists.push_back({name, std::make_unique<TExtensionList>(form_.NewPeriod, sdmNormal)});
    i = static_cast<int>(state_.TypeLists.size()) - 1;
  }
  state_.TypeLists[i].List->CopyFilter(*e);
  state_.TypeLists[i].List->Reset();
  {
    TFillGuard fill(*this);
    FilterListe->addItem(Q(name));
    FilterListe->setCurrentIndex(i);
  }
  ShowNamedTypeList();
  return true;
}

// Copies the selected named list into the current folder's entry and flags the entry for update.
// The entry is reloaded automatically unless no_auto_update_ is set.
void TBackupFormView::ApplyTypeList() {
  TExtensionList* e = CurrentEntry();
  const int i = FilterListe->currentIndex();
  if (!e || i < 0) return;
  e->CopyFilter(*state_.TypeLists[i].List);
  e->Reset();
  e->DoUpdate = true;
  Changed();
  ShowDirEntry(current_, !no_auto_update_);
  FillDirItem(current_);
}

// Nothing happens unless the prompt is confirmed. With lists A, B, C: deleting B (i=1, count 2)
// selects A; deleting C (i=2) selects the new last item, B; deleting A selects nothing.
void TBackupFormView::RemoveTypeList() {
  const int i = FilterListe->currentIndex();
  if (i < 0) return;
  if (!form_.Prompts().Confirm(Format(_("Delete file type list:\r\n\"%s\"?"),
                                      {state_.TypeLists[i].Name})))
    return;
  state_.TypeLists.erase(state_.TypeLists.begin() + i);
  const int count = static_cast<int>(state_.TypeLists.size());
  {
    TFillGuard fill(*this);
    FilterListe->clear();
    for (const TNamedTypeList& t : state_.TypeLists) FilterListe->addItem(Q(t.Name));
    // The list before the deleted one; none after deleting the first.
    FilterListe->setCurrentIndex(i < count ? i - 1 : count - 1);
  }
  ShowNamedTypeList();
}

// A read error is shown and false is returned. The name stored in the file decides whether a list
// is added or an existing one overwritten. Overwriting needs confirmation; declining returns false
// and leaves the list untouched. The combo box is then handled as in NewTypeList.
bool TBackupFormView::LoadTypeListFile(const std::string& file_name) {
  TTypeListFile file;
  try {
    file = ReadTypeListFile(file_name);
  } catch (const std::exception& ex) {
    form_.Prompts().ShowError(ex.what());
    return false;
  }
  int i = state_.IndexOfTypeList(file.Name);
  if (i < 0) {
    state_.TypeLists.push_back({file.Name, MakeTypeList(file, form_.NewPeriod)});
    i = static_cast<int>(state_.TypeLists.size()) - 1;
  } else {
    if (!form_.Prompts().Confirm(_("Overwrite existing type list?"))) return false;
    OverwriteTypeList(file, *state_.TypeLists[i].List);
  }
  {
    TFillGuard fill(*this);
    FilterListe->addItem(Q(file.Name));
    FilterListe->setCurrentIndex(i);
  }
  ShowNamedTypeList();
  return true;
}

// Writes the selected list under its own name, whatever the file is called. A write error is shown
// and false is returned.
bool TBackupFormView::SaveTypeListFile(const std::string& file_name) {
  const int i = FilterListe->currentIndex();
  if (i < 0) return false;
  try {
    WriteTypeListFile(file_name, state_.TypeLists[i].Name, *state_.TypeLists[i].List);
  } catch (const std::exception& ex) {
    form_.Prompts().ShowError(ex.what());
    return false;
  }
  return true;
}

}  // namespace sv
