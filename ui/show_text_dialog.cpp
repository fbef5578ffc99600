/*
 * A viewer for one text file, opened through Execute: the call shows only the toolbar buttons
 * named by the Buttons flags, checks the file and the printer, and loads the file through
 * ShowFile, which decodes its bytes in LoadTextFile and places the cursor. Section, error and
 * free-text searches all work on the memo's plain text through SearchTextPos and select what they
 * find. The file can be deleted outright, or shortened by deleting selected text, which rewrites
 * it as UTF-8 with a BOM. Window geometry, font and export folder come from an INI file in
 * LoadViewSettings and go back to it when the dialog is destroyed; every error passes through the
 * ReportError callable.
 */
#include "ui/show_text_dialog.h"

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "foundation/format.h"
#include "foundation/mem_ini_file.h"
#include "ui/dialog_support.h"
#include "ui/input_text_dialog.h"
#include "ui/list_select_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/svg_image_list.h"
#include "ui/text_file_decoding.h"
#include "ui/text_export.h"
#include "ui/text_printer.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// The INI section that holds all view settings.
constexpr const char* kViewSection = "View";

// The order matches the names passed to DialogGlyphs in the constructor; each index picks the
// glyph of one toolbar button.
enum Glyph { gClose, gOpen, gPrint, gDelete, gFind, gRefresh, gPrev, gNext, gPrevErr, gNextErr,
             gFont, gCodePage, gExport };

}  // namespace

TShowTextDialog::TShowTextDialog(QWidget* parent)
    : QDialog(parent),
      pnTop(new QWidget(this)),
      Memo(new QPlainTextEdit(this)),
      StatusBar(new QStatusBar(this)),
      stLine(new QLabel(this)),
      stMessage(new QLabel(this)),
      imlGlyphs(DialogGlyphs(this,
                             {"no", "open", "print", "remove", "find", "refresh", "up", "down",
                              "prev-error", "next-error", "font", "codepage", "save"},
                             24)),
      ListSelectDialog(new TListSelectDialog(this)) {
  setObjectName("ShowTextDialog");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(false);
  // Every error of this dialog goes through ReportError, so replacing it changes how all of them
  // are shown.
  ReportError = [](const QString& message, QPoint pos) {
    ErrorDialogAt(pos, message.toStdString());
  };
  pnTop->setObjectName("pnTop");
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only but selectable, so search, print and delete can act on a selection.
  Memo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  QFont font("Monospace");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(9);
  Memo->setFont(font);
  // The filter lets eventFilter catch the Delete key before the memo handles it.
  Memo->installEventFilter(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(true);
  stLine->setMinimumWidth(160);
  StatusBar->addWidget(stLine);
  StatusBar->addWidget(stMessage, 1);

  auto* row = new QHBoxLayout(pnTop);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  auto make = [&](TZkButton*& b, const char* name, const char* caption, const char* hint,
                  int glyph) {
    b = DialogButton(pnTop, name, caption, imlGlyphs, glyph);
    b->setToolTip(DlgText(hint));
    b->SetLayout(TButtonLayout::blGlyphTop);
    // Tab focus only, so clicking a toolbar button leaves keyboard focus in the memo.
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
  };
  make(OpenBtn, "OpenBtn", "&Open", "Open file", gOpen);
  make(ExportBtn, "ExportBtn", nullptr, "Save as zip", gExport);
  make(UpdateBtn, "UpdateBtn", nullptr, "Update", gRefresh);
  make(FontBtn, "FontBtn", nullptr, "Select font", gFont);
  make(EncBtn, "EncBtn", nullptr, "Select codepage", gCodePage);
  make(PrintBtn, "PrintBtn", "&Print", "Print", gPrint);
  make(DeleteBtn, "DeleteBtn", "&Delete", "Delete", gDelete);
  make(SearchBtn, "SearchBtn", "&Search", "Search", gFind);
  make(PrevSectBtn, "PrevSectBtn", nullptr, "", gPrev);
  make(NextSectBtn, "NextSectBtn", nullptr, "", gNext);
  make(PrevErrBtn, "PrevErrBtn", nullptr, "", gPrevErr);
  make(NextErrBtn, "NextErrBtn", nullptr, "", gNextErr);
  // The stretch pushes Close to the far right.
  row->addStretch();
  make(EndeBtn, "EndeBtn", "Close", "Close", gClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnTop);
  layout->addWidget(Memo, 1);
  layout->addWidget(StatusBar);
  resize(760, 520);

  // Close, Escape and the modal delete path all end with result 2.
  connect(EndeBtn, &QPushButton::clicked, this, [this] { done(2); });
  // An empty name reloads the file already shown, keeping its code page.
  connect(UpdateBtn, &QPushButton::clicked, this, [this] { ShowFile(); });
  connect(OpenBtn, &QPushButton::clicked, this, &TShowTextDialog::OpenFile);
  connect(FontBtn, &QPushButton::clicked, this, &TShowTextDialog::ChooseFont);
  connect(EncBtn, &QPushButton::clicked, this, &TShowTextDialog::ShowCodePages);
  connect(DeleteBtn, &QPushButton::clicked, this, &TShowTextDialog::EraseClicked);
  connect(ExportBtn, &QPushButton::clicked, this, &TShowTextDialog::ExportClicked);
  connect(SearchBtn, &QPushButton::clicked, this, [this] {
    QString text = SearchText;
    // The last search text is offered again; an accepted text replaces it and starts a forward
    // search.
    if (InputText(ControlTopRight(*SearchBtn), DlgText("Search"), DlgText("Search for:"), text)) {
      SearchText = text;
      FindNext(false);
    }
  });
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    // The question about printing only the selection is asked only when text is selected.
    const bool selection = Memo->textCursor().hasSelection() &&
                           ConfirmDialog(DlgText("Print selected lines?").toStdString());
    PrintText(false, selection);
    Memo->setFocus();
  });
  connect(PrevSectBtn, &QPushButton::clicked, this, [this] { GotoSection(false); });
  connect(NextSectBtn, &QPushButton::clicked, this, [this] { GotoSection(true); });
  connect(PrevErrBtn, &QPushButton::clicked, this, [this] { GotoError(false); });
  connect(NextErrBtn, &QPushButton::clicked, this, [this] { GotoError(true); });
  connect(Memo, &QPlainTextEdit::cursorPositionChanged, this, &TShowTextDialog::UpdateLineStatus);
  // Choosing a code page in the list reloads the file with it.
  ListSelectDialog->SetOnSelect([this](int number) { SetCodePage(number); });
  // Exports start in the documents folder until the INI or an earlier export gives another folder.
  ExportPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// View settings are saved when the dialog is destroyed; failures are swallowed so nothing throws
