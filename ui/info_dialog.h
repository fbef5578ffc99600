// TShowInfoDialog: an information box with an icon and a text, optionally
// two status lines the caller updates while it is open (ShowStatus), a
// second button with the caller's caption, and, when the caller can list
// files, "Show files" (a popup list of them) and "Start immediate backup".
// ShowInfoDialog returns the modal result: mrCancel for "Close" (also Esc
// and Enter), mrYes for the caller's button, mrContinue for "Start
// immediate backup".
#pragma once

#include <functional>

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QLabel;

namespace sv {

class TListSelectDialog;
class TZkButton;

// Fills the list of files the box offers.
using TGetFileList = std::function<void(QStringList& files)>;

// The client size of the box for a text of `lines` lines whose widest line
// is `text_width` pixels: s is 10 scaled to the screen, a line is |font
// height| x 12 / 10 high; height = `margin` + `bottom_panel` + `text_top` + s
// + lines x line height (+ 2 line heights + s with the status lines); width
// = max(`default_width`, text width + `text_left` + 2 s).
struct TInfoBoxMetrics {
  int Lines = 1;
  int TextWidth = 0;
  int FontHeight = 13;
  int S = 10;
  int Margin = 15;
  int BottomPanel = 40;
  int TextTop = 15;
  int TextLeft = 60;
  int DefaultWidth = 360;
  bool ShowStatus = false;
};
QSize InfoBoxClientSize(const TInfoBoxMetrics& m);

// The top-left corner for a box of `size` placed at APos (its bottom-right
// corner with `bottom_right`).
QPoint InfoBoxTopLeft(QPoint APos, QSize size, bool bottom_right);

class TShowInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShowInfoDialog(QWidget* parent = nullptr);

  void Prepare(const QString& Titel, const QString& InfoText, const QString& ButtonText,
               TGetFileList GetFileList, bool AShowStat, bool AShowDesktopBtn, bool ABottomRight,
               QPoint APos);
  int Execute(const QString& Titel, const QString& InfoText, const QString& ButtonText,
              TGetFileList GetFileList, bool AShowStat, bool AShowDesktopBtn, bool ABottomRight,
              QPoint APos);
  // The two status lines of an open box.
  void ShowStatus(const QString& TimeStatus, const QString& FileStatus);
  // "Show files": the callback's files in the popup list at the button.
  void ShowFiles();

  QLabel* imInfo;
  QLabel* laInfo;
  QLabel* laStatus;
  QLabel* laFiles;
  TZkButton *btnClose, *btnDesktop, *btnShowFiles, *btnStart;
  TListSelectDialog* FileListDlg;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TGetFileList FGetFileList;
};

int ShowInfoDialog(const QString& Titel, const QString& InfoText, const QString& ButtonText,
                   TGetFileList GetFileList, bool AShowStat, bool AShowDesktopBtn,
                   bool ABottomRight, QPoint APos);

}  // namespace sv
