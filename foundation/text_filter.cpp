/*
 * Decides whether a name passes a user filter, which is either a separated list of wildcard masks
 * or a PCRE2 regular expression. SetFilter stores the text, normalizes file masks and compiles it
 * through CompileMaskItems or SetExpression; on bad input it falls back to a match-all state
 * before raising EFilterError. MatchesFilter is the single test entry: fmOff passes everything,
 * otherwise MatchesRegex or MatchesMaskList decides and fmExclude inverts the answer. FMask, FSep
 * and FItems have to agree, so every change to the mask or separator recompiles the items.
 */
#include "foundation/text_filter.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "foundation/format.h"
#include "foundation/translate.h"

namespace sv {
namespace {

// Limits of one regular-expression match. File names are short, so an
// honest expression stays far below them; a catastrophic one (nested
// quantifiers over a long run) hits them in well under a second.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 100'000;
// pcre2_set_heap_limit counts in KiB, so this allows 8 MiB.
constexpr uint32_t kHeapLimitKiB = 8 * 1024;

std::string PcreErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  // A negative result (unknown code or truncation) falls back to text with the plain number.
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "PCRE2 error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

std::vector<std::string_view> SplitItems(std::string_view text, std::string_view sep) {
  // Always returns at least one item: "" gives one empty item, "a;;b" gives a, '', b, and a
  // trailing separator adds an empty last item.
  std::vector<std::string_view> items;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      items.push_back(text.substr(start));
      return items;
    }
    items.push_back(text.substr(start, pos - start));
    start = pos + sep.size();
  }
}

// Whether the last component of `name` has an extension: a "." after the
// last delimiter (a leading dot counts, as in ".profile").
bool HasExtension(std::string_view name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  // A dot before the last delimiter belongs to a directory: "dir.d/file" has no extension.
  size_t delim = name.find_last_of("/\\");
  return delim == std::string_view::npos || delim < dot;
}

// For file filters: "readme" stands for "readme.*". The lone "*" (also
// negated, or behind the all-must-match "+") keeps meaning every name;
// turning it into "*.*" would silently drop every file without extension.
std::string NormalizeFileMaskItem(std::string_view item, bool first) {
  if (item.empty() || HasExtension(item)) return std::string(item);
  std::string_view core = item;
  // The '+' that makes all items required is stripped only on the first item, because only that
  // item carries the list's prefix. "+readme" becomes "+readme.*".
  if (first && !core.empty() && core.front() == '+') core.remove_prefix(1);
  if (!core.empty() && core.front() == '!') core.remove_prefix(1);
  if (core == "*") return std::string(item);
  return std::string(item) + ".*";
}

}  // namespace

struct TTextFilter::Regex {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  ~Regex() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

TTextFilter::TTextFilter(bool AIsFileFilter, bool AIgnoreCase)
    : FIsFileFilter(AIsFileFilter), FIgnoreCase(AIgnoreCase) {
  // Compiling the empty expression here ensures FRegex is set before any MatchesRegex call.
  SetExpression("");
  Reset();
}

TTextFilter::~TTextFilter() = default;

void TTextFilter::Reset() {
  FRegExp = false;
  FMode = fmOff;
  FMask = "*";
  CompileMaskItems();
}

void TTextFilter::Assign(const TTextFilter& AFilter) {
  if (&AFilter == this) return;
  FRegExp = AFilter.FRegExp;
  FMode = AFilter.FMode;
  FMask = AFilter.FMask;
  FSep = AFilter.FSep;
  // FSep is copied before the items are recompiled, because the split depends on it.
  SetExpression(AFilter.FExpression);
  CompileMaskItems();
}

std::string TTextFilter::Filter() const { return FRegExp ? FExpression : FMask; }

void TTextFilter::SetSeparator(std::string_view Value) {
  // An empty Value is ignored and the current separator is kept.
  if (Value.empty()) return;
  FSep = std::string(Value);
  CompileMaskItems();
}

// Compiles `expr` into the engine with this filter's options. Raises
// EFilterError (with PCRE2's text in Detail) when it does not compile; the
// engine then keeps its previous expression.
void TTextFilter::SetExpression(std::string_view expr) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
  if (FIgnoreCase) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  // The new engine is built separately and only moved into FRegex at the end, so a throw frees the
  // partial one and the previous expression stays usable.
  auto regex = std::make_unique<Regex>();
  regex->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expr.data()), expr.size(), options,
                              &error, &offset, nullptr);
  if (regex->code == nullptr) {
    throw EFilterError(_("Illegal regular expression!"),
                       PcreErrorText(error) + " (offset " + std::to_string(offset) + ")");
  }
  regex->data = pcre2_match_data_create_from_pattern(regex->code, nullptr);
  regex->context = pcre2_match_context_create(nullptr);
  if (regex->data == nullptr || regex->context == nullptr) {
    throw EFilterError(_("Illegal regular expression!"), "out of memory");
  }
  pcre2_set_match_limit(regex->context, kMatchLimit);
  pcre2_set_depth_limit(regex->context, kDepthLimit);
  pcre2_set_heap_limit(regex->context, kHeapLimitKiB);
  FRegex = std::move(regex);
  FExpression = std::string(expr);
}

