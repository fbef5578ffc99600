// The small list and input dialogs: the status list's corners and shared
// window, the information box's size and answers, the character table, the
// file-list editor and the check list of items.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/char_table_dialog.h"
#include "ui/edit_file_list_dialog.h"
#include "ui/info_dialog.h"
#include "ui/input_text_dialog.h"
#include "ui/msg_dialog_rules.h"
#include "ui/select_list_items_dialog.h"
#include "ui/string_list_dialog.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// The expected points follow from the area and a 400 x 300 window with a 5-pixel margin: top right
// is 1920 - 400 - 5 = 1515, bottom is 1040 - 300 - 5 = 735, and the centre is (1920 - 400) / 2 =
// 760 by (1040 - 300) / 2 = 370.
TEST(StringListDialogTest, AStatusListSitsFivePixelsFromItsCorner) {
  const QSize window(400, 300);
  const struct {
    TStatusListPos pos;
    QRect area;
    QPoint expected;
  } cases[] = {
      {TStatusListPos::spTopLeft, QRect(0, 0, 1920, 1040), {5, 5}},
      {TStatusListPos::spTopRight, QRect(0, 0, 1920, 1040), {1515, 5}},
      {TStatusListPos::spBottomLeft, QRect(0, 0, 1920, 1040), {5, 735}},
      {TStatusListPos::spBottomRight, QRect(0, 0, 1920, 1040), {1515, 735}},
      {TStatusListPos::spCenter, QRect(0, 0, 1920, 1040), {760, 370}},
      // A second monitor: its own corner.
      {TStatusListPos::spBottomRight, QRect(1920, 0, 1280, 1024), {2795, 719}},
  };
  // On the second monitor the area's own origin counts: 1920 + 1280 - 400 - 5 = 2795 and 1024 -
  // 300 - 5 = 719.
  for (const auto& c : cases)
    EXPECT_EQ(StatusListTopLeft(c.pos, c.area, window), c.expected) << int(c.pos);
}

