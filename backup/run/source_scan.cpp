// Selection rules of the backup run.
#include "backup/run/source_scan.h"

#include "foundation/string_utils.h"

namespace sv {

bool IsTypeSelected(const std::string& Name, TExtensionList& List, std::string& TypeText) {
  // TypeText is always set, also when the type is not selected.
  TypeText = FileTypeName(Name);
  return List.TypeSelected(TypeText);
}

namespace {
bool AttrPasses(TAttrMode mode, uint32_t attr, uint32_t bit) {
  switch (mode) {
    case amInclude: return (attr & bit) != 0;
    case amExclude: return (attr & bit) == 0;
    // Any mode other than amInclude or amExclude lets every attribute value pass.
    default: return true;
  }
}
}  // namespace

bool MatchesAttributes(const TAttributes& Mask, uint32_t Attr) {
  // Example: Attr 0x21 (archive and read-only) passes Archive amInclude with Hidden amExclude, but
  // fails ReadOnly amExclude.
  return AttrPasses(Mask.Archive, Attr, 0x20) && AttrPasses(Mask.ReadOnly, Attr, 0x01) &&
         AttrPasses(Mask.Hidden, Attr, 0x02) && AttrPasses(Mask.System, Attr, 0x04);
}

bool MatchesSizeLimits(const TSizeLimits& Limits, int64_t Size) {
  // The smaller and larger bounds are strict, between is inclusive. With MinSize 10 and MaxSize
  // 20, szBetween takes 10 and 20, szLarger takes 11 but not 10.
  switch (Limits.Mode) {
    case szSmaller: return Size < Limits.MaxSize;
    case szLarger: return Size > Limits.MinSize;
    case szBetween: return Limits.MinSize <= Size && Size <= Limits.MaxSize;
    default: return true;
  }
}

bool IsFileSelected(const TFileInfo& Info, TExtensionList& List, const TSelectionContext& Context) {
  if (List.FFilter && !List.FFilter->MatchesFilter(Info.Name)) return false;
  if (!MatchesAttributes(List.Attributes, Info.Attr)) return false;
  if (!MatchesSizeLimits(List.SizeLimits, Info.Size)) return false;
  const TTimePeriod* period = &List.TmPeriod;
  // An invalid command-line period rejects the file only after the name, attribute and size checks
  // have passed.
  if (Context.CmdTmPeriod.Mode == tmError) return false;
  if (Context.CmdTmPeriod.Mode != tmOff) period = &Context.CmdTmPeriod;
  return MatchesTimePeriod(*period, Info.DateTime, Info.CreationTime, Context.Heute,
                           Context.LastBackupTime);
}

bool IsDirIncluded(const TExtensionList& List, const std::string& path, bool is_root,
                   bool parent_included) {
  // In IncludeDirs mode the list holds tagged folders and a tag holds for everything below it.
  // Otherwise the list holds left-out folders, and every other folder is included.
  if (List.IncludeDirs) return is_root || parent_included || List.SubDirList.Contains(path);
  return !List.SubDirList.Contains(path);
}

bool InclusionPassedDown(const TExtensionList& List, const std::string& path, bool is_root,
                         bool included) {
  // Only the root in IncludeDirs mode differs; everywhere else the folder's own inclusion is
  // passed on.
  if (List.IncludeDirs && is_root) return List.SubDirList.Contains(path);
  return included;
}

}  // namespace sv
