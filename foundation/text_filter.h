// The name filter of tasks: which file or folder names a backup, restore,
// verify, watched folder or device task takes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/wildcards.h"

namespace sv {

enum TFilterMode { fmOff, fmInclude, fmExclude };

// Raised when a filter text cannot be used: "Illegal regular expression!",
// "Illegal mask!", or a regular expression that exceeded the matcher's
// limits on a name. `Detail` holds the engine's own explanation when there
// is one (compile error text and offset, the limit that was hit).
class EFilterError : public Exception {
 public:
  explicit EFilterError(const std::string& msg, std::string detail = {})
      : Exception(msg), Detail(std::move(detail)) {}
  std::string Detail;
};

// A filter is a list of wildcard masks or one regular expression, and either
// selects (include) or rejects (exclude) what matches; a filter that is off
// passes everything.
//
// Mask list: items separated by `Separator()` ("|"); empty items are
// ignored; a list beginning with "+" needs every item to match, otherwise
// one is enough; an item beginning with "!" matches names that do not match
// the rest of it. Masks never regard case. For file filters an item without
// extension gets ".*" (so "readme" means "readme.*"), except the lone "*",
// which keeps meaning every name; an item ending with "." also matches names
// without extension ("makefile." matches "makefile").
//
// Regular expression: PCRE2 on UTF-8 with Unicode properties, found anywhere
// in the name, case-insensitive when the filter was created so. Matching
// runs under match, depth and heap limits, so an expression that backtracks
// without end raises EFilterError instead of stalling the walk.
//
// One thread at a time: the object keeps its match state.
class TTextFilter {
 public:
  TTextFilter(bool AIsFileFilter, bool AIgnoreCase);
  ~TTextFilter();
  TTextFilter(const TTextFilter&) = delete;
  TTextFilter& operator=(const TTextFilter&) = delete;

  // Off, mask mode, mask "*". The separator, the kind and the regular
  // expression stay.
  void Reset();
  // Copies kind of filter (mask or expression), mode, mask, separator and
  // expression; file-filter kind and case option stay this object's own.
  void Assign(const TTextFilter& AFilter);

  // The expression in regular-expression mode, else the mask list.
  std::string Filter() const;
  // Sets the expression or the mask list (see the class comment). An empty
  // value means "everything". A value that cannot be compiled raises
  // EFilterError after the filter has been put into its pass-all form ("."
  // or "*"); mode and kind stay.
  void SetFilter(std::string_view Value);

  TFilterMode Mode() const { return FMode; }
  void SetMode(TFilterMode Value) { FMode = Value; }
  bool Regular() const { return FRegExp; }
  void SetRegular(bool Value) { FRegExp = Value; }
  bool IsFileFilter() const { return FIsFileFilter; }
  // The filter text that passes everything: "." or "*".
  std::string MatchAll() const { return FRegExp ? "." : "*"; }
  const std::string& Separator() const { return FSep; }
  // One character; an empty value keeps the current separator. The mask
  // list is split again at the new separator.
  void SetSeparator(std::string_view Value);

  // Whether `AText` passes. Masks never raise; in regular-expression mode a
  // name that drives the matcher into its limits raises EFilterError.
  bool MatchesFilter(std::string_view AText);

 private:
  struct MaskItem {
    bool Negated = false;
    bool EndsWithDot = false;
    std::unique_ptr<TMask> Mask;  // null when the item does not compile
  };
  struct Regex;

  void CompileMaskItems();
  bool MatchesMaskList(std::string_view AText) const;
  bool MatchesRegex(std::string_view AText);
  void SetExpression(std::string_view expr);

  bool FRegExp = false;
  bool FIsFileFilter = false;
  bool FIgnoreCase = false;
  TFilterMode FMode = fmOff;
  std::string FMask = "*";
  std::string FSep = "|";
  std::string FExpression;
  bool FMatchAllItems = false;
  std::vector<MaskItem> FItems;
  std::unique_ptr<Regex> FRegex;
};

// "RE: " for a regular expression, then "only %s" (include) or "all except
// %s" (exclude) filled with the filter text; "All files" when off.
std::string FilterDescription(const TTextFilter& filter);

}  // namespace sv
