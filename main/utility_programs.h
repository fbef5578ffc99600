// The user's own utility programs: a list of (caption, program path) that the
// utilities button of the main window offers below its fixed entries, kept
// in the settings file's section [Utilities] as "Count" and one value
// "App00", "App01", ... per entry holding caption + "|" + path.
//
// Loading drops entries whose caption is empty or whose program file no
// longer exists, so they disappear from the next save. Saving does not erase
// the section: values beyond "Count" may stay and are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

class TMemIniFile;

inline constexpr char kUtilitiesSection[] = "Utilities";

struct TAppDesc {
  std::string Caption;
  std::string AppPath;
  bool operator==(const TAppDesc&) const = default;
};

class TAppList {
 public:
  std::vector<TAppDesc> Items;

  int Count() const { return static_cast<int>(Items.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // Appends an entry (caption through AppCaptionText); its index.
  int AddApp(const std::string& caption, const std::string& app_path);

  // Replaces the entries by those stored in `section`.
  void LoadFromIni(const TMemIniFile& ini, std::string_view section);
  // The same from a file; false (list emptied) when the file does not exist.
  bool LoadFromIni(const std::string& ini_name, std::string_view section);
  void SaveToIni(TMemIniFile& ini, std::string_view section) const;
  // Stores through the suite's INI file (UTF-16LE, other sections kept);
  // raises EWriteError when the file cannot be written.
  void SaveToIni(const std::string& ini_name, std::string_view section) const;

  // Editing rules of the list dialog. Each returns the index to select
  // afterwards (-1: none).
  // Removes `index`: the entry now at that place, else the new last one.
  int Remove(int index);
  // Exchanges `index` with its neighbour above or below; unchanged at the
  // ends.
  int Move(int index, bool up);

  bool operator==(const TAppList&) const = default;
};

// A caption as it can be stored: "|" separates caption and path in the
// stored form, so each one becomes "/".
std::string AppCaptionText(std::string caption);
// "App%2.2u": the value name of entry `index`.
std::string AppValueName(int index);
// "miApp%2.2u": the name of the menu entry of `index`.
std::string AppEntryName(int index);
// The index of a menu entry named by AppEntryName: its name without the
// first five characters as a number; -1 when that is no number.
int AppEntryIndex(std::string_view entry_name);
// The caption proposed for a chosen program: its file name without
// extension.
std::string ProposedAppCaption(const std::string& app_path);

}  // namespace sv
