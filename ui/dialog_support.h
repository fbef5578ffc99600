// What every shared dialog does when it is made: its texts come from the
// text domain "dialogs-svg", its glyphs from the icon group "dialogs" of the
// program's icon loader. The program hands its loader to the application
// object once (InstallDialogIcons); without one the dialogs keep their
// built-in images.
#pragma once

#include <QString>
#include <QStringList>

class QListWidget;
class QObject;
class QWidget;

namespace sv {

class TImageLoader;
class TSvgImageList;
class TZkButton;

// A text of the shared dialogs, translated.
QString DlgText(const char* text);
// A translated format ("%s") with one text argument, by the safe formatter.
QString DlgFormat(const char* format, const QString& arg);

// The icon loader the dialogs use (stored on the application object).
void InstallDialogIcons(const TImageLoader* icons);
const TImageLoader* DialogIcons();

// An image list of `owner` with the named icons of the group "dialogs",
// sized `size` pixels.
TSvgImageList* DialogGlyphs(QObject* owner, const QStringList& names, int size);

// F11 in `form` shows the hint of the focused control in a message that
// closes itself: an edit's text hint (its tool tip when that is empty), any
// other control's tool tip.
void AddHintKey(QWidget& form);
// The hint F11 shows for `control` ("" when it has none).
QString ControlHint(const QWidget* control);
// An image button of a dialog: object name, caption (translated; none for
// nullptr), glyph `index` of `glyphs` left of the caption, not auto-default.
TZkButton* DialogButton(QWidget* parent, const char* name, const char* caption,
                        TSvgImageList* glyphs, int index);

// Exchanges the current entry of `list` with its neighbour above (`up`) or
// below and keeps it current; nothing at the ends or without a current entry.
void MoveCurrentItem(QListWidget& list, bool up);

}  // namespace sv
