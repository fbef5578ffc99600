// Pieces the security-copy naming dialogs share: edits with a text hint,
// the buttons that insert a placeholder, the example line and the OK /
// Cancel row.
#pragma once

#include <string_view>

#include <QString>

#include "foundation/date_time.h"

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace sv {

class TZkButton;

QLineEdit* NamingEdit(const char* name, const QString& text_hint);
QRadioButton* NamingRadio(const char* name, const QString& text);
QSpinBox* NamingSpin(const char* name, int min, int max, const QString& hint);
// A button showing `placeholder` that inserts it into `edit` at the cursor.
QToolButton* PlaceholderButton(const char* name, std::string_view placeholder,
                               const QString& hint, QLineEdit* edit);
// The line under the settings that shows an example name, high enough for
// `lines` lines.
QLabel* ExampleLabel(int lines);
// "OK" (default) and "Cancel" at the bottom of `box`.
void AddNamingButtons(QDialog& dialog, QBoxLayout& box, TZkButton*& ok, TZkButton*& cancel);
// The time stamp of the example file: 2020-05-17 14:30.
FILETIME SampleFileTime();

}  // namespace sv
