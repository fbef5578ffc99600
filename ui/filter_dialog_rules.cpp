/*
 * Text rules of the filter dialog: a leading '+' marks AND evaluation, and '|' separates the
 * masks.
 */
#include "ui/filter_dialog_rules.h"

#include "foundation/format.h"
#include "foundation/languages.h"

namespace sv {

bool IsAndFilterText(std::string_view text) { return !text.empty() && text.front() == '+'; }

// Changes the text only when its mark disagrees: ("a|b", true) gives "+a|b", and ("+a|b", false)
// gives "a|b".
std::string SetFilterEvaluation(std::string_view text, bool and_mode) {
  if (and_mode) return IsAndFilterText(text) ? std::string(text) : "+" + std::string(text);
  return std::string(IsAndFilterText(text) ? text.substr(1) : text);
}

// Only the match-all texts swap: "*" becomes "." for a regular expression, and "." becomes "*" for
// masks; all others are kept.
std::string SwitchFilterKind(std::string_view text, bool regular) {
  if (regular && text == "*") return ".";
  if (!regular && text == ".") return "*";
  return std::string(text);
}

// "+a||b" gives {"a","","b"} and "a|" gives {"a",""}, while "" and "+" give no items.
std::vector<std::string> SplitFilterItems(std::string_view text) {
  if (IsAndFilterText(text)) text.remove_prefix(1);
  std::vector<std::string> items;
  if (text.empty()) return items;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    items.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return items;
}

// The inverse of SplitFilterItems: {"a","b"} with AND gives "+a|b".
std::string JoinFilterItems(const std::vector<std::string>& items, bool and_mode) {
  std::string text = and_mode ? "+" : "";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += '|';
    text += items[i];
  }
  return text;
}

std::string FilterExampleMessage(bool regular) {
  return Format(dgettext("dialogs-svg", "Invalid filter mask!\r\nShould resemble %s or %s"),
                {FormatArg(regular ? "\\D" : "*"), FormatArg(regular ? "A+[bc]." : "[ab]*")});
}

// An empty text turns the regular expression off and uses the filter's MatchAll text. With mode
// off, the filter text is not set and the result is empty; otherwise the text is returned as the
// filter stores it.
std::string ApplyFilterDialogAnswer(TTextFilter& filter, const TFilterDialogAnswer& answer) {
  std::string text = answer.Text;
  if (!text.empty()) {
    filter.SetRegular(answer.RegularVisible && answer.RegularChecked);
  } else {
    filter.SetRegular(false);
    text = filter.MatchAll();
  }
  filter.SetMode(answer.Mode);
  if (answer.Mode == fmOff) return {};
  filter.SetFilter(text);
  return filter.Filter();
}

}  // namespace sv
