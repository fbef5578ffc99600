// The file transfer list of the tool tasks.
#include "tools/file_transfer_list.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/path_utils.h"
#include "foundation/unicode.h"

namespace sv {

// Links count as files wherever this is used: ticking, counts and sizes.
bool IsFileEntry(TFileType type) { return type == ftFile || type == ftLink; }

bool IsDirEntry(TFileType type, bool include_empty) {
  // include_empty also admits ftEmpty lines, which the confirmation tree treats as folders.
  return type == ftDir || (include_empty && type == ftEmpty);
}

TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::string& ASource,
                                     const std::string& ADest, TDateTime ATmSt, int32_t AAttr,
                                     int32_t AIndex, int64_t AUSize, int64_t AFSize, bool AComp,
                                     bool AZip, bool AEnc, bool ASel)
    : FType(AType == ftZipFile ? ftFile : AType),
      IsSelected(ASel),
      Compressed(AComp),
      ZipCompressed(AZip),
      Encrypted(AEnc),
      FromZip(AType == ftZipFile),
      FName(ADest.empty() ? std::string() : ExtractFileName(ADest)),
      FSource(ASource),
      FDest(ADest),
      FTimeStamp(ATmSt),
      DirIndex(AIndex),
      FAttr(AAttr),
      USize(AUSize),
      FSize(AFSize) {}

// This short form takes the size before the attributes, the reverse of the full form's order. It
// gives an unselected entry with DirIndex and USize 0.
TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::string& ASource,
                                     const std::string& ADest, TDateTime ATmSt, int64_t AFSize,
                                     int32_t AAttr)
    : TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, AFSize, false, false, false,
                        false) {}

TFileTransferInfo TFileTransferInfo::CreateAndSelect(TFileType AType, const std::string& ASource,
                                                     const std::string& ADest, TDateTime ATmSt,
                                                     int32_t AAttr, bool AComp) {
  // CreateAndSelect gives an entry that is already ticked, with both sizes 0.
  return TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, 0, AComp, false, false,
                           true);
}

TFileTransferList::TFileTransferList()
    : no_item_(ftNone, std::string(), std::string(), Now(), 0, 0) {}

std::string TFileTransferList::Strings(int Index) const {
  return Valid(Index) ? items_[Index].Text : std::string();
}

int TFileTransferList::IndexOf(const std::string& AName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i].Text, AName)) return i;
  return -1;
}

int TFileTransferList::Append(const std::string& text, TFileTransferInfo info) {
  // Each item owns its info through a unique_ptr. The new entry's index is returned.
  items_.push_back({text, std::make_unique<TFileTransferInfo>(std::move(info))});
  return Count() - 1;
}

int TFileTransferList::AddItem(const std::string& AName, TFileType AType,
                               const std::string& ASource, const std::string& ADest,
                               TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize,
                               int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel) {
  return Append(AName, TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, AIndex, AUSize,
                                         AFSize, AComp, AZip, AEnc, ASel));
}

int TFileTransferList::AddItem(const std::string& AName, TFileType AType,
                               const std::string& ASource, const std::string& ADest,
                               TDateTime ATmSt, int32_t AAttr) {
  // The size is passed as 0, and AAttr goes into the attribute slot of the short constructor.
  return Append(AName, TFileTransferInfo(AType, ASource, ADest, ATmSt, 0, AAttr));
}

int TFileTransferList::AddSourceItem(const std::string& AName, TFileType AType,
                                     const std::string& ASource, TDateTime ATmSt,
                                     int64_t AFSize, int32_t AAttr) {
  return Append(AName, TFileTransferInfo(AType, ASource, std::string(), ATmSt, AFSize, AAttr));
}

int TFileTransferList::AddError(const std::string& AMsg) {
  return Append(AMsg, TFileTransferInfo(ftError, std::string(), std::string(), 0, 0, 0));
}

int TFileTransferList::AddAndSelectItem(const std::string& AName, TFileType AType,
                                        const std::string& ASource, const std::string& ADest,
                                        TDateTime ATmSt, int32_t AAttr, bool AComp) {
  return Append(AName,
                TFileTransferInfo::CreateAndSelect(AType, ASource, ADest, ATmSt, AAttr, AComp));
}

