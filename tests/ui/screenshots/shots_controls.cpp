// Pictures of the controls and the shared dialogs of ui/.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <fstream>

#include "ui/check_boxes.h"
#include "ui/dialog_support.h"
#include "ui/edit_hist_list_dialog.h"
#include "ui/input_text_dialog.h"
#include "ui/select_dialog.h"
#include "ui/select_from_list_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/image_loader.h"
#include "ui/indicators.h"
#include "ui/list_select_dialog.h"
#include "ui/number_edits.h"
#include "ui/progress_bars.h"
#include "ui/status_window.h"
#include "ui/style_utils.h"
#include "ui/svg_image_list.h"
#include "ui/zk_buttons.h"

#include "tests/ui/screenshots/renders.h"
#include "tests/ui/screenshots/shot.h"

namespace sv::shots {

// Lays out six captioned buttons in two rows of three, then a row of speed buttons below them. The
// glyph list has the panel as its Qt parent, so it lives as long as the buttons that draw from it.
void RenderButtons(Shot& shot, const TImageLoader& icons) {
  auto panel = Panel("Buttons");
  // The indexes in the tables below point into this name list: 0 is ok, 3 is folder, 4 is up, 6 is
  // run and 9 is find.
  TSvgImageList* glyphs = Glyphs(panel.get(), icons, "default",
                                 {"ok", "cancel", "help", "folder", "up", "down", "run", "pause",
                                  "stop", "find"});
  auto* grid = new QGridLayout(panel.get());
  const struct {
    const char* caption;
    int image;
    TButtonLayout layout;
    bool enabled;
  } buttons[] = {
      {"&OK", 0, TButtonLayout::blGlyphLeft, true},
      {"&Cancel", 1, TButtonLayout::blGlyphLeft, true},
      {"&Help", 2, TButtonLayout::blGlyphLeft, false},
      {"Select folder", 3, TButtonLayout::blGlyphTop, true},
      {"Move up", 4, TButtonLayout::blGlyphRight, true},
      {"Start backup", 6, TButtonLayout::blGlyphBottom, true},
  };
  int col = 0;
  for (const auto& b : buttons) {
    auto* button = new TZkButton(QString::fromUtf8(b.caption), panel.get());
    button->SetImages(glyphs);
    button->SetImageIndex(b.image);
    button->SetLayout(b.layout);
    button->setEnabled(b.enabled);
    // col / 3 and col % 3 put the six buttons in rows 0 and 1, three to a row. Row 2 is left for
    // the speed buttons.
    grid->addWidget(button, col / 3, col % 3);
    ++col;
  }
  // A group of speed buttons with one down, a flat row, and a disabled one.
  auto* row = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    auto* s = new TZkSpeedButton(panel.get());
    s->SetImages(glyphs);
    // 6 + i % 3 gives run, pause, stop and then run again. All four share group index 1, and the
    // second one is set down.
    s->SetImageIndex(6 + (i % 3));
    s->SetGroupIndex(1);
    // expandedTo keeps each button at least 28 by 26 while still letting a larger size hint win.
    s->setFixedSize(s->sizeHint().expandedTo(QSize(28, 26)));
    if (i == 1) s->SetDown(true);
    row->addWidget(s);
  }
  for (int i = 0; i < 3; ++i) {
    auto* s = new TZkSpeedButton(panel.get());
    s->SetImages(glyphs);
    // The flat buttons show up, down and find, at indexes 4, 5 and 9. The middle one is disabled.
    s->SetImageIndex(i == 2 ? 9 : 4 + i);
    s->SetFlat(true);
    s->setFixedSize(28, 26);
    s->setEnabled(i != 1);
    row->addWidget(s);
  }
  auto* captioned = new TZkSpeedButton(panel.get());
  captioned->SetImages(glyphs);
  captioned->SetImageIndex(3);
  captioned->SetCaption("Browse");
  captioned->SetLayout(TButtonLayout::blGlyphLeft);
  // The captioned button is fixed at its own size hint, so its text decides its width, while the
  // glyph-only buttons keep 28 by 26.
  captioned->setFixedSize(captioned->sizeHint());
  row->addWidget(captioned);
  row->addStretch();
  // The speed-button row spans all three grid columns at row 2.
  grid->addLayout(row, 2, 0, 1, 3);
  // Show sizes and paints the panel before Save grabs it.
  Show(*panel);
  shot.Save(*panel, "buttons");
}

