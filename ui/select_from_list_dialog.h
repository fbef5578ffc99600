// TSelectFromListDialog: picks one entry (or several) of a list and, when
// the caller allows it, maintains the list: add, change, remove, remove
// all, restore the defaults and reorder. OK (1) or "Prompt" (6) writes the
// selection (several joined by '|') and, when editing was allowed, the
// list back; Cancel leaves both as they were.
#pragma once

#include <functional>

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include "foundation/string_utils.h"

class QGroupBox;
class QLabel;
class QListWidget;

namespace sv {

class TZkButton;

enum TSelectOption : unsigned {
  soPrompt = 1u << 0,
  soEdit = 1u << 1,
  soOrder = 1u << 2,
  soMulti = 1u << 3,
  soDelAll = 1u << 4,
  soNoConfirm = 1u << 5,
};
using TSelectOptions = unsigned;
// Accepts (true) a new or changed entry.
using TCheckEntry = std::function<bool(const QString& AText)>;

class TSelectFromListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectFromListDialog(QWidget* parent = nullptr);

  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, const QString& Hint,
               TSelectOptions Options, int ACols, const QString& Default,
               const QStringList& SList, const QString& AText, bool ShowCancel,
               TCheckEntry CheckEntry);
  // After the dialog closed with OK or Prompt: the list and selection.
  void Finish(TTextChange Convert, QStringList& SList, QString& AText) const;
  int Execute(QPoint APos, const QString& Titel, const QString& Desc, const QString& Hint,
              TSelectOptions Options, int ACols, TTextChange Convert, const QString& Default,
              QStringList& SList, QString& AText, bool ShowCancel, TCheckEntry CheckEntry);

  // The buttons' actions (questions only without soNoConfirm).
  bool AddEntry(const QString& text);
  void RemoveSelected();
  void MoveSelected(bool up);
  void RestoreDefaults();

  QLabel* lbDesc;
  QListWidget* lbxStringList;
  QGroupBox* gbxEdit;
  QGroupBox* gbxMove;
  QLabel* lbHint;
  TZkButton *btnInsert, *btnDelete, *btnEdit, *btnDefault, *btnDelAll, *UpBtn, *DownBtn, *OKBtn,
      *btnPrompt, *CancelBtn;

 private:
  bool Ask(const QString& question, const QWidget& at) const;
  void EditSelected(bool check, QPoint at);
  TSelectOptions FOptions = 0;
  QString FDefault;
  TCheckEntry FCheck;
};

bool SelectFromList(QPoint APos, const QString& Titel, const QString& Desc, QString& AText,
                    QStringList& SList, const QString& Default, TTextChange Convert, int ACols,
                    TSelectOptions Options, const QString& Hint);

}  // namespace sv
