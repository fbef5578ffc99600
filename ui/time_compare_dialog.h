// TTimeCompareDialog: how files are compared by time and size. The full
// form (backups) chooses the compare mode, the tolerance within which two
// time stamps count as equal and whether a difference of exactly one hour
// is ignored; the short form (restore, verify) only the last two.
//
// The tolerance edit never traps the user: a value outside 1..7200 (a
// typed 0, an empty field) is put back into the range when the field is
// left or OK is pressed, the same rule TRangeEdit::SetValue applies.
#pragma once

#include <cstdint>

#include <QPoint>

#include "ui/text_input_dialogs.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace sv {

class TRangeEdit;

inline constexpr int kTimeDiffMin = 1, kTimeDiffMax = 7200, kTimeDiffInitial = 2;

// Compare modes: 0 newer only, 1 differing time stamps, 2 differing time
// stamps or sizes, 3 differing sizes only; any other value is 0.
int NormalizeCompareMode(int mode);
// The tolerance in the edit's range.
int ClampTimeDiff(int64_t seconds);

class TTimeCompareDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TTimeCompareDialog(QWidget* parent = nullptr);

  // Prepares the dialog as Execute does without running it.
  void Prepare(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp, int AMode, int ADiff,
               bool ADlSt);
  // True on OK with the three values; Cancel changes nothing. Not a backup:
  // AMode becomes 0.
  bool Execute(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp, int& AMode, int& ADiff,
               bool& ADlSt);
  // The short form.
  bool Execute(QPoint APos, int& ADiff, bool& ADlSt);

  int SelectedMode() const;
  int Tolerance() const;

  QWidget* pnTop;
  QGroupBox* gbMode;
  QRadioButton *rbNewer, *rbExact, *rbTimeSize, *rbSizeOnly;
  QWidget* pnCenter;
  TRangeEdit* reTimeDiff;
  QCheckBox* cbDstIgnore;
};

bool ShowFileCompareDialog(QPoint APos, bool BottomPos, bool IsBackup, bool NoSzComp, int& AMode,
                           int& ADiff, bool& ADlSt);
bool ShowTimeToleranceDialog(QPoint APos, int& ADiff, bool& ADlSt);

}  // namespace sv