// Stacks bars at positions 0, 50 and 100, a raised green bar, the two animated styles held at a
// chosen frame, a bar only 3 pixels high, and a plain TCustomProgress.
void RenderProgress(Shot& shot) {
  auto panel = Panel("Progress");
  auto* form = new QFormLayout(panel.get());
  for (int pos : {0, 50, 100}) {
    auto* bar = new TNewProgressBar(panel.get());
    bar->setFixedSize(240, 14);
    bar->SetPosition(pos);
    form->addRow(QString("Position %1 %:").arg(pos), bar);
  }
  auto* flat = new TNewProgressBar(panel.get());
  flat->setFixedSize(240, 14);
  flat->SetFlat(false);
  flat->SetPosition(30);
  flat->SetBarColor(QColor(0x26, 0xa2, 0x69));
  form->addRow("Raised, green:", flat);
  auto* reverse = new TNewProgressBar(panel.get());
  reverse->setFixedSize(240, 14);
  reverse->SetStyle(TNewProgressBarStyle::npsReverse);
  // Stop halts the timer, so the frame comes only from the thirty AdvanceProgress calls below and
  // every run draws the same picture.
  reverse->Stop();
  for (int i = 0; i < 30; ++i) reverse->AdvanceProgress();
  form->addRow("Bouncing:", reverse);
  auto* running = new TNewProgressBar(panel.get());
  running->setFixedSize(240, 14);
  running->SetStyle(TNewProgressBarStyle::npsContinuous);
  running->Stop();
  for (int i = 0; i < 60; ++i) running->AdvanceProgress();
  form->addRow("Running:", running);
  auto* tiny = new TNewProgressBar(panel.get());
  // At height 3 the bar is drawn with no inset, as the rect test for this height expects.
  tiny->setFixedSize(240, 3);
  tiny->SetPosition(70);
  form->addRow("Height 3:", tiny);
  // The base class is shown after one AdvanceProgress step.
  auto* stripes = new TCustomProgress(panel.get());
  stripes->setFixedSize(240, 14);
  stripes->AdvanceProgress();
  form->addRow("Activity:", stripes);
  Show(*panel);
  shot.Save(*panel, "progress");
}

// Shows number edits in decimal, hex and binary, a range edit with its arrows, two float formats
// and a disabled edit.
void RenderNumberEdits(Shot& shot) {
  auto panel = Panel("Number edits");
  auto* form = new QFormLayout(panel.get());
  auto* dec = new TNumberEdit(panel.get());
  dec->SetGroupDigits(3);
  // Grouping by 3 splits 1234567 into 1, 234 and 567.
  dec->SetValue(1234567);
  form->addRow("Decimal, grouped:", dec);
  auto* hex = new TNumberEdit(panel.get());
  hex->SetBits(16);
  hex->SetNumMode(nmHex);
  hex->SetValue(255);
  form->addRow("Hex, 16 bits:", hex);
  auto* bytes = new TNumberEdit(panel.get());
  bytes->SetNumMode(nmHex);
  bytes->SetBytes(true);
  // 16909060 is 0x01020304, so each of its four bytes differs.
  bytes->SetValue(16909060);
  form->addRow("Hex bytes:", bytes);
  auto* bin = new TNumberEdit(panel.get());
  bin->SetBits(8);
  bin->SetNumMode(nmBin);
  bin->SetGroupDigits(4);
  // 5 in eight bits is 00000101, which shows as two groups of four.
  bin->SetValue(5);
  form->addRow("Binary, 8 bits:", bin);
  // A range edit with its arrows, as the time-out fields have them.
  auto* holder = new QWidget(panel.get());
  // The fixed holder gives the form one widget for the edit and its arrows. Inside the 26-pixel
  // holder the edit sits 1 pixel down and is 24 high.
  holder->setFixedSize(120, 26);
  auto* range = new TRangeEdit(holder);
  range->setObjectName("edTimeout");
  range->SetMinValue(1);
  range->SetMaxValue(999);
  range->SetValue(30);
  range->SetAlignment(Qt::AlignRight);
  range->setGeometry(0, 1, 80, 24);
  auto* updown = new TNumUpDown(holder);
  // SetAssociate ties the up-down arrows to the range edit placed above.
  updown->SetAssociate(range);
  form->addRow("Time-out (1 .. 999 s):", holder);
  auto* fixed = new TFloatEdit(panel.get());
  fixed->SetDecimal(2);
  fixed->SetValue(1.5);
  form->addRow("Fixed, 2 decimals:", fixed);
  auto* prefix = new TFloatEdit(panel.get());
  prefix->SetFloatFormat(ffPrefix);
  prefix->SetDigits(3);
  prefix->SetValue(1234.5);
  form->addRow("With prefix:", prefix);
  auto* disabled = new TNumberEdit(panel.get());
  disabled->SetValue(42);
  disabled->setEnabled(false);
  form->addRow("Disabled:", disabled);
  Show(*panel);
  shot.Save(*panel, "number-edits");
}

