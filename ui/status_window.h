// TStatusWindow: a small non-modal window that tells the user what a longer
// operation is doing: a status line, an information line, a progress bar
// and an optional Cancel button. The caller keeps it up to date (Status,
// Info, Progress) and polls Stopped, which the Cancel button sets; nothing
// else happens on Cancel: the caller decides when to stop and hides it.
// One instance is made at start-up and reused.
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;

namespace sv {

class TImageLoader;
class TNewProgressBar;
class TSvgImageList;
class TZkButton;

class TStatusWindow : public QDialog {
  Q_OBJECT

 public:
  // `icons` (may be null) fills the glyphs from the group "dialogs".
  explicit TStatusWindow(QWidget* parent = nullptr, const TImageLoader* icons = nullptr);

  // Shows or refreshes the window. APos: a screen point, or kCenterOnScreen /
  // kCenterOnMainForm (ui/win_utils.h). The caption becomes Titel when the
  // window was hidden or Titel is not empty; the information line is
  // cleared and the status line set to Stat. Only when the window was
  // hidden the bar is set up by AInterval (> 0 running continuously with
  // that timer interval, < 0 a normal bar at 0 driven by Progress, 0
  // hidden) and the window placed. Clears Stopped.
  void ShowStatus(QPoint APos, const QString& Titel, const QString& Stat, bool AllowBreak,
                  int AInterval);
  // The status and information lines, shortened in the middle (as a path)
  // to the bar's width.
  void SetStatus(const QString& text);
  void SetInfo(const QString& text);
  // Clamped to the bar's range.
  void SetProgress(int value);
  bool Stopped() const { return FStopped; }

  QLabel* StatusLabel;
  QLabel* ProgLabel;
  TNewProgressBar* pbStatus;
  TZkButton* btnCancel;
  TSvgImageList* imlGlyphs;

 private:
  QString Shortened(const QString& text) const;
  bool FStopped = false;
};

}  // namespace sv