// The status list and the modal list share one window, which StringListDialog(false) returns once
// it exists.
TEST(StringListDialogTest, TheStatusListIsOneWindowKeptForLaterCalls) {
  AddStatusListItem("before any list");  // nothing to add to: ignored
  OpenStatusList(TStatusListPos::spTopLeft, "Copying", "Files copied so far");
  TShowStringListDialog* dialog = StringListDialog(false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // The status form hides the bottom panel; the modal form below shows it with its status text.
  EXPECT_FALSE(dialog->pnBottom->isVisible());
  AddStatusListItem("a.txt");
  AddStatusListItem("b.txt");
  EXPECT_EQ(dialog->lbStrings->count(), 2);
  CloseStatusList();
  EXPECT_FALSE(dialog->isVisible());
  // The modal form uses the same window, with its bottom panel.
  QTimer::singleShot(100, [dialog] { dialog->btnClose->click(); });
  ShowStringListDlg(kCenterOnScreen, "Errors", "", {"one", "two", "three"}, "3 errors");
  EXPECT_EQ(StringListDialog(false), dialog);
  EXPECT_EQ(dialog->lbStrings->count(), 3);
  EXPECT_EQ(dialog->laStatus->text(), "3 errors");
  EXPECT_FALSE(dialog->laDesc->isVisibleTo(dialog));
}

TEST(InfoDialogTest, StatusLinesAddTwoLineHeightsAndOneMargin) {
  TInfoBoxMetrics m;
  m.Lines = 3;
  m.FontHeight = -15;  // a line is 18 pixels
  // The same metrics are measured twice, the second time with the status lines switched on.
  const QSize plain = InfoBoxClientSize(m);
  m.ShowStatus = true;
  const QSize with_status = InfoBoxClientSize(m);
  EXPECT_EQ(with_status.height() - plain.height(), 2 * 18 + m.S);
  EXPECT_EQ(plain.width(), m.DefaultWidth);
  m.TextWidth = 500;
  EXPECT_EQ(InfoBoxClientSize(m).width(), 500 + m.TextLeft + 2 * m.S);
  // With true the point is the box's bottom-right corner, so 900 - 300 = 600 and 700 - 200 = 500;
  // with false it is the top-left corner unchanged.
  EXPECT_EQ(InfoBoxTopLeft(QPoint(900, 700), QSize(300, 200), true), QPoint(600, 500));
  EXPECT_EQ(InfoBoxTopLeft(QPoint(900, 700), QSize(300, 200), false), QPoint(900, 700));
}

TEST(InfoDialogTest, EachButtonEndsTheBoxWithItsResult) {
  int listed = 0;
  const TGetFileList files = [&listed](QStringList& list) {
    ++listed;
    list << "/home/anna/a.txt" << "/home/anna/b.txt";
  };
  const struct {
    const char* button;  // nullptr: a key
    Qt::Key key;
    int result;
  } cases[] = {
      {"btnClose", Qt::Key_unknown, mrCancel},
      {"btnDesktop", Qt::Key_unknown, mrYes},
      {"btnStart", Qt::Key_unknown, mrContinue},
      {nullptr, Qt::Key_Escape, mrCancel},
      {nullptr, Qt::Key_Return, mrCancel},
  };
  // A fresh dialog each round; Execute runs modally, so the timer presses the button or key while
  // it waits.
  for (const auto& c : cases) {
    TShowInfoDialog dialog;
    QTimer::singleShot(100, [&] {
      if (c.button) dialog.findChild<TZkButton*>(c.button)->click();
      else QTest::keyClick(&dialog, c.key);
    });
    EXPECT_EQ(dialog.Execute("Backup", "The task runs\nat 10:00", "Desktop", files, true, true,
                             false, QPoint(-1, -1)),
              c.result)
        << (c.button ? c.button : "key");
  }
  // The callback ran once over all five rounds, so the other buttons and both keys end the box
  // without listing files.
  EXPECT_EQ(listed, 1);  // "Start immediate backup" refreshed the list
  TShowInfoDialog dialog;
  // With no file callback and the three flags false, the optional buttons and the status line stay
  // hidden until ShowStatus is called.
  dialog.Prepare("Backup", "Text", "Desktop", nullptr, false, false, false, QPoint(-1, -1));
  EXPECT_FALSE(dialog.btnShowFiles->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.btnStart->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.btnDesktop->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.laStatus->isVisibleTo(&dialog));
  dialog.ShowStatus("10:00", "12 files");
  EXPECT_TRUE(dialog.laStatus->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.laFiles->text(), "12 files");
}

TEST(CharTableDialogTest, AHexValueSelectsItsCell) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"41", 0x41}, {"ff", 255}, {" 0 ", 0}, {"100", -1}, {"xy", -1}, {"", -1}, {"-1", -1}};
  // The text is read as hex after trimming blanks; anything above 255, non-hex or empty gives -1,
  // as "100" (256) and "-1" show.
  for (const auto& c : cases) EXPECT_EQ(CharTableHexValue(c.text), c.value) << c.text;
  TCharTableDialog dialog;
  dialog.Prepare(kCenterOnScreen, QString());
  QTest::keyClicks(dialog.leValue, "41");
  // The grid has 16 columns, so 0x41 = 65 lands in row 65 / 16 = 4, column 65 % 16 = 1.
  EXPECT_EQ(dialog.CharGrid->currentRow(), 4);
  EXPECT_EQ(dialog.CharGrid->currentColumn(), 1);
  EXPECT_EQ(dialog.Selected(), QChar('A'));
  QTest::keyClick(dialog.leValue, Qt::Key_Backspace);
  // Backspace leaves "4", and "z" makes "4z", which is not hex, so nothing is selected.
  QTest::keyClicks(dialog.leValue, "z");
  EXPECT_TRUE(dialog.Selected().isNull());
  // Column headers are the low hex digit, two digits wide.
  EXPECT_EQ(dialog.CharGrid->horizontalHeaderItem(15)->text(), "0F");
}

TEST(CharTableDialogTest, TheInputDialogAppendsTheChosenCharacter) {
  TInputTextDialog dialog;
  dialog.Prepare(kCenterOnScreen, "", "ab", "", "Text:", true);
  EXPECT_TRUE(dialog.CharTabBtn->isVisibleTo(&dialog));
  // Clicking CharTabBtn runs the character table modally, so the timer finds the visible table
  // among the top-level widgets and selects from there.
  QTimer::singleShot(100, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* table = qobject_cast<TCharTableDialog*>(w); table && table->isVisible()) {
        table->SelectValue(0xE9);
        table->btnSelect->click();
      }
  });
  dialog.CharTabBtn->click();
  EXPECT_EQ(dialog.TextFeld->currentText(), QString("ab") + QChar(0xE9));
  // Preparing again with false hides the button, so the same dialog can be reused either way.
  dialog.Prepare(kCenterOnScreen, "", "ab", "", "Text:", false);
  EXPECT_FALSE(dialog.CharTabBtn->isVisibleTo(&dialog));
}

