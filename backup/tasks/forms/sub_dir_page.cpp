// The "Subdirectories" page: the folder tree below the current source
// folder with its tags, the two modes of the tags, and the folder filters.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backup/tasks/dir_masks.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/file_utils.h"
#include "foundation/long_path_files.h"
#include "ui/select_from_list_dialog.h"

namespace sv {

using namespace view;

namespace {

// Builds and drives the Subdirectories page: a QTreeWidget mirroring the TSubDirNode tree held by
// dir_tree_ for the current entry, the include/exclude radio buttons and the task-wide list of
// folder filter patterns. Each tree item stores the address of its node under Qt::UserRole, which
// NodeOf reads back, so items are valid only while dir_tree_ keeps those nodes;
// ShowSubDirSelection clears and rebuilds both together. Nodes load lazily: an unloaded node shows
// an empty placeholder child, and expanding it asks dir_tree_ for its children. Programmatic fills
// run under TFillGuard so the handlers that check filling_ ignore them. A user tick goes through
// ToggleDirItem, which rescans the entry unless no_auto_update_ is set.
TSubDirNode* NodeOf(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<TSubDirNode*>(item->data(0, Qt::UserRole).value<quintptr>())
              : nullptr;
}

}  // namespace

QWidget* TBackupFormView::BuildSubDirPage() {
  tsSubDir = new QWidget;
  tsSubDir->setObjectName("tsSubDir");
  auto* h = new QHBoxLayout(tsSubDir);
  auto* left = new QVBoxLayout;
  DirTreeView = new QTreeWidget;
  DirTreeView->setObjectName("DirTreeView");
  DirTreeView->setHeaderHidden(true);
  DirTreeView->setToolTip(Tr("Select subdirectories"));
  left->addWidget(DirTreeView, 1);
  auto* modes = new QHBoxLayout;
  rbExcludeDirs = new QRadioButton(Tr("All except tagged"));
  rbExcludeDirs->setObjectName("rbExcludeDirs");
  rbIncludeDirs = new QRadioButton(Tr("Tagged only"));
  rbIncludeDirs->setObjectName("rbIncludeDirs");
  modes->addWidget(rbExcludeDirs);
  modes->addSpacing(10);
  modes->addWidget(rbIncludeDirs);
  modes->addStretch(1);
  lblDirTotal = new QLabel;
  lblDirTotal->setObjectName("lblDirTotal");
  modes->addWidget(lblDirTotal);
  btnUpdate = new QPushButton(Tr("Update view"));
  btnUpdate->setObjectName("btnUpdate");
  btnUpdate->setToolTip(Tr("Update view"));
  modes->addWidget(btnUpdate);
  left->addLayout(modes);
  // The stretch factors split the width 3:2 between the tree column and the filter group.
  h->addLayout(left, 3);
  gbDirFilter = new QGroupBox(Tr("Directory filters"));
  gbDirFilter->setObjectName("gbDirFilter");
  auto* g = new QVBoxLayout(gbDirFilter);
  DirFilterList = new QListWidget;
  DirFilterList->setObjectName("DirFilterList");
  // Several patterns can be selected at once; ApplyDirFilters reads this selection, and an empty
  // one stands for all patterns.
  DirFilterList->setSelectionMode(QAbstractItemView::MultiSelection);
  DirFilterList->setToolTip(Tr("Predefined filters for subdirectories"));
  g->addWidget(DirFilterList, 1);
  auto* b = new QHBoxLayout;
  EditDirFilterBtn = new QPushButton(Tr("Edit"));
  EditDirFilterBtn->setObjectName("EditDirFilterBtn");
  EditDirFilterBtn->setToolTip(Tr("Edit directory filter"));
  ApplyDirFilterBtn = new QPushButton(Tr("Apply"));
  ApplyDirFilterBtn->setObjectName("ApplyDirFilterBtn");
  ApplyDirFilterBtn->setToolTip(Tr("Apply selected filters to subdirectories"));
  RemDirFilterBtn = new QPushButton(Tr("Remove"));
  RemDirFilterBtn->setObjectName("RemDirFilterBtn");
  RemDirFilterBtn->setToolTip(Tr("Remove selected filters"));
  for (QPushButton* p : {EditDirFilterBtn, ApplyDirFilterBtn, RemDirFilterBtn}) b->addWidget(p);
  g->addLayout(b);
  h->addWidget(gbDirFilter, 2);
  return tsSubDir;
}

void TBackupFormView::ConnectSubDirPage() {
  connect(DirTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    TSubDirNode* node = NodeOf(item);
    if (!node || filling_) return;
    // Only a node that is not yet loaded is expanded. Its placeholder child is replaced by real
    // items, while a loaded node keeps the items it already has.
    if (!node->Loaded) {
      // The children must be loaded before the items are made, because FillDirTreeItems reads
      // node->Children.
      dir_tree_.Expand(*node);
      // Without the guard, the check states set on the new items would fire itemChanged and be
      // taken as user toggles.
      TFillGuard fill(*this);
      qDeleteAll(item->takeChildren());
      for (auto& c : node->Children) {
        auto* ci = new QTreeWidgetItem(item);
        FillDirTreeItems(ci, *c);
      }
    }
  });
  connect(DirTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (filling_) return;
    ToggleDirItem(item);
  });
  connect(btnUpdate, &QPushButton::clicked, this, [this] {
    RefreshSelectedDir(true);
    UpdateDirAvailability();
  });
  auto mode = [this](bool include) {
    TExtensionList* e = CurrentEntry();
    // The mode can change only for an entry in sdmNormal mode, and setting it to the mode it
    // already has does nothing.
    if (filling_ || !e || e->SubDirMode != sdmNormal || e->IncludeDirs == include) return;
    e->IncludeDirs = include;
    ShowSubDirSelection();
    FillDirItem(current_);
    Changed();
    ShowDirEntry(current_, true);
  };
  // Toggling one radio button also emits toggled(false) from the other, so only the button turned
  // on acts.
  connect(rbIncludeDirs, &QRadioButton::toggled, this, [mode](bool on) {
    if (on) mode(true);
  });
  connect(rbExcludeDirs, &QRadioButton::toggled, this, [mode](bool on) {
    if (on) mode(false);
  });
  connect(EditDirFilterBtn, &QPushButton::clicked, this, &TBackupFormView::EditDirFilters);
  connect(DirFilterList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, Tr("Directory filters"), Tr("Text pattern:"),
                                               QLineEdit::Normal, item->text(), &ok);
    if (!ok || text.isEmpty()) return;
    // The list row is the index into MaskExprs, because ShowSubDirSelection fills the list in that
    // order.
    const int row = DirFilterList->row(item);
    form_.Task.MaskExprs.at(row) = S(text);
    item->setText(text);
    Changed();
  });
  connect(ApplyDirFilterBtn, &QPushButton::clicked, this, [this] { ApplyDirFilters(false); });
  connect(RemDirFilterBtn, &QPushButton::clicked, this, [this] { ApplyDirFilters(true); });
}

