// The text rules of the name-filter dialog (TFilterDialog) without its
// window: the "+" of the AND evaluation, the pass-all text when switching
// between masks and a regular expression, splitting and joining the
// expressions for the list editor, and storing the dialog's answer in a
// TTextFilter. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_filter.h"

namespace sv {

// A text beginning with "+" needs every expression to match.
bool IsAndFilterText(std::string_view text);
// AND puts a "+" in front of the text unless it has one; OR removes a
// leading "+".
std::string SetFilterEvaluation(std::string_view text, bool and_mode);
// Switching to a regular expression turns the text "*" into "."; switching
// back turns "." into "*". Other texts stay.
std::string SwitchFilterKind(std::string_view text, bool regular);
// The expressions of a text (its leading "+" dropped) split at "|".
std::vector<std::string> SplitFilterItems(std::string_view text);
// The items joined with "|", prefixed by "+" with AND.
std::string JoinFilterItems(const std::vector<std::string>& items, bool and_mode);

// "Invalid filter mask!\r\nShould resemble %s or %s", filled with the
// examples of the kind (translated).
std::string FilterExampleMessage(bool regular);

// What the dialog holds when OK is pressed.
struct TFilterDialogAnswer {
  TFilterMode Mode = fmOff;
  std::string Text;
  bool RegularVisible = false;  // the "Use regular expressions" box is shown
  bool RegularChecked = false;
};
// Stores the answer in the filter: an empty text becomes the kind's
// pass-all text (not a regular expression); with a mode other than off the
// text is set (and validated: EFilterError propagates, leaving the filter
// in its pass-all form). Returns the text to put at the top of the history
// ("" with fmOff: the text is left as it was and not validated).
std::string ApplyFilterDialogAnswer(TTextFilter& filter, const TFilterDialogAnswer& answer);

}  // namespace sv