// from the destructor.
TShowTextDialog::~TShowTextDialog() {
  try {
    SaveViewSettings();
  } catch (...) {
    // Settings that cannot be written are not worth an error on closing.
  }
}

int TShowTextDialog::Execute(const QString& Title, const QString& TextDatei,
                             const QString& PrevCap1, const QString& NextCap1,
                             const QString& SrchText1, const QString& PrevCap2,
                             const QString& NextCap2, const QString& SrchText2,
                             const QString& Filter, QPoint APos, int Line, TShowDlgType DlgType,
                             TShowDlgButtons Buttons, int CodePage) {
  // A second call while the dialog is shown only reloads the given file if it exists and brings
  // the window to the front; the other arguments are ignored and 0 is returned.
  if (isVisible()) {
    if (QFileInfo::exists(TextDatei)) ShowFile(TextDatei);
    raise();
    activateWindow();
    return 0;
  }
  // A position read from the INI wins over APos.
  if (!PosFromIni) SetFormPosition(*this, APos);
  FTitle = Title;
  setWindowTitle(Title + " [" + TextDatei + "]");
  FFilter = Filter;
  LPos = Line;
  // Open and Update share the open flag.
  OpenBtn->setVisible(Buttons & sbOpen);
  UpdateBtn->setVisible(Buttons & sbOpen);
  ExportBtn->setVisible(Buttons & sbExport);
  FontBtn->setVisible(Buttons & sbFont);
  EncBtn->setVisible(Buttons & sbCodepage);
  PrintBtn->setVisible(Buttons & sbPrint);
  DeleteBtn->setVisible(Buttons & sbErase);
  SearchBtn->setVisible(Buttons & sbSearch);
  // Without their flag, the section and error search texts are cleared and their buttons are
  // hidden.
  const bool sections = Buttons & sbSection, errors = Buttons & sbError;
  SectText = sections ? SrchText1 : QString();
  ErrText = errors ? SrchText2 : QString();
  PrevSectBtn->setVisible(sections);
  NextSectBtn->setVisible(sections);
  PrevSectBtn->setToolTip(PrevCap1);
  NextSectBtn->setToolTip(NextCap1);
  PrevErrBtn->setVisible(errors);
  NextErrBtn->setVisible(errors);
  PrevErrBtn->setToolTip(PrevCap2);
  NextErrBtn->setToolTip(NextCap2);
  // The code-page list is built once, on the first call that needs it.
  if ((Buttons & sbCodepage) && CodePageList.empty())
    GetCodePageList(CodePageList, DlgText("Automatic").toStdString());
  // The CodePage argument counts only while no code page is set; a page chosen earlier stays for
  // later calls.
  if (FCodePage == 0) FCodePage = CodePage;
  FDlgType = DlgType;
  // A missing file is reported and the dialog is not shown; the file name held before stays.
  if (!QFileInfo::exists(TextDatei)) {
    ReportError(DlgText("File: ") + DlgFormat("\"%s\" not found!", TextDatei), kCenterOnMainForm);
    return 0;
  }
  FTextName = TextDatei;
  // An empty or unknown printer name falls back to the default printer; with no printer at all the
  // name stays empty and Print is disabled.
  const QPrinterInfo printer = PrinterSettings.PrtName.empty()
                                   ? QPrinterInfo::defaultPrinter()
                                   : QPrinterInfo::printerInfo(
                                         QString::fromStdString(PrinterSettings.PrtName));
  PrinterSettings.PrtName = printer.isNull() ? (QPrinterInfo::defaultPrinter().printerName().toStdString())
                                             : printer.printerName().toStdString();
  PrintBtn->setEnabled(!PrinterSettings.PrtName.empty());
  ShowFile();
  // Modal use returns exec's result; otherwise the dialog stays open and 0 comes back at once.
  if (DlgType == TShowDlgType::stModal) return exec();
  show();
  raise();
  return 0;
}