void TBackupFormView::FillDirTreeItems(QTreeWidgetItem* item, const TSubDirNode& node) {
  item->setText(0, Q(node.Name));
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  // A locked node gets no checkbox, so the user cannot tick it.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!node.Locked) flags |= Qt::ItemIsUserCheckable;
  item->setFlags(flags);
  const int base = node.Base();
  // Base() decides the box: an odd value is Checked, another nonzero value is PartiallyChecked,
  // and 0 is Unchecked. For example, 1 and 3 are Checked, 2 is partial.
  item->setCheckState(0, (base & 1) ? Qt::Checked : base ? Qt::PartiallyChecked : Qt::Unchecked);
  const std::string word = SubDirStateText(node.State);
  item->setToolTip(0, Q(node.Directory + (word.empty() ? std::string() : " - " + word)));
  QFont f = item->font(0);
  f.setItalic(node.IsLink);
  f.setStrikeOut(base == 1);  // left out of the backup
  item->setFont(0, f);
  if (node.Loaded) {
    // Children that exist but were not made yet (a rebuilt node).
    if (item->childCount() != static_cast<int>(node.Children.size())) {
      // A count mismatch rebuilds the children from scratch; a matching count updates the existing
      // items in place by index, which keeps their expansion state.
      qDeleteAll(item->takeChildren());
      for (auto& c : node.Children) FillDirTreeItems(new QTreeWidgetItem(item), *c);
    } else {
      for (int i = 0; i < item->childCount(); ++i)
        FillDirTreeItems(item->child(i), *node.Children[i]);
    }
  } else if (item->childCount() == 0 && !node.Locked) {
    new QTreeWidgetItem(item);  // a placeholder so that the node can be opened
  }
}

void TBackupFormView::RefreshDirTreeStates() {
  TFillGuard fill(*this);
  // Only the existing items are refreshed, not the whole tree, so expansion and scrolling stay
  // where they were.
  if (QTreeWidgetItem* root = DirTreeView->topLevelItem(0))
    if (dir_tree_.Root()) FillDirTreeItems(root, *dir_tree_.Root());
}

