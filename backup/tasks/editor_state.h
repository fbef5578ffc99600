// What the task editor keeps in the program's settings file between
// sessions: the last folders, the window geometry and the proportions of
// its two panels, and the named file-type lists. (The destination history
// and the recent tasks are history lists of their own sections,
// "BDestination" and "RecentBuTasks".)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/tasks/extension_list.h"
#include "foundation/bu_consts.h"

namespace sv {

class TMemIniFile;

// At most this many named type lists are read and written.
constexpr int MaxTypeLists = 100;

struct TNamedTypeList {
  std::string Name;
  std::unique_ptr<TExtensionList> List;
};

// The editor's window: position, size, state and panel proportions.
struct TFormProps {
  TFormPos FormPos;
  int32_t CWidth = 0;  // tools panel, per mille of the client width (0: not stored)
  int32_t SHeight = 0;  // selection panel, per mille of the page height (0: not stored)
  int32_t ws = 0;       // 0 normal, 1 minimised, 2 maximised
  bool UseDefault = true;
};

struct TEditorState {
  std::string LastDir;   // folder of the source tree's path edit
  std::string LastDest;  // destination text
  std::string LastLog;   // the log file last used
  TFormProps UForm;
  std::vector<TNamedTypeList> TypeLists;

  // `def_width`/`def_height`: the design client size; `current`: the
  // geometry the window has now (the defaults of missing keys); `ppi` the
  // monitor's pixels per inch; `period` that of new folders.
  void LoadFromIni(const TMemIniFile& Ini, int32_t DefWidth, int32_t DefHeight,
                   const TFormPos& Current, int32_t Ppi, const TTimePeriod& Period);
  // Writes everything; LastDir only when `last_dir_exists`.
  void SaveToIni(TMemIniFile& Ini, bool LastDirExists, int32_t Ppi) const;

  // The list of that name, -1 when none.
  int IndexOfTypeList(const std::string& Name) const;
};

// The number before a "‰" sign (blanks around it ignored); 0 for anything
// else.
int32_t ReadPerMille(const std::string& Text);
std::string PerMilleText(int32_t Value);

// A stored panel proportion checked against its bounds: the stored value
// when it lies between lo and hi per mille, else the design value.
int32_t PanelProportion(int32_t Stored, int32_t Design, int32_t Lo, int32_t Hi);

}  // namespace sv
