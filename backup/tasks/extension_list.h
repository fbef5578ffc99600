// One source folder of a backup task: the folder, everything that selects
// files inside it (file types, name and type filters, dates, sizes,
// attributes, tagged sub-folders) and the statistics of its last scan and
// run. The task file reader creates these objects, the editor pages change
// them and the backup run walks them. The same class carries the editor's
// named file-type lists, where only the type lists and InclMode are used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/file_links.h"
#include "foundation/text_filter.h"
#include "foundation/time_period.h"

namespace sv {

// How a source folder is walked; the ordinal is the task file's FileMode.
enum TSubDirMode : uint8_t {
  sdmNormal,    // the folder with its sub-folders
  sdmFiles,     // files of this folder only, chosen by the name filter
  sdmPortable,  // shown with " [P]"; like sdmFiles, no sub-folders, no type page
};

enum TAttrMode : uint8_t {
  amIgnore,   // the attribute does not matter
  amInclude,  // only files with the attribute
  amExclude,  // only files without it
};

struct TAttributes {
  TAttrMode Archive = amIgnore;
  TAttrMode ReadOnly = amIgnore;
  TAttrMode Hidden = amIgnore;
  TAttrMode System = amIgnore;
  bool operator==(const TAttributes&) const = default;
};

// The task file's packed form: two bits each, Archive in bits 0-1, ReadOnly
// 2-3, Hidden 4-5, System 6-7. A pair holding 3 reads as amIgnore.
int32_t AttributesToInt(const TAttributes& attributes);
TAttributes IntToAttributes(int32_t value);

// Upper size bound a new folder starts with (16 GiB).
constexpr int64_t DefaultMaxSize = 17179869184LL;

struct TSizeLimits {
  TSizeMode Mode = szAll;
  int64_t MinSize = 0;  // bytes
  int64_t MaxSize = DefaultMaxSize;
  bool operator==(const TSizeLimits&) const = default;
};

// The type name files without an extension are counted under.
inline constexpr std::string_view NoExtTypeName = "<ohne>";
// The type name of a file: its extension in upper case without the dot, or
// NoExtTypeName.
std::string FileTypeName(std::string_view file_name);

// What the selection in a source folder is built on. A folder that is new,
// or whose task file names no mode, backs up all of its types: exclude mode
// with an empty exclusion list. (Include mode with an empty list would back
// up nothing at all.)
constexpr TIncludeMode DefaultInclMode = buExclude;
// The mode stored as the task file's BackupMode (bit 0 = InclMode).
inline TIncludeMode InclModeFromBackupMode(int32_t backup_mode) {
  return (backup_mode & 1) ? buExclude : buInclude;
}

// The statistics of one file type in a folder.
class TExtListData {
 public:
  TExtListData() = default;  // all zero
  // Copies Index, FileCount and SizeCount (CreateAssign).
  TExtListData(const TExtListData&) = default;
  TExtListData& operator=(const TExtListData&) = default;
  // FileCount and SizeCount := 0; Index stays.
  void Reset() { FileCount = 0; SizeCount = 0; }

  int32_t Index = 0;      // position of the type in its list
  int32_t FileCount = 0;  // files of this type counted by the last scan
  int64_t SizeCount = 0;  // their total size
};

// An unsorted list of file-type names, each owning its TExtListData. A name
// that is already present (without regard to case) is not added again.
// Entries keep their addresses while the list grows, so a view may hold a
// TExtListData pointer until the entry is removed or the list cleared.
class TExtTypeList {
 public:
  TExtTypeList() = default;
  // Deep copy: the copy owns its own TExtListData objects.
  TExtTypeList(const TExtTypeList& other) { *this = other; }
  TExtTypeList& operator=(const TExtTypeList& other);

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& Strings(int i) const { return items_.at(i).Name; }
  TExtListData& Objects(int i) { return *items_.at(i).Data; }
  const TExtListData& Objects(int i) const { return *items_.at(i).Data; }
  // Position of the name (without regard to case), -1 when absent.
  int IndexOf(std::string_view name) const;
  // Adds the name with a zeroed entry whose Index is its position; for a
  // name already present nothing is added and its position is returned.
  int Add(std::string_view name);
  // As Add, with a copy of `data` as the entry (kept as given).
  int AddObject(std::string_view name, const TExtListData& data);
  void Delete(int i);
  void Clear() { items_.clear(); }
  // The names in order.
  std::vector<std::string> Names() const;

 private:
  struct Item {
    std::string Name;
    std::unique_ptr<TExtListData> Data;
  };
  std::vector<Item> items_;
};

// The tagged sub-folders of a source folder: full paths with a trailing
// '/' (the walk compares them in that form), kept sorted and without
// duplicates. Paths compare exactly (the file systems are
// case-sensitive). An entry marked ByFilter was tagged by a sub-folder
// filter of DirMask; such entries are not stored in the task file, they are
// computed again whenever the filters are applied.
class TSubDirList {
 public:
  struct Entry {
    std::string Path;
    bool ByFilter = false;
    bool operator==(const Entry&) const = default;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& Strings(int i) const { return items_.at(i).Path; }
  bool ByFilter(int i) const { return items_.at(i).ByFilter; }
  // Position of the path, -1 when absent.
  int IndexOf(std::string_view path) const;
  bool Contains(std::string_view path) const { return IndexOf(path) >= 0; }
  // Inserts the path at its sorted place and returns the position; a path
  // already present keeps its entry (its ByFilter mark too).
  int Add(std::string_view path, bool by_filter = false);
  void Delete(int i);
  void Clear() { items_.clear(); }
  // Removes every entry tagged by a filter.
  void RemoveFilterEntries();
  const std::vector<Entry>& Entries() const { return items_; }
  bool operator==(const TSubDirList&) const = default;

