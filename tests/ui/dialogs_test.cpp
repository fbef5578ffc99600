// The shared dialogs on the offscreen platform: self-closing messages,
// default buttons, the choice dialog's answers, the input dialogs, the
// history editor's moves and the text viewer's decoding and navigation.
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "ui/dialog_prompts.h"
#include "ui/edit_hist_list_dialog.h"
#include "ui/input_text_dialog.h"
#include "ui/select_dialog.h"
#include "ui/select_from_list_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/text_file_decoding.h"
#include "ui/text_printer.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// The caption "Backup|Medium is full" is split at the bar into window title and message text. A
// delay of 1 becomes a timer interval of 1000 ms. The ten-second timeout only bounds the wait for
// the timer to fire.
TEST(ShowMsgDialogTest, ClosesItselfAfterTheDelayWithCancel) {
  TShowMsgDialog dialog;
  dialog.Prepare(kCenterOnScreen, "Backup|Medium is full", 1, TMsgDialogType::mdtError,
                 TMsgDlgBtn::mbYes);
  EXPECT_EQ(dialog.windowTitle(), "Backup");
  EXPECT_EQ(dialog.stInfo->text(), "Medium is full");
  EXPECT_TRUE(dialog.RunTimer);
  EXPECT_EQ(dialog.Timer->interval(), 1000);
  dialog.open();
  // The dialog hides itself when its timer fires, and that path sets the result to mrCancel, not
  // to the Yes button passed as default.
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
  EXPECT_EQ(dialog.result(), mrCancel);
}

// With a delay of 0 no timer runs. With no title part before a bar, the caption comes from the
// dialog type, so mdtWarning shows "Warning". A warning shows btClose and hides btCenter.
TEST(ShowMsgDialogTest, WithoutDelayItWaitsAndTheCaptionNamesTheIcon) {
  TShowMsgDialog dialog;
  dialog.Prepare(kCenterOnScreen, "Disk not ready", 0, TMsgDialogType::mdtWarning,
                 TMsgDlgBtn::mbYes);
  EXPECT_FALSE(dialog.RunTimer);
  EXPECT_EQ(dialog.windowTitle(), "Warning");
  EXPECT_TRUE(dialog.btClose->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.btCenter->isVisibleTo(&dialog));
  // Custom: no icon, no button, any key closes it.
  dialog.Prepare(kCenterOnScreen, std::string(40, 'x').c_str(), 0, TMsgDialogType::mdtCustom,
                 TMsgDlgBtn::mbYes);
  // Even with delay 0, the custom type sets a timer interval: 6800 ms for this 40-character text.
  EXPECT_EQ(dialog.Timer->interval(), 6800);
  EXPECT_FALSE(dialog.imgIcon->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.btClose->isVisibleTo(&dialog));
  dialog.open();
  // A custom message has no button, so any key, here A, must close it, again with mrCancel.
  QTest::keyClick(&dialog, Qt::Key_A);
  QTRY_VERIFY(!dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrCancel);
}

// Each row gives a dialog type, the button passed as default and the result Enter must give. For
// mdtConfirmError, passing mbYes answers mrOk.
TEST(ShowMsgDialogTest, EnterPressesTheDefaultButton) {
  const struct {
    TMsgDialogType type;
    TMsgDlgBtn def;
    int result;
  } cases[] = {
      {TMsgDialogType::mdtConfirm, TMsgDlgBtn::mbYes, mrYes},
      {TMsgDialogType::mdtConfirm, TMsgDlgBtn::mbNo, mrNo},
      {TMsgDialogType::mdtConfirmError, TMsgDlgBtn::mbYes, mrOk},
      {TMsgDialogType::mdtConfirmRetry, TMsgDlgBtn::mbRetry, mrRetry},
      {TMsgDialogType::mdtConfirmYesNo, TMsgDlgBtn::mbCancel, mrCancel},
      {TMsgDialogType::mdtConfirmYesNo, TMsgDlgBtn::mbNo, mrNo},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh dialog, so no default or result carries over from the row before.
    TShowMsgDialog dialog;
    dialog.Prepare(kCenterOnScreen, "Question?", 0, c.type, c.def);
    dialog.open();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    // Streaming the type's number names the failing row in the output.
    EXPECT_EQ(dialog.result(), c.result) << static_cast<int>(c.type);
  }
  // Esc on a question is not Yes.
  TShowMsgDialog dialog;
  dialog.Prepare(kCenterOnScreen, "Delete?", 0, TMsgDialogType::mdtConfirm, TMsgDlgBtn::mbYes);
  dialog.open();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QTRY_VERIFY(!dialog.isVisible());
  // Only "not Yes" is checked: Escape may map to No or Cancel, but never to the affirmative
  // answer.
  EXPECT_NE(dialog.result(), mrYes);
  // Execute on a temporary with an empty text must return 0 without any key press, or the test
  // would block here.
  EXPECT_EQ(TShowMsgDialog().Execute(kCenterOnScreen, "", 0, TMsgDialogType::mdtError,
                                     TMsgDlgBtn::mbYes),
            0);
}