void TFileTransferList::UpdateItem(int FIndex, const std::string& ASource, TDateTime ATmSt,
                                   int32_t AAttr, int32_t AIndex, int64_t AUSize, int64_t AFSize,
                                   bool AComp, bool AZip, bool AEnc) {
  // An index at or past the end is ignored silently, while a negative one throws.
  if (FIndex >= Count()) return;
  if (FIndex < 0) throw std::out_of_range("List index out of bounds (" + std::to_string(FIndex) + ")");
  TFileTransferInfo* e = items_[FIndex].Info.get();
  // The entry is replaced only by a strictly newer time stamp, so it keeps the newest version
  // seen. An equal stamp keeps the old data. Type, destination and tick are never changed here.
  if (!e || !(ATmSt > e->FTimeStamp)) return;
  e->FSource = ASource;
  e->FTimeStamp = ATmSt;
  e->FAttr = AAttr;
  e->DirIndex = AIndex;
  e->USize = AUSize;
  e->FSize = AFSize;
  e->Compressed = AComp;
  e->ZipCompressed = AZip;
  e->Encrypted = AEnc;
}

void TFileTransferList::SetError(int FIndex, const std::string& AMsg) {
  if (FIndex >= Count()) return;
  if (FIndex < 0) throw std::out_of_range("List index out of bounds (" + std::to_string(FIndex) + ")");
  // The line becomes an error line with the message as its text, and ToggleRow then refuses to
  // tick it.
  if (items_[FIndex].Info) items_[FIndex].Info->FType = ftError;
  items_[FIndex].Text = AMsg;
}

void TFileTransferList::UpdateIndex(int FIndex, int32_t AIndex) {
  // Unlike UpdateItem and SetError, every bad index throws here, including one past the end.
  if (!Valid(FIndex) || !items_[FIndex].Info)
    throw std::out_of_range("List index out of bounds (" + std::to_string(FIndex) + ")");
  items_[FIndex].Info->DirIndex = AIndex;
}

int TFileTransferList::IndexOfDestFile(const std::string& FileName) const {
  for (int i = 0; i < Count(); ++i)
    if (GetFileTransferInfo(i).FDest == FileName) return i;
  return -1;
}

int TFileTransferList::IndexOfSourceFile(const std::string& FileName, int MaxCount) const {
  // A negative MaxCount searches the whole list. Otherwise only the first MaxCount entries are
  // searched.
  const int n = MaxCount < 0 ? Count() : MaxCount;
  for (int i = 0; i < n; ++i)
    if (GetFileTransferInfo(i).FSource == FileName) return i;
  return -1;
}

void TFileTransferList::SortByDate() {
  auto ms = [](const TItem& t) {
    // Stamps are compared in whole milliseconds: half a day becomes 43200000. Stamps less than a
    // millisecond apart count as equal, and std::sort leaves their order unspecified. Items
    // without info sort as 0.
    return t.Info ? std::llround(t.Info->FTimeStamp * 86400000.0) : 0LL;
  };
  std::sort(items_.begin(), items_.end(),
            [&](const TItem& a, const TItem& b) { return ms(a) < ms(b); });
}

void TFileTransferList::SortBySize() {
  auto size = [](const TItem& t) { return t.Info ? t.Info->FSize : 0; };
  // The largest FSize comes first.
  std::sort(items_.begin(), items_.end(),
            [&](const TItem& a, const TItem& b) { return size(a) > size(b); });
}

void TFileTransferList::RemoveEntry(int Index) {
  // Erasing shifts every later entry down by one index. A bad index is ignored.
  if (Valid(Index)) items_.erase(items_.begin() + Index);
}

const TFileTransferInfo& TFileTransferList::GetFileTransferInfo(int Index) const {
  if (!Valid(Index) || !items_[Index].Info) return no_item_;
  return *items_[Index].Info;
}

TFileTransferInfo* TFileTransferList::Entry(int Index) {
  // Unlike GetFileTransferInfo, a bad index gives null here rather than the placeholder.
  return Valid(Index) ? items_[Index].Info.get() : nullptr;
}

void TFileTransferList::SetFileType(int Index, TFileType ft) {
  if (Valid(Index) && items_[Index].Info) items_[Index].Info->FType = ft;
}

void TFileTransferList::SetSelected(int Index, bool sel) {
  // A bad index, or an item without info, is ignored.
  if (Valid(Index) && items_[Index].Info) items_[Index].Info->IsSelected = sel;
}

}  // namespace sv
