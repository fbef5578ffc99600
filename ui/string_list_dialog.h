// TShowStringListDialog: a list of lines under a description with a word-
// wrapped status line and "Close" (ShowStringListDlg, modal), or the same
// window without its bottom panel as a running status list that a long
// job fills line by line (OpenStatusList, AddStatusListItem,
// CloseStatusList). The one window is made on first use and kept (on the
// application object) for later calls.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QLabel;
class QListWidget;

namespace sv {

class TZkButton;

enum class TStatusListPos { spCenter, spTopLeft, spTopRight, spBottomLeft, spBottomRight };

// The top-left corner of a status list of `window` size in `work_area`:
// 5 pixels from the named corner; spCenter (and any other value) centres it.
QPoint StatusListTopLeft(TStatusListPos pos, const QRect& work_area, QSize window);

class TShowStringListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShowStringListDialog(QWidget* parent = nullptr);

  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, const QStringList& StrList,
               const QString& Status);
  // The non-modal form: title, description, an empty list, no bottom panel,
  // placed at a corner of the screen's work area.
  void OpenStatus(TStatusListPos APos, const QString& Titel, const QString& Desc);
  void AddLine(const QString& line);

  QLabel* laDesc;
  QListWidget* lbStrings;
  QLabel* laStatus;
  QWidget* pnBottom;
  TZkButton* btnClose;
};

// The shared window (made when `create` and there is none).
TShowStringListDialog* StringListDialog(bool create);

void ShowStringListDlg(QPoint APos, const QString& Titel, const QString& Desc,
                       const QStringList& StrList, const QString& Status);
void OpenStatusList(TStatusListPos APos, const QString& Titel, const QString& Desc);
// Nothing when no status list was opened.
void AddStatusListItem(const QString& line);
void CloseStatusList();

}  // namespace sv
