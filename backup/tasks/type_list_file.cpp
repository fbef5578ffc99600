/*
 * Reads and writes type-list INI files and turns a read file into a new or existing extension
 * list. Reading keeps only the types under the key the stored mode selects, so MakeTypeList and
 * OverwriteTypeList fill just that one list.
 */
#include "backup/tasks/type_list_file.h"

#include "backup/tasks/comma_text.h"
#include "foundation/ini_file.h"
#include "foundation/program_identity.h"

namespace sv {

namespace {

constexpr const char* kFilter = "Filter";

// Only 0 means include; any other stored value, negative or large, counts as exclude, matching the
// key ReadTypeListFile chose.
TIncludeMode ModeOf(int32_t mode) { return mode == 0 ? buInclude : buExclude; }

// Old types are cleared first and empty names from the comma text are dropped, so a file with no
// types empties the list.
void ReplaceTypes(TExtTypeList& list, const std::vector<std::string>& types) {
  list.Clear();
  for (const std::string& t : types) {
    if (!t.empty()) list.Add(t);
  }
}

}  // namespace

TTypeListFile ReadTypeListFile(const std::string& FileName) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(FileName);
  TTypeListFile file;
  file.Name = ini.ReadString(kFilter, "Name", "");
  file.HasMode = ini.ValueExists(kFilter, "Mode");
  // Without a Mode key the default 1 selects the Exclude key, the same list the two fill functions
  // then replace.
  file.Mode = ini.ReadInteger(kFilter, "Mode", 1);
  file.Types = CommaTextToList(ini.ReadString(kFilter, file.Mode == 0 ? "Include" : "Exclude", ""));
  return file;
}

void WriteTypeListFile(const std::string& FileName, const std::string& Name,
                       const TExtensionList& List) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FileName, true);
  ini.WriteProgramInfo("Program", "Savrin");
  ini.WriteProgramInfo("Version", CompiledProgramVersion());
  ini.WriteString(kFilter, "Name", Name);
  ini.WriteInteger(kFilter, "Mode", List.InclMode == buInclude ? 0 : 1);
  // Only the key of the current mode is written; the other list's types are not stored.
  if (List.InclMode == buInclude) {
    ini.WriteString(kFilter, "Include", ListToCommaText(List.Include.Names()));
  } else {
    ini.WriteString(kFilter, "Exclude", ListToCommaText(List.Exclude.Names()));
  }
  ini.Close();
}

std::unique_ptr<TExtensionList> MakeTypeList(const TTypeListFile& File, const TTimePeriod& Period) {
  auto list = std::make_unique<TExtensionList>(Period, sdmNormal);
  list->InclMode = File.HasMode ? ModeOf(File.Mode) : buExclude;
  ReplaceTypes(list->InclMode == buInclude ? list->Include : list->Exclude, File.Types);
  return list;
}

void OverwriteTypeList(const TTypeListFile& File, TExtensionList& List) {
  if (File.HasMode) List.InclMode = ModeOf(File.Mode);
  ReplaceTypes(File.Mode == 0 ? List.Include : List.Exclude, File.Types);
}

}  // namespace sv
