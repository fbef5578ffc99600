// The translation function every user-visible text goes through. Returns the
// text in the current language, or the text itself when no catalogue holds it.
#pragma once

#include <string>
#include <string_view>

namespace sv {

std::string _(std::string_view text);

}  // namespace sv
