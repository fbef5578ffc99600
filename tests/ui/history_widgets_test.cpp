// The widgets around history lists: the combo box that records its text,
// the menu that mirrors a list, and owner-drawn menus.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "ui/history_combo.h"
#include "ui/history_menu.h"
#include "ui/input_text_dialog.h"
#include "ui/menu_utils.h"

namespace sv {
namespace {

// Collects the combo's item texts in list order, for comparing with expected lists.
QStringList ComboItems(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

// A new item goes first. Items past the limit of three drop from the end. A case-blind duplicate
// is replaced by the new spelling and moved to the front. An empty text adds nothing.
TEST(HistoryComboTest, KeepsTheMostRecentFirstWithinItsLimit) {
  THistoryCombo combo;
  combo.SetMaxItems(3);
  // With no items there is nothing to drop down.
  EXPECT_FALSE(combo.DropDown());
  const struct {
    const char* add;
    QStringList expected;
  } steps[] = {
      {"/backup/a", {"/backup/a"}},
      {"/backup/b", {"/backup/b", "/backup/a"}},
      {"/backup/c", {"/backup/c", "/backup/b", "/backup/a"}},
      {"/backup/d", {"/backup/d", "/backup/c", "/backup/b"}},  // the oldest drops
      {"/Backup/B", {"/Backup/B", "/backup/d", "/backup/c"}},  // case-blind, new spelling
      {"", {"/Backup/B", "/backup/d", "/backup/c"}},           // nothing for an empty text
  };
  for (const auto& s : steps) {
    combo.AddItem(s.add);
    EXPECT_EQ(ComboItems(combo), s.expected) << s.add;
  }
  EXPECT_TRUE(combo.DropDown());
  // FindItem matches without regard to case and answers -1 when nothing matches. A read-only combo
  // does not drop down even with items.
  EXPECT_EQ(combo.FindItem("/backup/D"), 1);
  EXPECT_EQ(combo.FindItem("/none"), -1);
  combo.SetReadOnly(true);
  EXPECT_FALSE(combo.DropDown());
}

TEST(HistoryComboTest, LeavingTheFieldRecordsItsText) {
  QWidget form;
  auto* combo = new THistoryCombo(&form);
  auto* other = new QLineEdit(&form);
  form.show();
  // Focus changes are only reliable on a shown, exposed window, so the test waits for exposure
  // before moving focus.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  combo->AddItem("old");
  combo->setEditText("old");
  combo->setFocus();
  QTRY_VERIFY(combo->hasFocus());
  combo->setEditText("New");
  other->setFocus();
  QTRY_VERIFY(other->hasFocus());
  // Losing focus recorded "New" in front of "old" and set the modified flag.
  EXPECT_TRUE(combo->Modified());
  EXPECT_EQ(ComboItems(*combo), QStringList({"New", "old"}));
  combo->SetModified(false);
  combo->setFocus();
  QTRY_VERIFY(combo->hasFocus());
  combo->setEditText("NEW");
  other->setFocus();
  QTRY_VERIFY(other->hasFocus());
  // The second focus loss changes only the case of an entry already there, so the flag, cleared
  // before, stays false.
  EXPECT_FALSE(combo->Modified());  // only the case changed
}

TEST(HistoryComboTest, TheHistoryLivesInItsIniSection) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("SvMain.ini");
  {
    TMemIniFile file(ini.toStdString());
    // Another section is written first, so the file exists but holds no history section.
    file.WriteString("Other", "Key", "1");
    file.UpdateFile();
  }
  {
    THistoryCombo combo;
    combo.LoadFromIni(ini, "DestHistory");
    EXPECT_EQ(combo.count(), 0);
    combo.AddItem("/media/usb");
    // A single blank is stored as "?" in the file and read back as " ", as the two checks below
    // show.
    combo.AddItem(" ");
    combo.AddItem("/srv/backup");
  }  // saved when the combo goes
  const TMemIniFile file(ini.toStdString());
  // Entries are written newest first as History0, History1, and so on.
  EXPECT_EQ(file.ReadString("DestHistory", "History0", ""), "/srv/backup");
  EXPECT_EQ(file.ReadString("DestHistory", "History1", ""), "?");
  THistoryCombo combo;
  combo.LoadFromIni(ini, "DestHistory");
  EXPECT_EQ(ComboItems(combo), QStringList({"/srv/backup", " ", "/media/usb"}));
}

TEST(HistoryComboTest, TheInputDialogKeepsItsHistoryInTheSameWay) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("SvMain.ini");
  {
    TMemIniFile file(ini.toStdString());
    // "?" in the file loads as a single blank, just as the combo stores it.
    file.WriteString("Names", "History0", "Alpha");
    file.WriteString("Names", "History1", "?");
    file.WriteString("Names", "History2", "beta");
    file.UpdateFile();
  }
  {
    TInputTextDialog dialog;
    dialog.LoadFromIni(ini, "Names");
    EXPECT_EQ(dialog.Items(), QStringList({"Alpha", " ", "beta"}));
    // The queued lambda runs inside Execute's event loop, changes the text to "BETA" and accepts.
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.TextFeld->setEditText("BETA");
      dialog.accept();
    });
    QString text = "beta";
    ASSERT_TRUE(dialog.Execute(QPoint(), "", text, "", "Name:"));
    EXPECT_EQ(text, "BETA");
    // The new spelling replaces "beta" case-blind and moves to the front, and the combo shows the
    // same list as Items().
    EXPECT_EQ(dialog.Items(), QStringList({"BETA", "Alpha", " "}));
    EXPECT_EQ(ComboItems(*dialog.TextFeld), dialog.Items());
  }  // saved when the dialog goes
  const TMemIniFile file(ini.toStdString());
  EXPECT_EQ(file.ReadString("Names", "History0", ""), "BETA");
  EXPECT_EQ(file.ReadString("Names", "History2", ""), "?");
  // Three entries are saved as History0 to History2, so no History3 exists.
  EXPECT_EQ(file.ReadString("Names", "History3", ""), "");
}

