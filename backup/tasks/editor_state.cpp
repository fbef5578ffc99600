/*
 * Reads and writes the editor's remembered state in the settings file: the last folders, the
 * window geometry, the two panel proportions and the named type lists. LoadFromIni takes the
 * window's current geometry as the default for every missing key and resets sizes that are too
 * small. Panel proportions travel as text with a per-mille sign, which ReadPerMille and
 * PerMilleText convert. Type lists live in sections Filter0, Filter1 and so on, capped at
 * MaxTypeLists.
 */
#include "backup/tasks/editor_state.h"

#include <algorithm>

#include "backup/tasks/comma_text.h"
#include "foundation/mem_ini_file.h"
#include "foundation/string_utils.h"

namespace sv {

namespace {

constexpr const char* kPerMille = "\xE2\x80\xB0";  // U+2030

std::string FilterSection(int i) { return "Filter" + std::to_string(i); }

}  // namespace

// Only the text before the first per-mille sign is read, and anything after it is ignored. For
// example, " -25‰" trims to "-25", the digits give 25 and the result is -25, while "12.5‰" returns
// 0 at the '.'.
int32_t ReadPerMille(const std::string& Text) {
  const size_t at = Text.find(kPerMille);
  if (at == std::string::npos) return 0;
  std::string number = Text.substr(0, at);
  while (!number.empty() && number.front() == ' ') number.erase(0, 1);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  // At most nine characters keeps the value below 2^31, so v cannot overflow int32_t.
  if (number.empty() || number.size() > 9) return 0;
  int32_t v = 0;
  for (size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    // A '-' is allowed only as the first character. A lone "-" fails the size test and then the
    // digit test, so it gives 0.
    if (c == '-' && i == 0 && number.size() > 1) continue;
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return number[0] == '-' ? -v : v;
}

std::string PerMilleText(int32_t Value) { return std::to_string(Value) + kPerMille; }

// For example, with bounds of 100 and 900, a stored value of 0 (nothing stored) or 950 gives the
// design value.
int32_t PanelProportion(int32_t Stored, int32_t Design, int32_t Lo, int32_t Hi) {
  return (Stored < Lo || Stored > Hi) ? Design : Stored;
}

int TEditorState::IndexOfTypeList(const std::string& Name) const {
  for (size_t i = 0; i < TypeLists.size(); ++i)
    if (TypeLists[i].Name == Name) return static_cast<int>(i);
  return -1;
}

void TEditorState::LoadFromIni(const TMemIniFile& Ini, int32_t DefWidth, int32_t DefHeight,
                               const TFormPos& Current, int32_t Ppi, const TTimePeriod& Period) {
  LastDir = Ini.ReadString("Backup", "LastDir", "");
  LastDest = Ini.ReadString("Backup", "LastDest", "");
  LastLog = Ini.ReadString("Backup", "LastLog", "");
  const char* mw = "MainWindow";
  UForm.ws = Ini.ReadInteger(mw, "WindowState", 0);
  TFormPos& p = UForm.FormPos;
  p = Current;
  p.dpi = Ini.ReadInteger(mw, "PixelsPerInch", Ppi);
  p.xprim = Ini.ReadInteger(mw, "Left", Current.xprim);
  // Falls back to DualMonPos when MultLeft is absent. SaveToIni deletes DualMonPos and writes
  // MultLeft, so after one save only MultLeft is read.
  if (Ini.ValueExists(mw, "MultLeft")) p.xmult = Ini.ReadInteger(mw, "MultLeft", Current.xmult);
  else p.xmult = Ini.ReadInteger(mw, "DualMonPos", Current.xmult);
  p.yprim = Ini.ReadInteger(mw, "Top", Current.yprim);
  // A missing MultTop takes the Top just read, not Current.ymult.
  p.ymult = Ini.ReadInteger(mw, "MultTop", p.yprim);
  p.w = Ini.ReadInteger(mw, "Width", Current.w);
  // Up to 10% below the design width is accepted. With a design width of 800, a stored 730 stays,
  // while 700 becomes 800.
  if (p.w < DefWidth * 9 / 10) p.w = DefWidth;
  p.h = Ini.ReadInteger(mw, "Height", Current.h);
  // The height has no such tolerance: anything below the design height becomes it.
  if (p.h < DefHeight) p.h = DefHeight;
  UForm.CWidth = ReadPerMille(Ini.ReadString(mw, "AutoWidth", ""));
  UForm.SHeight = ReadPerMille(Ini.ReadString(mw, "SelectionsHeight", ""));
  UForm.UseDefault = false;

  TypeLists.clear();
  int count = Ini.ReadInteger("Backup", "FilterCount", 0);
  if (count > MaxTypeLists) count = MaxTypeLists;
  for (int i = 0; i < count; ++i) {
    const std::string section = FilterSection(i);
    const std::string name = Ini.ReadString(section, "Name", "");
    // A section without a name is skipped, so TypeLists can end up shorter than FilterCount.
    if (name.empty()) continue;
    auto list = std::make_unique<TExtensionList>(Period, sdmNormal);
    // Mode 0 is include, and any other value, or a missing key, is exclude.
    list->InclMode = Ini.ReadInteger(section, "Mode", 1) == 0 ? buInclude : buExclude;
    for (const std::string& t : CommaTextToList(Ini.ReadString(section, "Include", "")))
      list->Include.Add(t);
    for (const std::string& t : CommaTextToList(Ini.ReadString(section, "Exclude", "")))
      list->Exclude.Add(t);
    TypeLists.push_back({name, std::move(list)});
  }
}

void TEditorState::SaveToIni(TMemIniFile& Ini, bool LastDirExists, int32_t Ppi) const {
  if (LastDirExists) Ini.WriteString("Backup", "LastDir", LastDir);
  Ini.WriteString("Backup", "LastDest", LastDest);
  Ini.WriteString("Backup", "LastLog", LastLog);
  const char* mw = "MainWindow";
  const TFormPos& p = UForm.FormPos;
  Ini.WriteInteger(mw, "WindowState", UForm.ws);
  Ini.WriteInteger(mw, "PixelsPerInch", Ppi);
  Ini.WriteInteger(mw, "Left", p.xprim);
  Ini.DeleteKey(mw, "DualMonPos");
  Ini.WriteInteger(mw, "MultLeft", p.xmult);
  Ini.WriteInteger(mw, "Top", p.yprim);
  Ini.WriteInteger(mw, "MultTop", p.ymult);
  Ini.WriteInteger(mw, "Width", p.w - p.wdiff);
  Ini.WriteInteger(mw, "Height", p.h);
  Ini.WriteString(mw, "AutoWidth", PerMilleText(UForm.CWidth));
  Ini.WriteString(mw, "SelectionsHeight", PerMilleText(UForm.SHeight));
  // All MaxTypeLists sections are erased, not only the first count, so sections left from a longer
  // earlier list disappear.
  const int count = static_cast<int>(std::min<size_t>(TypeLists.size(), MaxTypeLists));
  Ini.WriteInteger("Backup", "FilterCount", count);
  for (int i = 0; i < MaxTypeLists; ++i) {
    const std::string section = FilterSection(i);
    Ini.EraseSection(section);
    if (i >= count) continue;
    const TNamedTypeList& t = TypeLists[i];
    Ini.WriteString(section, "Name", t.Name);
    const bool exclude = t.List->InclMode == buExclude;
    Ini.WriteInteger(section, "Mode", exclude ? 1 : 0);
    // Only the list of the active mode is written, so the other list of a type list is not kept
    // across sessions.
    if (exclude) Ini.WriteString(section, "Exclude", ListToCommaText(t.List->Exclude.Names()));
    else Ini.WriteString(section, "Include", ListToCommaText(t.List->Include.Names()));
  }
}

}  // namespace sv
