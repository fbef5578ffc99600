// TShowTextDialog: shows a text file, above all a run log, read-only. It
// jumps between sections and error lines, searches, reloads, decodes the
// file in a chosen code page (automatic: by byte-order mark), changes the
// font, deletes the file or selected text and keeps its place, size and
// font in the section [View] of an INI file. A non-modal viewer is reused:
// while it is visible a new request shows the new file in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>

#include "ui/code_page_list.h"
#include "ui/printer_settings.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;

namespace sv {

class TListSelectDialog;
class TSvgImageList;
class TZkButton;

enum class TShowDlgType { stShow, stModal };
enum TShowDlgBtn : unsigned {
  sbOpen = 1u << 0,
  sbErase = 1u << 1,
  sbPrint = 1u << 2,
  sbSearch = 1u << 3,
  sbSection = 1u << 4,
  sbError = 1u << 5,
  sbFont = 1u << 6,
  sbCodepage = 1u << 7,
  sbExport = 1u << 8,
};
using TShowDlgButtons = unsigned;

class TShowTextDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShowTextDialog(QWidget* parent = nullptr);
  ~TShowTextDialog() override;

  // Shows TextDatei (see the header). Line: the start line (1-based); -1
  // or beyond the end: the end. Returns the modal result for stModal, 0
  // otherwise (also when the file does not exist: an error is shown).
  int Execute(const QString& Title, const QString& TextDatei, const QString& PrevCap1,
              const QString& NextCap1, const QString& SrchText1, const QString& PrevCap2,
              const QString& NextCap2, const QString& SrchText2, const QString& Filter,
              QPoint APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons, int CodePage);

  // Loads the file (a non-empty Name becomes the current file); false when
  // it is missing or too large.
  bool LoadTextFile(const QString& Name);
  // Loads and places the caret; an error line in place of a file that fails.
  void ShowFile(const QString& Name = QString());
  // 0: automatic.
  void SetCodePage(int code_page);
  int CodePage() const { return FCodePage; }
  // The code page that decoded the current text.
  int UsedCodePage() const { return FUsedCodePage; }

  // Next / previous section or error line; false when there is none (the
  // caret then goes to the end or the start and the status bar says so).
  bool GotoSection(bool next);
  bool GotoError(bool next);
  // Searches SearchText from the selection; false (with an error message)
  // when not found.
  bool FindNext(bool reverse);
  QString SearchText;

  // Removes the selection and saves the text as UTF-8 with byte-order mark.
  void DeleteSelection();
  // Prints the text (or the selected lines) on `printer`; the pages
  // printed. PrintText asks with the print dialog first unless Silent.
  int PrintTo(QPrinter& printer, bool SelectionOnly);
  void PrintText(bool Silent, bool SelectionOnly);
  TPrinterSettings PrinterSettings;

  // Writes the shown file into the zip archive `zip_name`; ExportPath
  // becomes its folder. Errors reach ReportError.
  bool ExportZip(const QString& zip_name);
  QString ExportPath;

  void LoadViewSettings(const QString& AIniName);
  void SaveViewSettings() const;

  QString TextName() const { return FTextName; }
  QString NavigationMessage() const;

  // Errors go through this (an error dialog by default).
  std::function<void(const QString& message, QPoint pos)> ReportError;

  QWidget* pnTop;
  QPlainTextEdit* Memo;
  QStatusBar* StatusBar;
  QLabel* stLine;
  QLabel* stMessage;
  TZkButton *EndeBtn, *OpenBtn, *ExportBtn, *UpdateBtn, *FontBtn, *EncBtn, *PrintBtn, *DeleteBtn, *SearchBtn,
      *PrevSectBtn, *NextSectBtn, *PrevErrBtn, *NextErrBtn;
  TSvgImageList* imlGlyphs;
  TListSelectDialog* ListSelectDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Navigate(const QString& text, bool next, const char* none_message);
  void SelectMatch(int pos, int length);
  void UpdateLineStatus();
  void OpenFile();
  void ChooseFont();
  void ShowCodePages();
  void EraseClicked();
  void ExportClicked();

  std::vector<TCodePageEntry> CodePageList;
  QString FTitle, FFilter, FTextName, SectText, ErrText, FIniName;
  int LPos = 1;
  int FCodePage = 0;
  int FUsedCodePage = 0;
  bool PosFromIni = false;
  TShowDlgType FDlgType = TShowDlgType::stModal;
};

}  // namespace sv
