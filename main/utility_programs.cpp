/*
 * Keeps the user's list of utility programs in memory, loads it from and stores it into an INI
 * section, and maps list indices to value and menu entry names. The TMemIniFile overloads do the
 * work, and the file-name overloads open the settings file and hand it to them. AppValueName and
 * AppEntryName derive names from an index, and AppEntryIndex reverses AppEntryName by skipping its
 * five-character "miApp" prefix.
 */
#include "main/utility_programs.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "foundation/file_utils.h"
#include "foundation/ini_file.h"
#include "foundation/mem_ini_file.h"

namespace sv {
namespace fs = std::filesystem;

namespace {

}  // namespace

int TAppList::AddApp(const std::string& caption, const std::string& app_path) {
  // Replacing '|' keeps the caption intact after LoadFromIni splits the value at its first bar.
  Items.push_back({AppCaptionText(caption), app_path});
  return Count() - 1;
}

void TAppList::LoadFromIni(const TMemIniFile& ini, std::string_view section) {
  Items.clear();
  const int count = ini.ReadInteger(section, "Count", 0);
  for (int i = 0; i < count; ++i) {
    // Values are read by position: a missing one reads as empty and is skipped, and later entries
    // still load, renumbered from the next save on.
    const std::string value = ini.ReadString(section, AppValueName(i), "");
    const size_t bar = value.find('|');
    // The value is split at the first bar, so "Editor|/x|y" gives the caption "Editor" and the
    // path "/x|y".
    if (value.empty() || bar == std::string::npos) continue;
    std::string caption = value.substr(0, bar);
    std::string path = value.substr(bar + 1);
    if (caption.empty() || !IsRegularFile(path)) continue;
    Items.push_back({std::move(caption), std::move(path)});
  }
}

bool TAppList::LoadFromIni(const std::string& ini_name, std::string_view section) {
  if (!IsRegularFile(ini_name)) {
    Items.clear();
    return false;
  }
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(ini_name);
  LoadFromIni(ini, section);
  return true;
}

void TAppList::SaveToIni(TMemIniFile& ini, std::string_view section) const {
  ini.WriteInteger(section, "Count", Count());
  for (int i = 0; i < Count(); ++i)
    ini.WriteString(section, AppValueName(i), AppCaptionText(Items[i].Caption) + "|" + Items[i].AppPath);
}

void TAppList::SaveToIni(const std::string& ini_name, std::string_view section) const {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name, false);
  SaveToIni(ini, section);
  ini.Close();
}

int TAppList::Remove(int index) {
  if (!Valid(index)) return -1;
  Items.erase(Items.begin() + index);
  if (Items.empty()) return -1;
  // Example: with 3 entries, removing 2 selects 1 and removing 0 selects 0.
  return index < Count() ? index : Count() - 1;
}

int TAppList::Move(int index, bool up) {
  if (!Valid(index)) return index;
  const int other = up ? index - 1 : index + 1;
  if (!Valid(other)) return index;
  std::swap(Items[index], Items[other]);
  return other;
}

std::string AppCaptionText(std::string caption) {
  for (char& c : caption)
    if (c == '|') c = '/';
  return caption;
}

std::string AppValueName(int index) {
  char buf[24];
  // At least two digits: 5 gives "App05" and 123 gives "App123".
  std::snprintf(buf, sizeof buf, "App%02u", static_cast<unsigned>(index));
  return buf;
}

std::string AppEntryName(int index) { return "mi" + AppValueName(index); }

int AppEntryIndex(std::string_view entry_name) {
  // Needs at least one character after "miApp": "miApp07" gives 7, while "miApp" and "miApp7x"
  // give -1.
  if (entry_name.size() <= 5) return -1;
  std::string_view digits = entry_name.substr(5);
  int value = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return -1;
  return value;
}

std::string ProposedAppCaption(const std::string& app_path) {
  // Example: "/tools/edit.exe" gives "edit".
  return fs::path(app_path).stem().string();
}

}  // namespace sv
