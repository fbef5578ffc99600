// Small helpers of the task editor's window files: text conversions and
// translated texts.
#pragma once

#include <string>

#include <QString>

#include "foundation/translate.h"

namespace sv::view {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
// A translated text of the editor.
inline QString Tr(const char* text) { return QString::fromStdString(_(text)); }

}  // namespace sv::view
