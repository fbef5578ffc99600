// TInputTextDialog: one line of text in an editable combo box that offers
// the recent entries (a history list) when there are any. Enter accepts,
// Esc cancels; on OK the text goes to the top of the history.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include "ui/history_combo.h"
#include "ui/text_input_dialogs.h"

class QLabel;

namespace sv {

class TInputTextDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TInputTextDialog(QWidget* parent = nullptr);
  ~TInputTextDialog() override;

  // Loads the combo's history from the INI file's section (when both are
  // given); it is saved back when the dialog goes.
  void LoadFromIni(const QString& IniName, const QString& Section);
  // Prepares the dialog as Execute does without running it.
  // ShowTable: the "Character table" button, whose character is appended
  // to the text.
  void Prepare(QPoint Position, const QString& Title, const QString& Text,
               const QString& FontName, const QString& Description, bool ShowTable = false);
  bool Execute(QPoint Position, const QString& Title, QString& Text, const QString& FontName,
               const QString& Description, bool ShowTable = false);
  // The combo's entries, most recent first.
  QStringList Items() const;
  void SetItems(const QStringList& items, bool sorted);

  THistoryCombo* TextFeld;
  QLabel* Descriptor;
  TZkButton* CharTabBtn;

 private:
  int defWidth = 300;
};

// True on OK with Text the entered line. With a History list, the combo
// offers it (sorted when asked) and on OK the list takes the combo's
// entries, the new text first.
bool InputTextHistory(QPoint Position, const QString& Title, const QString& Description,
                      QString& Text, bool Sorted, QStringList* History,
                      const QString& FontName = QString(), bool ShowTable = false);
bool InputText(QPoint Position, const QString& Title, const QString& Description, QString& Text,
               bool ShowTable = false);

}  // namespace sv
