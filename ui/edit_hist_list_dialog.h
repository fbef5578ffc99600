// TEditHistListDialog: reorders, edits and removes the entries of a
// history list. OK writes the new order back into the caller's list;
// Cancel leaves it unchanged.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QLabel;
class QListWidget;

namespace sv {

class TZkButton;

class TEditHistListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TEditHistListDialog(QWidget* parent = nullptr);

  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, const QStringList& HList,
               bool ADelete, bool AEdit, int AIndex);
  bool Execute(QPoint APos, const QString& Titel, const QString& Desc, QStringList& HList,
               bool ADelete, bool AEdit, int& AIndex);
  QStringList Entries() const;
  // The buttons' actions.
  void MoveSelected(bool up);
  void RemoveSelected();

  QLabel* lbDesc;
  QListWidget* lbxStringList;
  TZkButton *btnUp, *btnDown, *btnEdit, *btnRemove, *btnOk, *btnCancel;

 private:
  void EditFocused();
  QString FRemembered;
  bool FEdit = false;
};

bool EditHistListEx(QPoint APos, const QString& Titel, const QString& Desc, QStringList& HList,
                    bool ADelete, bool AEdit, int& AIndex);
bool EditHistList(QPoint APos, const QString& Titel, const QString& Desc, QStringList& HList);

}  // namespace sv
