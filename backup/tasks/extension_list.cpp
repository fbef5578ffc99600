/*
 * Implements the source-folder model: the packed attribute form, file type names, the type lists
 * with their statistics, the sorted list of tagged sub-folders, and TExtensionList itself.
 * TExtTypeList keeps names unsorted and compares them without regard to case, each name owning a
 * heap TExtListData. TSubDirList stays sorted by exact byte comparison because Add inserts at the
 * lower_bound place, which lets IndexOf use a binary search. The TExtensionList constructors call
 * Init to create fresh filters before Assign or any other use reads them.
 */
#include "backup/tasks/extension_list.h"

#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/unicode.h"

namespace sv {

// For example, Archive amInclude and Hidden amExclude give 1 | (2 << 4) = 33, and
// IntToAttributes(33) gives them back.
int32_t AttributesToInt(const TAttributes& a) {
  return static_cast<int32_t>(a.Archive) | (static_cast<int32_t>(a.ReadOnly) << 2) |
         (static_cast<int32_t>(a.Hidden) << 4) | (static_cast<int32_t>(a.System) << 6);
}

TAttributes IntToAttributes(int32_t value) {
  auto pair = [value](int shift) {
    const int bits = (value >> shift) & 3;
    // The unused pair value 3 reads as amIgnore.
    return bits == 3 ? amIgnore : static_cast<TAttrMode>(bits);
  };
  TAttributes a;
  a.Archive = pair(0);
  a.ReadOnly = pair(2);
  a.Hidden = pair(4);
  a.System = pair(6);
  return a;
}

std::string FileTypeName(std::string_view file_name) {
  // The extension is taken from the name part only, so a dot in a folder name is not mistaken for
  // one.
  const std::string ext = GetExt(ExtractFileName(file_name));
  if (ext.empty()) return std::string(NoExtTypeName);
  return UpperCase(ext);
}

// ---- TExtTypeList ------------------------------------------------------------

TExtTypeList& TExtTypeList::operator=(const TExtTypeList& other) {
  if (this == &other) return *this;
  // The copy is built before items_ is replaced, so items_ is left untouched if an allocation
  // throws.
  std::vector<Item> copy;
  copy.reserve(other.items_.size());
  for (const Item& item : other.items_)
    copy.push_back(Item{item.Name, std::make_unique<TExtListData>(*item.Data)});
  items_ = std::move(copy);
  return *this;
}

int TExtTypeList::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

int TExtTypeList::Add(std::string_view name) {
  TExtListData data;
  // Index is the position the new entry will get. For a name already present, this data is
  // discarded and the existing entry keeps its Index.
  data.Index = Count();
  return AddObject(name, data);
}

int TExtTypeList::AddObject(std::string_view name, const TExtListData& data) {
  const int found = IndexOf(name);
  if (found >= 0) return found;
  items_.push_back(Item{std::string(name), std::make_unique<TExtListData>(data)});
  return Count() - 1;
}

void TExtTypeList::Delete(int i) {
  (void)items_.at(i);  // range check
  items_.erase(items_.begin() + i);
}

std::vector<std::string> TExtTypeList::Names() const {
  std::vector<std::string> names;
  names.reserve(items_.size());
  for (const Item& item : items_) names.push_back(item.Name);
  return names;
}

// ---- TSubDirList -------------------------------------------------------------

namespace {
bool PathLess(const TSubDirList::Entry& e, std::string_view path) { return e.Path < path; }
}  // namespace

int TSubDirList::IndexOf(std::string_view path) const {
  // The binary search relies on items_ staying sorted, which only Add's sorted insertion
  // maintains.
  auto it = std::lower_bound(items_.begin(), items_.end(), path, PathLess);
  if (it == items_.end() || it->Path != path) return -1;
  return static_cast<int>(it - items_.begin());
}

int TSubDirList::Add(std::string_view path, bool by_filter) {
  auto it = std::lower_bound(items_.begin(), items_.end(), path, PathLess);
  // An existing path keeps its entry and its ByFilter mark, and its position is returned.
  if (it == items_.end() || it->Path != path)
    it = items_.insert(it, Entry{std::string(path), by_filter});
  return static_cast<int>(it - items_.begin());
}

void TSubDirList::Delete(int i) {
  (void)items_.at(i);  // range check
  items_.erase(items_.begin() + i);
}

void TSubDirList::RemoveFilterEntries() {
  std::erase_if(items_, [](const Entry& e) { return e.ByFilter; });
}

// ---- TExtensionList ----------------------------------------------------------

TExtensionList::TExtensionList(const TTimePeriod& NewPeriod, TSubDirMode ASubDirMode) {
  Selected = true;
  IsAvailable = false;
  SubDirMode = ASubDirMode;
  Init(NewPeriod, ASubDirMode);
}

TExtensionList::TExtensionList(const TExtensionList& other) {
  // Init creates both filters first, since Assign copies into them.
  Init(other.TmPeriod, other.SubDirMode);
  Assign(other);
}

TExtensionList::~TExtensionList() = default;

void TExtensionList::Init(const TTimePeriod& NewPeriod, TSubDirMode ASubDirMode) {
  Include.Clear();
  Exclude.Clear();
  InclMode = DefaultInclMode;
  SCount = TCount = ICount = ECount = 0;
  SBytes = IBytes = EBytes = 0;
  SSyncCount = SyncCount = 0;
  SPath.clear();
  VPath.clear();
  VName.clear();
  DoUpdate = false;
  FFilter = std::make_unique<TTextFilter>(ASubDirMode == sdmNormal, true);
  EFilter = std::make_unique<TTextFilter>(false, true);
  TmPeriod = NewPeriod;
  // The rest of NewPeriod is kept, but a new folder selects all dates.
  TmPeriod.Mode = tmAll;
  TmPeriod.Days = 1;
  SizeLimits = TSizeLimits{};
  Attributes = TAttributes{};
  IncludeDirs = false;
  SubDirList.Clear();
  DirMask.clear();
}

void TExtensionList::Assign(const TExtensionList& AListe) {
  if (this == &AListe) return;
  Clear();
  Include = AListe.Include;
  Exclude = AListe.Exclude;
  Selected = AListe.Selected;
  IsAvailable = AListe.IsAvailable;
  SubDirMode = AListe.SubDirMode;
  InclMode = AListe.InclMode;
  SCount = AListe.SCount;
  TCount = AListe.TCount;
  ICount = AListe.ICount;
  ECount = AListe.ECount;
  SBytes = AListe.SBytes;
  IBytes = AListe.IBytes;
  EBytes = AListe.EBytes;
  SSyncCount = AListe.SSyncCount;
  SyncCount = AListe.SyncCount;
  IncludeDirs = AListe.IncludeDirs;
  DoUpdate = AListe.DoUpdate;
  VName = AListe.VName;
  VPath = AListe.VPath;
  SPath = AListe.SPath;
  TmPeriod = AListe.TmPeriod;
  SizeLimits = AListe.SizeLimits;
  Attributes = AListe.Attributes;
  // TTextFilter::Assign keeps the receiver's file-filter kind; a folder that
  // takes another walking mode needs the name filter of that mode.
  const bool file_filter = SubDirMode == sdmNormal;
  // For example, assigning an sdmFiles folder to one built as sdmNormal replaces the file-name
  // filter with a plain one, and the Assign below then copies the settings into it.
  if (!FFilter || FFilter->IsFileFilter() != file_filter)
    FFilter = std::make_unique<TTextFilter>(file_filter, true);
  if (!EFilter) EFilter = std::make_unique<TTextFilter>(false, true);
  EFilter->Assign(*AListe.EFilter);
  FFilter->Assign(*AListe.FFilter);
  DirMask = AListe.DirMask;
  SubDirList = AListe.SubDirList;
}

void TExtensionList::Clear() {
  // Exclude mode with empty lists selects every type.
  InclMode = buExclude;
  Include.Clear();
  Exclude.Clear();
  ICount = ECount = TCount = 0;
  IBytes = EBytes = 0;
}

void TExtensionList::Reset() {
  for (TExtTypeList* list : {&Include, &Exclude})
    for (int i = 0; i < list->Count(); ++i) list->Objects(i).Reset();
  ICount = ECount = TCount = 0;
  IBytes = EBytes = 0;
}

void TExtensionList::CopyFilter(const TExtensionList& AList) {
  // Copying straight from itself would fail because Clear empties the source list before it is
  // read, so a temporary copy is used.
  if (this == &AList) {
    // Copying a folder's selection onto itself only renumbers and zeroes it.
    TExtensionList copy(AList);
    CopyFilter(copy);
    return;
  }
  Clear();
  InclMode = AList.InclMode;
  const TExtTypeList& from = AList.InclMode == buExclude ? AList.Exclude : AList.Include;
  TExtTypeList& to = InclMode == buExclude ? Exclude : Include;
  // Add gives new zeroed entries, so counts are not copied and Index follows the new positions.
  for (int i = 0; i < from.Count(); ++i) to.Add(from.Strings(i));
  FFilter->SetMode(fmOff);
}

bool TExtensionList::TypeSelected(std::string_view type_name) {
  if (EFilter && EFilter->Mode() != fmOff) return EFilter->MatchesFilter(type_name);
  const bool listed = ActiveTypes().IndexOf(type_name) >= 0;
  // For example, in buExclude with Exclude holding "BAK", "DOC" passes and "BAK" does not. Because
  // IndexOf ignores case, "bak" is excluded too.
  return InclMode == buInclude ? listed : !listed;
}

}  // namespace sv
