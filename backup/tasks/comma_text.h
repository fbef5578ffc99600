// Comma text: the list form task files use for file types, sub-folder
// filters, description lines and mail attachments. Items are separated by
// ','; an item holding a blank, a control character, a ',' or a '"' is
// written in double quotes with inner quotes doubled; an empty list is "",
// a list of one empty item '""'.
//
// Reading follows the same rules and also takes blanks outside quotes as
// separators (older files were written by hand), so "a, b" reads as two
// items and a quoted item keeps its blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

std::vector<std::string> CommaTextToList(std::string_view text);
std::string ListToCommaText(const std::vector<std::string>& items);

// One item quoted as comma text does it (unchanged when no quote is needed).
std::string QuoteCommaItem(std::string_view item);

}  // namespace sv
