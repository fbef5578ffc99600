// Type-list files (".but"): one named list of file types, exchanged between
// users and tasks. A suite INI file (UTF-16LE with byte-order mark):
//   [Unicode] Encoding, Program, Version
//   [Filter]  Name, Mode (0 only these types, 1 all except these types),
//             Include (mode 0) or Exclude (mode 1) as comma text.
#pragma once

#include <string>
#include <vector>

#include "backup/tasks/extension_list.h"

namespace sv {

struct TTypeListFile {
  std::string Name;          // empty when the file names none
  bool HasMode = false;      // the file holds Mode
  int32_t Mode = 1;          // as stored (any value other than 0 means "all except")
  std::vector<std::string> Types;  // the types of the key the mode chooses
};

// Reads a type-list file. Raises EInOutError when the file exists but
// cannot be read; a missing file reads as an empty list.
TTypeListFile ReadTypeListFile(const std::string& FileName);

// Writes the named list's mode and the types of that mode. Raises
// EWriteError when the file cannot be stored.
void WriteTypeListFile(const std::string& FileName, const std::string& Name,
                       const TExtensionList& List);

// A new named list from a file: mode from the file (buExclude without one),
// the types into the list of that mode.
std::unique_ptr<TExtensionList> MakeTypeList(const TTypeListFile& File, const TTimePeriod& Period);

// An existing list overwritten from a file: its mode from the file when the
// file has one, and the list of that mode replaced (the other stays).
void OverwriteTypeList(const TTypeListFile& File, TExtensionList& List);

}  // namespace sv