// Lists the menu's action texts, with separators as "-".
QStringList MenuTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
  return texts;
}

// Sixteen entries go after a separator behind the menu's own two actions: 2 + 1 + 16 = 19. They
// are numbered in hex, newest first. The second menu mirrors only the entries. The string list
// keeps its header and gets the entries, newest first.
TEST(HistoryMenuTest, EntriesFollowTheMenusOwnItemsNumberedInHex) {
  QMenu menu, copy;
  menu.addAction("Open ...");
  menu.addAction("Save");
  QStringList recent = {"Recent tasks:"};
  THistoryMenu history;
  history.List().SetMaxLen(20);
  history.SetMenu(&menu);
  history.SetMenu2(&copy);
  history.SetStrList(&recent);
  for (int i = 1; i <= 16; ++i) history.AddString(QString("task%1.buj").arg(i));
  const QStringList texts = MenuTexts(menu);
  ASSERT_EQ(texts.size(), 2 + 1 + 16);
  EXPECT_EQ(texts.mid(0, 4), QStringList({"Open ...", "Save", "-", "1 task16.buj"}));
  // The fifteenth entry is numbered F and the sixteenth 10, so numbering is hexadecimal.
  EXPECT_EQ(texts[3 + 14], "F task2.buj");
  EXPECT_EQ(texts[3 + 15], "10 task1.buj");
  EXPECT_EQ(MenuTexts(copy), texts.mid(3));
  EXPECT_EQ(recent.size(), 1 + 16);
  EXPECT_EQ(recent[1], "task16.buj");

  QString clicked;
  history.OnAutoItemClick = [&clicked](QMenu*, const QString& text) { clicked = text; };
  // The click handler gets the entry text without its number.
  menu.actions()[3 + 15]->trigger();
  EXPECT_EQ(clicked, "task1.buj");
  copy.actions()[1]->trigger();
  EXPECT_EQ(clicked, "task15.buj");

  // ClearAll removes the separator and the entries but keeps the menu's own actions and the list's
  // header.
  history.ClearAll();
  EXPECT_EQ(MenuTexts(menu), QStringList({"Open ...", "Save"}));
  EXPECT_EQ(recent, QStringList({"Recent tasks:"}));
}