bool TShowTextDialog::LoadTextFile(const QString& Name) {
  // An empty name reuses the current file; a given name becomes the current one even if loading it
  // then fails.
  if (!Name.isEmpty()) FTextName = Name;
  if (!QFileInfo::exists(FTextName)) return false;
  std::ifstream in(FTextName.toStdString(), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg (-1) is refused, and so is a file of 2^31 bytes (2 GiB) or more.
  if (size < 0 || size >= (std::streamoff(1) << 31)) return false;
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  TDecodedText decoded = DecodeTextFile(bytes, FCodePage);
  // When the requested code page could not be used, the page the decoder fell back to becomes the
  // requested one, so the warning is not repeated on the next load.
  if (decoded.Fallback) {
    ReportError(DlgText("Invalid code page - Windows default is used!"),
                ControlBottomRight(*EncBtn));
    FCodePage = decoded.CodePage;
  }
  // FUsedCodePage records the page actually used, which may differ from FCodePage when the decoder
  // picks it.
  FUsedCodePage = decoded.CodePage;
  Memo->setPlainText(QString::fromStdString(decoded.Text));
  return true;
}

void TShowTextDialog::ShowFile(const QString& Name) {
  if (!LoadTextFile(Name)) {
    // A failed load shows its error inside the memo instead of in a dialog.
    Memo->setPlainText("*** " + DlgFormat("Error loading file: \"%s\"",
                                          Name.isEmpty() ? FTextName : Name));
    return;
  }
  QTextCursor cursor = Memo->textCursor();
  const int lines = Memo->document()->blockCount();
  // LPos is a 1-based line: LPos 10 in a 50-line text puts the cursor at the start of block 9 and
  // centres it. A value of 0 or less, or a line at or past the block count, jumps to the end
  // instead.
  if (LPos > 0 && LPos < lines) {
    cursor.setPosition(Memo->document()->findBlockByNumber(LPos - 1).position());
    Memo->setTextCursor(cursor);
    Memo->centerCursor();
  } else {
    cursor.movePosition(QTextCursor::End);
    Memo->setTextCursor(cursor);
    Memo->ensureCursorVisible();
  }
  UpdateLineStatus();
}

void TShowTextDialog::SetCodePage(int code_page) {
  FCodePage = code_page;
  ShowFile();
}

void TShowTextDialog::UpdateLineStatus() {
  // blockNumber is 0-based, so the first line shows as 1.
  const int line = Memo->textCursor().blockNumber() + 1;
  stLine->setText(QString::fromStdString(
      Format(DlgText(" Line: %u of %u").toStdString(),
             {FormatArg(line), FormatArg(Memo->document()->blockCount() + 1)})));
}

QString TShowTextDialog::NavigationMessage() const { return stMessage->text(); }

void TShowTextDialog::SelectMatch(int pos, int length) {
  QTextCursor cursor = Memo->textCursor();
  cursor.setPosition(pos);
  // The cursor is anchored at the match start and extended over its length, so the found text ends
  // up selected.
  cursor.setPosition(pos + length, QTextCursor::KeepAnchor);
  Memo->setTextCursor(cursor);
  Memo->ensureCursorVisible();
}

bool TShowTextDialog::Navigate(const QString& text, bool next, const char* none_message) {
  const std::u16string all = Memo->toPlainText().toStdU16String();
  const QTextCursor cursor = Memo->textCursor();
  // The search is given the current selection bounds and the direction; a negative result means no
  // match.
  const int pos = SearchTextPos(all, text.toStdU16String(), cursor.selectionStart(),
                                cursor.selectionEnd(), next, false, false);
  if (pos >= 0) {
    SelectMatch(pos, static_cast<int>(text.size()));
    // A found match clears any earlier message about there being no further matches.
    stMessage->clear();
  } else {
    // With no further match, the cursor goes to the end (forward) or the start (backward) and the
    // status bar says so; NavigationMessage returns that text.
    QTextCursor moved = Memo->textCursor();
    moved.movePosition(next ? QTextCursor::End : QTextCursor::Start);
    Memo->setTextCursor(moved);
    Memo->ensureCursorVisible();
    stMessage->setText(DlgText(none_message));
  }
  UpdateLineStatus();
  return pos >= 0;
}

bool TShowTextDialog::GotoSection(bool next) {
  return Navigate(SectText, next, "No further sections!");
}

bool TShowTextDialog::GotoError(bool next) {
  return Navigate(ErrText, next, "No further errors!");
}

// Works like Navigate, but for the user's search text: a miss raises an error through ReportError
// and leaves the cursor where it was.
bool TShowTextDialog::FindNext(bool reverse) {
  const std::u16string all = Memo->toPlainText().toStdU16String();
  const QTextCursor cursor = Memo->textCursor();
  const int pos = SearchTextPos(all, SearchText.toStdU16String(), cursor.selectionStart(),
                                cursor.selectionEnd(), !reverse, false, false);
  if (pos < 0) {
    ReportError(DlgFormat("\"%s\" not found!", SearchText), kCenterOnMainForm);
    return false;
  }
  // The length is counted in UTF-16 units, the same units as the memo's positions.
  SelectMatch(pos, static_cast<int>(SearchText.size()));
  return true;
}

void TShowTextDialog::DeleteSelection() {
  QTextCursor cursor = Memo->textCursor();
  if (!cursor.hasSelection()) return;
  cursor.removeSelectedText();
  // The whole remaining text is written back as UTF-8 with a BOM, whatever code page the file was
  // read with, and the file is truncated first.
  const std::string bytes = EncodeTextFileUtf8Bom(Memo->toPlainText().toStdString());
  std::ofstream out(FTextName.toStdString(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed write shows up when flushing and is reported; the memo keeps the shortened text.
  if (!out.flush())
    ReportError(DlgFormat("Error writing to \"%s\"", FTextName), kCenterOnMainForm);
}

void TShowTextDialog::EraseClicked() {
  // The confirmation appears 200 by 100 pixels inside the dialog's top-left corner.
  const QPoint at = mapToGlobal(QPoint(200, 100));
  // With a selection, only the selected text is deleted; otherwise the whole file is offered for
  // deletion.
  if (Memo->textCursor().hasSelection()) {
    if (ConfirmDialogAt(at, DlgText("Delete selected text?").toStdString(), TMsgDlgBtn::mbYes))
      DeleteSelection();
    return;
  }
  if (ConfirmDialogAt(at, DlgFormat("Delete file \"%s\"?", FTextName).toStdString(),
                      TMsgDlgBtn::mbYes)) {
    QFile::remove(FTextName);
    // After the file is deleted the memo is emptied, but FTextName still names the deleted file.
    Memo->clear();
  }
  // A modal viewer closes with result 2 after the file question, whatever the answer.
  if (FDlgType == TShowDlgType::stModal) done(2);
}

void TShowTextDialog::OpenFile() {
  // The file dialog opens in the current file's folder with the filter given to Execute.
  const QString name = QFileDialog::getOpenFileName(this, FTitle, QFileInfo(FTextName).path(),
                                                    FFilter);
  if (name.isEmpty()) return;
  // Loading goes straight to LoadTextFile, so the cursor is not placed at LPos or at the end as
  // ShowFile does; the title then shows the new name.
  LoadTextFile(name);
  setWindowTitle(FTitle + " [" + FTextName + "]");
}

void TShowTextDialog::ChooseFont() {
  bool ok = false;
  // Only monospaced fonts are offered; cancelling keeps the current font.
  const QFont font = QFontDialog::getFont(&ok, Memo->font(), this, QString(),
                                          QFontDialog::MonospacedFonts);
  if (ok) Memo->setFont(font);
}

void TShowTextDialog::ShowCodePages() {
  ListSelectDialog->Clear();
  // The row of the current code page is preselected; with no match, the first row is.
  int current = 0;
  for (const TCodePageEntry& page : CodePageList) {
    if (page.Number == FCodePage) current = ListSelectDialog->Count();
    ListSelectDialog->AddItem(QString::fromStdString(page.Name), page.Number);
  }
  ListSelectDialog->List()->setCurrentRow(current);
  ListSelectDialog->ShowList(ControlBottomLeftOffset(*EncBtn, QPoint(0, 2)), Memo->height());
}

void TShowTextDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3) {
    // F3 searches forward, Shift+F3 backward.
    FindNext(event->modifiers() & Qt::ShiftModifier);
    return;
  }
  if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
    // Ctrl+F acts as a click on Search.
    SearchBtn->click();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape closes with result 2, the same as the Close button, rather than rejecting.
    done(2);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TShowTextDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Delete with a selection asks first and is consumed either way; without a selection the key
    // goes on to the memo.
    if (key->key() == Qt::Key_Delete && Memo->textCursor().hasSelection()) {
      if (ConfirmDialogAt(mapToGlobal(QPoint(200, 100)),
                          DlgText("Delete selected text?").toStdString(), TMsgDlgBtn::mbYes))
        DeleteSelection();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int TShowTextDialog::PrintTo(QPrinter& printer, bool SelectionOnly) {
  QStringList lines = Memo->toPlainText().split('\n');
  if (SelectionOnly) {
    const QTextCursor cursor = Memo->textCursor();
    const int first = Memo->document()->findBlock(cursor.selectionStart()).blockNumber();
    const int last = Memo->document()->findBlock(cursor.selectionEnd()).blockNumber();
    lines = lines.mid(first, last - first + 1);
  }
  // The result of PrintLines is passed through unchanged.
  return PrintLines(printer, lines, windowTitle(), FTextName, PrinterSettings);
}

void TShowTextDialog::PrintText(bool Silent, bool SelectionOnly) {
  QPrinter printer;
  // The stored printer is preselected; the print dialog may still change it.
  if (!PrinterSettings.PrtName.empty())
    printer.setPrinterName(QString::fromStdString(PrinterSettings.PrtName));
  // Silent printing skips the dialog and uses the printer as set.
  if (!Silent) {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // A wait cursor covers the print run and is removed afterwards.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PrintTo(printer, SelectionOnly);
  QApplication::restoreOverrideCursor();
}

bool TShowTextDialog::ExportZip(const QString& zip_name) {
  try {
    // Export errors arrive as exceptions and are reported next to the export button.
    ExportTextFileToZip(FTextName.toStdString(), zip_name.toStdString());
  } catch (const std::exception& e) {
    ReportError(QString::fromStdString(e.what()), ControlBottomRight(*ExportBtn));
    return false;
  }
  // On success, the zip's folder becomes the start folder of the next export.
  ExportPath = QFileInfo(zip_name).absolutePath();
  return true;
}

void TShowTextDialog::ExportClicked() {
  if (FTextName.isEmpty()) return;
  // ExportZipName proposes a zip name from the text file's name and the last export folder.
  const QString proposed = QString::fromStdString(
      ExportZipName(FTextName.toStdString(), ExportPath.toStdString()));
  QString name = QFileDialog::getSaveFileName(this, DlgText("Save text file as zip archive"),
                                              proposed, DlgText("Zip archives") + " (*.zip)");
  if (name.isEmpty()) return;
  // A name with no suffix gets ".zip", so "log" becomes "log.zip"; "log.txt" is left as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += ".zip";
  ExportZip(name);
}

void TShowTextDialog::LoadViewSettings(const QString& AIniName) {
  // Without an existing INI nothing is read and FIniName stays empty, so SaveViewSettings writes
  // nothing either.
  if (!QFileInfo::exists(AIniName)) return;
  FIniName = AIniName;
  // Marks the position as set, so Execute no longer places the dialog at APos.
  PosFromIni = true;
  const TMemIniFile ini(AIniName.toStdString());
  const QRect r = geometry();
  // A missing key keeps the current geometry value.
  move(ini.ReadInteger(kViewSection, "Left", r.left()), ini.ReadInteger(kViewSection, "Top", r.top()));
  resize(ini.ReadInteger(kViewSection, "Width", r.width()),
         ini.ReadInteger(kViewSection, "Height", r.height()));
  ExportPath = QString::fromStdString(
      ini.ReadString(kViewSection, "ExportPath", ExportPath.toStdString()));
  QFont font = Memo->font();
  font.setFamily(QString::fromStdString(
      ini.ReadString(kViewSection, "FontName", font.family().toStdString())));
  font.setPointSize(ini.ReadInteger(kViewSection, "FontSize", font.pointSize()));
  // FontStyle is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out, so 5 means bold and
  // underlined; SaveViewSettings writes the same bits.
  const int style = ini.ReadInteger(kViewSection, "FontStyle", 0);
  font.setBold(style & 1);
  font.setItalic(style & 2);
  font.setUnderline(style & 4);
  font.setStrikeOut(style & 8);
  Memo->setFont(font);
}

void TShowTextDialog::SaveViewSettings() const {
  // Saving needs an INI that was loaded before and still exists.
  if (FIniName.isEmpty() || !QFileInfo::exists(FIniName)) return;
  TMemIniFile ini(FIniName.toStdString());
  const QRect r = geometry();
  ini.WriteInteger(kViewSection, "Top", r.top());
  ini.WriteInteger(kViewSection, "Left", r.left());
  ini.WriteInteger(kViewSection, "Height", r.height());
  ini.WriteInteger(kViewSection, "Width", r.width());
  ini.WriteString(kViewSection, "ExportPath", ExportPath.toStdString());
  const QFont font = Memo->font();
  ini.WriteString(kViewSection, "FontName", font.family().toStdString());
  ini.WriteInteger(kViewSection, "FontSize", font.pointSize());
  ini.WriteInteger(kViewSection, "FontStyle", (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                                                  (font.underline() ? 4 : 0) |
                                                  (font.strikeOut() ? 8 : 0));
  // The collected keys are written out here, after every one is set.
  ini.UpdateFile();
}

}  // namespace sv