// Shared by the weekday box and the fixed-caption box. AddChecked receives each text with its '|'
// as it stands.
const char* const kWeekdays[] = {"Monday|Mo", "Tuesday|Tu",  "Wednesday|We", "Thursday|Th",
                                 "Friday|Fr", "Saturday|Sa", "Sunday|Su"};

void RenderCheckBoxes(Shot& shot) {
  auto panel = Panel("Check boxes");
  auto* layout = new QVBoxLayout(panel.get());
  auto* form = new QFormLayout;
  layout->addLayout(form);
  auto* weekdays = new TCheckComboBox(panel.get());
  for (const char* d : kWeekdays) weekdays->AddChecked(d, false);
  // 0b0010101 sets bits 0, 2 and 4 of the selection.
  weekdays->SetSelected(0b0010101);
  weekdays->setMinimumWidth(200);
  form->addRow("Weekdays:", weekdays);
  auto* weeks = new TCheckComboBox(panel.get());
  for (const char* w : {"First|1st", "Second|2nd", "Third|3rd", "Fourth|4th", "Last"})
    weeks->AddChecked(w, false);
  weeks->SetDefaultIndex(0);
  weeks->setMinimumWidth(200);
  form->addRow("Week of the month:", weeks);
  auto* fixed = new TCheckComboBox(panel.get());
  for (const char* d : kWeekdays) fixed->AddChecked(d, true);
  // SetCaption gives this box the text "Every day" while all seven of its items are checked.
  fixed->SetCaption("Every day");
  fixed->setMinimumWidth(200);
  form->addRow("Fixed caption:", fixed);
  // One group is drawn checked and one unchecked. Each holds a command line and a wait time of up
  // to 3600.
  for (bool checked : {true, false}) {
    auto* group = new TCheckGroupBox(checked ? "Execute before backup:" : "Execute after backup:",
                                     panel.get());
    auto* g = new QFormLayout(group);
    auto* command = new QLineEdit("/usr/local/bin/mount-backup-disk --label \"Backup 2020\"", group);
    command->setMinimumWidth(320);
    // setCursorPosition(0) scrolls the long command back so its start shows.
    command->setCursorPosition(0);
    g->addRow("Command:", command);
    auto* wait = new TRangeEdit(group);
    wait->SetMaxValue(3600);
    wait->SetValue(60);
    g->addRow("Wait (s):", wait);
    group->SetChecked(checked);
    layout->addWidget(group);
  }
  Show(*panel);
  shot.Save(*panel, "check-boxes");

  // The open list of the weekday box, as the user checks items.
  weekdays->showPopup();
  QCoreApplication::processEvents();
  QWidget* popup = weekdays->view()->window();
  shot.Save(*popup, "check-combo-open");
  weekdays->hidePopup();
}

// The owner panel is shown first so that mapToGlobal gives real screen coordinates for ShowList.
// Row 1 is made current before the list opens.
void RenderListSelect(Shot& shot) {
  auto owner = Panel("List select");
  owner->resize(300, 200);
  Show(*owner);
  TListSelectDialog dialog(owner.get());
  for (const char* cp : {"Western European (Windows) - (1252)", "UTF-8 - (65001)",
                         "Central European (Windows) - (1250)", "Cyrillic (Windows) - (1251)",
                         "Greek (Windows) - (1253)", "Turkish (Windows) - (1254)",
                         "Baltic (Windows) - (1257)", "OEM United States - (437)"})
    dialog.Add(cp);
  dialog.List()->setCurrentRow(1);
  dialog.ShowList(owner->mapToGlobal(QPoint(10, 10)), 0);
  // close hides the list before the dialog is destroyed at the end of the routine.
  shot.Save(dialog, "list-select");
  dialog.close();
}