TEST(HistoryMenuTest, ARadioMenuKeepsItsCheckedEntryThroughRebuilds) {
  QMenu menu;
  THistoryMenu history;
  history.SetRadioMenu(true);
  history.SetMenu(&menu);
  // "A & B" below matches this entry without regard to case.
  history.AddString("a & b");
  history.AddString("c");
  EXPECT_TRUE(history.SelectMenuItem("A & B"));
  EXPECT_FALSE(history.SelectMenuItem("none"));
  history.AddString("d");
  ASSERT_EQ(menu.actions().size(), 3);
  // After "d" is added, the checked entry "a & b" is third and is still the checked one.
  EXPECT_TRUE(menu.actions()[2]->isChecked());
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  history.SetShowHotKeys(false);
  // Without hot keys, & is doubled so it shows literally, while the number prefix stays.
  EXPECT_EQ(menu.actions()[2]->text(), "3 a && b");
  int index = -1;
  history.OnAutoItemClickIndex = [&index](QMenu*, int i) { index = i; };
  menu.actions()[2]->trigger();
  // The index handler gets the entry's position, 2.
  EXPECT_EQ(index, 2);
}

TEST(HistoryMenuTest, AMenuDeletedFirstLeavesTheHistoryUsable) {
  // A window frees its menus before the history object it also owns.
  THistoryMenu history;
  auto menu = std::make_unique<QMenu>();
  auto copy = std::make_unique<QMenu>();
  history.SetMenu(menu.get());
  history.SetMenu2(copy.get());
  history.AddString("a.buj");
  history.AddString("b.buj");
  menu.reset();
  copy.reset();
  history.AddString("c.buj");
  history.RemString("a.buj");
  // Later changes still update the list after both menus are gone: "c.buj" is first and "a.buj" is
  // removed.
  EXPECT_EQ(history.List().Items(), (std::vector<std::string>{"c.buj", "b.buj"}));
}

TEST(MenuUtilsTest, OwnerDrawnMenusMeasureAndDrawEveryItemOfEveryLevel) {
  QMenu menu;
  menu.addAction("Home");
  menu.addAction("Documents");
  QMenu* sub = menu.addMenu("More");
  sub->addAction("Music");
  QStringList drawn;
  // The size handler sets each item to 40 pixels high, so three top-level items need at least 120.
  SetOwnerDrawMenu(
      menu, [](const QAction*, QSize size) { return QSize(size.width(), 40); },
      [&drawn](QPainter& painter, const QStyleOptionMenuItem& option, const QAction* action) {
        drawn << (action ? action->text() : QString("?"));
        painter.fillRect(option.rect, Qt::yellow);
        return true;
      });
  EXPECT_GE(menu.sizeHint().height(), 3 * 40);
  EXPECT_GE(sub->sizeHint().height(), 40);
  // grab() paints each menu offscreen, calling the draw handler for every item, including the
  // "More" entry and the submenu's item.
  menu.grab();
  sub->grab();
  // Sorting makes the comparison independent of painting order.
  drawn.sort();
  EXPECT_EQ(drawn, QStringList({"Documents", "Home", "More", "Music"}));
  // New handlers replace the old ones.
  SetMenuItemHandlers(menu, nullptr, nullptr);
  drawn.clear();
  menu.grab();
  EXPECT_TRUE(drawn.isEmpty());
  EXPECT_LT(menu.sizeHint().height(), 3 * 40);
}

}  // namespace
}  // namespace sv
