// THistoryMenu: shows a THistoryList in a menu and keeps the menu (and a
// second menu and a string list that mirror it) up to date as entries are
// added and removed. The entries are numbered "1 text" .. "F text", "10
// text", ... after the items the menu had of its own and a separator;
// clicking one reports its text (OnAutoItemClick) or its index
// (OnAutoItemClickIndex). With RadioMenu the entries are exclusive check
// items and the checked text survives a rebuild.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "ui/history_list.h"

class QAction;
class QActionGroup;
class QMenu;

namespace sv {

class THistoryMenu : public QObject {
  Q_OBJECT

 public:
  using TAutoItemClick = std::function<void(QMenu* menu, const QString& text)>;
  using TAutoItemClickIndex = std::function<void(QMenu* menu, int index)>;

  explicit THistoryMenu(QObject* parent = nullptr);
  ~THistoryMenu() override;

  THistoryList& List() { return FList; }
  const THistoryList& List() const { return FList; }

  // The operations of the list that rebuild the menus and the string list.
  void AddString(const QString& s);
  void RemString(const QString& s);
  // Removes the entries from the menus and the string list, then empties
  // the list (the menu is not rebuilt).
  void ClearAll();
  // Checks the entry's menu item; false when it is not in the list.
  bool SelectMenuItem(const QString& s);
  // Rebuilds the menus and refills the string list from the list.
  void Update();

  QMenu* Menu() const { return FMenu; }
  // Removes the entries from the old menu; the new one keeps its own items
  // and gets a separator and the entries after them.
  void SetMenu(QMenu* menu);
  // A copy of the entries (without the menu's own items).
  void SetMenu2(QMenu* menu);
  // The entries appended to `list` after the items it has now.
  void SetStrList(QStringList* list);
  bool ShowHotKeys() const { return FShowHotKeys; }
  void SetShowHotKeys(bool value);
  bool RadioMenu() const { return FRadioMenu; }
  void SetRadioMenu(bool value);

  TAutoItemClick OnAutoItemClick;
  TAutoItemClickIndex OnAutoItemClickIndex;

 private:
  void ClearMenu();
  void BuildMenu();
  void FillStrList();
  void ItemClicked(QAction* action);

  THistoryList FList;
  QPointer<QMenu> FMenu;
  QPointer<QMenu> FMenu2;
  QStringList* FStrList = nullptr;
  int ListSizeBefore = 0;
  int MenuSizeBefore = 0;
  // The separator and the entries in FMenu; the menu owns them and may go
  // first.
  QList<QPointer<QAction>> FItems;
  QActionGroup* FGroup;
  QString FCheckedItem;
  bool FShowHotKeys = true;
  bool FRadioMenu = false;
};

}  // namespace sv
