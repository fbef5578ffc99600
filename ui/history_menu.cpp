/*
 * Mirrors a THistoryList into a menu, an optional second menu and the tail of an outside
 * QStringList. Every change follows one order: ClearMenu records the checked entry's text in
 * FCheckedItem and deletes the entry actions, the list changes, BuildMenu adds a separator when
 * the menu had its own items plus one numbered action per entry, and FillStrList rewrites the
 * string list's tail. Clicks map back to entries through the caption number, not the action's
 * position.
 */
#include "ui/history_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace sv {

THistoryMenu::THistoryMenu(QObject* parent) : QObject(parent), FGroup(new QActionGroup(this)) {
  FGroup->setExclusive(true);
}

THistoryMenu::~THistoryMenu() { ClearMenu(); }

void THistoryMenu::AddString(const QString& s) {
  if (s.isEmpty()) return;
  // The checked entry is remembered by the menu as it is before the change.
  ClearMenu();
  FList.AddString(s.toStdString());
  BuildMenu();
  FillStrList();
}

void THistoryMenu::RemString(const QString& s) {
  ClearMenu();
  FList.RemString(s.toStdString());
  BuildMenu();
  FillStrList();
}

void THistoryMenu::ClearAll() {
  ClearMenu();
  if (FStrList) *FStrList = FStrList->mid(0, ListSizeBefore);
  FList.ClearAll();
}

bool THistoryMenu::SelectMenuItem(const QString& s) {
  const int i = FList.IndexOf(s.toStdString());
  if (i < 0) return false;
  // With the separator in FItems, entry i is action i + 1: three entries and a separator make four
  // actions.
  const int offset = FItems.size() > FList.Count() ? 1 : 0;  // the separator
  if (i + offset < FItems.size()) {
    QAction* a = FItems[i + offset];
    // The menu may have deleted the action, leaving the pointer null.
    if (!a) return true;
    a->setCheckable(true);
    a->setChecked(true);
    FCheckedItem = s;
  }
  return true;
}

void THistoryMenu::Update() {
  ClearMenu();
  BuildMenu();
  FillStrList();
}

void THistoryMenu::SetMenu(QMenu* menu) {
  ClearMenu();
  FMenu = menu;
  // The separator is only added when the menu had actions of its own.
  MenuSizeBefore = menu ? int(menu->actions().size()) : 0;
  BuildMenu();
}

void THistoryMenu::SetMenu2(QMenu* menu) {
  FMenu2 = menu;
  Update();
}

void THistoryMenu::SetStrList(QStringList* list) {
  // The old list gets back its own items before the new one is taken.
  if (FStrList) *FStrList = FStrList->mid(0, ListSizeBefore);
  FStrList = list;
  ListSizeBefore = list ? int(list->size()) : 0;
  FillStrList();
}

void THistoryMenu::SetShowHotKeys(bool value) {
  if (value == FShowHotKeys) return;
  FShowHotKeys = value;
  Update();
}

void THistoryMenu::SetRadioMenu(bool value) {
  if (value == FRadioMenu) return;
  FRadioMenu = value;
  Update();
}

void THistoryMenu::ClearMenu() {
  for (QAction* a : FItems)
    if (a && a->isChecked() && !a->isSeparator()) {
      // The checked text comes from the caption's number, so the separator's place does not
      // matter.
      const int i = THistoryList::MenuCaptionIndex(a->text().toStdString());
      if (i >= 0 && i < FList.Count()) FCheckedItem = QString::fromStdString(FList.Items()[i]);
    }
  for (QAction* a : FItems) {
    if (!a) continue;
    if (FMenu) FMenu->removeAction(a);
    delete a;
  }
  FItems.clear();
  // FMenu2 loses all its actions, not only the copies.
  if (FMenu2) FMenu2->clear();
}

void THistoryMenu::BuildMenu() {
  if (!FMenu) return;
  if (MenuSizeBefore > 0) FItems << FMenu->addSeparator();
  const std::vector<std::string> captions = FList.MenuCaptions(FShowHotKeys);
  for (size_t i = 0; i < captions.size(); ++i) {
    QAction* a = FMenu->addAction(QString::fromStdString(captions[i]));
    a->setCheckable(FRadioMenu);
    if (FRadioMenu) {
      a->setActionGroup(FGroup);
      a->setChecked(QString::fromStdString(FList.Items()[i]).compare(FCheckedItem,
                                                                     Qt::CaseInsensitive) == 0);
    }
    connect(a, &QAction::triggered, this, [this, a] { ItemClicked(a); });
    FItems << a;
  }
  // The copies are made only when FMenu is set, since BuildMenu returns early without it, and they
  // join no action group.
  if (FMenu2)
    for (QAction* a : FItems) {
      if (!a || a->isSeparator()) continue;
      QAction* copy = FMenu2->addAction(a->text());
      copy->setCheckable(a->isCheckable());
      copy->setChecked(a->isChecked());
      connect(copy, &QAction::triggered, this, [this, copy] { ItemClicked(copy); });
    }
}

void THistoryMenu::FillStrList() {
  if (!FStrList) return;
  *FStrList = FStrList->mid(0, ListSizeBefore);
  for (const std::string& s : FList.Items()) FStrList->append(QString::fromStdString(s));
}

void THistoryMenu::ItemClicked(QAction* action) {
  if (action->isCheckable()) action->setChecked(true);
  const int n = THistoryList::MenuCaptionIndex(action->text().toStdString());
  if (n < 0 || n >= FList.Count()) return;
  // The text callback wins; the index one runs only without it.
  if (OnAutoItemClick) OnAutoItemClick(FMenu, QString::fromStdString(FList.Items()[n]));
  else if (OnAutoItemClickIndex) OnAutoItemClickIndex(FMenu, n);
}

}  // namespace sv
