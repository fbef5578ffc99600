// Document summaries (the OLE property sets of a file: title, author ...).
// Linux files carry none: reading finds none, writing succeeds and does
// nothing, so copies that ask for the summary to be carried over go on.
// Results are HRESULT values (0 = S_OK).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// A property value as the property storage gives it: its variant type and
// its bytes.
struct TPropVariant {
  uint16_t vt = 0;  // VT_EMPTY
  std::vector<uint8_t> Data;
};

struct TFileProperty {
  uint32_t PropId = 0;
  TPropVariant PropVariant;
};
using TFilePropertyArray = std::vector<TFileProperty>;

struct TFilePropertySet {
  std::array<uint8_t, 16> FormatId{};  // the set's format identifier (GUID)
  TFilePropertyArray PropArray;
};
using TFileSummary = std::vector<TFilePropertySet>;

// STG_E_FILENOTFOUND: the file to read a summary of does not exist.
constexpr int32_t kStgFileNotFound = static_cast<int32_t>(0x80030002u);

// Empties Summary; 0 for an existing file (it has no property sets),
// kStgFileNotFound when there is no such file.
int32_t GetFileSummary(const std::string& FileName, TFileSummary& Summary);
// 0: there is nowhere to keep property sets, and nothing is lost that the
// source had.
int32_t SetFileSummary(const std::string& FileName, const TFileSummary& Summary);
// GetFileSummary of Source, then SetFileSummary of Dest when that succeeded.
int32_t CopyFileSummary(const std::string& Source, const std::string& Dest);

}  // namespace sv