void TTextFilter::SetFilter(std::string_view Value) {
  if (FRegExp) {
    if (Value.empty()) {
      SetExpression(".");
      return;
    }
    try {
      SetExpression(Value);
      // A trial match surfaces match-time errors now rather than during filtering. On any error
      // the expression falls back to ".", which matches every non-empty name, and the error is
      // raised again with the engine's detail.
      MatchesRegex("xyz");
    } catch (const EFilterError& e) {
      SetExpression(".");
      throw EFilterError(_("Illegal regular expression!"), e.Detail);
    }
    return;
  }

  if (Value.empty()) {
    FMask = "*";
    CompileMaskItems();
    return;
  }
  if (FIsFileFilter) {
    std::string joined;
    bool first = true;
    // Example with a ';' separator: "readme;*.txt;*" becomes "readme.*;*.txt;*".
    for (std::string_view item : SplitItems(Value, FSep)) {
      if (!first) joined += FSep;
      joined += NormalizeFileMaskItem(item, first);
      first = false;
    }
    FMask = joined;
  } else {
    FMask = std::string(Value);
  }
  CompileMaskItems();
  for (const MaskItem& item : FItems) {
    // One bad item rejects the whole filter: the mask returns to "*" so that the filter still
    // works, and only then is the error raised.
    if (!item.Mask) {
      FMask = "*";
      CompileMaskItems();
      throw EFilterError(_("Illegal mask!"));
    }
  }
}

void TTextFilter::CompileMaskItems() {
  FItems.clear();
  std::string_view list = FMask;
  FMatchAllItems = !list.empty() && list.front() == '+';
  if (FMatchAllItems) list.remove_prefix(1);
  if (list.empty()) return;
  for (std::string_view text : SplitItems(list, FSep)) {
    // An empty item (a leading, doubled or trailing separator) says nothing
    // about a name; skipping it keeps it from deciding the whole list.
    if (text.empty()) continue;
    MaskItem item;
    if (text.front() == '!') {
      item.Negated = true;
      text.remove_prefix(1);
    }
    // A mask ending in '.' is marked so MatchesMaskList can add a dot to extensionless names,
    // letting "readme." match "readme".
    item.EndsWithDot = !text.empty() && text.back() == '.';
    try {
      item.Mask = std::make_unique<TMask>(text);
    } catch (const EMaskError&) {
      item.Mask.reset();  // counts as not matching; SetFilter refuses it
    }
    FItems.push_back(std::move(item));
  }
}

bool TTextFilter::MatchesMaskList(std::string_view AText) const {
  if (FItems.empty()) return true;
  // In all-must-match mode the result starts true and is ANDed. In any-mode the first matching
  // item wins, and otherwise the last item's answer, false, remains.
  bool result = FMatchAllItems;
  std::string with_dot;
  for (const MaskItem& item : FItems) {
    std::string_view name = AText;
    if (FIsFileFilter && item.EndsWithDot && !HasExtension(AText)) {
      // The dotted name is built once, on first need, and reused for later items.
      if (with_dot.empty()) with_dot = std::string(AText) + ".";
      name = with_dot;
    }
    // An item whose mask failed to compile never matches, although negation turns that into a
    // match.
    bool match = item.Mask && item.Mask->Matches(name);
    if (item.Negated) match = !match;
    if (FMatchAllItems) {
      result = result && match;
      if (!result) break;
    } else {
      result = match;
      if (result) break;
    }
  }
  return result;
}

bool TTextFilter::MatchesRegex(std::string_view AText) {
  int rc = pcre2_match(FRegex->code, reinterpret_cast<PCRE2_SPTR>(AText.data()), AText.size(), 0,
                       0, FRegex->data, FRegex->context);
  // A rc of 0 still means a match; it only signals that the offset vector was too small.
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  std::string detail =
      PcreErrorText(rc) + "; expression \"" + FExpression + "\", name \"" + std::string(AText) + "\"";
  // Hitting the match, depth or heap limits is reported as an overly complex expression instead of
  // being read as no match.
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
      rc == PCRE2_ERROR_HEAPLIMIT) {
    throw EFilterError(_("Regular expression too complex, matching was stopped: ") + FExpression,
                       detail);
  }
  throw EFilterError(_("Error in regular expression: ") + FExpression, detail);
}

bool TTextFilter::MatchesFilter(std::string_view AText) {
  // fmOff passes every text without consulting the expression, so a regex error cannot arise.
  if (FMode == fmOff) return true;
  bool result = FRegExp ? MatchesRegex(AText) : MatchesMaskList(AText);
  return FMode == fmExclude ? !result : result;
}

std::string FilterDescription(const TTextFilter& filter) {
  if (filter.Mode() == fmOff) return _("All files");
  std::string text = Format(filter.Mode() == fmInclude ? _("only %s") : _("all except %s"),
                            {filter.Filter()});
  // Example: a regex include filter "^a" shows as RE: only ^a (translated).
  return (filter.Regular() ? "RE: " : "") + text;
}

}  // namespace sv
