/*
 * Builds the run log's filter text for a folder from its type selection and its file-name filter,
 * each left out when it does not narrow the selection.
 */
#include "backup/tasks/selection_description.h"

#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"

namespace sv {

namespace {

// The listed types, "<ohne>" shown as "(none)".
std::string TypeNames(const TExtTypeList& types) {
  std::string text;
  for (const std::string& name : types.Names()) {
    if (!text.empty()) text += ", ";
    text += name == NoExtTypeName ? _("(none)") : name;
  }
  return text;
}

// The selection by types; empty when every type is taken.
std::string TypeSelectionText(const TExtensionList& list) {
  // An active extension filter stands in for the type list entirely.
  if (list.EFilter && list.EFilter->Mode() != fmOff) return FilterDescription(*list.EFilter);
  const std::string names = TypeNames(list.ActiveTypes());
  // In include mode "only " is written even when no type is active; in the other mode no listed
  // type means every type is taken, so no text.
  if (list.InclMode == buInclude) return Format(_("only %s"), {names});
  return names.empty() ? std::string() : Format(_("all except %s"), {names});
}

}  // namespace

std::string DescribeSelection(const TExtensionList& list) {
  std::string text = TypeSelectionText(list);
  if (list.FFilter && list.FFilter->Mode() != fmOff) {
    if (!text.empty()) text += "; ";
    text += FilterDescription(*list.FFilter);
  }
  // Nothing narrows the selection when both parts are empty.
  return text.empty() ? _("All files") : text;
}

}  // namespace sv
