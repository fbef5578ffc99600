// TListSelectDialog: a borderless popup with a list of texts shown next to a
// button; a single click on an entry reports the entry's number through
// OnSelect and closes it; a click elsewhere (the popup losing the focus)
// closes it without a report. Each entry carries a number: its position
// when added with Add, or the one given to AddItem / Assign.
#pragma once

#include <functional>

#include <QColor>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QListWidget;

namespace sv {

// The popup's client size for `count` rows whose widest text is
// `widest_text` pixels: width `min_width` when that exceeds widest + 11,
// else widest + 22; height `max_height` when that is not 0 and the rows
// (17 pixels each) need more, else rows + 6.
QSize ListSelectSize(int count, int widest_text, int min_width, int max_height);

class TListSelectDialog : public QWidget {
  Q_OBJECT

 public:
  using TOnSelect = std::function<void(int AIndex)>;
  explicit TListSelectDialog(QWidget* parent = nullptr);

  void Clear();
  // Takes the entries with their numbers; AIndex >= 0 selects that entry.
  void Assign(const QStringList& AItems, const QList<int>& numbers, int AIndex);
  void AddList(const QStringList& AItems, const QString& Prefix);
  // Adds the text with the position it gets in the list as its number.
  void Add(const QString& AItem);
  void AddItem(const QString& AItem, int AIndex);
  QString GetItem(int Index) const;
  int Count() const;
  // The number carried by the entry at Index.
  int ItemNumber(int Index) const;

  bool Sorted() const;
  void SetSorted(bool value);
  // The minimum client width (0: as wide as the texts need).
  int MinWidth() const { return FWidth; }
  void SetMinWidth(int width) { FWidth = width; }
  QColor BakColor() const;
  void SetBakColor(const QColor& color);
  void SetOnSelect(TOnSelect handler) { FOnSelect = std::move(handler); }

  // Sizes the popup (ListSelectSize), places it at APos on the screen and
  // shows it. Nothing happens for an empty list.
  void ShowList(QPoint APos, int AHeight);

  QListWidget* List() const { return lbSelect; }

 private:
  QListWidget* lbSelect;
  int FWidth = 0;
  TOnSelect FOnSelect;
};

}  // namespace sv