TEST(EditFileListDialogTest, FilesBelowTheFolderAreRelativeAndQuotedWhereNeeded) {
  const struct {
    const char* file;
    const char* entry;
  } cases[] = {
      {"/data/tasks/sub/file.txt", "sub/file.txt"},
      {"/data/tasks/my file.txt", "\"my file.txt\""},
      {"/data/tasks/a,b.txt", "\"a,b.txt\""},
      {"/elsewhere/x.txt", "/elsewhere/x.txt"},
      {"/data/tasks-old/x.txt", "/data/tasks-old/x.txt"},
  };
  // A file is made relative only when its path starts with the whole folder including the slash,
  // so "/data/tasks-old" stays absolute; a relative entry with a blank or a comma is quoted.
  for (const auto& c : cases) EXPECT_EQ(FileListEntry(c.file, "/data/tasks/"), c.entry) << c.file;
}

TEST(EditFileListDialogTest, AddReplaceRemoveAndMove) {
  TEditFileListDialog dialog;
  QStringList asked;
  // Stands in for the file picker: multi-selection returns two files below the list's folder,
  // single selection one file outside it.
  dialog.ChooseFiles = [&asked](const QString& title, const QString& folder, const QString&,
                                bool multi) {
    asked << title + " @ " + folder;
    return multi ? QStringList{"/data/tasks/b.buj", "/data/tasks/new task.buj"}
                 : QStringList{"/other/c.buj"};
  };
  dialog.Prepare(kCenterOnScreen, "", "Tasks", eoAdd | eoEdit | eoDelete | eoOrder, {"a.buj"},
                 "Tasks (*.buj)", "/data/tasks", "task");
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 0);
  dialog.AddFiles();
  // The added files come back through the same rule: relative, and quoted where the name has a
  // blank.
  EXPECT_EQ(dialog.Entries(), QStringList({"a.buj", "b.buj", "\"new task.buj\""}));
  dialog.ReplaceSelected();  // the last added is selected
  EXPECT_EQ(dialog.Entries(), QStringList({"a.buj", "b.buj", "/other/c.buj"}));
  // The start folder is that of an absolute entry, else the list's folder.
  EXPECT_EQ(asked, QStringList({"Add task @ /data/tasks", "Replace task @ /data/tasks"}));
  dialog.MoveSelected(false);  // already last: nothing
  // true moves the selection up, from row 2 to row 1, and the selection follows the moved entry.
  dialog.MoveSelected(true);
  EXPECT_EQ(dialog.Entries(), QStringList({"a.buj", "/other/c.buj", "b.buj"}));
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 1);
  dialog.lbxStringList->setCurrentRow(2);
  dialog.RemoveSelected();  // the last one: the new last is selected
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 1);
  dialog.RemoveSelected();
  dialog.RemoveSelected();
  // Removing the last entry leaves no current row, so currentRow is -1.
  EXPECT_EQ(dialog.lbxStringList->count(), 0);
  EXPECT_EQ(dialog.lbxStringList->currentRow(), -1);
  // With only eoAdd the remove button and the move group are hidden.
  dialog.Prepare(kCenterOnScreen, "", "", eoAdd, {}, "", "/data", "task");
  EXPECT_FALSE(dialog.btnRemove->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.gbxMove->isVisibleTo(&dialog));
}

TEST(SelectListItemsDialogTest, OkSetsBitZeroOfEachValueAndKeepsTheOthers) {
  // Bit 0 of a value is the check mark; alpha and mid start checked, zeta unchecked.
  TValuedList list = {{"zeta", 2}, {"alpha", 1}, {"mid", 4 | 1}};
  TSelectListItemsDialog dialog;
  dialog.Prepare(kCenterOnScreen, "Select", "", list, "Tasks");
  EXPECT_FALSE(dialog.pnTop->isVisibleTo(&dialog));
  // Sorted: alpha, mid, zeta.
  ASSERT_EQ(dialog.clItems->count(), 3);
  EXPECT_EQ(dialog.clItems->item(0)->text(), "alpha");
  EXPECT_EQ(dialog.clItems->item(0)->checkState(), Qt::Checked);
  dialog.clItems->item(1)->setCheckState(Qt::Unchecked);  // mid
  dialog.clItems->item(2)->setCheckState(Qt::Checked);    // zeta
  TValuedList result = list;
  // Finish writes the marks back into the list in its own unsorted order: zeta 2 becomes 3, alpha
  // stays 1, mid 5 loses bit 0 and becomes 4.
  dialog.Finish(result);
  EXPECT_EQ(result[0].Value, 3);  // zeta
  EXPECT_EQ(result[1].Value, 1);  // alpha
  EXPECT_EQ(result[2].Value, 4);  // mid
  // With all unchecked, zeta keeps 2 because only bit 0 is cleared, and alpha drops to 0.
  dialog.CheckAll(false);
  result = list;
  dialog.Finish(result);
  EXPECT_EQ(result[0].Value, 2);
  EXPECT_EQ(result[1].Value, 0);
}

}  // namespace
}  // namespace sv