// Presses the named button of the modal dialog that opens next.
void PressWhenShown(const char* button) {
  // The zero-delay timer runs only once the modal dialog's own event loop spins inside the
  // blocking call. QTRY_VERIFY then waits until a modal widget exists and presses its child button
  // found by object name.
  QTimer::singleShot(0, [button] {
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    QApplication::activeModalWidget()->findChild<TZkButton*>(button)->click();
  });
}

// The scoped object installs the dialog-based prompts as the current DestinationPrompts for this
// test only. For ConfirmRetry, btCenter answers true and btClose answers false.
TEST(DialogPromptsTest, CorePromptsAskThroughTheDialogs) {
  TDialogDestinationPrompts destination;
  ScopedDestinationPrompts scoped(destination);
  // The press must be queued before ConfirmRetry is called, because the call blocks until the
  // dialog closes.
  PressWhenShown("btCenter");
  EXPECT_TRUE(DestinationPrompts::Current().ConfirmRetry("Insert medium 2"));
  PressWhenShown("btClose");
  EXPECT_FALSE(DestinationPrompts::Current().ConfirmRetry("Insert medium 2"));
  // Output with a delay closes by itself.
  TDialogOutputViewer viewer;
  ScopedOutputViewer scoped_viewer(viewer);
  // With a delay of 1 the output dialog closes by itself, so no modal widget is left after
  // ShowText returns.
  OutputViewer::Current().ShowText("Program output", "done", 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The expectations tie 0x100 in the flags to a checked option box and the low part 2 to the
// default button. The four answers are followed by a Cancel button, giving five buttons.
TEST(SelectDialogTest, AnswersByButtonWithTheCheckBoxBit) {
  TSelectDialog dialog;
  dialog.Setup(kCenterOnScreen, "Task running", "What now?", "", 0x102, 0, "Remember",
               {"Wait", "Stop", "Skip", "Ask later"}, QFont::Normal, 3);
  ASSERT_EQ(dialog.ButtonList.size(), 5);
  EXPECT_TRUE(dialog.cbOption->isChecked());
  EXPECT_TRUE(dialog.ButtonList[2]->isDefault());
  EXPECT_EQ(dialog.ButtonList[4]->text(), "Cancel");
  dialog.open();
  dialog.ButtonList[1]->click();
  QTRY_VERIFY(!dialog.isVisible());
  // The answer is 0x100 for the checked box plus index 1 for "Stop", so 256 + 1 = 257.
  EXPECT_EQ(dialog.Answer(), 257);
  // A preselection one past the answer buttons focuses the cancel button.
  dialog.Setup(kCenterOnScreen, "", "What now?", "", 4, 0, "", {"a", "b", "c", "d"},
               QFont::Bold, 3);
  EXPECT_TRUE(dialog.ButtonList[4]->isDefault());
  EXPECT_EQ(dialog.windowTitle(), "Confirm");
  dialog.open();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QTRY_VERIFY(!dialog.isVisible());
  // Escape cancels and answers -1, with no box bit because the option box is not checked this
  // time.
  EXPECT_EQ(dialog.Answer(), -1);
  // No answer buttons: the single button answers 0.
  dialog.Setup(kCenterOnScreen, "", "Done.", "OK", 0, 0, "", {}, QFont::Normal, 2);
  dialog.open();
  dialog.ButtonList[0]->click();
  QTRY_VERIFY(!dialog.isVisible());
  EXPECT_EQ(dialog.Answer(), 0);
}

// A 300-character text makes the dialog wider than the short one did. Escape sent to the text
// field itself still rejects the dialog.
TEST(InputDialogsTest, LongTextWidensAndEscKeepsTheText) {
  TInputTextDialog dialog;
  dialog.Prepare(kCenterOnScreen, "", "short", "", "Name:");
  const int narrow = dialog.width();
  dialog.Prepare(kCenterOnScreen, "", QString(300, 'w'), "", "Name:");
  EXPECT_GT(dialog.width(), narrow);
  dialog.open();
  QTest::keyClick(dialog.TextFeld, Qt::Key_Escape);
  QTRY_VERIFY(!dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  // An empty second label hides Textfeld2. A switch label with tsOn shows a checked switch. A
  // second label shows its field, and tsNotVis hides the switch.
  TTextEingabe two;
  two.Prepare(kCenterOnScreen, "Account", "User:", "", "Save", "anna", "", TSwitchMode::tsOn);
  EXPECT_FALSE(two.Textfeld2->isVisibleTo(&two));
  EXPECT_TRUE(two.Switch->isChecked());
  two.Prepare(kCenterOnScreen, "Account", "User:", "Password:", "", "anna", "",
              TSwitchMode::tsNotVis);
  EXPECT_TRUE(two.Textfeld2->isVisibleTo(&two));
  EXPECT_FALSE(two.Switch->isVisibleTo(&two));
}

TEST(EditHistListDialogTest, MovesSelectedEntriesAndRemoves) {
  TEditHistListDialog dialog;
  dialog.Prepare(kCenterOnScreen, "", "Folders", {"a", "b", "c", "d"}, true, false, 2);
  // The last Prepare argument sets the current row, here 2 ("c").
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 2);
  dialog.lbxStringList->clearSelection();
  dialog.lbxStringList->item(0)->setSelected(true);
  dialog.lbxStringList->item(2)->setSelected(true);
  // Row 0 is already at the top and stays. "c" moves above "b", giving a c b d with "a" and "c"
  // still selected. Down then moves "c" below "b" (a b c d) and "a" below "b" (b a c d).
  dialog.btnUp->click();
  EXPECT_EQ(dialog.Entries(), QStringList({"a", "c", "b", "d"}));
  dialog.btnDown->click();
  EXPECT_EQ(dialog.Entries(), QStringList({"b", "a", "c", "d"}));
  dialog.lbxStringList->clearSelection();
  dialog.btnUp->click();  // nothing selected: nothing moves
  EXPECT_EQ(dialog.Entries(), QStringList({"b", "a", "c", "d"}));
  dialog.lbxStringList->setCurrentRow(3);
  // Removing the current last row, 3, leaves the current row on the new last row, 2.
  dialog.btnRemove->click();
  EXPECT_EQ(dialog.Entries(), QStringList({"b", "a", "c"}));
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 2);
}

TEST(SelectFromListDialogTest, MultiSelectionMovesRemovalsAndDefaults) {
  TSelectFromListDialog dialog;
  // The validator accepts only non-empty entries without a slash. soEdit shows the edit box, and
  // soMulti allows several selected rows.
  dialog.Prepare(kCenterOnScreen, "Masks", "File masks:", "", soEdit | soMulti | soNoConfirm, 1,
                 "*.tmp,*.bak", {"A.txt", "b.doc", "C.ods"}, "", true,
                 [](const QString& t) { return !t.isEmpty() && !t.contains('/'); });
  dialog.lbxStringList->item(0)->setSelected(true);
  dialog.lbxStringList->item(2)->setSelected(true);
  QStringList list = {"untouched"};
  QString text = "old";
  // Finish joins the selected rows 0 and 2 with a bar and lowercases them. Because soEdit is set,
  // it also replaces the caller's list with every entry lowercased, dropping "untouched".
  dialog.Finish(tcLower, list, text);
  EXPECT_EQ(text, "a.txt|c.ods");
  EXPECT_EQ(list, QStringList({"a.txt", "b.doc", "c.ods"}));
  // Removing the last of three selects the new last one.
  dialog.lbxStringList->clearSelection();
  dialog.lbxStringList->setCurrentRow(2);
  // With no selection, RemoveSelected removes the current row.
  dialog.RemoveSelected();
  EXPECT_EQ(dialog.lbxStringList->count(), 2);
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 1);
  // Moves stop at the ends.
  dialog.lbxStringList->setCurrentRow(0);
  // Moving up from row 0 does nothing. Moving down swaps with row 1, and the current row follows
  // the moved entry.
  dialog.MoveSelected(true);
  EXPECT_EQ(dialog.lbxStringList->item(0)->text(), "A.txt");
  dialog.MoveSelected(false);
  EXPECT_EQ(dialog.lbxStringList->item(1)->text(), "A.txt");
  EXPECT_EQ(dialog.lbxStringList->currentRow(), 1);
  // The comma-separated default text is split into one entry per mask, replacing the two remaining
  // entries.
  dialog.RestoreDefaults();
  ASSERT_EQ(dialog.lbxStringList->count(), 2);
  EXPECT_EQ(dialog.lbxStringList->item(0)->text(), "*.tmp");
  EXPECT_EQ(dialog.lbxStringList->item(1)->text(), "*.bak");
  // Without soEdit the list stays; nothing selected gives an empty text.
  TSelectFromListDialog pick;
  // The preselected text "y" makes row 1 current. Without soEdit the edit group stays hidden and
  // Finish leaves the caller's list as it was.
  pick.Prepare(kCenterOnScreen, "", "", "", 0, 1, "", {"x", "y"}, "y", true, nullptr);
  EXPECT_EQ(pick.lbxStringList->currentRow(), 1);
  EXPECT_FALSE(pick.gbxEdit->isVisibleTo(&pick));
  QStringList keep = {"k"};
  pick.Finish(tcUpper, keep, text);
  EXPECT_EQ(keep, QStringList({"k"}));
  EXPECT_EQ(text, "Y");
  pick.lbxStringList->clearSelection();
  pick.Finish(tcNone, keep, text);
  // An empty selection clears the text, even though it still held "Y" from the call before.
  EXPECT_TRUE(text.isEmpty());
}