 private:
  std::vector<Entry> items_;
};

// One source folder of a backup task (see the file comment). Copying makes
// a deep copy: the copy owns its own type entries, filters and lists, so it
// lives on after the original is freed. Used on the main thread only.
class TExtensionList {
 public:
  // Create: Selected, not yet available, the given walking mode, then the
  // defaults of Init.
  TExtensionList(const TTimePeriod& NewPeriod, TSubDirMode ASubDirMode);
  // CreateAssign: a folder set up like `other` (Init with its period and
  // mode, then Assign).
  TExtensionList(const TExtensionList& other);
  TExtensionList& operator=(const TExtensionList& other) {
    Assign(other);
    return *this;
  }
  static std::unique_ptr<TExtensionList> CreateAssign(const TExtensionList& other) {
    return std::make_unique<TExtensionList>(other);
  }
  ~TExtensionList();

  // Fresh lists and filters with the defaults of a new folder: every type
  // (DefaultInclMode, no types), no counts, no paths, the name filter a
  // file-name filter only for sdmNormal, the period's reference, day time
  // and dates with mode tmAll and 1 day, all sizes up to DefaultMaxSize, all
  // attributes, no tagged sub-folders and no sub-folder filters. Selected,
  // IsAvailable and SubDirMode are left as they are.
  void Init(const TTimePeriod& NewPeriod, TSubDirMode ASubDirMode);
  // Deep copy of everything `AListe` holds (type lists with copies of their
  // entries, flags, counters, paths, period, sizes, attributes, filters,
  // DirMask, SubDirList with its filter marks). The name filter stays a
  // file-name filter exactly when the copied SubDirMode is sdmNormal.
  void Assign(const TExtensionList& AListe);
  // InclMode := buExclude; both type lists emptied; ICount, ECount, TCount,
  // IBytes, EBytes := 0.
  void Clear();
  // Zeroes the counts of every type entry (the names stay) and ICount,
  // ECount, TCount, IBytes, EBytes.
  void Reset();
  // Takes the type selection of a named type list: Clear, InclMode of
  // AList, then the names of AList's list for that mode with new zeroed
  // entries indexed by their new positions; the name filter is switched off.
  void CopyFilter(const TExtensionList& AList);

  // The type list that the current InclMode works on.
  TExtTypeList& ActiveTypes() { return InclMode == buInclude ? Include : Exclude; }
  const TExtTypeList& ActiveTypes() const { return InclMode == buInclude ? Include : Exclude; }
  // True when a file of this type name passes the type selection: with an
  // active EFilter the filter decides; otherwise the type must be listed
  // (buInclude) or must not be (buExclude).
  bool TypeSelected(std::string_view type_name);

  TExtTypeList Include;
  TExtTypeList Exclude;
  TIncludeMode InclMode = DefaultInclMode;
  TSubDirMode SubDirMode = sdmNormal;
  int32_t SCount = 0;  // saved ICount while a run is under way
  int32_t TCount = 0;  // files the last scan looked at
  int32_t ICount = 0;  // files passing every selection; -1 = to be counted
  int32_t ECount = 0;  // files excluded by the type selection
  int64_t SBytes = 0;  // saved IBytes
  int64_t IBytes = 0;  // size of the ICount files; negative = not counted
  int64_t EBytes = 0;  // size of the ECount files
  uint32_t SSyncCount = 0;  // saved SyncCount
  uint32_t SyncCount = 0;   // files the last synchronisation pass went through
  bool IsAvailable = false;  // the folder could be reached and listed
  bool Selected = true;      // takes part in the backup
  bool IncludeDirs = false;  // SubDirList: true = only these, false = all but these
  bool DoUpdate = false;     // statistics need a scan before they are shown
  std::string VName;  // volume label, only for removable drives
  std::string VPath;  // the folder as entered, placeholders kept
  std::string SPath;  // VPath with the placeholders expanded
  std::unique_ptr<TTextFilter> EFilter;  // filter on the type names
  std::unique_ptr<TTextFilter> FFilter;  // filter on the file names
  TTimePeriod TmPeriod;
  TSizeLimits SizeLimits;
  TAttributes Attributes;
  std::vector<std::string> DirMask;  // sub-folder filters of this folder
  TSubDirList SubDirList;
};

// Data of a node of the editor's sub-folder tree.
class TNodeData {
 public:
  TNodeData(std::string ADir, TReparseType ARepType, bool ALocked, std::string ALinkName)
      : Directory(std::move(ADir)), LinkName(std::move(ALinkName)), Locked(ALocked),
        RepType(ARepType) {}

  std::string Directory;  // full path
  std::string LinkName;   // target when the folder is a link
  bool Locked = false;
  TReparseType RepType = rtNone;
};

}  // namespace sv
