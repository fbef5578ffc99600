/*
 * Implements a combo box whose items have check marks, and a group box with a check box as
 * caption. Each item keeps its full "long|short" entry under a private data role and its mark
 * under Qt::CheckStateRole. Every change goes through Changed, which marks the texts stale;
 * CalcText rebuilds them lazily when DisplayText or CheckedCount needs them, and paintEvent uses
 * DisplayText. An event filter on the popup list toggles items on a press or on Space and swallows
 * the release so the list stays open. The closed box is drawn in its own focus colours with the
 * computed text instead of the current item.
 */
#include "ui/check_boxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "ui/style_utils.h"

namespace sv {

TCheckComboItem SplitCheckComboEntry(std::string_view entry) {
  TCheckComboItem item;
  const size_t bar = entry.find('|');
  item.Long = std::string(entry.substr(0, bar));
  // Only the first "|" splits: "a|b|c" gives long "a" and short "b|c", and a leading "|" gives an
  // empty long text.
  item.Short = bar == std::string_view::npos ? item.Long : std::string(entry.substr(bar + 1));
  return item;
}

TCheckComboTexts CalcCheckComboTexts(std::vector<TCheckComboItem>& items, int default_index,
                                     int checked_count) {
  // The default item is forced on only when the stored count is 0; it is marked in `items` so the
  // caller can copy the mark back.
  if (checked_count == 0 && default_index >= 0 && default_index < static_cast<int>(items.size()))
    items[default_index].Checked = true;
  TCheckComboTexts texts;
  for (const TCheckComboItem& item : items) {
    if (!item.Checked) continue;
    // The post-increment doubles as the separator test: every checked item but the first gets a
    // comma before it, so Mo and Tu give "Mo,Tu".
    if (texts.CheckedCount++ > 0) {
      texts.Text += ",";
      texts.Hint += ",";
    }
    texts.Text += item.Short;
    texts.Hint += item.Long;
  }
  return texts;
}

namespace {

// The full entry needs its own role because the display role holds only the long text.
constexpr int kEntryRole = Qt::UserRole + 1;

// List rows: a check box and the long text; no row is drawn as selected.
class TCheckItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    // The selected state is dropped from the copy, so the current row is painted like any other.
    opt.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(p, opt, index);
  }
};

}  // namespace

TCheckComboBox::TCheckComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new TCheckItemDelegate(this));
  view()->viewport()->installEventFilter(this);
  view()->installEventFilter(this);
}

int TCheckComboBox::AddChecked(const QString& text, bool state) {
  const TCheckComboItem parts = SplitCheckComboEntry(text.toStdString());
  addItem(QString::fromStdString(parts.Long));
  const int index = count() - 1;
  auto* model = qobject_cast<QStandardItemModel*>(this->model());
  // The check flags need a QStandardItemModel; with another model the item is added without a
  // check box.
  if (QStandardItem* item = model ? model->item(index) : nullptr) {
    // Without Qt::ItemIsSelectable the row can be checked but not selected.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(text, kEntryRole);
    item->setCheckState(state ? Qt::Checked : Qt::Unchecked);
  }
  Changed();
  return index;
}

