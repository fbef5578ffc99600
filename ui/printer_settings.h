// Printing a text with a header on every page: the print layout
// (TPrinterSettings, kept in an INI section) and the rules of the page
// layout that need no printer: how a line too wide for the page is cut
// into parts (after a blank, backslash or closing brace where one fits,
// else between characters; continuation parts start with "* "), and the
// page metrics. Lengths are tenths of a millimetre.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bu_consts.h"

namespace sv {

// TPrinterSettings and TPrintMargins: foundation/bu_consts.h.
void DefaultPrinterSettings(TPrinterSettings& settings);
// Nothing when a name is empty; missing keys keep their defaults.
void LoadPrinterSettings(const std::string& ini_name, std::string_view section,
                         TPrinterSettings& settings);
void SavePrinterSettings(const std::string& ini_name, std::string_view section,
                         const TPrinterSettings& settings);

// The width of a UTF-8 text in the printer font.
using TTextMeasure = std::function<int(const std::string&)>;

// The printed pieces of one line on a line `width` wide: the line itself
// when it fits, else its parts, every one after the first behind "* ".
// Each piece holds at least one character.
std::vector<std::string> WrapPrintLine(const std::string& line, int width,
                                       const TTextMeasure& measure);

// Font height in tenths of a millimetre: points x 3.53, halves to even.
int PrintFontHeight(int font_size);

}  // namespace sv
