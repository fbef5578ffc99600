// TCheckComboBox: a drop-down box whose list items carry check marks. The
// closed box shows the short texts of the checked items joined by ","
// (or the fixed Caption), its tool tip HintPrefix + their long texts. An
// item is "long text|short text" (without "|" both are the whole text).
// Clicking an item or pressing Space in the open list toggles it and the
// list stays open, so several items are checked in one go; it closes as a
// combo box does otherwise (Escape, Enter, a click outside).
//
// TCheckGroupBox: a group box whose caption is a check box; unchecking it
// disables every control inside, checking it enables them again.
//
// The text rule is the plain function CalcCheckComboTexts.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QComboBox>
#include <QGroupBox>

namespace sv {

struct TCheckComboItem {
  std::string Long, Short;
  bool Checked = false;
};
// "Monday|Mo" -> {"Monday", "Mo"}; "Last" -> {"Last", "Last"}.
TCheckComboItem SplitCheckComboEntry(std::string_view entry);

struct TCheckComboTexts {
  int CheckedCount = 0;
  std::string Text;  // short texts of the checked items, joined by ","
  std::string Hint;  // long texts of the checked items, joined by ","
};
// The texts of the closed box. When `checked_count` (of the last
// calculation) is 0 and `default_index` names an item, that item is checked
// first (in `items`).
TCheckComboTexts CalcCheckComboTexts(std::vector<TCheckComboItem>& items, int default_index,
                                     int checked_count);

using TSelected = std::bitset<256>;

class TCheckComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TCheckComboBox(QWidget* parent = nullptr);

  // Appends "long|short" with the state; returns its index.
  int AddChecked(const QString& text, bool state);
  // Ignored outside the items; raises OnCheckClick.
  void SetChecked(int index, bool state);
  bool IsChecked(int index) const;
  // Every item; no OnCheckClick.
  void CheckAll(bool state);
  QString GetLongString(int index) const;
  QString GetShortString(int index) const;
  int CheckedCount();

  // Bit i for item i among the first 32 items.
  uint32_t Selected() const;
  // Sets the first 32 items (fewer when there are fewer) from the bits;
  // later items keep their state; no OnCheckClick.
  void SetSelected(uint32_t bits);
  TSelected SelectedIndexes() const;
  void SetSelectedIndexes(const TSelected& set);

  int DefaultIndex() const { return FDefaultIndex; }
  // Unchecks the old default item, recalculates.
  void SetDefaultIndex(int index);
  QString Caption() const { return FFixedText; }
  void SetCaption(const QString& text);
  QString HintPrefix() const { return FHintPrefix; }
  void SetHintPrefix(const QString& text);
  QColor ColorFocus() const { return FColorFocus; }
  void SetColorFocus(const QColor& c);
  QColor ColorNotFocus() const { return FColorNotFocus; }
  void SetColorNotFocus(const QColor& c);

  // The text the closed box shows now.
  QString DisplayText();

  void hidePopup() override;

 signals:
  void OnCheckClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Changed();
  void CalcText();
  void Toggle(int index);

  QColor FColorFocus{0xA6, 0xCA, 0xF0};
  QColor FColorNotFocus{0xFF, 0xFF, 0xE1};
  int FDefaultIndex = -1;
  int FCheckedCount = 0;
  QString FFixedText;
  QString FHintPrefix;
  QString sHint;
  bool bCalcText = true;
};

class TCheckGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit TCheckGroupBox(const QString& caption = QString(), QWidget* parent = nullptr);
  QString Caption() const { return title(); }
  void SetCaption(const QString& text);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool value);

 signals:
  // The user clicked the caption box (after Checked changed).
  void OnCheckClick();
};

}  // namespace sv