void RenderStatusWindow(Shot& shot, const TImageLoader& icons) {
  // Built with no parent, using the icon loader. The first picture has the flag true, an info line
  // and 40 % progress. The second, named no-cancel, comes from a fresh ShowStatus with false and
  // 0.
  TStatusWindow status(nullptr, &icons);
  status.ShowStatus(QPoint(100, 100), "Reading task", "Scanning source folders ...", true, -1);
  status.SetInfo("/home/anna/Documents/Projects/2020/Reports/Quarterly summary (final, v3).ods");
  status.SetProgress(40);
  shot.Save(status, "status-window");
  // The window is hidden between the two pictures, so each ShowStatus call opens it again.
  status.hide();
  status.ShowStatus(QPoint(100, 100), "Applying folder filters", "Please wait ...", false, 0);
  shot.Save(status, "status-window-no-cancel");
  status.hide();
}

void RenderIndicators(Shot& shot) {
  auto panel = Panel("Indicators");
  auto* grid = new QGridLayout(panel.get());
  const char* labels[] = {"Spot on", "Spot off", "Spot disabled", "Lamp on", "Lamp off",
                          "Lamp disabled"};
  // Indexes 0 to 2 are spots and 3 to 5 are lamps. Indexes 1 and 4 are off and 2 and 5 are
  // disabled, matching the label under each.
  for (int i = 0; i < 6; ++i) {
    TCustomIndicator* ind;
    if (i < 3) {
      auto* spot = new TSpotIndicator(panel.get());
      spot->SetIndicate(i != 1);
      ind = spot;
    } else {
      auto* lamp = new TLamp(panel.get());
      lamp->SetLightOn(i != 4);
      ind = lamp;
    }
    ind->setFixedSize(16, 16);
    ind->setEnabled(i != 2 && i != 5);
    grid->addWidget(ind, 0, i, Qt::AlignHCenter);
    grid->addWidget(new QLabel(labels[i], panel.get()), 1, i, Qt::AlignHCenter);
  }
  Show(*panel);
  shot.Save(*panel, "indicators");
}

// Every icon of the archives with its name, per group.
void RenderIcons(Shot& shot, const TImageLoader& icons) {
  // Makes one picture per icon archive and skips archives that did not load.
  for (size_t a = 0; a < icons.IconArchives().Count(); ++a) {
    const TZipImages& zip = icons.IconArchives().Item(a);
    if (!zip.Loaded) continue;
    auto panel = Panel(QString::fromStdString(zip.ImgGroup));
    auto* grid = new QGridLayout(panel.get());
    grid->setHorizontalSpacing(12);
    int i = 0;
    for (const auto& [name, svg] : zip.Entries) {
      auto* label = new QLabel(panel.get());
      // devicePixelRatioF keeps the 24-pixel icon sharp on scaled screens.
      label->setPixmap(IconFromSvg(QByteArray::fromStdString(svg))
                           .pixmap(QSize(24, 24), label->devicePixelRatioF()));
      // There are six icons to a row. Each icon takes an even column and its name the odd column
      // after it, so icon 7 lands at row 1, columns 2 and 3.
      grid->addWidget(label, i / 6, (i % 6) * 2);
      // chopped(4) drops the last four characters of the entry name.
      grid->addWidget(new QLabel(QString::fromStdString(name).chopped(4), panel.get()), i / 6,
                      (i % 6) * 2 + 1);
      ++i;
    }
    Show(*panel);
    shot.Save(*panel, QString::fromStdString("icons-" + zip.ImgGroup));
  }
}

