// TSelectListItemsDialog: a sorted check list of entries with "Select all"
// and "Select none". Each entry carries a value whose bit 0 is its check
// state: OK sets or clears that bit by the check marks and keeps the other
// bits; Cancel leaves the values as they were.
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

class QLabel;
class QListWidget;

namespace sv {

class TZkButton;

struct TValuedItem {
  QString Text;
  int Value = 0;
};
using TValuedList = QList<TValuedItem>;

class TSelectListItemsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectListItemsDialog(QWidget* parent = nullptr);

  void Prepare(QPoint APos, const QString& ATitle, const QString& ADesc, const TValuedList& SList,
               const QString& AName);
  // Bit 0 of every value set from the check marks (the list in its own
  // order; the check list sorts its entries and each remembers its place).
  void Finish(TValuedList& SList) const;
  void CheckAll(bool state);

  QWidget* pnTop;
  QLabel* laDesc;
  QLabel* laName;
  QListWidget* clItems;
  TZkButton *btnAll, *btnNone, *OKBtn, *CancelBtn;
};

bool SelectItemsFromList(QPoint APos, const QString& ATitle, const QString& ADesc,
                         TValuedList& SList, const QString& AName);

}  // namespace sv
