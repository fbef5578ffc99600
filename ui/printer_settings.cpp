/*
 * Stores printer settings in an INI section and breaks print lines that are too wide.
 * WrapPrintLine converts a line to UTF-32 so that cuts fall on code points. CutPart then takes
 * whole words, or single characters, that still fit according to the caller's measure. Each
 * continuation line starts with "* ".
 */
#include "ui/printer_settings.h"

#include <cmath>

#include "foundation/mem_ini_file.h"
#include "foundation/unicode.h"

namespace sv {

void DefaultPrinterSettings(TPrinterSettings& settings) { settings = TPrinterSettings(); }

void LoadPrinterSettings(const std::string& ini_name, std::string_view section,
                         TPrinterSettings& settings) {
  // Empty file or section names leave settings untouched; otherwise each missing key falls back to
  // the default given in its call.
  if (ini_name.empty() || section.empty()) return;
  const TMemIniFile ini(ini_name);
  settings.PrtName = ini.ReadString(section, "Printer", "");
  settings.Margins.Top = ini.ReadInteger(section, "TopMargin", 150);
  settings.Margins.Bottom = ini.ReadInteger(section, "BottomMargin", 150);
  settings.Margins.Left = ini.ReadInteger(section, "LeftMargin", 200);
  settings.Margins.Right = ini.ReadInteger(section, "RightMargin", 100);
  settings.FontName = ini.ReadString(section, "FontName", "Courier New");
  settings.FontSize = ini.ReadInteger(section, "FontSize", 10);
  settings.FontStyle = static_cast<uint8_t>(ini.ReadInteger(section, "FontStyle", 0));
  const int orientation = ini.ReadInteger(section, "Orientation", 0);
  // Any orientation other than 1 is stored as 0, and the font style keeps only its low byte
  // through the cast.
  settings.Orientation = orientation == 1 ? 1 : 0;
}

void SavePrinterSettings(const std::string& ini_name, std::string_view section,
                         const TPrinterSettings& settings) {
  if (ini_name.empty() || section.empty()) return;
  TMemIniFile ini(ini_name);
  ini.WriteString(section, "Printer", settings.PrtName);
  ini.WriteInteger(section, "TopMargin", settings.Margins.Top);
  ini.WriteInteger(section, "BottomMargin", settings.Margins.Bottom);
  ini.WriteInteger(section, "LeftMargin", settings.Margins.Left);
  ini.WriteInteger(section, "RightMargin", settings.Margins.Right);
  ini.WriteString(section, "FontName", settings.FontName);
  ini.WriteInteger(section, "FontSize", settings.FontSize);
  ini.WriteInteger(section, "FontStyle", settings.FontStyle);
  ini.WriteInteger(section, "Orientation", settings.Orientation);
  // Nothing reaches the file until UpdateFile.
  ini.UpdateFile();
}

namespace {

std::string ToUtf8(std::u32string_view s) {
  std::u16string u16;
  for (char32_t c : s) {
    // Code points from 0x10000 up become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and then 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      u16 += static_cast<char16_t>(0xD800 + (c >> 10));
      u16 += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      u16 += static_cast<char16_t>(c);
    }
  }
  return Utf16ToUtf8(u16);
}

std::u32string ToUtf32(std::string_view s) {
  const std::u16string u16 = Utf8ToUtf16(s);
  std::u32string out;
  for (size_t i = 0; i < u16.size(); ++i) {
    char32_t c = u16[i];
    // A high surrogate combines with the following unit; one at the very end stays as a single
    // value.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
    out += c;
  }
  return out;
}

// Cuts the next part off `rest` for a line behind `prefix`.
std::u32string CutPart(const std::u32string& prefix, std::u32string& rest, int width,
                       const TTextMeasure& measure) {
  // A candidate fits only when prefix, part and addition together measure strictly less than
  // width.
  auto fits = [&](const std::u32string& part, std::u32string_view more) {
    return measure(ToUtf8(prefix + part + std::u32string(more))) < width;
  };
  std::u32string part;
  auto move_characters = [&] {
    // With an empty part the first character is always taken, even if it alone is too wide, so
    // each call removes something from rest and the wrapping loop ends.
    while (!rest.empty() && (part.empty() || fits(part, rest.substr(0, 1)))) {
      part += rest[0];
      rest.erase(0, 1);
    }
  };
  while (!rest.empty()) {
    // A word ends after a space, a backslash or a closing brace, and that character stays at the
    // end of the part.
    const size_t p = rest.find_first_of(U" \\}");
    if (p == std::u32string::npos) {
      if (part.empty()) move_characters();
      break;
    }
    const std::u32string_view head(rest.data(), p + 1);
    if (fits(part, head)) {
      part += head;
      rest.erase(0, p + 1);
    } else {
      if (part.empty()) move_characters();
      break;
    }
  }
  return part;
}

}  // namespace

std::vector<std::string> WrapPrintLine(const std::string& line, int width,
                                       const TTextMeasure& measure) {
  std::vector<std::string> pieces;
  std::u32string rest = ToUtf32(line);
  std::u32string prefix;
  // Continuation lines are measured with their "* " prefix, so the text after a cut must fit
  // together with it.
  while (!rest.empty() && measure(ToUtf8(prefix + rest)) >= width) {
    const std::u32string part = CutPart(prefix, rest, width, measure);
    pieces.push_back(ToUtf8(prefix + part));
    prefix = U"* ";
  }
  // An empty line still yields one empty piece, and a line that fits whole yields itself.
  if (!rest.empty() || pieces.empty()) pieces.push_back(ToUtf8(prefix + rest));
  return pieces;
}

int PrintFontHeight(int font_size) {
  // Font size 10 gives 35.3, which rounds to 35.
  return static_cast<int>(std::nearbyint(font_size * 3.53));
}

}  // namespace sv