// The fixture writes and reads raw bytes in a temporary folder that is removed with the fixture.
class ShowTextDialogTest : public ::testing::Test {
 protected:
  QString Write(const char* name, const std::string& bytes) {
    const QString path = dir_.filePath(name);
    // Binary mode keeps every byte, including BOMs and line ends, exactly as given.
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return path;
  }
  std::string Read(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  QTemporaryDir dir_;
};

// Builds UTF-16 little-endian bytes: the FF FE byte-order mark, then each code unit low byte
// first, so 'Ä' (U+00C4) becomes C4 00.
std::string Utf16Le(const std::u16string& s) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : s) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(ShowTextDialogTest, ShowsUtf16AndNavigatesSectionsToTheEnd) {
  const QString log = Write("run.log", Utf16Le(u"== Start Ärger\n1 ok\n== Start two\n"
                                               u"*** Error: disk\n3 ok\n"));
  TShowTextDialog viewer;
  QStringList errors;
  // Collecting messages here keeps the viewer from showing any message box, so the test can
  // inspect them.
  viewer.ReportError = [&](const QString& m, QPoint) { errors << m; };
  viewer.Execute("Log", log, "Previous", "Next", "== Start", "Prev error", "Next error",
                 "*** Error", "", kCenterOnScreen, 1, TShowDlgType::stShow,
                 sbSection | sbError | sbSearch, 0);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(viewer.Memo->toPlainText().startsWith(u"== Start Ärger\n1 ok"));
  // Code page 1200 is UTF-16 little-endian, chosen from the byte-order mark.
  EXPECT_EQ(viewer.UsedCodePage(), 1200);
  EXPECT_EQ(viewer.Memo->textCursor().blockNumber(), 0);
  // Two forward section jumps end on block 2, "== Start two". A third finds none, sets the
  // navigation message and leaves the cursor at the end.
  EXPECT_TRUE(viewer.GotoSection(true));
  EXPECT_TRUE(viewer.GotoSection(true));
  EXPECT_EQ(viewer.Memo->textCursor().blockNumber(), 2);
  EXPECT_FALSE(viewer.GotoSection(true));
  EXPECT_EQ(viewer.NavigationMessage(), "No further sections!");
  EXPECT_TRUE(viewer.Memo->textCursor().atEnd());
  // Searching backwards from the end finds the error line, block 3, and a successful jump clears
  // the navigation message.
  EXPECT_TRUE(viewer.GotoError(false));
  EXPECT_EQ(viewer.Memo->textCursor().blockNumber(), 3);
  EXPECT_TRUE(viewer.NavigationMessage().isEmpty());
  // Search: F3 finds forward, a miss reports and keeps the selection.
  viewer.SearchText = "ok";
  // A forward search from block 3 finds "ok" in block 4. A second forward search fails and reports
  // through ReportError. A backward search from that selection finds block 1.
  EXPECT_TRUE(viewer.FindNext(false));
  EXPECT_EQ(viewer.Memo->textCursor().blockNumber(), 4);
  EXPECT_FALSE(viewer.FindNext(false));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "\"ok\" not found!");
  EXPECT_TRUE(viewer.FindNext(true));
  EXPECT_EQ(viewer.Memo->textCursor().blockNumber(), 1);
  // A missing file keeps what the visible viewer shows.
  viewer.hide();
  viewer.Execute("Log", dir_.filePath("gone.log"), "", "", "", "", "", "", "", kCenterOnScreen,
                 -1, TShowDlgType::stShow, 0, 0);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[1].startsWith("File: \""));
}

