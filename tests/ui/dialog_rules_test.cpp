// The window-free rules of the shared dialogs: title and message of one
// text, the self-closing time, the choice dialog's preselection and button
// grid, history lists, and the viewer's decoding and search.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "foundation/unicode.h"
#include "ui/history_list.h"
#include "ui/msg_dialog_rules.h"
#include "ui/printer_settings.h"
#include "ui/select_dialog_rules.h"
#include "ui/text_file_decoding.h"
#include "ui/text_input_dialogs.h"

namespace sv {
namespace {

// Only the first bar splits the text: "a|b|c" gives title "a" and message "b|c". Without a bar the
// title is empty, and a leading bar gives an empty title.
TEST(MsgDialogRulesTest, TitleIsTheTextBeforeTheFirstBar) {
  EXPECT_EQ(SplitTitledText("a|b|c").Title, "a");
  EXPECT_EQ(SplitTitledText("a|b|c").Message, "b|c");
  EXPECT_EQ(SplitTitledText("no bar").Title, "");
  EXPECT_EQ(SplitTitledText("no bar").Message, "no bar");
  EXPECT_EQ(SplitTitledText("|only message").Message, "only message");
}

// A positive delay in seconds wins and becomes milliseconds: 5 gives 5000. Custom messages with no
// delay get 120 ms per character plus 2000, so 40 characters give 6800. Other types with zero or a
// negative delay return 0, which means waiting for the user.
TEST(MsgDialogRulesTest, TimeoutTable) {
  using T = TMsgDialogType;
  const struct {
    T type;
    int delay;
    std::string message;
    int expected_ms;
  } cases[] = {
      {T::mdtError, 0, "x", 0},                          // waits for the user
      {T::mdtError, 5, "x", 5000},                       // closes after 5 s
      {T::mdtCustom, 0, std::string(40, 'a'), 6800},     // 40 x 120 + 2000
      {T::mdtCustom, 0, "", 2000},
      {T::mdtCustom, 0, "Größe äöü", 9 * 120 + 2000},    // characters, not bytes
      {T::mdtCustom, 3, std::string(40, 'a'), 3000},     // a delay wins
      {T::mdtConfirm, -1, "x", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MsgDialogTimeout(c.type, c.delay, c.message), c.expected_ms) << c.message;
  // The confirm-retry type shares the error caption, and the custom type has no default caption.
  EXPECT_EQ(DefaultMsgCaption(T::mdtWarning), "Warning");
  EXPECT_EQ(DefaultMsgCaption(T::mdtConfirmRetry), "Error");
  EXPECT_EQ(DefaultMsgCaption(T::mdtConfirmYesNo), "Confirm");
  EXPECT_EQ(DefaultMsgCaption(T::mdtCustom), "");
}

// Bit 0x100 ticks the check box and the low part is the button index. 0x102 gives button 2 ticked,
// while any index from the button count up gives -1 and still keeps the tick, as 0x104 shows.
TEST(SelectDialogRulesTest, PreselectionBeyondTheAnswerButtonsIsNone) {
  const struct {
    int pre, count, button;
    bool checked;
  } cases[] = {
      {0x102, 4, 2, true},  // ticks the box, focuses button 2
      {3, 4, 3, false},     // the last answer button
      {4, 4, -1, false},    // one past the last: none (the cancel button)
      {5, 4, -1, false},
      {0x104, 4, -1, true},
      {-1, 4, -1, false},
      {0, 0, -1, false},    // no answer buttons at all
  };
  for (const auto& c : cases) {
    const TSelectPreset p = SplitPreSelection(c.pre, c.count);
    EXPECT_EQ(p.Button, c.button) << c.pre;
    EXPECT_EQ(p.Checked, c.checked) << c.pre;
  }
  // SelectAnswer adds 256 for a ticked box to a non-negative answer, so 1 becomes 257; -1 stays -1
  // either way.
  EXPECT_EQ(SelectAnswer(1, true), 257);
  EXPECT_EQ(SelectAnswer(1, false), 1);
  EXPECT_EQ(SelectAnswer(-1, true), -1);
}

// The answer buttons plus a trailing cancel button are laid out three to a row, and the last row
// is filled from the right. With four answers there are five cells, and row 1 uses columns 1 and
// 2; with none, the cancel button alone sits in column 2.
TEST(SelectDialogRulesTest, ButtonsInRowsOfThreeRightAligned) {
  const auto cells = SelectButtonCells(4);  // 0 1 2 / _ 3 cancel
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0].Row, 0);
  EXPECT_EQ(cells[0].Column, 0);
  EXPECT_EQ(cells[2].Column, 2);
  EXPECT_EQ(cells[3].Row, 1);
  EXPECT_EQ(cells[3].Column, 1);
  EXPECT_EQ(cells[4].Row, 1);
  EXPECT_EQ(cells[4].Column, 2);
  const auto single = SelectButtonCells(0);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].Column, 2);
}