// The shared dialogs, prepared as their routines show them.
void RenderDialogs(Shot& shot) {
  // Each message type is prepared at the same point with the same trailing arguments, and its
  // picture is named msg- plus the row's name.
  const struct {
    TMsgDialogType type;
    const char* text;
    const char* name;
  } messages[] = {
      {TMsgDialogType::mdtInformation, "Backup finished|All 1,204 files were copied.", "info"},
      {TMsgDialogType::mdtError, "The destination \"/media/anna/Backup\" is not available.",
       "error"},
      {TMsgDialogType::mdtConfirmYesNo,
       "Save changes|The task \"Documents\" was changed.\nSave the changes before closing?",
       "yes-no"},
      {TMsgDialogType::mdtConfirmRetry, "Insert the next medium and press Retry.", "retry"},
      {TMsgDialogType::mdtCustom, "Creates the zip archive in the destination folder.", "custom"},
  };
  for (const auto& m : messages) {
    TShowMsgDialog dialog;
    dialog.Prepare(QPoint(100, 100), m.text, 0, m.type, TMsgDlgBtn::mbYes);
    Show(dialog);
    shot.Save(dialog, QString("msg-") + m.name);
  }
  {
    // Each dialog sits in its own block, so it is destroyed right after its picture is taken.
    TSelectDialog dialog;
    dialog.Setup(QPoint(100, 100), "", "The task \"Documents\" is running.\nWhat should happen?",
                 "", 0x100, 0, "Do this for all tasks", {"Wait", "Stop the task", "Skip", "Ask later"},
                 QFont::Normal, 3);
    Show(dialog);
    shot.Save(dialog, "select-dialog");
  }
  {
    TInputTextDialog dialog;
    dialog.SetItems({"/home/anna/Documents", "/srv/backup"}, false);
    dialog.Prepare(QPoint(100, 100), "Search", "Documents/Reports", "", "Folder to search:");
    Show(dialog);
    shot.Save(dialog, "input-text");
  }
  {
    TInputStringDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Rename task", "New name of the task:", "Documents weekly");
    Show(dialog);
    shot.Save(dialog, "input-string");
  }
  {
    TTextEingabe dialog;
    dialog.Prepare(QPoint(100, 100), "Server account", "User name:", "Domain:",
                   "Remember the account", "anna", "HOME", TSwitchMode::tsOn);
    Show(dialog);
    shot.Save(dialog, "text-eingabe");
  }
  {
    TMemoDialog dialog;
    dialog.Prepare(QPoint(100, 100), "File masks", "One mask per line:", "*.tmp\n*.bak\n~$*.docx");
    // Plain show is used instead of Show, so adjustSize does not change the size the dialog has
    // after Prepare.
    dialog.show();
    shot.Save(dialog, "memo-dialog");
  }
  {
    TEditHistListDialog dialog;
    dialog.Prepare(QPoint(100, 100), "", "Recently used destinations:",
                   {"/media/anna/Backup", "/srv/nas/backup/anna", "ftp://backup.example.org/anna"},
                   true, true, 1);
    Show(dialog);
    shot.Save(dialog, "edit-history");
  }
  {
    TSelectFromListDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Excluded folders", "Folders left out of the backup:",
                   "Masks may hold * and ?.", soEdit | soOrder | soDelAll | soPrompt, 1,
                   "*.tmp,*.bak", {"/home/anna/.cache", "/home/anna/Downloads", "*/node_modules"},
                   "/home/anna/Downloads", true, nullptr);
    // Plain show again, which leaves the dialog's size untouched.
    dialog.show();
    shot.Save(dialog, "select-from-list");
  }
  {
    QTemporaryDir dir;
    const QString log = dir.filePath("Documents.log");
    // The stream is a temporary, so the text is written and the file closed at the end of this
    // statement, before Execute reads it. The file goes away with the temporary folder when the
    // block ends.
    std::ofstream(log.toStdString(), std::ios::binary)
        << "\xEF\xBB\xBF== Backup \"Documents\" started 2020-03-14 09:30:00\n"
           "Copied: /home/anna/Documents/Reports/Quarterly summary.ods\n"
           "Copied: /home/anna/Documents/Letters/Grüße an Jürgen.odt\n"
           "*** Error: /home/anna/Documents/locked.db: Permission denied\n"
           "== Backup finished: 2 files copied, 1 error\n";
    TShowTextDialog viewer;
    // An empty handler, so any error the viewer reports is dropped while the picture is taken.
    viewer.ReportError = [](const QString&, QPoint) {};
    viewer.resize(720, 300);
    // The '== ' and '*** Error' markers match the starts of the section and error lines written
    // above. They feed the section and error buttons.
    viewer.Execute("Log file", log, "Previous section", "Next section", "== ", "Previous error",
                   "Next error", "*** Error", "", QPoint(100, 100), 1, TShowDlgType::stShow,
                   sbOpen | sbErase | sbPrint | sbSearch | sbSection | sbError | sbFont |
                       sbCodepage,
                   0);
    shot.Save(viewer, "text-viewer");
    // The viewer is hidden before the block removes the log's folder.
    viewer.hide();
  }
}

}  // namespace sv::shots

