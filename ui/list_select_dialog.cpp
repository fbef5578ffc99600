/*
 * A frameless popup list with fixed-height rows. Entries are added with a number stored under a
 * private role, and a click reports that number, not the row, to FOnSelect and then closes the
 * popup. ShowList sizes the popup to its entries with ListSelectSize, places it and shows it.
 */
#include "ui/list_select_dialog.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ui/win_utils.h"

namespace sv {
namespace {

constexpr int kRowHeight = 17;
// The number a click reports. It is stored apart from the row so it stays correct after sorting.
constexpr int kNumberRole = Qt::UserRole + 1;

// Rows of 17 pixels; the selected one sky blue with black text, the others
// in the list's colours; the text inset by 18 % of the row height.
class TListSelectDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width follows the text, but every row has the same fixed height.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    p->fillRect(r, selected ? QColor(166, 202, 240) : option.palette.color(QPalette::Base));
    p->setPen(selected ? QColor(Qt::black) : option.palette.color(QPalette::Text));
    // With a 17-pixel row the inset is 17·18/100 = 3 pixels.
    const int inset = r.height() * 18 / 100;
    p->drawText(r.adjusted(inset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
  }
};

}  // namespace

QSize ListSelectSize(int count, int widest_text, int min_width, int max_height) {
  // The minimum width is used only when it exceeds the text width plus 11; otherwise the width is
  // the text plus 22. Text of 100 gives 122, and a minimum of 150 gives 150.
  const int width = min_width > widest_text + 11 ? min_width : widest_text + 22;
  const int rows = count * kRowHeight;
  // A max_height of 0 means no limit. Ten rows give 170 + 6 = 176, and a limit of 100 gives
  // exactly 100, without the 6 added.
  const int height = max_height != 0 && rows > max_height ? max_height : rows + 6;
  return QSize(width, height);
}

TListSelectDialog::TListSelectDialog(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), lbSelect(new QListWidget(this)) {
  setObjectName(QStringLiteral("ListSelectDialog"));
  lbSelect->setObjectName(QStringLiteral("lbSelect"));
  lbSelect->setItemDelegate(new TListSelectDelegate(lbSelect));
  lbSelect->setUniformItemSizes(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lbSelect);
  connect(lbSelect, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The popup closes after any click, even when no handler is set.
    if (item && FOnSelect) FOnSelect(item->data(kNumberRole).toInt());
    close();
  });
}

void TListSelectDialog::Clear() { lbSelect->clear(); }

void TListSelectDialog::Assign(const QStringList& AItems, const QList<int>& numbers, int AIndex) {
  lbSelect->clear();
  // Items beyond the end of numbers take their index as their number.
  for (int i = 0; i < AItems.size(); ++i) AddItem(AItems[i], i < numbers.size() ? numbers[i] : i);
  // An out-of-range AIndex leaves no row current.
  if (AIndex >= 0 && AIndex < lbSelect->count()) lbSelect->setCurrentRow(AIndex);
}

void TListSelectDialog::AddList(const QStringList& AItems, const QString& Prefix) {
  for (const QString& s : AItems) Add(Prefix + s);
}

void TListSelectDialog::Add(const QString& AItem) {
  auto* item = new QListWidgetItem(AItem);
  lbSelect->addItem(item);
  // The number is the row right after insertion; with sorting enabled, that is the sorted
  // position.
  item->setData(kNumberRole, lbSelect->row(item));
}

void TListSelectDialog::AddItem(const QString& AItem, int AIndex) {
  auto* item = new QListWidgetItem(AItem);
  item->setData(kNumberRole, AIndex);
  lbSelect->addItem(item);
}

QString TListSelectDialog::GetItem(int Index) const {
  const QListWidgetItem* item = lbSelect->item(Index);
  return item ? item->text() : QString();
}

int TListSelectDialog::Count() const { return lbSelect->count(); }

int TListSelectDialog::ItemNumber(int Index) const {
  const QListWidgetItem* item = lbSelect->item(Index);
  return item ? item->data(kNumberRole).toInt() : -1;
}

bool TListSelectDialog::Sorted() const { return lbSelect->isSortingEnabled(); }

void TListSelectDialog::SetSorted(bool value) {
  lbSelect->setSortingEnabled(value);
  // Items already in the list are sorted at once, not only the ones added later.
  if (value) lbSelect->sortItems();
}

QColor TListSelectDialog::BakColor() const { return lbSelect->palette().color(QPalette::Base); }

void TListSelectDialog::SetBakColor(const QColor& color) {
  QPalette p = lbSelect->palette();
  p.setColor(QPalette::Base, color);
  lbSelect->setPalette(p);
}

void TListSelectDialog::ShowList(QPoint APos, int AHeight) {
  // An empty list is never shown.
  if (lbSelect->count() == 0) return;
  int widest = 0;
  const QFontMetrics fm(lbSelect->font());
  // The popup is sized to the widest entry in the list's own font.
  for (int i = 0; i < lbSelect->count(); ++i)
    widest = std::max(widest, fm.horizontalAdvance(lbSelect->item(i)->text()));
  const QSize size = ListSelectSize(lbSelect->count(), widest, FWidth, AHeight);
  // The list's frame comes on top of the rows.
  const int frame = 2 * lbSelect->frameWidth();
  // Without the frame added, the last row and the right edge would be clipped.
  resize(size.width() + frame, size.height() + frame);
  SetFormPosition(*this, APos);
  show();
  // Focus goes to the list so keyboard navigation works at once.
  lbSelect->setFocus();
}

}  // namespace sv