// The file is read in binary mode so encoded bytes and CRLF line ends reach the decoder unchanged.
// A missing file records a test failure and yields an empty string.
std::string Fixture(const std::string& name) {
  const char* dir = std::getenv("SV_TEST_DATA");
  std::ifstream in(std::string(dir ? dir : "tests/data") + "/viewer/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every fixture holds the same text in a different encoding, and the decoded result is compared as
// UTF-8 with its CRLF line ends kept. Automatic detection must name the code page it used and must
// not report a fallback.
TEST(TextFileDecodingTest, DecodesEachEncodingWithoutLosingCharacters) {
  const std::string expected = "Grüße, Ärger: 100°\r\nZeile 2 [Fehler]\r\n";
  const struct {
    const char* file;
    int code_page;
    int used;
  } cases[] = {
      {"utf8-bom.txt", kCpAutomatic, kCpUtf8},
      {"utf8.txt", kCpAutomatic, kCpUtf8},
      {"utf16le-bom.txt", kCpAutomatic, kCpUtf16Le},  // zero bytes are text
      {"utf16be-bom.txt", kCpAutomatic, kCpUtf16Be},
      {"windows1252.txt", kCpAutomatic, kCpWindows1252},
      {"windows1252.txt", kCpWindows1252, kCpWindows1252},
      {"cp850.txt", 850, 850},
      {"utf16le-bom.txt", kCpUtf16Le, kCpUtf16Le},
      {"utf8-bom.txt", kCpUtf8, kCpUtf8},
  };
  for (const auto& c : cases) {
    const TDecodedText d = DecodeTextFile(Fixture(c.file), c.code_page);
    EXPECT_EQ(d.Text, expected) << c.file << " " << c.code_page;
    EXPECT_EQ(d.CodePage, c.used) << c.file;
    EXPECT_FALSE(d.Fallback) << c.file;
  }
}

TEST(TextFileDecodingTest, UndecodableBytesFallBackToWindows1252) {
  // Windows-1252 bytes forced through UTF-8 cannot be decoded, so the decoder falls back to 1252
  // and sets the flag. The first seven UTF-8 bytes are exactly "Grüße", because ü and ß take two
  // bytes each.
  const TDecodedText d = DecodeTextFile(Fixture("windows1252.txt"), kCpUtf8);
  EXPECT_TRUE(d.Fallback);
  EXPECT_EQ(d.CodePage, kCpWindows1252);
  EXPECT_EQ(d.Text.substr(0, 7), "Grüße");
  // A zero character in a byte encoding is left out, the rest stays.
  EXPECT_EQ(DecodeTextFile(std::string("a\0b", 3), kCpAutomatic).Text, "ab");
  EXPECT_EQ(EncodeTextFileUtf8Bom("x"), "\xEF\xBB\xBFx");
}

// The arguments after the selection are direction, case-sensitive and whole word. Forward searches
// start at the selection end: (0, 7) finds the lowercase match at 12. Backward searches start at
// the selection start: from 12 they find 0.
TEST(TextFileDecodingTest, SearchForwardBackwardCaseAndWords) {
  const std::u16string text = u"[Start] one\n[start] two ERROR\nerrors three";
  // Forward from the end of the selection, backward from its start.
  EXPECT_EQ(SearchTextPos(text, u"[start]", 0, 0, true, false, false), 0);
  EXPECT_EQ(SearchTextPos(text, u"[start]", 0, 7, true, false, false), 12);
  EXPECT_EQ(SearchTextPos(text, u"[start]", 12, 19, true, false, false), -1);
  EXPECT_EQ(SearchTextPos(text, u"[start]", 12, 19, false, false, false), 0);
  EXPECT_EQ(SearchTextPos(text, u"[start]", 0, 0, true, true, false), 12);
  // Case-insensitive whole word finds "ERROR" at 24. From the selection 25 to 29 only "errors" at
  // 30 remains, which is not a whole word, so -1 results; without that option it matches at 30.
  EXPECT_EQ(SearchTextPos(text, u"error", 0, 0, true, false, true), 24);
  EXPECT_EQ(SearchTextPos(text, u"error", 25, 29, true, false, true), -1);
  EXPECT_EQ(SearchTextPos(text, u"error", 25, 29, true, false, false), 30);
  // An empty pattern or empty text finds nothing.
  EXPECT_EQ(SearchTextPos(text, u"", 0, 0, true, false, false), -1);
  EXPECT_EQ(SearchTextPos(u"", u"x", 0, 0, true, false, false), -1);
}

// The default limit is 15, so after 16 additions "entry 1" is gone and the newest is first. Menu
// captions number entries 1 to 9 and then letters, so index 14 gets F, and from index 15 on
// decimal numbers such as "10 ".
TEST(HistoryListTest, MostRecentFirstLimitedAndCaseInsensitive) {
  THistoryList list;
  for (int i = 1; i <= 16; ++i) list.AddString("entry " + std::to_string(i));
  EXPECT_EQ(list.Count(), 15);
  EXPECT_EQ(list.Items().front(), "entry 16");
  EXPECT_EQ(list.Items().back(), "entry 2");  // the oldest dropped
  const auto captions = list.MenuCaptions(true);
  EXPECT_EQ(captions[0], "1 entry 16");
  EXPECT_EQ(captions[14], "F entry 2");
  // A case-insensitive duplicate moves to the front with its new spelling and the count stays 15.
  list.AddString("ENTRY 5");
  EXPECT_EQ(list.Count(), 15);
  EXPECT_EQ(list.Items().front(), "ENTRY 5");
  // Limits of 0 and 101 are both rejected, so the limit stays 15.
  list.SetMaxLen(0);
  list.SetMaxLen(101);
  EXPECT_EQ(list.MaxLen(), 15);
  list.SetMaxLen(20);
  for (int i = 17; i <= 22; ++i) list.AddString("entry " + std::to_string(i));
  EXPECT_EQ(list.MenuCaptions(true)[15].substr(0, 3), "10 ");
  // MenuCaptionIndex turns a caption's prefix back into its number: "&A" gives 9 and "10" gives
  // 15.
  EXPECT_EQ(THistoryList::MenuCaptionIndex("&A text"), 9);
  EXPECT_EQ(THistoryList::MenuCaptionIndex("10 text"), 15);
  THistoryList amp;
  amp.AddString("Tom & Jerry");
  // An ampersand in an entry is doubled in its caption.
  EXPECT_EQ(amp.MenuCaptions(false)[0], "1 Tom && Jerry");
}

// The newest entry is written first, as History0. A blank entry is stored as "?" and read back as
// the blank, so the loaded list equals the saved one.
TEST(HistoryListTest, IniRoundTripKeepsABlankEntry) {
  TMemIniFile ini("");
  THistoryList list;
  list.AddString("/home/anna");
  list.AddString(" ");
  list.SaveToIni(ini, "Dirs", true);
  EXPECT_EQ(ini.ReadString("Dirs", "History0", ""), "?");
  EXPECT_EQ(ini.ReadString("Dirs", "History1", ""), "/home/anna");
  THistoryList back;
  back.LoadFromIni(ini, "Dirs");
  EXPECT_EQ(back.Items(), list.Items());

  std::vector<std::string> plain = {"keep"};
  // Reading a section that does not exist leaves the target list as it was.
  ReadHistoryList(ini, "Missing", "", plain);
  EXPECT_EQ(plain, std::vector<std::string>{"keep"});
  // With quoting on, double quotes are written as # and turned back into quotes when read with the
  // same option.
  WriteHistoryList(ini, "Filters", "Mask", true, {"say \"hi\"", "b"}, 50, true);
  EXPECT_EQ(ini.ReadString("Filters", "Mask0", ""), "say #hi#");
  ReadHistoryList(ini, "Filters", "Mask", plain, 50, true);
  EXPECT_EQ(plain, (std::vector<std::string>{"say \"hi\"", "b"}));
}

TEST(HistoryListTest, AddToHistoryListTakesTheNewSpelling) {
  std::vector<std::string> list = {"a", "Bee", "c"};
  // The case-insensitive match "Bee" is replaced by "BEE" at the front. With a limit of 3, adding
  // "d" drops "c" from the end.
  AddToHistoryList(list, "BEE", 3);
  EXPECT_EQ(list, (std::vector<std::string>{"BEE", "a", "c"}));
  AddToHistoryList(list, "d", 3);
  EXPECT_EQ(list, (std::vector<std::string>{"d", "BEE", "a"}));
  // An empty entry leaves the list at its limit of 3.
  AddToHistoryList(list, "", 3);
  EXPECT_EQ(list.size(), 3u);
}

// Moving up shifts each selected entry one place toward the front, and the selection flags move
// with their entries. "a" is already first and stays, while "c" passes "b"; the call returns 0.
// Moving down then yields b, a, c, d and returns 2. With nothing selected the list is unchanged
// and -1 is returned.
TEST(HistoryListTest, MovesKeepTheBlockAtTheEnd) {
  std::vector<std::string> items = {"a", "b", "c", "d"};
  std::vector<bool> sel = {true, false, true, false};
  EXPECT_EQ(MoveEntries(items, sel, true), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "c", "b", "d"}));
  EXPECT_EQ(sel, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(MoveEntries(items, sel, false), 2);
  EXPECT_EQ(items, (std::vector<std::string>{"b", "a", "c", "d"}));
  std::vector<bool> none(4, false);
  const auto before = items;
  EXPECT_EQ(MoveEntries(items, none, true), -1);
  EXPECT_EQ(items, before);
}

// Each line becomes one field, and a trailing newline adds no empty field. Fields with blanks,
// commas or quotes are quoted with inner quotes doubled, and CRLF line ends are handled like LF.
TEST(MemoDialogRulesTest, LinesBackToCommaText) {
  EXPECT_EQ(LinesToCommaText("a\nb c\n"), "a,\"b c\"");
  EXPECT_EQ(LinesToCommaText("x,y\r\nsay \"q\""), "\"x,y\",\"say \"\"q\"\"\"");
}

// Ten units per character.
int FakeWidth(const std::string& s) { return static_cast<int>(Utf8Length(s)) * 10; }

// With ten units per character every piece, including the "* " prefix of a continuation, stays
// below the width. At width 50 a piece holds at most four characters, and at 110 "one two " fits
// while adding "three" would not. Width is counted in characters, so the umlaut line splits like
// the ASCII one.
TEST(PrintLineTest, CutsAfterBreakCharactersOrBetweenCharacters) {
  using V = std::vector<std::string>;
  const struct {
    std::string line;
    int width;
    V pieces;
  } cases[] = {
      {"short line", 200, {"short line"}},
      {"", 200, {""}},
      // Breaks after a blank; continuation parts behind "* ".
      {"one two three four", 110, {"one two ", "* three ", "* four"}},
      // A path breaks after a backslash, which stays at the end.
      {"C:\\a\\b\\c.txt", 80, {"C:\\a\\b\\", "* c.txt"}},
      // No break character: between characters.
      {"abcdefghijkl", 50, {"abcd", "* ef", "* gh", "* ij", "* kl"}},
      {"äöüäöüäöü", 50, {"äöüä", "* öü", "* äö", "* ü"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapPrintLine(c.line, c.width, FakeWidth), c.pieces) << c.line;
  // The height is the point size times 3.53 with the fraction dropped: 10 gives 35.3, so 35.
  EXPECT_EQ(PrintFontHeight(10), 35);  // 35.3
  EXPECT_EQ(PrintFontHeight(8), 28);   // 28.24
}

// The ini file is removed before and after, so a leftover file cannot feed old values into the
// load.
TEST(PrintLineTest, PrinterSettingsRoundTrip) {
  const std::string ini = ::testing::TempDir() + "/printer.ini";
  std::remove(ini.c_str());
  TPrinterSettings settings;
  EXPECT_EQ(settings.Margins.Left, 200);
  EXPECT_EQ(settings.FontName, "Courier New");
  settings.PrtName = "Office";
  settings.Margins.Top = 100;
  settings.Orientation = 1;
  SavePrinterSettings(ini, "Printer", settings);
  TPrinterSettings back;
  // An empty section name loads nothing, so the defaults, including the empty printer name, stay.
  LoadPrinterSettings(ini, "", back);  // no section: unchanged
  EXPECT_EQ(back.PrtName, "");
  LoadPrinterSettings(ini, "Printer", back);
  EXPECT_EQ(back.PrtName, "Office");
  EXPECT_EQ(back.Margins.Top, 100);
  EXPECT_EQ(back.Orientation, 1);
  std::remove(ini.c_str());
}

}  // namespace
}  // namespace sv
