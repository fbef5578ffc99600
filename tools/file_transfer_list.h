// TFileTransferList: the ordered list through which restore, clean-up and
// the confirmation list pass the files to be transferred or deleted. Each
// item is a display text (a relative path or name, or the message of an
// error line) with a TFileTransferInfo that says what the entry is, where it
// comes from, where it goes, its time, attributes and sizes, and whether the
// user selected it. Scans fill the list, the confirmation list shows it and
// the engines walk it.
//
// The list owns every entry. A reference returned by a getter stays valid
// until Clear, RemoveEntry or the list's end; an invalid index reads as the
// list's own sentinel NoItem (type ftNone), never as an error.
//
// Paths (FSource, FDest) are compared exactly, as Linux file systems name
// files; the item texts are looked up ignoring case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

// Stored in one byte; the order fixes the values.
enum TFileType : uint8_t {
  ftRoot,     // heads the entries of one scanned root folder
  ftZipName,  // names a zip archive whose entries follow
  ftDir,
  ftFile,
  ftZipFile,  // a file inside a zip archive: stored as ftFile with FromZip
  ftDirUp,    // end of a sub-folder's entries
  ftEmpty,    // a folder that got no entries of its own
  ftTarget,   // a heading naming a target or reference location
  ftLink,     // a link description file restored as a link
  ftSubRoot,  // heads a sub-root (one folder's archive)
  ftError,    // an error line; the item text is the message
  ftNone,     // no entry: the answer for an invalid index
};

// ftFile and ftLink.
bool IsFileEntry(TFileType type);
// ftDir, and ftEmpty when include_empty.
bool IsDirEntry(TFileType type, bool include_empty);

struct TFileTransferInfo {
  // The full form: every field from its parameter. ftZipFile is stored as
  // ftFile with FromZip; FName is the file-name part of ADest.
  TFileTransferInfo(TFileType AType, const std::string& ASource, const std::string& ADest,
                    TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize,
                    int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel);
  // The short form: no index, no content size, flags off, not selected.
  TFileTransferInfo(TFileType AType, const std::string& ASource, const std::string& ADest,
                    TDateTime ATmSt, int64_t AFSize, int32_t AAttr);
  // Selected, sizes 0, Compressed = AComp.
  static TFileTransferInfo CreateAndSelect(TFileType AType, const std::string& ASource,
                                           const std::string& ADest, TDateTime ATmSt,
                                           int32_t AAttr, bool AComp = false);

  TFileType FType;
  bool IsSelected;
  bool Compressed;     // gzip form, or a compressed zip entry
  bool ZipCompressed;  // a one-entry zip
  bool Encrypted;
  bool FromZip;        // the file lies inside a zip archive
  std::string FName;   // file-name part of FDest
  std::string FSource;
  std::string FDest;
  TDateTime FTimeStamp;  // local
  int32_t DirIndex;      // a related entry's index, 0 when none
  int32_t FAttr;
  int64_t USize;  // content size
  int64_t FSize;  // stored size
};

using TIndexArray = std::vector<int>;

class TFileTransferList {
 public:
  TFileTransferList();
  TFileTransferList(const TFileTransferList&) = delete;
  TFileTransferList& operator=(const TFileTransferList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // The item's text; "" outside the list.
  std::string Strings(int Index) const;
  // The first item whose text equals AName ignoring case, else -1.
  int IndexOf(const std::string& AName) const;
  void Clear() { items_.clear(); }

  // Every add appends and returns the new item's index.
  int AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
              const std::string& ADest, TDateTime ATmSt, int32_t AAttr, int32_t AIndex,
              int64_t AUSize, int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel);
  int AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
              const std::string& ADest, TDateTime ATmSt, int32_t AAttr);
  // Without destination (FName stays empty).
  int AddSourceItem(const std::string& AName, TFileType AType, const std::string& ASource,
                    TDateTime ATmSt, int64_t AFSize, int32_t AAttr);
  int AddError(const std::string& AMsg);
  int AddAndSelectItem(const std::string& AName, TFileType AType, const std::string& ASource,
                       const std::string& ADest, TDateTime ATmSt, int32_t AAttr,
                       bool AComp = false);

  // Keeps the newer version: when ATmSt is strictly later than the entry's
  // time, source, time, attributes, index, sizes and the three flags are
  // replaced; type, selection, FromZip, names and text stay. Nothing for an
  // index not below Count; a negative index raises std::out_of_range.
  void UpdateItem(int FIndex, const std::string& ASource, TDateTime ATmSt, int32_t AAttr,
                  int32_t AIndex, int64_t AUSize, int64_t AFSize, bool AComp, bool AZip,
                  bool AEnc);
  // The entry becomes an error line with the text AMsg (index below Count;
  // a negative one raises std::out_of_range).
  void SetError(int FIndex, const std::string& AMsg);
  // Raises std::out_of_range for an invalid index.
  void UpdateIndex(int FIndex, int32_t AIndex);

  int IndexOfDestFile(const std::string& FileName) const;
  // Among the first MaxCount items (all when negative).
  int IndexOfSourceFile(const std::string& FileName, int MaxCount) const;
  // Oldest first; equal to the millisecond compares equal (order then open).
  void SortByDate();
  // Largest first.
  void SortBySize();
  void RemoveEntry(int Index);

  // Guarded getters and setters: an invalid index reads as NoItem, ftNone
  // or false and writes nothing.
  const TFileTransferInfo& GetFileTransferInfo(int Index) const;
  // The entry to change, or nullptr for an invalid index.
  TFileTransferInfo* Entry(int Index);
  TFileType GetFileType(int Index) const { return GetFileTransferInfo(Index).FType; }
  void SetFileType(int Index, TFileType ft);
  bool GetSelected(int Index) const { return GetFileTransferInfo(Index).IsSelected; }
  void SetSelected(int Index, bool sel);

  // The sentinel of invalid indexes: ftNone, empty, the list's creation time.
  const TFileTransferInfo& NoItem() const { return no_item_; }

 private:
  struct TItem {
    std::string Text;
    std::unique_ptr<TFileTransferInfo> Info;
  };
  bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
  int Append(const std::string& text, TFileTransferInfo info);

  std::vector<TItem> items_;
  TFileTransferInfo no_item_;
};

}  // namespace sv