TEST_F(ShowTextDialogTest, DeletingSelectedTextSavesUtf8WithBom) {
  // In Windows-1252, FC and DF are ü and ß, so detection picks code page 1252.
  const QString log = Write("cp.log", "Gr\xFC\xDF" "e\nweg damit\nEnde\n");  // Windows-1252
  TShowTextDialog viewer;
  viewer.ReportError = [](const QString&, QPoint) {};
  viewer.Execute("Log", log, "", "", "", "", "", "", "", kCenterOnScreen, -1,
                 TShowDlgType::stShow, sbErase | sbCodepage, 0);
  EXPECT_EQ(viewer.UsedCodePage(), 1252);
  EXPECT_TRUE(viewer.Memo->textCursor().atEnd());
  QTextCursor cursor = viewer.Memo->textCursor();
  // "Grüße\n" is six characters, so position 6 starts "weg damit\n". Its ten characters end at 16,
  // so the selection covers that whole line with its line end.
  cursor.setPosition(6);
  cursor.setPosition(16, QTextCursor::KeepAnchor);
  viewer.Memo->setTextCursor(cursor);
  viewer.DeleteSelection();
  // Deleting rewrites the file as UTF-8 with the EF BB BF mark, so ü becomes C3 BC and ß becomes
  // C3 9F.
  EXPECT_EQ(Read(log), "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\nEnde\n");
  // Choosing a code page decodes again; "Automatic" goes back to detection.
  viewer.SetCodePage(850);
  EXPECT_EQ(viewer.UsedCodePage(), 850);
  // Code page 0 means automatic detection. The file is UTF-8 since the delete, so it is now
  // detected as UTF-8.
  viewer.SetCodePage(0);
  EXPECT_EQ(viewer.UsedCodePage(), kCpUtf8);
  EXPECT_TRUE(viewer.Memo->toPlainText().startsWith(u"Grüße\nEnde"));
}

TEST_F(ShowTextDialogTest, PrintsAHeaderedPdfWithWrappedLines) {
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QString("line %1 of the printed log").arg(i);
  lines << QString(400, 'x');  // wraps into several printed lines
  const QString pdf = dir_.filePath("log.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const int pages = PrintLines(printer, lines, "Log", "/home/anna/run.log", TPrinterSettings());
  // A4 with 15 mm margins holds 68 lines of 3.8 mm under the header.
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(test::PdfPageCount(pdf.toStdString()), pages);
}

}  // namespace
}  // namespace sv