void TBackupFormView::ShowSubDirSelection() {
  TFillGuard fill(*this);
  DirTreeView->clear();
  DirFilterList->clear();
  for (const std::string& m : form_.Task.MaskExprs) DirFilterList->addItem(Q(m));
  TExtensionList* e = CurrentEntry();
  // The include/exclude choice is shown only for entries in sdmNormal mode.
  rbIncludeDirs->setVisible(e && e->SubDirMode == sdmNormal);
  rbExcludeDirs->setVisible(e && e->SubDirMode == sdmNormal);
  if (!e) {
    dir_tree_.Clear();
    return;
  }
  // Filters no longer offered are dropped from the entry.
  std::vector<std::string> kept;
  for (const std::string& m : e->DirMask) {
    auto& all = form_.Task.MaskExprs;
    const auto it = std::find(all.begin(), all.end(), m);
    if (it == all.end()) continue;
    kept.push_back(m);
    // The filter row equals the pattern's position in MaskExprs; for a duplicate pattern, find
    // selects its first row.
    DirFilterList->item(static_cast<int>(it - all.begin()))->setSelected(true);
  }
  e->DirMask = kept;
  // "Tagged only" is disabled for a folder that has no subdirectories.
  rbIncludeDirs->setEnabled(!HasNoSubDirs(e->SPath));
  rbIncludeDirs->setChecked(e->IncludeDirs);
  rbExcludeDirs->setChecked(!e->IncludeDirs);
  // For a missing folder, the filters and mode buttons are still shown but the tree stays empty.
  if (!e->IsAvailable || !XlDirectoryExists(e->SPath)) {
    dir_tree_.Clear();
    return;
  }
  ApplyDirMasks(*e, true);
  // The fourth argument is true for every mode except sdmNormal.
  dir_tree_.Build(e->SPath, &e->SubDirList, e->SubDirMode != sdmNormal, e->IncludeDirs,
                  form_.Task.UseJunctions);
  auto* root = new QTreeWidgetItem(DirTreeView);
  FillDirTreeItems(root, *dir_tree_.Root());
  root->setExpanded(true);
}

void TBackupFormView::ToggleDirItem(QTreeWidgetItem* item) {
  TSubDirNode* node = NodeOf(item);
  TExtensionList* e = CurrentEntry();
  if (!node || !e) return;
  // When Toggle reports no change, only the states are redrawn, which puts back the check state Qt
  // had already flipped.
  if (dir_tree_.Toggle(*node)) {
    ForgetFilterTags(*e);
    ex_dir_changed_ = true;
    RefreshDirTreeStates();
    {
      TFillGuard fill(*this);
      DirFilterList->clearSelection();
    }
    // FillDirItem runs before the scan to show the new tags, and again after it to show the
    // scanned results.
    FillDirItem(current_);
    Changed();
    if (!no_auto_update_) {
      ScanEntry(*e);
      UpdateSummary();
      FillDirItem(current_);
    } else {
      // With automatic updates off, the rescan is deferred by marking the entry for an update.
      e->DoUpdate = true;
    }
  } else {
    RefreshDirTreeStates();
  }
  DirTreeView->setCurrentItem(item);
  DirTreeView->scrollToItem(item);
}

void TBackupFormView::EditDirFilters() {
  QStringList list;
  for (const std::string& m : form_.Task.MaskExprs) list << Q(m);
  QString chosen = DirFilterList->currentItem() ? DirFilterList->currentItem()->text() : QString();
  // SelectFromList edits list in place; when it returns false, MaskExprs is left as it was.
  if (!SelectFromList(EditDirFilterBtn->mapToGlobal(QPoint(0, 0)), Tr("Patterns for directory selection"),
                      Tr("Text pattern:"), chosen, list, QString(), tcNone, 1,
                      soEdit | soOrder | soDelAll | soNoConfirm, QString()))
    return;
  // The whole pattern list is replaced. The rebuild that follows drops every deleted pattern from
  // the current entry's DirMask.
  form_.Task.MaskExprs.clear();
  for (const QString& s : list) form_.Task.MaskExprs.push_back(S(s));
  ShowSubDirSelection();
  // The pattern that was current before editing is selected again if its exact text survived.
  const auto found = DirFilterList->findItems(chosen, Qt::MatchExactly);
  if (!found.isEmpty()) found.front()->setSelected(true);
  Changed();
}

void TBackupFormView::ApplyDirFilters(bool remove) {
  TExtensionList* e = CurrentEntry();
  if (!e) return;
  ApplyDirMasks(*e, false);
  std::vector<std::string> chosen;
  for (int i = 0; i < DirFilterList->count(); ++i)
    if (DirFilterList->item(i)->isSelected()) chosen.push_back(S(DirFilterList->item(i)->text()));
  // With nothing selected, every pattern of the task counts as chosen.
  if (chosen.empty()) chosen = form_.Task.MaskExprs;
  // Example: with DirMask {a, b} and chosen {b, c}, removing leaves {a}, while applying replaces
  // DirMask with {b, c}.
  if (remove) {
    std::vector<std::string> rest;
    for (const std::string& m : e->DirMask)
      if (std::find(chosen.begin(), chosen.end(), m) == chosen.end()) rest.push_back(m);
    e->DirMask = rest;
  } else {
    e->DirMask = chosen;
  }
  ShowSubDirSelection();
  FillDirItem(current_);
  Changed();
  ScanEntry(*e);
  UpdateSummary();
  FillDirItem(current_);
}

}  // namespace sv