void TCheckComboBox::SetChecked(int index, bool state) {
  if (index < 0 || index >= count()) return;
  setItemData(index, state ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
  // Of the setters, only SetChecked, and so Toggle, emits OnCheckClick.
  emit OnCheckClick();
}

bool TCheckComboBox::IsChecked(int index) const {
  if (index < 0 || index >= count()) return false;
  return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckComboBox::CheckAll(bool state) {
  for (int i = 0; i < count(); ++i)
    setItemData(i, state ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
}

QString TCheckComboBox::GetLongString(int index) const {
  // This reads the stored entry, not the display text; an index out of range has no entry and
  // gives an empty string.
  return QString::fromStdString(SplitCheckComboEntry(itemData(index, kEntryRole).toString().toStdString()).Long);
}

QString TCheckComboBox::GetShortString(int index) const {
  return QString::fromStdString(SplitCheckComboEntry(itemData(index, kEntryRole).toString().toStdString()).Short);
}

int TCheckComboBox::CheckedCount() {
  // Recalculating first makes the count include changes since the last paint, a forced default
  // item among them.
  CalcText();
  return FCheckedCount;
}

uint32_t TCheckComboBox::Selected() const {
  uint32_t bits = 0;
  // Only the first 32 items fit into the result; later items are ignored.
  for (int i = 0; i < std::min(count(), 32); ++i) {
    if (IsChecked(i)) bits |= 1u << i;
  }
  return bits;
}

void TCheckComboBox::SetSelected(uint32_t bits) {
  // The count is taken from the bits, so with no bit set and a default index the next CalcText
  // checks the default item again.
  FCheckedCount = 0;
  for (int i = 0; i < std::min(count(), 32); ++i) {
    const bool on = bits & (1u << i);
    setItemData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    if (on) ++FCheckedCount;
  }
  Changed();
}

TSelected TCheckComboBox::SelectedIndexes() const {
  TSelected set;
  // Items beyond 256 have no bit, and bits past count() stay 0.
  for (int i = 0; i < std::min(count(), 256); ++i) set[i] = IsChecked(i);
  return set;
}

void TCheckComboBox::SetSelectedIndexes(const TSelected& set) {
  // An unchanged set skips Changed, so there is no recalculation or repaint.
  if (set == SelectedIndexes()) return;
  for (int i = 0; i < std::min(count(), 256); ++i)
    setItemData(i, set[i] ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
}

void TCheckComboBox::SetDefaultIndex(int index) {
  if (index == FDefaultIndex) return;
  // Resetting FCheckedCount makes the next CalcText check the new default even when other items
  // are checked, because the rule tests the stored count, not the current marks.
  if (FDefaultIndex >= 0 && FDefaultIndex < count())
    setItemData(FDefaultIndex, Qt::Unchecked, Qt::CheckStateRole);
  FDefaultIndex = index;
  FCheckedCount = 0;
  Changed();
  CalcText();
}

void TCheckComboBox::SetCaption(const QString& text) {
  if (text == FFixedText) return;
  FFixedText = text;
  Changed();
}

void TCheckComboBox::SetHintPrefix(const QString& text) {
  if (text == FHintPrefix) return;
  FHintPrefix = text;
  Changed();
}

void TCheckComboBox::SetColorFocus(const QColor& c) {
  FColorFocus = c;
  update();
}

void TCheckComboBox::SetColorNotFocus(const QColor& c) {
  FColorNotFocus = c;
  update();
}

void TCheckComboBox::Changed() {
  bCalcText = true;
  updateGeometry();
  update();
}

void TCheckComboBox::CalcText() {
  // The texts are rebuilt only after a Changed.
  if (!bCalcText) return;
  std::vector<TCheckComboItem> items;
  for (int i = 0; i < count(); ++i) {
    TCheckComboItem item = SplitCheckComboEntry(itemData(i, kEntryRole).toString().toStdString());
    item.Checked = IsChecked(i);
    items.push_back(item);
  }
  // The count passed is the one from the previous calculation, or as SetSelected or
  // SetDefaultIndex reset it, not the current marks.
  const TCheckComboTexts texts = CalcCheckComboTexts(items, FDefaultIndex, FCheckedCount);
  for (int i = 0; i < count(); ++i) {
    // Copies back a default mark that the rule set.
    if (items[i].Checked && !IsChecked(i)) setItemData(i, Qt::Checked, Qt::CheckStateRole);
  }
  FCheckedCount = texts.CheckedCount;
  // sHint keeps the short texts for the closed box; the tool tip gets the long ones.
  sHint = QString::fromStdString(texts.Text);
  setToolTip(FHintPrefix + QString::fromStdString(texts.Hint));
  bCalcText = false;
}

QString TCheckComboBox::DisplayText() {
  CalcText();
  return FFixedText.isEmpty() ? sHint : FFixedText;
}

void TCheckComboBox::Toggle(int index) {
  SetChecked(index, !IsChecked(index));
  view()->viewport()->update();
}

void TCheckComboBox::hidePopup() {
  // With nothing checked the texts are marked stale again, so a later calculation that starts from
  // a stored count of 0 checks the default item when there is one.
  if (SelectedIndexes().none()) Changed();
  QComboBox::hidePopup();
}

bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) {
        const QModelIndex index = view()->indexAt(e->position().toPoint());
        // Below the last item nothing is toggled.
        if (index.isValid() && view()->visualRect(index).contains(e->position().toPoint()))
          Toggle(index.row());
      }
      // The press is consumed whether or not it hit an item, so the combo box never receives it.
      return true;
    }
    // The release would close the list: swallowed, so it stays open.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
      return true;
  }
  if (watched == view() && event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    // Space toggles the current row; other keys such as Escape, Enter or the arrows go on to the
    // combo box.
    if (e->key() == Qt::Key_Space) {
      const QModelIndex index = view()->currentIndex();
      if (index.isValid()) Toggle(index.row());
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void TCheckComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  const QString text = DisplayText();
  // The closed box's background says whether it has the focus; the dark
  // look keeps its own colours so the text stays legible.
  QColor back = hasFocus() ? FColorFocus : FColorNotFocus;
  QColor fore = Qt::black;
  if (IsDarkStyleActive()) {
    back = palette().color(hasFocus() ? QPalette::Highlight : QPalette::Button);
    fore = palette().color(hasFocus() ? QPalette::HighlightedText : QPalette::ButtonText);
  }
  if (!isEnabled()) fore = palette().color(QPalette::Disabled, QPalette::ButtonText);
  opt.palette.setColor(QPalette::Button, back);
  opt.palette.setColor(QPalette::ButtonText, fore);
  opt.palette.setColor(QPalette::Text, fore);
  // The leading blank indents the text, and the icon is cleared so no item icon is drawn.
  opt.currentText = QStringLiteral(" ") + text;
  opt.currentIcon = QIcon();
  // Frame and arrow first, then the label, both with the adjusted palette.
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// ---- TCheckGroupBox --------------------------------------------------------------

TCheckGroupBox::TCheckGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  // The box starts checked, so the controls inside start enabled.
  setCheckable(true);
  setChecked(true);
  // QGroupBox emits clicked only for the user, not for setChecked, so SetChecked raises no
  // OnCheckClick.
  connect(this, &QGroupBox::clicked, this, [this](bool) { emit OnCheckClick(); });
}

void TCheckGroupBox::SetCaption(const QString& text) {
  if (text != title()) setTitle(text);
}

void TCheckGroupBox::SetChecked(bool value) { setChecked(value); }

}  // namespace sv
